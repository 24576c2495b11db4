/*
 * Prepares a screen, a camera and a canvas on top of the diary fixture and builds diary rows from
 * the packaged template under that canvas. A test calls MakeRow, fills the row through
 * DiaryEntryDisplay and reads it back with the static helpers, which find objects by line name and
 * child name. The helpers return a marker value when an object is missing, so a broken template
 * shows up as a failed comparison and not as a crash. The rows belong to the canvas and go away
 * with it.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/model/AppData.h"
#include "features/home/timeline/DiaryEntryDisplay.h"
#include "framework/core/text/Colors.h"
#include "framework/core/text/Language.h"
#include "framework/ui/lists/HScrollItem.h"
#include "framework/ui/lists/HScrollRect.h"
#include "framework/ui/widgets/HSpriteSelector.h"
#include "platform/engine/Object.h"
#include "platform/engine/render/RenderSystem.h"
#include "platform/engine/templates/Templates.h"
#include "platform/engine/ui/Camera.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/CanvasScaler.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "tests/features/fever/DiagnosisFixture.h"

namespace vesko::test {

// The diary fixture (child 7 selected, user 12's diary open, Celsius) on a 1080 x 1920 screen with the
// packaged texts, colours and arrays, and the packaged diary row built under a canvas on demand.
class TimelineFixture : public DiagnosisFixture {
protected:
    // The colours are shared between tests, so they are reset here as well as at the end. The
    // canvas's reference size equals the screen size, which gives a scale of 1.
    TimelineFixture() {
        Colors::ResetForTests();
        engine::Engine& e = world.engine.te().engine();
        e.Extension<engine::RenderSystem>();
        e.screen().width = 1080;
        e.screen().height = 1920;
        e.screen().safeArea = {0, 0, 1080, 1920};
        engine::Object::Create("Main Camera")->AddComponent<engine::Camera>();
        m_canvas = engine::Object::Create("RowCanvas");
        m_canvas->AddComponent<engine::Canvas>();
        auto* scaler = m_canvas->AddComponent<engine::CanvasScaler>();
        scaler->SetUiScaleMode(engine::CanvasScaler::ScaleMode::ScaleWithScreenSize);
        scaler->SetReferenceResolution({1080, 1920});
    }
    // Runs before the base fixture is torn down, so the engine is still there to destroy the
    // canvas and step a frame.
    ~TimelineFixture() override {
        if (m_canvas) engine::Object::Destroy(m_canvas);
        world.engine.StepFrame();
        Colors::ResetForTests();
    }

    // A bound row of the packaged diary row template.
    HScrollItem* MakeRow() {
        std::vector<std::string> errors;
        auto tmpl = engine::Templates::Get(TestEngine::SourceFolder() / "resources" / "templates",
                                           "View/DiaryRow", &errors);
        EXPECT_TRUE(tmpl) << ::testing::PrintToString(errors);
        // EXPECT does not stop the function, and ASSERT cannot be used in one that returns a
        // value. Failure is therefore passed on as null, which callers must check.
        if (!tmpl) return nullptr;
        engine::Object* root = engine::Templates::Build(*tmpl, m_canvas);
        HScrollItem* row = root ? root->GetComponent<HScrollItem>() : nullptr;
        EXPECT_NE(row, nullptr) << "the row carries its list item";
        if (row) DiaryEntryDisplay::BindListItem(*row);
        return row;
    }

    // A record node from field pairs.
    static HKeyValueDataNode::Ptr Record(const std::vector<std::pair<std::string, std::string>>& a_fields) {
        HKeyValueDataNode::Ptr node = HKeyValueDataNode::Create();
        for (const auto& [key, value] : a_fields) node->SetChild(key, value);
        return node;
    }

    static std::string L(const char* a_szKey) { return Language::GetString(a_szKey); }
    // The name part of an array element's text.
    static std::string Name(const char* a_szKey) {
        const std::string text = L(a_szKey);
        // Cuts at the first underscore. Without one, find returns npos and the whole text is kept.
        return text.substr(0, text.find('_'));
    }
    // Null when the line, the child or its text component is missing.
    static engine::Text* LineText(const HScrollItem& a_row, const char* a_szLine, const char* a_szText) {
        engine::Object* o = a_row.object().Find(std::string(a_szLine) + "/" + a_szText);
        return o ? o->GetComponent<engine::Text>() : nullptr;
    }
    static std::string TextOf(const HScrollItem& a_row, const char* a_szLine, const char* a_szText) {
        const engine::Text* t = LineText(a_row, a_szLine, a_szText);
        // "none" keeps a missing text object apart from one that is present but empty.
        return t ? t->text() : "none";
    }
    static int IconOf(const HScrollItem& a_row, const char* a_szLine = "History") {
        engine::Object* o = a_row.object().Find(std::string(a_szLine) + "/ImgIcon");
        const HSpriteSelector* s = o ? o->GetComponent<HSpriteSelector>() : nullptr;
        // -1 is no sprite index, so a missing icon cannot pass for icon 0.
        return s ? s->SelectorIndex : -1;
    }
    // Counts direct children by name; each comparison adds 0 or 1.
    static int SubRows(const HScrollItem& a_row) {
        int n = 0;
        for (size_t i = 0; i < a_row.object().childCount(); ++i)
            n += a_row.object().GetChild(i)->name() == "HistorySub";
        return n;
    }

    // Parent of the rows MakeRow builds.
    engine::Object* m_canvas = nullptr;
};

}  // namespace vesko::test
