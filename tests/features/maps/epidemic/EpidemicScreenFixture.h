#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "features/maps/epidemic/PopupEpidemicInfo.h"
#include "features/maps/epidemic/ViewEpidemic.h"
#include "framework/core/text/Language.h"
#include "framework/ui/lists/HScrollRect.h"
#include "framework/ui/lists/ListStateMessage.h"
#include "framework/ui/lists/ScrollRectFaster.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/screens/TemplateInstance.h"
#include "platform/engine/Object.h"
#include "platform/engine/SystemOpener.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "tests/app/core/server/ApiManagerFixture.h"
#include "tests/support/TempDir.h"
#include "tests/support/UiDriver.h"

namespace vesko::test {

// The text on the object at the path below the row.
inline std::string TextAt(engine::Object* a_row, const char* a_szPath) {
    engine::Object* obj = a_row ? a_row->Find(a_szPath) : nullptr;
    engine::Text* text = obj ? obj->GetComponent<engine::Text>() : nullptr;
    return text ? text->text() : "<none>";
}

// The packaged navigation on the application's loopback server (English texts), with the reply of
// "GetDiagnosisList_V2" a test sets and an opener that writes each address it is given as a line of a file.
class EpidemicScreenFixture : public ApiManagerFixture {
protected:
    EpidemicScreenFixture() : ui(world.engine.te()) {
        Language::SetLANGUAGE_TYPE(1);
        ui.SetScreenSize(1080, 1920);
        const std::filesystem::path script =
            dir.Write("opener.sh", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + opened.string() + "'\n");
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        engine::SetOpenerCommand(script.string());
        nav = InstantiateTemplate<Navigation>({"Navigation"}, nullptr);
        world.engine.StepFrame();
    }
    ~EpidemicScreenFixture() override { engine::SetOpenerCommand(""); }

    void Reply(const std::string& a_strJson) {
        server.Override("GetDiagnosisList_V2", ScriptedReply{200, "<response>" + a_strJson + "</response>"});
    }
    // Pushes the screen by name and steps until its reply is read and its list built.
    ViewEpidemic* Open() {
        nav->PushView("ViewEpidemic");
        world.engine.StepFrame();
        ViewEpidemic* view = ViewEpidemic::current();
        if (!view) return nullptr;
        if (!world.StepUntil([&] { return view->IsReplied(); })) ADD_FAILURE() << "no reply was read";
        Settle();
        return view;
    }
    // The list's build and the frame after it.
    void Settle() {
        ui.StepFrames(4);
        world.StepUntil([&] {
            ViewEpidemic* v = ViewEpidemic::current();
            return !v || !v->m_scrollRect || !v->m_scrollRect->IsListUpdating();
        });
        ui.StepFrames(2);
    }
    // The rows the list shows, in order.
    static std::vector<engine::Object*> Rows(ViewEpidemic* a_view) {
        std::vector<engine::Object*> rows;
        HScrollRect* list = a_view ? a_view->m_scrollRect.Get() : nullptr;
        engine::RectTransform* content = list && list->scrollRect ? list->scrollRect->content() : nullptr;
        if (!content) return rows;
        for (size_t i = 0; i < content->object().childCount(); ++i) {
            engine::Object* row = content->object().GetChild(i);
            if (row->activeSelf() && !row->IsDestroyPending()) rows.push_back(row);
        }
        return rows;
    }
    // What the list says in place of rows.
    static ListStateMessage::State ListState() {
        ViewEpidemic* view = ViewEpidemic::current();
        HScrollRect* list = view ? view->m_scrollRect.Get() : nullptr;
        return ListStateMessage::StateOf(list ? &list->object() : nullptr);
    }
    // Objects by path below the open screen and the open popup (the dereferences fail the test, not crash
    // it).
    engine::Object& InView(const char* a_szPath) { return Below(ViewEpidemic::current(), a_szPath); }
    engine::Object& InPopup(const char* a_szPath) { return Below(PopupEpidemicInfo::current(), a_szPath); }
    template <class Script>
    engine::Object& Below(Script* a_script, const char* a_szPath) {
        engine::Object* found = a_script ? a_script->object().Find(a_szPath) : nullptr;
        if (!found) {
            ADD_FAILURE() << "no " << a_szPath;
            return *engine::Object::Create("Missing");
        }
        return *found;
    }
    std::vector<std::string> Opened() const {
        std::vector<std::string> lines;
        if (!std::filesystem::exists(opened)) return lines;
        const std::string text = TempDir::Read(opened);
        for (size_t start = 0, nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
            lines.push_back(text.substr(start, nl - start));
        return lines;
    }

    UiDriver ui;
    TempDir dir;
    std::filesystem::path opened = dir.Path() / "opened.txt";
    Navigation* nav = nullptr;
};

}  // namespace vesko::test
