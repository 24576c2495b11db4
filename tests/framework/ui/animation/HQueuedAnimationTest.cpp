/*
 * Runs one set of checks over four queued animations: a sprite's alpha, an interface image's
 * alpha, an object's scale and its position. Each builder in the kinds table makes an object with
 * its animation and wraps it in closures that add, read and enable, so the shared tests need no
 * knowledge of the concrete component. A test makes its ScreenWorld first, builds the animation in
 * it, adds an item and then steps frames, since adding changes nothing by itself. The last test
 * uses the sprite's fade directly to follow several items through one queue.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "framework/ui/animation/HAlphaAnimation.h"
#include "framework/ui/animation/HScaleAnimation.h"
#include "framework/ui/animation/HTranslateAnimation.h"
#include "framework/ui/animation/HUAlphaAnimation.h"
#include "platform/engine/Log.h"
#include "platform/engine/render/SpriteRenderer.h"
#include "tests/support/framework/ScreenFixture.h"

using namespace vesko::test::ui;
using vesko::HAlphaAnimation;
using vesko::HScaleAnimation;
using vesko::HTranslateAnimation;
using vesko::HUAlphaAnimation;
using Func = vesko::HRunnable::Func;

namespace {

// 64 frames a second: a frame is 1/64 s exactly, so frame counts in these tables are exact.
constexpr int kFps = 64;

// One of the four queued animations on an object of its own, seen through one number: the alpha, the
// x scale or the x position. Each queues a change of that number from `from` to `to`.
struct Animated {
    // Takes the duration and the offset in seconds and the end callback. The result tells whether
    // the item was queued only where `answers` is true; the scale and move adapters return true
    // whatever happened.
    std::function<bool(float a_fDuration, float a_fOffset, Func a_cb)> add;
    std::function<float()> value;
    std::function<bool()> animating;
    std::function<size_t()> queued;
    std::function<void(bool)> enable;
    // Both ends are compared with == in the tests, so they have to be the exact values that the
    // animation shows before it starts and after it arrives.
    float from = 0;
    float to = 0;
    bool answers = false;  // the add tells whether it queued
};

// The animation seen through a_value, queuing its change from a_fFrom to a_fTo with a_add.
template <class A>
Animated Wire(A* a_anim, std::function<float()> a_value, float a_fFrom, float a_fTo, bool a_bAnswers,
              std::function<bool(float, float, Func)> a_add) {
    // The closures keep the plain component pointer and own nothing, so the result is good only as
    // long as the component it was wired to.
    Animated out;
    out.add = std::move(a_add);
    out.value = std::move(a_value);
    out.animating = [a_anim] { return a_anim->IsAnimating(); };
    out.queued = [a_anim] { return a_anim->QueuedCount(); };
    out.enable = [a_anim](bool a_b) { a_anim->SetEnabled(a_b); };
    out.from = a_fFrom;
    out.to = a_fTo;
    out.answers = a_bAnswers;
    return out;
}

// A fade from 0 to 1; the fades tell whether they queued.
template <class A>
Animated Fade(A* a_anim, std::function<float()> a_value) {
    // The second and third arguments are the From and the To of the item, matching the 0 and 1
    // handed to Wire; change them together.
    return Wire(a_anim, std::move(a_value), 0, 1, true, [a_anim](float d, float off, Func cb) {
        return a_anim->AddAlphaAnimation(0, 0, 1, d, off, std::move(cb));
    });
}

Animated SpriteFade() {
    Object* o = Object::Create("Sprite");
    auto* r = o->AddComponent<SpriteRenderer>();
    return Fade(o->AddComponent<HAlphaAnimation>(), [r] { return r->color().a; });
}

Animated ImageFade() {
    Canvas* canvas = MakeCanvas("Canvas");
    Image* image = MakeImage(&canvas->object(), "Image", {0, 0}, {100, 100});
    return Fade(image->object().AddComponent<HUAlphaAnimation>(), [image] { return image->color().a; });
}

Animated Scale() {
    Object* o = Object::Create("Scaled");
    auto* a = o->AddComponent<HScaleAnimation>();
    return Wire(
        a, [o] { return o->localScale().x; }, 1, 2, false,
        [a](float d, float off, Func cb) {
            // No answer is taken from this add, so the adapter returns a fixed true and Wire is
            // told false for a_bAnswers. The item runs from scale 1 to 2, as `from` and `to` say.
            a->AddScaleAnimation(1, 1, 2, d, off, std::move(cb));
            return true;
        });
}

Animated Translate() {
    Object* o = Object::Create("Moved");
    auto* a = o->AddComponent<HTranslateAnimation>();
    return Wire(
        a, [o] { return o->position().x; }, 0, 100, false,
        [a](float d, float off, Func cb) {
            // A goto names just its destination and starts where the object stands, so `from`
            // rests on the new object being at x 0. The 0 after the offset is the delay after
            // arrival: none, so that the callback does not wait for it.
            a->AddGotoAnimation(100, 0, d, false, off, 0, std::move(cb));
            return true;
        });
}

// The table holds functions and not finished animations, because each case needs a new object made
// inside its own world.
struct Kind {
    const char* name;
    Animated (*make)();
};
const Kind kKinds[] = {
    {"HAlphaAnimation", SpriteFade},
    {"HUAlphaAnimation", ImageFade},
    {"HScaleAnimation", Scale},
    {"HTranslateAnimation", Translate},
};

}  // namespace

TEST(HQueuedAnimationTest, NegativeDurationsQueueNothing) {
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.name);
        ScreenWorld w(kFps);
        // Has to exist before the add, since the refusal is logged during the run that follows and
        // is counted at the end.
        LogCapture log;
        Animated a = k.make();
        const float before = a.value();
        int callbacks = 0;
        const bool added = a.add(-0.5f, 0, [&] { ++callbacks; });
        // Read before any frame is stepped: an item that was queued and then dropped by the first
        // update would otherwise go unnoticed.
        EXPECT_EQ(a.queued(), 0u);
        w.StepFrames(10);
        EXPECT_FALSE(a.animating());
        EXPECT_EQ(a.value(), before);
        EXPECT_EQ(callbacks, 0);
        // Exactly one line: a refusal that was silent, or one repeated in each of the ten frames,
        // fails here.
        EXPECT_EQ(log.Count(LogLevel::Warning, "refused"), 1);
        if (a.answers) {
            EXPECT_FALSE(added);
        }
    }
}

TEST(HQueuedAnimationTest, ZeroDurationsEndAtTheFirstStepAfterTheOffset) {
    struct Case {
        float offset;
        bool firstFrameTakesNoTime;  // a frame of no time must not turn the rate's infinity into NaN
        int endFrame;                // 0.05 s of offset is used up by four frames of 1/64 s
    };
    const Case cases[] = {{0, false, 1}, {0, true, 1}, {0.05f, false, 5}};
    for (const Kind& k : kKinds)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(k.name) + " offset " + std::to_string(c.offset) +
                         (c.firstFrameTakesNoTime ? ", first frame of no time" : ""));
            ScreenWorld w(kFps);
            Animated a = k.make();
            int callbacks = 0;
            ASSERT_TRUE(a.add(0, c.offset, [&] { ++callbacks; }));
            int endFrame = 0;
            for (int frame = 1; frame <= 10; ++frame) {
                // Stepping the engine directly replaces the world's timed StepFrame in frame 1,
                // which gives the frame of no time that the case asks for.
                if (frame == 1 && c.firstFrameTakesNoTime)
                    w.de.te().engine().Step();
                else
                    w.StepFrame();
                const float v = a.value();
                ASSERT_TRUE(std::isfinite(v)) << "frame " << frame;
                // Notes the first frame that shows To. The loop still runs to frame 10, so the
                // check for finite values also covers the frames after the end.
                if (v == a.to && endFrame == 0) endFrame = frame;
                // Up to the end the value must be exactly From; a part of the way shown in between
                // would mean that a rate was applied during the offset.
                if (endFrame == 0) {
                    EXPECT_EQ(v, a.from) << "frame " << frame;
                }
            }
            EXPECT_EQ(endFrame, c.endFrame);
            // Counted after all ten frames and not at endFrame, because the move animation leaves
            // its callback to a dispatcher pass, which can come a frame later than the arrival.
            EXPECT_EQ(callbacks, 1);
            EXPECT_FALSE(a.animating());
        }
}

TEST(HQueuedAnimationTest, OnlyUpdatedFramesAdvanceAnItem) {
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.name);
        ScreenWorld w(kFps);
        Animated a = k.make();
        int callbacks = 0;
        ASSERT_TRUE(a.add(1, 0, [&] { ++callbacks; }));
        // 20 of the 64 updates, so the fades stand at 20/64 = 0.3125 and the move at 31.25.
        w.StepFrames(20);
        const float paused = a.value();
        EXPECT_GT(paused, a.from);
        a.enable(false);
        w.StepFrames(30);
        EXPECT_EQ(a.value(), paused) << "a disabled component does not step";
        // Disabling holds the item and does not drop it, so it still counts as running.
        EXPECT_TRUE(a.animating());
        a.enable(true);
        // One second is 64 updates of 1/64 s, whatever the pause.
        w.StepFrames(43);
        // 20 updates before the pause and 43 after it make 63, one short of the end; the 30 frames
        // in between must not count.
        EXPECT_LT(a.value(), a.to);
        w.StepFrame();
        EXPECT_EQ(a.value(), a.to);
        // Spare frames for the move animation, whose callback needs a frame with a dispatcher
        // pass.
        w.StepFrames(3);
        EXPECT_EQ(callbacks, 1);
    }
}

TEST(HQueuedAnimationTest, ItemsPlayInTurnAndClearingStopsWhereTheValueStands) {
    ScreenWorld w(kFps);
    Object* o = Object::Create("Sprite");
    auto* renderer = o->AddComponent<SpriteRenderer>();
    auto* anim = o->AddComponent<HAlphaAnimation>();
    std::vector<std::string> events;
    auto alpha = [&] { return renderer->color().a; };
    // A quarter second each: 16 frames.
    anim->AlphaAnimation(0, 0, 1, 0.25f, 0, [&] { events.push_back("up@" + std::to_string(alpha())); });
    // Queued behind the item before it, which ends at 1, and starts from that same 1, so the
    // sequence has no jump.
    anim->AddAlphaAnimation(0, 1, 0.5f, 0.25f, 0, [&] { events.push_back("down"); });
    anim->AddAlphaAnimation(0, 0.5f, 0, 0.25f, 0, [&] { events.push_back("never"); });
    EXPECT_FALSE(anim->IsAnimating()) << "adding starts nothing";
    // The 16th update ends the first item. Its callback records the alpha it sees, which shows
    // that the final value is set before the callback runs.
    w.StepFrames(16);
    EXPECT_EQ(events, (std::vector<std::string>{"up@1.000000"}));
    EXPECT_FALSE(anim->IsAnimating()) << "between two items";
    // Frame 17 takes the second item and steps it at once: 1 - 0.5/16 = 0.96875. No frame is lost
    // between two items beyond the reading as not animating.
    w.StepFrame();
    EXPECT_TRUE(anim->IsAnimating());
    EXPECT_FLOAT_EQ(alpha(), 1 - 0.5f / 16) << "taken at its From and stepped in the same update";
    // With the one above these make the 16 updates of the second item, so it ends at 0.5 exactly
    // here.
    w.StepFrames(15);
    EXPECT_EQ(events.back(), "down");
    EXPECT_FLOAT_EQ(alpha(), 0.5f);

    // Five updates into the third item, 0.5 - 5 x 0.5/16 = 0.34375, so clearing happens in the
    // middle of a change and not between two items.
    w.StepFrames(5);
    const float stoppedAt = alpha();
    anim->ClearAnimation();
    EXPECT_FALSE(anim->IsAnimating());
    EXPECT_EQ(anim->QueuedCount(), 0u);
    w.StepFrames(30);
    EXPECT_EQ(alpha(), stoppedAt);
    EXPECT_EQ(events.size(), 2u) << "no callback for a cleared item";
}
