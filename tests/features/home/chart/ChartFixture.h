/*
 * Gives chart tests a screen, a canvas and a way to build the packaged chart template on it, plus
 * static helpers that read the drawn result back. MakeChart builds under m_canvas and steps one
 * frame; Series, Points and LabelAt then look into the chart and turn a missing piece into null,
 * an empty list or "none", so a test fails on a comparison and not on a null pointer. Colours,
 * language and the dose units are shared static state, which is why they are reset as a test
 * starts or ends.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "features/home/chart/ChartFever.h"
#include "features/home/chart/ChartFeverH.h"
#include "framework/core/text/Colors.h"
#include "framework/core/text/Language.h"
#include "platform/engine/Object.h"
#include "platform/engine/render/RenderSystem.h"
#include "platform/engine/templates/Templates.h"
#include "platform/engine/ui/Camera.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/CanvasScaler.h"
#include "platform/phone/chart/Chart.h"
#include "tests/features/fever/DiagnosisFixture.h"
#include "tests/support/TempDir.h"
#include "tests/support/framework/StorageFixtures.h"

namespace vesko::test {

// The diary fixture (child 7 selected, requests at 2026-12-18 10:05) drawn on a 1080 x 1920 screen, with
// chart texts that name their key ("l1" to "l4"), the dose units "ml,cc,oz" and fever-level colours
// #100000 to #500000.
class ChartFixture : public DiagnosisFixture {
protected:
    ChartFixture() {
        Colors::ResetForTests();
        Language::ResetForTests();
        engine::Engine& e = world.engine.te().engine();
        e.Extension<engine::RenderSystem>();
        e.screen().width = 1080;
        e.screen().height = 1920;
        e.screen().safeArea = {0, 0, 1080, 1920};
        engine::Object::Create("Main Camera")->AddComponent<engine::Camera>();
        m_canvas = engine::Object::Create("ChartCanvas");
        m_canvas->AddComponent<engine::Canvas>();
        auto* scaler = m_canvas->AddComponent<engine::CanvasScaler>();
        scaler->SetUiScaleMode(engine::CanvasScaler::ScaleMode::ScaleWithScreenSize);
        // The reference size equals the screen size, so both ratios are 1 and one canvas unit is
        // one pixel.
        scaler->SetReferenceResolution({1080, 1920});
    }
    ~ChartFixture() override {
        // The frame stepped next runs while world still exists and before the units and colours
        // are reset.
        if (m_canvas) engine::Object::Destroy(m_canvas);
        world.engine.StepFrame();
        ChartFeverH::SetUnits(nullptr);
        Colors::ResetForTests();
    }

    // The packaged chart template under the canvas, with its script of kind T (ChartFever or ChartFeverH).
    template <class T = ChartFever>
    T* MakeChart() {
        std::vector<std::string> errors;
        auto tmpl = engine::Templates::Get(TestEngine::SourceFolder() / "resources" / "templates",
                                           "Chart/ChartFever", &errors);
        // The kind is a fixed string, not derived from T, so a third script type would need its
        // own name here.
        if constexpr (!std::is_same_v<T, ChartFever>) tmpl = Retyped("ChartFeverH", &errors);
        EXPECT_TRUE(tmpl) << ::testing::PrintToString(errors);
        if (!tmpl) return nullptr;
        engine::Object* root = engine::Templates::Build(*tmpl, m_canvas);
        world.engine.StepFrame();
        return root ? root->GetComponent<T>() : nullptr;
    }

    static const phone::ChartSeries* Series(phone::Chart* a_chart, const char* a_szName) {
        return a_chart ? a_chart->FindCategory(a_szName) : nullptr;
    }
    static std::vector<std::pair<double, double>> Points(phone::Chart* a_chart, const char* a_szName) {
        std::vector<std::pair<double, double>> out;
        // A missing series and an empty one both give an empty list; use Series where the
        // difference matters.
        if (const phone::ChartSeries* s = Series(a_chart, a_szName))
            for (const auto& p : s->points) out.emplace_back(p.x, p.y);
        return out;
    }
    // The caller's label text at the value on the axis, or "none".
    static std::string LabelAt(const phone::ChartAxis* a_axis, double a_dValue) {
        const std::string* text = a_axis ? a_axis->FindLabel(a_dValue) : nullptr;
        return text ? *text : "none";
    }
    static bool Active(const engine::Ref<engine::Object>& a_obj) {
        return a_obj.Get() && a_obj.Get()->activeSelf();
    }

    // From midnight of the request day.
    static DateTime Day(int a_nDays = 0) { return DateTime(2026, 12, 18).AddDays(a_nDays); }
    static std::string At(const DateTime& a_dt) { return HString::ToDateTimeToA(a_dt); }

    // Initialised before the constructor body and destroyed after the destructor body, so the
    // texts are in place for as long as the canvas is.
    ScopedFixtureTexts m_texts{TestEngine::SourceFolder() / "tests" / "fixtures" / "chart_texts"};
    engine::Object* m_canvas = nullptr;

private:
    // The packaged chart template with another script kind, written to a folder of the test's own.
    std::shared_ptr<const engine::templates::Template> Retyped(const std::string& a_strKind,
                                                               std::vector<std::string>* a_errors) {
        std::ifstream in(TestEngine::SourceFolder() / "resources" / "templates" / "Chart" /
                         "ChartFever.json");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string from = "\"type\": \"ChartFever\"";
        // The closing quote in the pattern keeps it from matching a longer kind such as
        // "ChartFeverH". A file that could not be opened reads as empty text and ends in the npos
        // branch as well.
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos);
        if (at == std::string::npos) return nullptr;
        text.replace(at, from.size(), "\"type\": \"" + a_strKind + "\"");
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before Get reads it.
        std::ofstream(m_folder.Path() / (a_strKind + ".json")) << text;
        return engine::Templates::Get(m_folder.Path(), a_strKind, a_errors);
    }
    TempDir m_folder;
};

}  // namespace vesko::test
