/*
 * Steps frames by hand and checks when a size checker raises its resize event. A fixture listens
 * to the event and stores the frame number of each raise, so a test can compare exact frames as
 * well as counts. Sizes are changed between steps, because the checker compares sizes as frames
 * run and not inside the setter. The last test builds its objects from template text, points the
 * checker at another rectangle and then destroys that one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/ui/layout/HSizeChecker.h"
#include "tests/support/framework/InlineTemplate.h"
#include "tests/support/framework/ScreenFixture.h"

using namespace vesko::test::ui;
using vesko::HSizeChecker;

namespace {

// A box with a size checker on it, each raise written down with its frame.
struct Watched {
    // Members are built in this order, so the world exists before the canvas, and each later
    // initialiser can use the pointer above it.
    ScreenWorld w;
    Canvas* canvas = MakeCanvas("Canvas");
    RectTransform* box = MakeRect(&canvas->object(), "Box", {0, 0}, {100, 100});
    HSizeChecker* checker = box->object().AddComponent<HSizeChecker>();
    std::vector<int64_t> raised;
    Watched() {
        checker->OnCheckTargetResized.AddListener([this] { raised.push_back(frame()); });
    }
    int64_t frame() { return w.de.te().engine().frameCount(); }
};

}  // namespace

TEST(HSizeCheckerTest, RaisesOncePerChangeInTheFrameItIsSeen) {
    Watched t;
    t.w.StepFrames(3);
    EXPECT_TRUE(t.raised.empty()) << "the size at start is the one remembered";

    // Axis 0 is the width and axis 1 the height. The five further steps at 150 show that the new
    // size is remembered after one raise.
    t.box->SetSizeWithCurrentAnchors(0, 150);
    t.w.StepFrame();
    const int64_t widthFrame = t.frame();
    t.w.StepFrames(5);
    EXPECT_EQ(t.raised, (std::vector<int64_t>{widthFrame}));

    t.box->SetSizeWithCurrentAnchors(0, 120);
    t.box->SetSizeWithCurrentAnchors(1, 80);
    t.w.StepFrame();
    const int64_t bothFrame = t.frame();
    // 80 to 90 and back with no frame between: the next look finds the remembered 120 x 80 and
    // raises nothing.
    t.box->SetSizeWithCurrentAnchors(1, 90);
    t.box->SetSizeWithCurrentAnchors(1, 80);
    t.w.StepFrames(5);
    EXPECT_EQ(t.raised, (std::vector<int64_t>{widthFrame, bothFrame}))
        << "two axes at once are one change; a change undone between two looks is none";
}

TEST(HSizeCheckerTest, AChangeWhileInactiveIsSeenOnceTheObjectIsBack) {
    Watched t;
    t.w.StepFrame();
    t.box->object().SetActive(false);
    t.box->SetSizeWithCurrentAnchors(1, 60);
    t.w.StepFrames(5);
    EXPECT_TRUE(t.raised.empty());
    t.box->object().SetActive(true);
    t.w.StepFrames(5);
    EXPECT_EQ(t.raised.size(), 1u);
}

TEST(HSizeCheckerTest, WatchesTheRectangleItsTemplateNamesAndStopsQuietlyWhenItGoes) {
    ScreenWorld w;
    InlineTemplate t;
    Object* root = t.Build(R"({"name": "Panel", "rect": {"sizeDelta": [300, 300]},
        "components": [{"type": "HSizeChecker", "fields": {"CheckTarget": "Other:RectTransform"}}],
        "children": [{"name": "Other", "rect": {"sizeDelta": [50, 50]}}]})",
                           &MakeCanvas("Canvas")->object());
    ASSERT_TRUE(root);
    auto* checker = root->GetComponent<HSizeChecker>();
    int raised = 0;
    checker->OnCheckTargetResized.AddListener([&] { ++raised; });
    w.StepFrame();
    RectTransform::Of(*root)->SetSizeWithCurrentAnchors(0, 10);
    w.StepFrames(2);
    EXPECT_EQ(raised, 0) << "its own rectangle is not watched";
    Object* other = root->Find("Other");
    RectTransform::Of(*other)->SetSizeWithCurrentAnchors(0, 70);
    w.StepFrames(2);
    EXPECT_EQ(raised, 1);

    Object::Destroy(other);
    w.StepFrames(2);
    // The reference reads as empty once its target is destroyed, and a task count of zero shows
    // that the per-frame work ended instead of idling on.
    EXPECT_FALSE(checker->CheckTarget);
    EXPECT_EQ(checker->FrameTaskCount(), 0u) << "the check ended with its target";
}
