/*
 * Steps a simulated screen frame by frame and checks how a size change on a row is answered: one
 * event with the parent's size fitter already off, then, after that frame's render, a second with
 * it on again. Ordering is proved through a log that the event listeners and a render hook all
 * append to, each entry stamped with its frame number. A second scenario has no fitter, and both
 * events must still arrive, once each and in the same order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/ui/layout/HContentsSizeFitterAssist.h"
#include "platform/engine/ui/ContentSizeFitter.h"
#include "tests/support/framework/ScreenFixture.h"

using namespace vesko::test::ui;
using vesko::HContentsSizeFitterAssist;

namespace {

// A fitted panel holding a row that carries the assist; the assist's two events and each frame's render
// are written down in order, with the fitter's state at each event.
struct Fitted {
    // Members initialise from top to bottom, so the world comes first and the fitter already sits
    // on the panel when the assist is added to the row below it.
    ScreenWorld w;
    Canvas* canvas = MakeCanvas("Canvas");
    RectTransform* panel = MakeRect(&canvas->object(), "Panel", {0, 0}, {400, 400});
    ContentSizeFitter* fitter = panel->object().AddComponent<ContentSizeFitter>();
    RectTransform* row = MakeRect(&panel->object(), "Row", {0, 0}, {400, 100});
    HContentsSizeFitterAssist* assist = row->object().AddComponent<HContentsSizeFitterAssist>();
    std::vector<std::string> log;

    // The three lambdas capture this, so a Fitted has to stay where it was built; a copy would
    // leave them writing to the first one's log.
    Fitted() {
        assist->OnCheckTargetResized.AddListener([this] { Note("resized"); });
        assist->OnUpdateTargetResized.AddListener([this] { Note("restarted"); });
        w.de.te().engine().AddPhaseHook(FramePhase::Render, [this] { log.push_back("render " + Frame()); });
    }
    std::string Frame() { return std::to_string(w.de.te().engine().frameCount()); }
    void Note(const char* a_szEvent) {
        log.push_back(std::string(a_szEvent) + " " + Frame() +
                      (fitter->enabled() ? " (fitter on)" : " (fitter off)"));
    }
};

}  // namespace

TEST(HContentsSizeFitterAssistTest, ASizeChangeSwitchesTheParentsFitterOffAndOnAgainAfterTheEndOfTheFrame) {
    Fitted f;
    // Two settling frames show that the row's initial size does not count as a change.
    f.w.StepFrames(2);
    EXPECT_EQ(f.log.size(), 2u) << "renders only";
    EXPECT_EQ(f.assist->UpdateTarget.Get(), f.fitter) << "the parent's fitter by default";

    f.log.clear();
    f.row->SetSizeWithCurrentAnchors(1, 160);
    f.w.StepFrames(3);
    // The counter is read after the three frames, so the first of them is two back: a count of 5
    // gives 3, 4 and 5.
    const std::string n = std::to_string(f.w.de.te().engine().frameCount() - 2);
    const std::string n1 = std::to_string(f.w.de.te().engine().frameCount() - 1);
    const std::string n2 = std::to_string(f.w.de.te().engine().frameCount());
    EXPECT_EQ(f.log,
              (std::vector<std::string>{"resized " + n + " (fitter off)", "render " + n,
                                        "restarted " + n + " (fitter on)", "render " + n1, "render " + n2}));
    EXPECT_TRUE(f.fitter->enabled());
}

TEST(HContentsSizeFitterAssistTest, WithoutAFitterBothEventsStillCome) {
    ScreenWorld w;
    Canvas* canvas = MakeCanvas("Canvas");
    RectTransform* row = MakeRect(&canvas->object(), "Row", {0, 0}, {400, 100});
    auto* assist = row->object().AddComponent<HContentsSizeFitterAssist>();
    std::vector<std::string> log;
    assist->OnCheckTargetResized.AddListener([&] { log.push_back("resized"); });
    assist->OnUpdateTargetResized.AddListener([&] { log.push_back("restarted"); });
    w.StepFrame();
    row->SetSizeWithCurrentAnchors(0, 300);
    w.StepFrames(3);
    // The row's parent here is the canvas object, so the default lookup leaves the target empty.
    EXPECT_FALSE(assist->UpdateTarget);
    EXPECT_EQ(log, (std::vector<std::string>{"resized", "restarted"}));
}
