#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "features/maps/hospital/ViewHospitalFind.h"
#include "framework/core/data/HParams.h"
#include "framework/ui/lists/HScrollItem.h"
#include "framework/ui/lists/HScrollRect.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/screens/TemplateInstance.h"
#include "platform/engine/Object.h"
#include "platform/engine/ui/Text.h"
#include "tests/app/core/server/ApiManagerFixture.h"
#include "tests/support/AppServerHospitals.h"
#include "tests/support/UiDriver.h"

namespace vesko::test {

// The packaged navigation and the hospital finder's template on the application's loopback server, with the
// facility query answered by a HospitalFake and user 77's diary open (the favourites).
class HospitalFindFixture : public ApiManagerFixture {
protected:
    HospitalFindFixture() : ui(world.engine.te()) {
        ui.SetScreenSize(1080, 1920);
        AppData::current().dbFever->Init(
            kUserNo, {world.engine.te().dataFolder(), TestEngine::SourceFolder() / "resources" / "assets"});
        fake.Install(server);
        nav = InstantiateTemplate<Navigation>({"Navigation"}, nullptr);
        world.engine.StepFrame();
    }

    static HKeyValueData& favorites() { return AppData::current().DataCache.GetHospitalFavorites(false); }

    // Pushes the finder (with PARAMS when given) and lets its first page arrive and show.
    ViewHospitalFind* Open(const char* a_szParams = nullptr) {
        HParams params;
        if (a_szParams) params.SetString("PARAMS", a_szParams);
        nav->PushView("ViewHospitalFind", std::move(params));
        world.engine.StepFrame();
        ViewHospitalFind* view = ViewHospitalFind::current();
        if (!view) {
            ADD_FAILURE() << "no finder";
            return nullptr;
        }
        Settle(view);
        return view;
    }
    // Until the page on its way has come and the list stands with the busy flag cleared.
    void Settle(FacilityFinder* a_view) {
        if (!world.StepUntil(
                [&] { return !a_view->m_bRequestingList && !a_view->m_scrollRect->IsListUpdating(); }))
            ADD_FAILURE() << "the list never settled";
        ui.StepFrames(2);
    }
    // Asks for the next page as the list does at its bottom, and lets it settle.
    void Bottom(FacilityFinder* a_view) {
        a_view->OnScrollBottom();
        Settle(a_view);
    }
    std::vector<ApiCall> Calls() const { return server.Calls("GetHospitalMapWithPosCorona19_V2"); }
    std::vector<std::string> Pages() const {
        std::vector<std::string> pages;
        for (const ApiCall& call : Calls()) pages.push_back(call.Field("page").value_or("?"));
        return pages;
    }
    static std::vector<HScrollItem*> Rows(FacilityFinder* a_view) {
        std::vector<HScrollItem*> rows;
        for (const auto& ref : a_view->m_scrollRect->ItemList())
            if (HScrollItem* row = ref.Get()) rows.push_back(row);
        return rows;
    }
    static std::string TextOf(HScrollItem* a_row, const char* a_szName) {
        engine::Object* obj = a_row ? a_row->object().Find(a_szName) : nullptr;
        if (!obj) obj = a_row ? FindDeep(&a_row->object(), a_szName) : nullptr;
        engine::Text* text = obj ? obj->GetComponent<engine::Text>() : nullptr;
        return text ? text->text() : "<none>";
    }
    static engine::Object* FindDeep(engine::Object* a_root, const char* a_szName) {
        if (a_root->name() == a_szName) return a_root;
        for (size_t i = 0; i < a_root->childCount(); ++i)
            if (engine::Object* found = FindDeep(a_root->GetChild(i), a_szName)) return found;
        return nullptr;
    }
    static bool Shown(HScrollItem* a_row, const char* a_szName) {
        engine::Object* obj = a_row ? FindDeep(&a_row->object(), a_szName) : nullptr;
        return obj && obj->activeSelf();
    }
    engine::Object* InView(const char* a_szName) {
        ViewHospitalFind* view = ViewHospitalFind::current();
        return view ? FindDeep(&view->object(), a_szName) : nullptr;
    }

    UiDriver ui;
    HospitalFake fake;
    Navigation* nav = nullptr;
};

}  // namespace vesko::test
