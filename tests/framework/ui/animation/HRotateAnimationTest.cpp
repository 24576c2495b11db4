/*
 * Checks the endless turn about the z axis: its default speed, stopping with and without a reset,
 * and a second type name whose speed and target come from a template. The accumulated angle and
 * the object's own Euler angle are read side by side, because the first keeps growing while the
 * second is read back within one turn.
 */
#include <gtest/gtest.h>

#include "framework/ui/animation/HRotateAnimation.h"
#include "tests/support/framework/InlineTemplate.h"
#include "tests/support/framework/ScreenFixture.h"

using namespace vesko::test::ui;
using vesko::HRotateAnimation;
using vesko::HRotateAnimation_old;

TEST(HRotateAnimationTest, SpinsHalfATurnASecondKeepsItsAngleWhenStoppedAndResetsToZero) {
    ScreenWorld w(64);
    Object* o = Object::Create("Spinner");
    auto* spin = o->AddComponent<HRotateAnimation>();
    w.StepFrames(10);
    EXPECT_FLOAT_EQ(o->localEulerAngles().z, 0) << "Rotate is off by default";

    spin->StartRotate();
    // Half a second at 180 degrees a second gives 90; the next 32 frames bring it to 180.
    w.StepFrames(32);
    EXPECT_NEAR(o->localEulerAngles().z, 90, 1e-3);
    w.StepFrames(32);
    EXPECT_NEAR(o->localEulerAngles().z, 180, 1e-3);
    EXPECT_EQ(o->localEulerAngles().x, 0);
    EXPECT_EQ(o->localEulerAngles().y, 0);

    spin->Stop();
    w.StepFrames(20);
    EXPECT_NEAR(o->localEulerAngles().z, 180, 1e-3);
    spin->StartRotate();
    // Two seconds add 360 to the 180 kept by Stop, so the counter reads 540 while the object again
    // shows 180.
    w.StepFrames(128);
    EXPECT_NEAR(spin->DegreeCur(), 540, 1e-2) << "never wrapped";
    EXPECT_NEAR(o->localEulerAngles().z, 180, 1e-2);

    spin->Stop(true);
    EXPECT_EQ(spin->DegreeCur(), 0);
    EXPECT_NEAR(o->localEulerAngles().z, 0, 1e-3) << "shown at once";
    w.StepFrames(10);
    EXPECT_NEAR(o->localEulerAngles().z, 0, 1e-3);
}

TEST(HRotateAnimationTest, TheOlderNameSpinsTheTargetItsTemplateNames) {
    ScreenWorld w(64);
    InlineTemplate t;
    Object* root = t.Build(R"({"name": "Dial", "components": [{"type": "HRotateAnimation_old",
        "fields": {"Rotate": true, "RotateSpeed": -90, "transTarget": "Needle"}}],
        "children": [{"name": "Needle"}]})");
    ASSERT_TRUE(root);
    auto* spin = root->GetComponent<HRotateAnimation_old>();
    ASSERT_TRUE(spin);
    EXPECT_TRUE(dynamic_cast<HRotateAnimation*>(spin));
    w.StepFrames(64);
    EXPECT_NEAR(root->Find("Needle")->localEulerAngles().z, 270, 1e-3) << "-90 degrees, read back in 0..360";
    // With a target named, the component turns that child and leaves its own object alone.
    EXPECT_EQ(root->localEulerAngles().z, 0);
}
