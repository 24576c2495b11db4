#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/templates/Templates.h"
#include "platform/engine/ui/CanvasScaler.h"
#include "tests/platform/engine/ui/UiFixture.h"
#include "tests/support/DispatcherEngine.h"
#include "tests/support/FakeUiHooks.h"
#include "tests/support/UiDriver.h"

namespace vesko::test::ui {

// A running dispatcher, a 1080 x 1920 screen, a driver for the interface and recording UI hooks.
struct ScreenWorld {
    ScopedUiHooks hooks;
    DispatcherEngine de;
    UiDriver ui{de.te()};
    explicit ScreenWorld(int a_fps = 50) : de(a_fps) { ui.SetScreenSize(1080, 1920); }
    FakeUiHooks& fake() { return hooks.fake(); }
    void StepFrame() { de.StepFrame(); }
    void StepFrames(int a_n) { de.te().StepFrames(a_n); }
    void StepPasses(int a_n) { de.StepPasses(a_n); }
};

// A rectangle filling its parent.
inline RectTransform* MakeStretched(Object* a_parent, const std::string& a_name) {
    return MakeRect(a_parent, a_name, {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0});
}

// A canvas that scales the 1080 x 1920 design to the screen.
inline CanvasScaler* AddDesignScaler(Canvas& a_canvas, float a_fMatch = 0) {
    CanvasScaler* s = a_canvas.object().AddComponent<CanvasScaler>();
    s->SetUiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
    s->SetReferenceResolution({1080, 1920});
    s->SetMatchWidthOrHeight(a_fMatch);
    return s;
}

// A template of tests/fixtures/templates, built under the parent (or as a root).
inline Object* BuildFixture(std::string_view a_path, Object* a_parent = nullptr) {
    std::vector<std::string> errors;
    auto tmpl =
        Templates::Get(TestEngine::SourceFolder() / "tests" / "fixtures" / "templates", a_path, &errors);
    EXPECT_TRUE(tmpl) << (errors.empty() ? std::string(a_path) : errors.front());
    return tmpl ? Templates::Build(*tmpl, a_parent) : nullptr;
}

}  // namespace vesko::test::ui
