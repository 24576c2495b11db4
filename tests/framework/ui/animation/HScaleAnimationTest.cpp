/*
 * Checks how a scale item runs: the start scale shown by the call itself, the wait for the offset,
 * then a steady change of x and y until the longer one arrives. Most tests queue one item on a
 * small helper object and compare the scale after a counted number of frames. The last one fills
 * the component's fields through a template and lets it start without a call.
 */
#include <gtest/gtest.h>

#include <string>

#include "framework/ui/animation/HScaleAnimation.h"
#include "tests/support/framework/InlineTemplate.h"
#include "tests/support/framework/ScreenFixture.h"

using namespace vesko::test::ui;
using vesko::HScaleAnimation;

namespace {

// 64 frames a second, so that sixteenths of a second are exact.
constexpr int kFps = 64;

// Both the object and its component are made on construction, so a ScreenWorld has to exist first.
// The odd z of 3 shows up if an animation writes that axis too.
struct Scaled {
    Object* obj = Object::Create("Scaled");
    HScaleAnimation* anim = nullptr;
    Scaled() {
        obj->SetLocalScale({1, 1, 3});
        anim = obj->AddComponent<HScaleAnimation>();
    }
    Vec2 scale() const { return {obj->localScale().x, obj->localScale().y}; }
};

}  // namespace

TEST(HScaleAnimationTest, EachAxisMovesOnItsOwnAndTheItemEndsWhenTheLongerOneArrives) {
    struct Case {
        const char* name;
        Vec2 to;
        Vec2 halfWay;
    };
    const Case cases[] = {
        {"only y changes", {1, 2}, {1, 1.5f}},
        {"only x changes", {2, 1}, {1.5f, 1}},
        {"both change", {3, 1.5f}, {2, 1.25f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenWorld w(kFps);
        Scaled s;
        int callbacks = 0;
        // In order: the scale to show at once, the From, the To, the duration and the offset.
        s.anim->ScaleAnimation(Vec2{1, 1}, Vec2{1, 1}, c.to, 1, 0, [&] { ++callbacks; });
        // Half of the one second, so each axis has covered half of its own distance: from 1 to 3
        // gives 2, and from 1 to 1.5 gives 1.25.
        w.StepFrames(32);
        EXPECT_FLOAT_EQ(s.scale().x, c.halfWay.x);
        EXPECT_FLOAT_EQ(s.scale().y, c.halfWay.y);
        EXPECT_TRUE(s.anim->IsAnimating());
        w.StepFrames(32);
        EXPECT_EQ(s.scale(), c.to);
        EXPECT_EQ(s.obj->localScale().z, 3) << "z never changes";
        EXPECT_EQ(callbacks, 1);
        EXPECT_FALSE(s.anim->IsAnimating());
    }
}

TEST(HScaleAnimationTest, EqualFromAndToEndAtOnceAndLeaveTheStartScale) {
    ScreenWorld w(kFps);
    Scaled s;
    int callbacks = 0;
    // From equals To, so there is no distance to travel: the item ends in the first update without
    // waiting for its 0.3 s, and the (1, 2) is not applied.
    s.anim->ScaleAnimation(Vec2{0.5f, 0.5f}, Vec2{1, 2}, Vec2{1, 2}, 1, 0.3f, [&] { ++callbacks; });
    EXPECT_EQ(s.scale(), (Vec2{0.5f, 0.5f}));
    w.StepFrame();
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(s.scale(), (Vec2{0.5f, 0.5f}));
    EXPECT_FALSE(s.anim->IsAnimating());
}

TEST(HScaleAnimationTest, AStartOffsetHoldsTheStartScale) {
    ScreenWorld w(kFps);
    Scaled s;
    s.anim->ScaleAnimation(0.5f, 1, 2, 1, 0.3f);
    // 0.3 s of offset lasts 19.2 frames: twenty updates hold the start scale.
    for (int frame = 1; frame <= 20; ++frame) {
        w.StepFrame();
        ASSERT_EQ(s.scale(), (Vec2{0.5f, 0.5f})) << "frame " << frame;
    }
    // Frame 21 is the first to move. It leaves the start scale of 0.5 and stands one step past
    // From: 1 + 1/64.
    w.StepFrame();
    EXPECT_FLOAT_EQ(s.scale().x, 1 + 1 / 64.f) << "the first move starts from From";
}

TEST(HScaleAnimationTest, TheEditorFieldsStartItself) {
    ScreenWorld w(kFps);
    InlineTemplate t;
    Object* root = t.Build(R"({"name": "Scaled", "components": [{"type": "HScaleAnimation",
        "fields": {"FromScale": 0.5, "ToScale": 1, "Duration": 0.25, "Offset": 0.0625, "AutoStart": true}}]})");
    ASSERT_TRUE(root);
    // No frame has been stepped yet: AutoStart has applied FromScale by the time the template is
    // built.
    EXPECT_FLOAT_EQ(root->localScale().x, 0.5f);
    w.StepFrames(4);
    EXPECT_FLOAT_EQ(root->localScale().x, 0.5f) << "four frames of offset";
    // The duration of 0.25 s is 16 frames. Eight of them after the offset reach the middle of 0.5
    // and 1, which is 0.75, and eight more reach 1.
    w.StepFrames(8);
    EXPECT_FLOAT_EQ(root->localScale().y, 0.75f);
    w.StepFrames(8);
    EXPECT_FLOAT_EQ(root->localScale().x, 1);
    EXPECT_FALSE(root->GetComponent<HScaleAnimation>()->IsAnimating());
}
