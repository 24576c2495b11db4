/*
 * Checks the flip-book that steps through a list of sprites, and the small component that starts
 * an animator state by name. Most tests play a recorded book, step a number of frames and compare
 * the written events, which hold the index, the sprite shown and the frame. The first update after
 * a play runs the start callback and counts as frame 0, so a change after one period is seen at
 * frame 4. Stopping, changing the rate or swapping the list in mid-play is checked in the same
 * way.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "framework/ui/animation/HAnimator.h"
#include "framework/ui/animation/HFrameAnimation.h"
#include "platform/engine/Log.h"
#include "platform/engine/media/Animator.h"
#include "platform/engine/render/SpriteRenderer.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "tests/support/TestEngine.h"

using namespace vesko::engine;
using vesko::HAnimator;
using vesko::HFrameAnimation;
using vesko::test::TestEngine;

namespace {

// 64 frames a second and flip-books of 16: one period is exactly four frames, so the table holds frame
// numbers, not tolerances.
constexpr int kFps = 64;

// Names the sprites s0, s1 and so on by position, so that an event shows which one was on screen.
std::vector<SpriteHandle> Sprites(int a_n) {
    std::vector<SpriteHandle> out;
    for (int i = 0; i < a_n; ++i) {
        auto s = std::make_shared<Sprite>();
        s->name = "s" + std::to_string(i);
        out.push_back(s);
    }
    return out;
}

// A flip-book on a sprite renderer whose every event is written down with the frame it happened in, counted
// from the first update after the play.
struct Book {
    using HRunnable_Func = vesko::HRunnable::Func;
    // Declared first, so the engine exists before the objects below are created and is destroyed
    // after the other members.
    TestEngine te{kFps};
    Object* obj = Object::Create("Book");
    SpriteRenderer* renderer = obj->AddComponent<SpriteRenderer>();
    HFrameAnimation* anim = obj->AddComponent<HFrameAnimation>();
    std::vector<std::string> events;
    // Set by the start callback. Frame numbers mean nothing until that has run, so a test that
    // reads them has to pass Start().
    int64_t startFrame = -1;

    explicit Book(int a_nSprites = 4, float a_fFps = 16) {
        anim->SetSprite(Sprites(a_nSprites));
        anim->SetFramePerSecond(a_fFps);
        // The callback holds this book's address, so a Book must stay where it was built. An event
        // such as "f1=s2@4" reads: step 1 of the pass, sprite s2 on screen, frame 4.
        anim->SetCallbackFrameChanged([this](int a_n) {
            events.push_back("f" + std::to_string(a_n) + "=" + Shown() + "@" + std::to_string(Frame()));
        });
    }
    int64_t Frame() { return te.engine().frameCount() - startFrame; }
    std::string Shown() const { return renderer->sprite() ? renderer->sprite()->name : "none"; }
    HRunnable_Func Start() {
        return [this] {
            startFrame = te.engine().frameCount();
            events.push_back("start");
        };
    }
    HRunnable_Func Complete() {
        return [this] { events.push_back("end@" + std::to_string(Frame())); };
    }
};

TEST(HFrameAnimationTest, ForwardAndBackwardPlaysChangeOneSpriteEveryPeriod) {
    struct Case {
        const char* name;
        bool reverse;
        std::vector<std::string> events;
        int endIndex;
    };
    const Case cases[] = {
        {"forward", false, {"start", "f1=s1@4", "f2=s2@8", "f3=s3@12", "end@16"}, 3},
        {"backward", true, {"start", "f1=s2@4", "f2=s1@8", "f3=s0@12", "end@16"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Book b;
        if (c.reverse)
            b.anim->PlayReverse(b.Start(), b.Complete(), 1);
        else
            b.anim->Play(b.Start(), b.Complete(), 1);
        b.te.StepFrames(30);
        EXPECT_EQ(b.events, c.events);
        EXPECT_EQ(b.anim->GetFrameIndex(), c.endIndex) << "the sprite left on screen";
        EXPECT_FALSE(b.anim->IsAnimating());
    }
}

TEST(HFrameAnimationTest, LoopCountsOfZeroOrLessRepeatFromTheFirstSprite) {
    for (int loops : {0, -1}) {
        SCOPED_TRACE(loops);
        Book b;
        b.anim->Play(b.Start(), b.Complete(), loops);
        // One step for the start in frame 0 and nine periods of four frames, up to frame 36. The
        // wrap to s0 is reported as a change, unlike the first showing.
        b.te.StepFrames(1 + 4 * 9);
        EXPECT_EQ(b.events,
                  (std::vector<std::string>{"start", "f1=s1@4", "f2=s2@8", "f3=s3@12", "f0=s0@16", "f1=s1@20",
                                            "f2=s2@24", "f3=s3@28", "f0=s0@32", "f1=s1@36"}));
        EXPECT_TRUE(b.anim->IsAnimating());
    }
}

TEST(HFrameAnimationTest, OneSpritePlayedTwiceEndsAfterTwoPeriods) {
    Book b(1);
    b.anim->Play(b.Start(), b.Complete(), 2);
    b.te.StepFrames(20);
    // With one sprite the change at frame 4 is the start of the second pass, and the end follows
    // one period later.
    EXPECT_EQ(b.events, (std::vector<std::string>{"start", "f0=s0@4", "end@8"}));
    EXPECT_EQ(b.anim->GetFrameIndex(), 0);
}

TEST(HFrameAnimationTest, ALongFrameStillMovesOneSprite) {
    Book b;
    b.anim->Play(b.Start(), b.Complete(), 1);
    b.te.StepFrame();
    // From here a frame lasts 0.5 s, eight periods of 1/16 s. Each such update still moves the
    // book by one sprite, so none is skipped.
    b.te.SetFps(2);
    b.te.StepFrames(2);
    EXPECT_EQ(b.events, (std::vector<std::string>{"start", "f1=s1@1", "f2=s2@2"}));
}

TEST(HFrameAnimationTest, StopKeepsTheSpriteAndAPlayWithoutCallbacksKeepsTheEarlierOnes) {
    Book b;
    b.anim->Play(b.Start(), b.Complete(), 1);
    // The first step is frame 0, so six steps reach frame 5, one past the change to s1.
    b.te.StepFrames(6);
    b.anim->Stop();
    b.te.StepFrames(20);
    EXPECT_EQ(b.Shown(), "s1");
    EXPECT_EQ(b.events, (std::vector<std::string>{"start", "f1=s1@4"}));

    b.events.clear();
    // Starts over from the first sprite, not from the s1 left by the stop, and reuses the stored
    // start and end callbacks.
    b.anim->Play(1);
    b.te.StepFrames(20);
    EXPECT_EQ(b.events, (std::vector<std::string>{"start", "f1=s1@4", "f2=s2@8", "f3=s3@12", "end@16"}));

    b.events.clear();
    // Explicit null callbacks replace the stored ones, so only the changes f1, f2 and f3 are
    // written.
    b.anim->Play(nullptr, nullptr, 1);
    b.te.StepFrames(20);
    EXPECT_EQ(b.events.size(), 3u) << "callbacks cleared; the frame callback stays";
}

TEST(HFrameAnimationTest, AutoStartWithTheEditorDefaultsPlaysWithoutEnd) {
    TestEngine te(kFps);
    Object* obj = Object::Create("Auto");
    // Kept inactive while it is set up, so that the automatic start happens on activation, when
    // the sprites and the callback are in place.
    obj->SetActive(false);
    obj->AddComponent<SpriteRenderer>();
    auto* anim = obj->AddComponent<HFrameAnimation>();
    anim->AutoStart = true;
    anim->SetSprite(Sprites(3));
    int changes = 0;
    anim->SetCallbackFrameChanged([&](int) { ++changes; });
    obj->SetActive(true);
    EXPECT_TRUE(anim->IsAnimating());
    EXPECT_FLOAT_EQ(anim->FramePeriod(), 1.f);
    // At one sprite a second, 10.5 s give 10 changes. With three sprites the passes end at the
    // changes 3, 6 and 9, hence 3 completed loops.
    te.StepSeconds(10.5);
    EXPECT_TRUE(anim->IsAnimating());
    EXPECT_EQ(changes, 10);
    EXPECT_EQ(anim->CompletedLoops(), 3);
}

TEST(HFrameAnimationTest, ARateOfZeroOrLessNeverAdvances) {
    for (float fps : {0.f, -4.f}) {
        SCOPED_TRACE(fps);
        Book b(4, fps);
        // An endless period is never reached by the elapsed time, so the book plays on its first
        // sprite without an end.
        EXPECT_TRUE(std::isinf(b.anim->FramePeriod()));
        b.anim->Play(b.Start(), b.Complete(), 1);
        b.te.StepSeconds(5);
        EXPECT_EQ(b.events, (std::vector<std::string>{"start"}));
        EXPECT_TRUE(b.anim->IsAnimating());
        EXPECT_EQ(b.anim->GetFrameIndex(), 0);
        b.anim->SetFramePerSecond(16);
        // Four frames are one period at the new rate, which adds a single change to the start
        // event.
        b.te.StepFrames(4);
        EXPECT_EQ(b.events.size(), 2u) << "a rate set later moves it on";
    }
}

TEST(HFrameAnimationTest, AShorterListOrAnIndexOutsideItNeverReadsPastTheEnd) {
    Book b;
    b.anim->Play(b.Start(), b.Complete(), 0);
    // 13 steps reach frame 12, where the last of the four sprites has just come up.
    b.te.StepFrames(13);
    ASSERT_EQ(b.anim->GetFrameIndex(), 3);
    b.anim->SetSprite(Sprites(2));
    // The next change is due at frame 16. Index 3 lies beyond the two sprites now in the list, so
    // the endless play wraps to 0.
    b.te.StepFrames(4);
    EXPECT_EQ(b.anim->GetFrameIndex(), 0) << "the pass is over for the shorter list";
    EXPECT_EQ(b.Shown(), "s0");

    LogCapture log;
    // Both calls are refused with a warning and leave index 0. The valid index after them takes
    // effect at once, without a frame step.
    b.anim->SetFrameIndex(5);
    b.anim->SetFrameIndex(-1);
    EXPECT_EQ(b.anim->GetFrameIndex(), 0);
    EXPECT_EQ(log.Count(LogLevel::Warning, "outside the sprite list"), 2);
    b.anim->SetFrameIndex(1);
    EXPECT_EQ(b.Shown(), "s1");
    EXPECT_EQ(b.anim->GetFrameIndex(), 1);
}

TEST(HFrameAnimationTest, TargetsAreTheRendererElseTheImageAndWithoutOneNothingPlays) {
    TestEngine te(kFps);
    Object* withImage = Object::Create("WithImage");
    withImage->AddComponent<RectTransform>();
    auto* image = withImage->AddComponent<Image>();
    auto* onImage = withImage->AddComponent<HFrameAnimation>();
    onImage->SetSprite(Sprites(2));
    onImage->SetFramePerSecond(16);
    onImage->Play(1);
    Object* bare = Object::Create("Bare");
    auto* onNothing = bare->AddComponent<HFrameAnimation>();
    onNothing->SetSprite(Sprites(2));
    onNothing->SetFramePerSecond(16);
    bool called = false;
    onNothing->Play([&] { called = true; }, [&] { called = true; }, 1);
    // The two sprites need eight frames for their pass, so the image is left on s1.
    te.StepFrames(10);
    ASSERT_TRUE(image->sprite());
    EXPECT_EQ(image->sprite()->name, "s1");
    EXPECT_FALSE(called);
    EXPECT_TRUE(onNothing->IsAnimating()) << "stays marked as playing";
}

TEST(HAnimatorTest, PlaysItsStateWhenTheObjectStarts) {
    TestEngine te(kFps);
    Object* obj = Object::Create("Animated");
    auto* player = obj->AddComponent<Animator>();
    AnimationClip clip;
    clip.loop = true;
    clip.bindings.push_back({"", "localPosition.x", AnimationCurve::Linear(0, 0, 1, 100)});
    player->AddState("Idle", clip);
    auto* starter = obj->AddComponent<HAnimator>();
    starter->AutoPlayAniName = "Idle";
    // Adding the components starts nothing. The state is played in the first frame, after the name
    // has been set.
    EXPECT_FALSE(player->IsPlaying());
    te.StepFrame();
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_EQ(player->currentState(), "Idle");
    EXPECT_EQ(starter->animator.Get(), player);

    Object* quiet = Object::Create("Quiet");
    auto* idle = quiet->AddComponent<Animator>();
    idle->AddState("Idle", clip);
    quiet->AddComponent<HAnimator>();
    // Has a state name but no Animator beside it. The step below has to get through this start as
    // well.
    Object::Create("NoPlayer")->AddComponent<HAnimator>()->AutoPlayAniName = "Idle";
    te.StepFrame();
    EXPECT_FALSE(idle->IsPlaying()) << "no state named";
}

}  // namespace
