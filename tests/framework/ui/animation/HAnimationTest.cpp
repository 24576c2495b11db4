/*
 * Checks the queued animations of one object, where scale, translation, rotation and colour each
 * have a channel with its own queue. Adding puts an item in the queue, playing starts the channel,
 * and each finished item calls back and hands over to the next. Stop, clear and deactivation
 * interrupt this in different ways, and the tests tell them apart by the callbacks that came and
 * the values left on the target. Expected values follow from the 0.02 s frame.
 */
#include <gtest/gtest.h>

#include <vector>

#include "framework/ui/animation/HAnimation.h"
#include "tests/support/framework/ScreenFixture.h"

using namespace vesko::test::ui;
using vesko::HAnimation;
using Type = vesko::HAnimation::AnimationType;

namespace {

// An image with an animation on it, at 50 frames per second (0.02 s a frame).
struct Animated {
    // The members are built in the order written, each from the one before, so their order
    // matters. A ScreenWorld has to exist first.
    Canvas* canvas = MakeCanvas("Canvas");
    Image* image = MakeImage(&canvas->object(), "Toast", {0, 0}, {400, 100});
    RectTransform* rect = &image->rectTransform();
    HAnimation* anim = image->object().AddComponent<HAnimation>();
    float scale() const { return rect->localScale().x; }
};

}  // namespace

TEST(HAnimationTest, LoopCountGivesThePassesAndCallbacks) {
    struct Case {
        int loopCount, passes;
    };
    // Counts of -1, 0 and 1 all give a single pass. The longest row takes 3 * 0.1 s, well inside
    // the 0.8 s stepped below.
    const Case cases[] = {{-1, 1}, {0, 1}, {1, 1}, {2, 2}, {3, 3}};
    for (const auto& c : cases) {
        ScreenWorld w;
        Animated a;
        int callbacks = 0;
        std::vector<float> atCallback;
        a.anim->AddScaleAnimation(1.f, 2.f, 0.1f, c.loopCount, nullptr, [&] {
            ++callbacks;
            atCallback.push_back(a.scale());
        });
        a.anim->PlayScaleAnimation();
        int restarts = 0;
        float last = a.scale();
        for (int i = 0; i < 40; ++i) {
            w.StepFrame();
            // Scale only grows within a pass, from 1 to 2, so a drop between two frames marks a
            // new pass. Three passes show two drops.
            if (a.scale() < last) ++restarts;
            last = a.scale();
        }
        EXPECT_EQ(callbacks, c.passes) << c.loopCount;
        EXPECT_EQ(restarts, c.passes - 1) << "each pass starts again from the start value: " << c.loopCount;
        for (float s : atCallback) EXPECT_FLOAT_EQ(s, 2.f) << "a scale pass ends exactly at its end value";
        EXPECT_FALSE(a.anim->IsPlaying(Type::Scale)) << c.loopCount;
    }
}

TEST(HAnimationTest, PlayOnAnInactiveObjectStartsWhenItBecomesActive) {
    ScreenWorld w;
    Animated a;
    a.image->object().SetActive(false);
    bool ended = false;
    a.anim->AddTranslateAnimation({720, 0, 0}, 0.3f, true, -1, nullptr, [&] { ended = true; });
    a.anim->PlayTranslateAnimation();
    EXPECT_TRUE(a.anim->IsPlaying(Type::Translate)) << "waiting counts as playing";
    // Moved after the play call but before activation. The end at x = 100 + 720 = 820 shows that
    // the position is read late, not when play is called.
    a.rect->SetLocalPosition({100, 50, 0});
    w.StepFrames(30);
    EXPECT_EQ(a.rect->localPosition(), (Vec3{100, 50, 0})) << "nothing moves while the object is inactive";
    EXPECT_FALSE(ended);

    a.image->object().SetActive(true);
    w.StepFrames(30);
    EXPECT_TRUE(ended);
    EXPECT_FLOAT_EQ(a.rect->localPosition().x, 820) << "the start value is read at activation";
    EXPECT_FLOAT_EQ(a.rect->localPosition().y, 50);
}

