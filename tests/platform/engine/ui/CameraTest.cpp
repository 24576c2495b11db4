/*
 * Checks which camera counts as the main one and how screen and world points become viewport
 * fractions on a 1080 by 1920 screen.
 */
#include <gtest/gtest.h>

#include "platform/engine/ui/Camera.h"
#include "tests/platform/engine/ui/UiFixture.h"

using namespace vesko::test::ui;

TEST(CameraTest, MainCameraAndViewportConversions) {
    UiWorld w;
    EXPECT_EQ(Camera::main(), nullptr);
    auto* capture = Object::Create("CaptureCamera")->AddComponent<Camera>();
    capture->SetMainCamera(false);
    auto* main = Object::Create("Main Camera")->AddComponent<Camera>();
    main->SetBackgroundColor({0.9f, 0.9f, 1, 1});
    EXPECT_EQ(Camera::main(), main) << "a capture camera is not the main one";
    EXPECT_EQ(Camera::main()->backgroundColor(), (Color{0.9f, 0.9f, 1, 1}));

    // 540 / 1080 = 0.5 and 480 / 1920 = 0.25, measured from the bottom left.
    const Vec3 v = main->ScreenToViewportPoint({540, 480, 0});
    EXPECT_FLOAT_EQ(v.x, 0.5f);
    EXPECT_FLOAT_EQ(v.y, 0.25f);
    // Screen canvases are drawn in pixels: a rectangle's world position is where it is on the screen.
    Canvas* canvas = MakeCanvas("Canvas");
    RectTransform* field =
        MakeRect(&canvas->object(), "Field", {0, 0}, {0, 0}, {.5f, .5f}, {270, 1440}, {100, 50});
    // The field is anchored at the lower left corner, so its position is (270, 1440), giving 270 /
    // 1080 = 0.25 and 1440 / 1920 = 0.75.
    const Vec3 fv = main->WorldToViewportPoint(field->position());
    EXPECT_FLOAT_EQ(fv.x, 0.25f);
    EXPECT_FLOAT_EQ(fv.y, 0.75f);
    main->object().SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
}
