/*
 * Checks how animation curves are evaluated and how an Animator writes them to objects as engine
 * frames pass. The curve tests call Evaluate and AddKey directly. The animator tests share a small
 * scene: Play writes a clip's starting values at once, and the frames stepped after it move the
 * time on, with each binding's curve going to the object its path names. The frame length is fixed
 * at 0.02 s, so expected values follow from the number of frames.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/media/AnimatedProperties.h"
#include "platform/engine/media/AnimationCurve.h"
#include "platform/engine/media/Animator.h"
#include "tests/support/TestEngine.h"

using namespace vesko::engine;
using vesko::test::TestEngine;

namespace {
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
}  // namespace

TEST(AnimationCurveTest, EvaluatesKeysTangentsAndHoldsBeyondTheEnds) {
    const AnimationCurve line = AnimationCurve::Linear(0, 0, 1, 1);
    const AnimationCurve fadeOut = AnimationCurve::Linear(0, 0.8f, 0.5f, 0);
    const AnimationCurve ease = AnimationCurve::EaseInOut(0, 0, 1, 1);
    const AnimationCurve single({Keyframe{2, 7, 0, 0}});
    // A keyframe is time, value, in tangent, out tangent. At the middle of this segment the values
    // give 0.5 and the out tangent adds 0.125 * 2 = 0.25, so 0.75.
    const AnimationCurve sloped({Keyframe{0, 0, 0, 2}, Keyframe{1, 1, 0, 0}});
    // The segment is 2 s long, so the tangent's share is 0.125 * 4 * 2 = 1 on top of the middle
    // value 15, which gives 16.
    const AnimationCurve stretched({Keyframe{2, 10, 0, 4}, Keyframe{4, 20, 0, 0}});
    // An infinite tangent turns the segment into a step: 3 holds until time 1, where the value
    // jumps to 5. The flat tangents after it give 5.5 half way to 6.
    const AnimationCurve stepped({Keyframe{0, 3, 0, kInf}, Keyframe{1, 5, kInf, 0}, Keyframe{2, 6, 0, 0}});
    struct Case {
        const char* name;
        const AnimationCurve& curve;
        float time;
        float expected;
    };
    const Case cases[] = {
        {"line before start", line, -1.f, 0.f},
        {"line at start", line, 0.f, 0.f},
        {"line quarter", line, 0.25f, 0.25f},
        {"line half", line, 0.5f, 0.5f},
        {"line end", line, 1.f, 1.f},
        {"line past end holds", line, 1.5f, 1.f},
        {"line far past end holds", line, 40.f, 1.f},
        {"line at +inf", line, kInf, 1.f},
        {"line at -inf", line, -kInf, 0.f},
        {"NaN counts as past the end", line, kNaN, 1.f},
        {"fade out half way", fadeOut, 0.25f, 0.4f},
        {"fade out past its end", fadeOut, 3.f, 0.f},
        {"ease in/out centre", ease, 0.5f, 0.5f},
        {"ease in/out quarter is slow", ease, 0.25f, 0.15625f},
        {"single key before", single, -3.f, 7.f},
        {"single key after", single, 9.f, 7.f},
        {"out tangent 2", sloped, 0.5f, 0.75f},
        {"tangents scale with segment length", stretched, 3.f, 16.f},
        {"infinite tangent holds the first key", stepped, 0.99f, 3.f},
        {"reaches the next key", stepped, 1.f, 5.f},
        {"then smooth again", stepped, 1.5f, 5.5f},
    };
    for (const auto& c : cases) EXPECT_NEAR(c.curve.Evaluate(c.time), c.expected, 1e-5f) << c.name;
    // A curve without keys evaluates to 0.
    EXPECT_EQ(AnimationCurve().Evaluate(0.5f), 0.f);
}

TEST(AnimationCurveTest, KeysAreOrderedAndTimesUnique) {
    // Given out of order and with time 1 twice: the keys are sorted, and the later duplicate, 99,
    // is dropped.
    AnimationCurve c({Keyframe{1, 10, 0, 0}, Keyframe{0, 0, 0, 0}, Keyframe{1, 99, 0, 0}});
    ASSERT_EQ(c.length(), 2u);
    EXPECT_EQ(c.keys()[0].time, 0.f);
    EXPECT_EQ(c.keys()[1].value, 10.f);  // the first of the two keys at time 1
    // AddKey answers the index of the new key, or -1 when the time is taken or is NaN. Time 3 goes
    // behind 0, 0.5 and 1 and so gets index 3.
    EXPECT_EQ(c.AddKey(0.5f, 5.f), 1);
    EXPECT_EQ(c.AddKey(0.5f, 6.f), -1);
    EXPECT_EQ(c.AddKey(kNaN, 6.f), -1);
    EXPECT_EQ(c.AddKey(3.f, 1.f), 3);
    EXPECT_EQ(c.firstTime(), 0.f);
    EXPECT_EQ(c.lastTime(), 3.f);
    // Start and end share time 2, so a single key remains.
    EXPECT_EQ(AnimationCurve::Linear(2, 4, 2, 8).length(), 1u);
}

namespace {

// "Panel" with a child "Icon"; the animator sits on the panel.
struct AnimatorScene {
    // Declared first so that the engine exists when the initialisers below create their objects.
    TestEngine te{50};  // 0.02 s a frame
    Object* panel = Object::Create("Panel");
    Object* icon = Object::Create("Icon", panel);
    Animator* animator = panel->AddComponent<Animator>();

    AnimatorScene() {
        // The longest curve sets the clip's length, here 1 s. The scale reaches 2 at 0.5 s and
        // holds; the active flag is a step that falls to 0 at 0.6 s.
        AnimationClip show;
        show.bindings.push_back({"", "localPosition.x", AnimationCurve::Linear(0, 0, 1, 100)});
        show.bindings.push_back({"Icon", "localScale.y", AnimationCurve::Linear(0, 1, 0.5f, 2)});
        show.bindings.push_back(
            {"Icon", "active", AnimationCurve({Keyframe{0, 1, 0, kInf}, Keyframe{0.6f, 0, kInf, 0}})});
        animator->AddState("Show", show);
        AnimationClip spin;
        spin.loop = true;
        spin.bindings.push_back({"Icon", "localEulerAngles.z", AnimationCurve::Linear(0, 0, 0.5f, 180)});
        animator->AddState("Spin", spin);
        // Spends the scene's first frame here, so the frames a test counts begin with its own
        // Play.
        te.StepFrame();
    }
};

}  // namespace

TEST(AnimatorTest, PlaysAStateToItsEndValues) {
    AnimatorScene s;
    // A position the curve does not start from, so that the write made by Play can be seen.
    s.panel->SetLocalPosition({-5, 0, 0});
    ASSERT_TRUE(s.animator->Play("Show"));
    // The starting values show at once.
    EXPECT_FLOAT_EQ(s.panel->localPosition().x, 0.f);
    EXPECT_FLOAT_EQ(s.icon->localScale().y, 1.f);
    EXPECT_TRUE(s.animator->IsPlaying());
    EXPECT_EQ(s.animator->currentState(), "Show");

    s.te.StepFrames(25);  // 0.5 s
    EXPECT_NEAR(s.panel->localPosition().x, 50.f, 1e-3f);
    EXPECT_NEAR(s.icon->localScale().y, 2.f, 1e-5f);
    EXPECT_TRUE(s.icon->activeSelf());
    EXPECT_NEAR(s.animator->normalizedTime(), 0.5f, 1e-6f);

    s.te.StepFrames(5);  // 0.6 s: the stepped flag switches
    EXPECT_FALSE(s.icon->activeSelf());
    EXPECT_TRUE(s.animator->IsPlaying());

    s.te.StepFrames(20);  // 1.0 s, the clip's length
    EXPECT_FALSE(s.animator->IsPlaying());
    EXPECT_FLOAT_EQ(s.panel->localPosition().x, 100.f);
    EXPECT_FLOAT_EQ(s.icon->localScale().y, 2.f);
    EXPECT_FLOAT_EQ(s.animator->normalizedTime(), 1.f);

    // Once stopped it no longer writes.
    s.panel->SetLocalPosition({7, 0, 0});
    s.te.StepFrames(3);
    EXPECT_FLOAT_EQ(s.panel->localPosition().x, 7.f);

    // Playing again finds the child it switched off and switches it back on.
    ASSERT_TRUE(s.animator->Play("Show"));
    EXPECT_TRUE(s.icon->activeSelf());
    EXPECT_FLOAT_EQ(s.panel->localPosition().x, 0.f);
}

TEST(AnimatorTest, LoopsStartsMidwayAndStops) {
    AnimatorScene s;
    ASSERT_TRUE(s.animator->Play("Spin"));
    // The clip lasts 0.5 s, so 0.6 s leaves 0.1 s of the second pass: 180 * 0.1 / 0.5 = 36
    // degrees. normalizedTime keeps counting whole passes, 0.6 / 0.5 = 1.2.
    s.te.StepFrames(30);  // 0.6 s: once round and 0.1 s into the second pass
    EXPECT_TRUE(s.animator->IsPlaying());
    EXPECT_NEAR(s.icon->localEulerAngles().z, 36.f, 1e-3f);
    EXPECT_NEAR(s.animator->normalizedTime(), 1.2f, 1e-5f);
    s.animator->Stop();
    s.te.StepFrames(5);
    // Stop leaves the last written values in place and does not return to the start.
    EXPECT_NEAR(s.icon->localEulerAngles().z, 36.f, 1e-3f);

    // Starting midway writes the values for that point at once, with no frame in between.
    ASSERT_TRUE(s.animator->Play("Show", 0.5f));
    EXPECT_NEAR(s.panel->localPosition().x, 50.f, 1e-3f);
    ASSERT_TRUE(s.animator->Play("Show", 7.f));  // taken as the end
    EXPECT_FLOAT_EQ(s.panel->localPosition().x, 100.f);
    EXPECT_FALSE(s.animator->IsPlaying());
}

TEST(AnimatorTest, TimeStartsTheFrameAfterPlayWhereverItIsCalledFrom) {
    AnimatorScene s;
    ASSERT_TRUE(s.animator->Play("Show"));
    // An update in the same frame as Play must not move the time; the next frame then adds 0.02 s,
    // which is 2 on a curve from 0 to 100.
    s.animator->Update();  // as if the animator's own update ran later in this same frame
    EXPECT_FLOAT_EQ(s.panel->localPosition().x, 0.f);
    s.te.StepFrame();
    EXPECT_NEAR(s.panel->localPosition().x, 2.f, 1e-4f);
}

TEST(AnimatorTest, UnknownStatesPathsAndPropertiesAreLoggedNotFatal) {
    AnimatorScene s;
    LogCapture log;
    EXPECT_FALSE(s.animator->Play("Nope"));
    EXPECT_FALSE(s.animator->IsPlaying());
    EXPECT_EQ(log.Count(LogLevel::Warning, "Nope"), 1);

    AnimationClip broken;
    broken.bindings.push_back({"Missing/Child", "localPosition.x", AnimationCurve::Linear(0, 0, 1, 1)});
    broken.bindings.push_back({"Icon", "no.such.property", AnimationCurve::Linear(0, 0, 1, 1)});
    broken.bindings.push_back({"", "localPosition.y", AnimationCurve::Linear(0, 0, 1, 10)});
    s.animator->AddState("Broken", broken);
    ASSERT_TRUE(s.animator->Play("Broken"));
    // The warnings are counted before any frame runs, so they come from Play, one for each bad
    // binding.
    EXPECT_EQ(log.Count("Missing/Child"), 1);
    EXPECT_EQ(log.Count("no.such.property"), 1);
    s.te.StepFrames(50);
    EXPECT_FLOAT_EQ(s.panel->localPosition().y, 10.f);  // the good curve still plays
}

TEST(AnimatorTest, PropertiesRegisteredLaterAreUsedAndClonesKeepTheirStates) {
    AnimatorScene s;
    float seen = -1;
    // Registered after the animator was created, so the name has to be looked up later than that.
    AnimatedProperties::Instance().Register("test.level", [&](Object&, float v) { seen = v; });
    AnimationClip c;
    c.bindings.push_back({"Icon", "test.level", AnimationCurve::Linear(0, 0, 1, 4)});
    s.animator->AddState("Level", c);
    ASSERT_TRUE(s.animator->Play("Level"));
    s.te.StepFrames(25);
    EXPECT_NEAR(seen, 2.f, 1e-5f);

    Object* copy = Object::Instantiate(*s.panel);
    auto* copied = copy->GetComponent<Animator>();
    ASSERT_TRUE(copied);
    EXPECT_TRUE(copied->HasState("Show"));
    // The source is still in the middle of "Level": a clone takes over the states but not the
    // playback.
    EXPECT_FALSE(copied->IsPlaying());
    // The copy drives its own child, not the source's.
    ASSERT_TRUE(copied->Play("Show"));
    s.te.StepFrames(25);
    EXPECT_NEAR(copy->FindChild("Icon")->localScale().y, 2.f, 1e-5f);
    EXPECT_FLOAT_EQ(s.icon->localScale().y, 1.f);
    // The registry outlives this test and its function refers to the local variable seen, so it is
    // replaced by one that does nothing.
    AnimatedProperties::Instance().Register("test.level", [](Object&, float) {});
}