TEST(HAnimationTest, StopDropsTheItemAndClearDropsTheQueue) {
    struct Case {
        const char* name;
        bool stop;  // else clear
        std::vector<const char*> calls;
        bool secondRunsOnPlay;
    };
    const Case cases[] = {
        {"clear: the item finishes, nothing follows", false, {"first"}, false},
        {"stop: no callback, the next play starts the next item", true, {"second"}, true},
    };
    for (const auto& c : cases) {
        ScreenWorld w;
        Animated a;
        std::vector<const char*> calls;
        a.anim->AddScaleAnimation(1.f, 2.f, 0.2f, -1, nullptr, [&] { calls.push_back("first"); });
        // This overload has no start value and goes to 3 from whatever scale the target has when
        // the item starts.
        a.anim->AddScaleAnimation(3.f, 0.2f, -1, nullptr, [&] { calls.push_back("second"); });
        a.anim->PlayScaleAnimation();
        // 5 frames are 0.1 s of the 0.2 s pass, so the interruption falls in the middle of the
        // first item.
        w.StepFrames(5);
        const float mid = a.scale();
        ASSERT_GT(mid, 1.f) << c.name;
        ASSERT_LT(mid, 2.f) << c.name;
        if (c.stop) {
            a.anim->StopScaleAnimation();
            EXPECT_FALSE(a.anim->IsPlaying(Type::Scale)) << c.name;
            w.StepFrames(3);
            EXPECT_FLOAT_EQ(a.scale(), mid) << "the target keeps its values: " << c.name;
            EXPECT_EQ(a.anim->QueuedCount(Type::Scale), 1u) << c.name;
        } else {
            // Clearing empties the queue but leaves the running item alone: it still reaches 2 and
            // calls back, and the later play finds nothing to start.
            a.anim->ClearScaleAnimation();
        }
        // Gives a cleared channel time to finish its running item before play is called again. A
        // stopped channel stays idle here, as its queued item waits for that play.
        w.StepFrames(20);
        a.anim->PlayScaleAnimation();
        w.StepFrames(20);
        EXPECT_EQ(calls, c.calls) << c.name;
        EXPECT_FLOAT_EQ(a.scale(), c.secondRunsOnPlay ? 3.f : 2.f) << c.name;
    }
}

TEST(HAnimationTest, ItemsOfNoDurationEndAtTheirFirstUpdate) {
    ScreenWorld w;
    Animated a;
    a.image->SetColor({1, 0, 0, 0.5f});
    int colourCalls = 0, moveCalls = 0;
    // A fade from factor 1 to factor 0 with no duration. The red stays and only the alpha of 0.5
    // goes to 0.
    a.anim->AddAlphaAnimation(1, 0, 0, -1, false, nullptr, [&] { ++colourCalls; });
    a.anim->PlayAlphaAnimation();
    EXPECT_EQ(colourCalls, 1) << "a colour item updates in its start frame, so it ends inside play";
    EXPECT_EQ(a.image->color(), (Color{1, 0, 0, 0}));
    EXPECT_FALSE(a.anim->IsPlaying(Type::Color));

    a.anim->AddTranslateAnimation({0, 0, 0}, {300, 0, 0}, 0, false, -1, nullptr, [&] { ++moveCalls; });
    a.anim->PlayTranslateAnimation();
    EXPECT_EQ(moveCalls, 0) << "the others start updating a frame later";
    w.StepFrame();
    EXPECT_EQ(moveCalls, 1);
    EXPECT_FLOAT_EQ(a.rect->localPosition().x, 300);
    // Further frames show that the ended move does not call back again.
    w.StepFrames(5);
    EXPECT_EQ(moveCalls, 1);
}

TEST(HAnimationTest, ADeactivatedChannelStaysPlayingUntilStopped) {
    ScreenWorld w;
    Animated a;
    a.anim->AddScaleAnimation(1.f, 2.f, 0.2f);
    a.anim->AddScaleAnimation(3.f, 0.1f);
    a.anim->PlayScaleAnimation();
    w.StepFrames(4);
    const float frozen = a.scale();
    a.image->object().SetActive(false);
    // One frame without activity is enough to break the item off. Activating the object again does
    // not resume it, and the channel keeps its playing mark.
    w.StepFrame();
    a.image->object().SetActive(true);
    w.StepFrames(20);
    EXPECT_TRUE(a.anim->IsPlaying(Type::Scale));
    EXPECT_FLOAT_EQ(a.scale(), frozen) << "the item froze where it was";

    a.anim->PlayScaleAnimation();
    w.StepFrames(20);
    EXPECT_FLOAT_EQ(a.scale(), frozen) << "play does nothing on a channel still marked playing";

    // Stopping removes the frozen item and the playing mark. Only then can play start the second
    // item, which goes on from the frozen scale to 3.
    a.anim->StopScaleAnimation();
    a.anim->PlayScaleAnimation();
    w.StepFrames(20);
    EXPECT_FLOAT_EQ(a.scale(), 3.f);
}

TEST(HAnimationTest, ItemsAddedWhilePlayingFollowWithoutAnotherPlay) {
    ScreenWorld w;
    Animated a;
    std::vector<int> order;
    a.anim->AddRotateAnimation({0, 0, 90}, 0.1f, -1, nullptr, [&] {
        order.push_back(1);
        // Added from inside the callback of the first item, when the turn to 45 is already in the
        // queue, so this one runs third and its 180 is the final angle.
        a.anim->AddRotateAnimation({0, 0, 180}, 0.1f, -1, nullptr, [&] { order.push_back(3); });
        a.anim->PlayRotateAnimation();  // still playing: does nothing
    });
    a.anim->PlayRotateAnimation();
    a.anim->AddRotateAnimation({0, 0, 45}, 0.1f, -1, nullptr, [&] { order.push_back(2); });
    a.anim->PlayRotateAnimation();
    w.StepFrames(40);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_FLOAT_EQ(a.rect->localEulerAngles().z, 180);
}

TEST(HAnimationTest, MovesAndTurnsStartFromWhereTheTargetStands) {
    ScreenWorld w;
    Animated a;
    a.rect->SetLocalPosition({100, 50, 0});
    a.rect->SetLocalEulerAngles({0, 0, 30});
    // The two values act as offsets from the current position, so 0 to 720 runs from 100 to 820.
    // The rotation below names its end angle instead and stops at 90, not at 120.
    a.anim->AddTranslateAnimation({0, 0, 0}, {720, 0, 0}, 0.3f);
    a.anim->AddRotateAnimation({0, 0, 90}, 0.2f);
    a.anim->PlayTranslateAnimation();
    a.anim->PlayRotateAnimation();
    // One frame is a tenth of 0.2 s: a straight line from 30 to 90 stands at 36, one from 0 would
    // stand at 9.
    w.StepFrame();
    EXPECT_GT(a.rect->localEulerAngles().z, 30.f);
    EXPECT_LT(a.rect->localEulerAngles().z, 40.f) << "from the current rotation, not from 0";
    w.StepFrames(30);
    EXPECT_FLOAT_EQ(a.rect->localPosition().x, 820);
    EXPECT_FLOAT_EQ(a.rect->localPosition().y, 50);
    EXPECT_FLOAT_EQ(a.rect->localEulerAngles().z, 90);
}

TEST(HAnimationTest, AlphaScalesEachGraphicsOwnAlphaAndCanRestoreIt) {
    ScreenWorld w;
    Animated a;
    a.image->SetColor({1, 0, 0, 0.5f});
    // The values 0 and 1 are factors on the image's own alpha, so the fade runs from 0 to 0.5 and
    // leaves the red as it is.
    a.anim->AddAlphaAnimation(0, 1, 0.2f, -1, true);
    a.anim->PlayAlphaAnimation();
    EXPECT_EQ(a.image->color(), (Color{1, 0, 0, 0})) << "applied in the start frame";
    w.StepFrames(5);
    const Color mid = a.image->color();
    EXPECT_EQ(mid.r, 1.f);
    EXPECT_EQ(mid.g, 0.f);
    EXPECT_GT(mid.a, 0.f);
    EXPECT_LT(mid.a, 0.5f);
    w.StepFrames(10);
    EXPECT_EQ(a.image->color(), (Color{1, 0, 0, 0.5f})) << "restored after the pass";
}

TEST(HAnimationTest, TheToastSequenceHoldsDuringItsDelay) {
    ScreenWorld w;
    Animated a;
    const auto curve = vesko::engine::AnimationCurve::Linear(0, 0, 1, 1);
    a.anim->CurveItems.push_back(curve);
    int ended = 0;
    // Fade in until 0.25 s, hold until 2.25 s, fade out until 2.75 s. The checks at 1.0 s and 2.2
    // s fall in the hold, the one at 2.9 s after the end.
    a.anim->AddAlphaAnimation(0, 0.8f, 0.25f, -1, false, a.anim->CurveItem(0));
    a.anim->AddAlphaAnimationDelay(2);
    a.anim->AddAlphaAnimation(0.8f, 0, 0.5f, -1, false, a.anim->CurveItem(0), [&] { ++ended; });
    a.anim->PlayAlphaAnimation();
    w.de.te().StepSeconds(1.0);
    EXPECT_FLOAT_EQ(a.image->color().a, 0.8f);
    w.de.te().StepSeconds(1.2);  // 2.2 s: still in the delay, which ends at 2.25 s of frame time
    EXPECT_FLOAT_EQ(a.image->color().a, 0.8f);
    EXPECT_EQ(ended, 0);
    w.de.te().StepSeconds(0.7);
    EXPECT_FLOAT_EQ(a.image->color().a, 0.f);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(a.anim->CurveItem(1), nullptr) << "a missing curve is the straight line";
}

TEST(HAnimationTest, SnapshotOfGraphicColoursComesBack) {
    ScreenWorld w;
    Animated a;
    Image* child = MakeImage(&a.image->object(), "Icon", {0, 0}, {50, 50});
    child->object().SetActive(false);
    child->SetColor({0, 1, 0, 1});
    // Restoring without a snapshot must leave the colours alone: the image is still white when the
    // snapshot is taken next, as the last check shows.
    a.anim->RestoreGraphicColors();  // nothing saved yet
    a.anim->BackupGraphicColors();
    a.image->SetColor({0, 0, 0, 0});
    child->SetColor({0, 0, 0, 0});
    a.anim->RestoreGraphicColors();
    EXPECT_EQ(a.image->color(), Color::White());
    EXPECT_EQ(child->color(), (Color{0, 1, 0, 1})) << "inactive graphics are in the snapshot";
}
