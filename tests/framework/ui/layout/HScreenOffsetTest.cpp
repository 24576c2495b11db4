/*
 * Checks how a screen offset re-anchors a rectangle to its centre, then moves and resizes it by a
 * default amount plus at most one extra amount chosen by the screen's aspect ratio. Screen size,
 * orientation, platform and offset fields are all set before the first frame is stepped, because
 * that is when the component does its work. Results are compared with the position and size the
 * component recorded as its origin, or with the known starting size of 380 x 280. The last test
 * fills the same fields from a JSON template.
 */
#include <gtest/gtest.h>

#include <string>

#include "framework/ui/layout/HScreenOffset.h"
#include "tests/support/framework/InlineTemplate.h"
#include "tests/support/framework/ScreenFixture.h"

using namespace vesko::test::ui;
using vesko::HScreenOffset;
using vesko::PlatformFlags;

namespace {

// A rectangle stretched over a 400 x 300 parent with 10 units of margin (380 x 280), with a screen offset
// on it that has not started yet.
struct Offset {
    ScreenWorld w;
    Canvas* canvas = MakeCanvas("Canvas");
    RectTransform* parent = MakeRect(&canvas->object(), "Parent", {0, 0}, {400, 300});
    // Stretched anchors make the size the parent's plus the delta: 400 - 20 = 380 and 300 - 20 =
    // 280. The corner pivot lets a test tell whether the component has re-anchored the rectangle.
    RectTransform* rect = MakeRect(&parent->object(), "Shifted", {0, 0}, {1, 1}, {0, 1}, {0, 0}, {-20, -20});
    HScreenOffset* offset = rect->object().AddComponent<HScreenOffset>();
    Offset(int a_nWidth, int a_nHeight) { w.ui.SetScreenSize(a_nWidth, a_nHeight); }
};

// Exact comparison is fine here, since 0.5 has an exact float representation.
bool CentreAnchored(const RectTransform& a_rect) {
    const Vec2 centre{0.5f, 0.5f};
    return a_rect.anchorMin() == centre && a_rect.anchorMax() == centre && a_rect.pivot() == centre;
}

}  // namespace

TEST(HScreenOffsetTest, WithoutOffsetsTheRectangleIsOnlyCentreAnchored) {
    Offset o(1080, 1920);
    // The size is checked before and after the frame: moving from stretched to centre anchors must
    // not alter it, although the delta behind it has to change from -20 to the full size.
    ASSERT_EQ(o.rect->size(), (Vec2{380, 280}));
    o.w.StepFrame();
    EXPECT_TRUE(CentreAnchored(*o.rect));
    EXPECT_EQ(o.rect->size(), (Vec2{380, 280}));
    EXPECT_EQ(o.offset->originSize(), (Vec3{380, 280, 0}));
    EXPECT_EQ(o.rect->localPosition(), o.offset->originPos());
}

TEST(HScreenOffsetTest, ADefaultSizeOffsetOnAnUnlistedScreenOnlyChangesThatSide) {
    // 2340 / 1080 is about 2.167, between 16:9 (1.778) and 21:9 (2.333). Either 1000 would show up
    // at once in the height, which must be 280 + 40.
    Offset o(1080, 2340);  // 19.5:9, no row of its own
    o.offset->Default_Size_Offset = {0, 40, 0};
    o.offset->AspectRatio16_9_Size_Offset = {0, 1000, 0};
    o.offset->AspectRatio21_9_Size_Offset = {0, 1000, 0};
    o.w.StepFrame();
    EXPECT_EQ(o.rect->size(), (Vec2{380, 320}));
}

TEST(HScreenOffsetTest, OnlyTheRowOfTheScreensOwnAspectRatioAdds) {
    struct Case {
        const char* name;
        int width, height;
        DeviceOrientation orientation;
        // Index into the ratio offsets in the order 3:2, 4:3, 16:9, 21:9; the expected values
        // below are computed from it.
        int row;  // -1: none
    };
    // The same 1920 x 1080 screen matches 16:9 when held in landscape and nothing when reported as
    // portrait, so the orientation matters as well as the pixel sides. The last case is a near
    // miss: 1334 / 750 is 1.7787 against 1.7778.
    const Case cases[] = {
        {"3:2", 1080, 1620, DeviceOrientation::Portrait, 0},
        {"4:3", 1536, 2048, DeviceOrientation::Portrait, 1},
        {"16:9", 1080, 1920, DeviceOrientation::Portrait, 2},
        {"21:9", 1080, 2520, DeviceOrientation::Portrait, 3},
        {"16:9 held landscape right", 1920, 1080, DeviceOrientation::LandscapeRight, 2},
        {"21:9 held landscape left", 2520, 1080, DeviceOrientation::LandscapeLeft, 3},
        {"wide screen reported upright", 1920, 1080, DeviceOrientation::Portrait, -1},
        {"between 16:9 and 21:9", 1080, 2340, DeviceOrientation::Portrait, -1},
        {"just outside the tolerance of 16:9", 750, 1334, DeviceOrientation::Portrait, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Offset o(c.width, c.height);
        o.w.ui.SetOrientation(c.orientation);
        HScreenOffset& s = *o.offset;
        // Defaults and ratio offsets touch different digits or axes, so a wrong row, a missing
        // default or two rows added together each give a distinct result.
        s.Default_Offset = {1, 2, 3};
        s.Default_Size_Offset = {5, 0, 0};
        s.AspectRatio3_2_Offset = {10, 0, 0};
        s.AspectRatio4_3_Offset = {20, 0, 0};
        s.AspectRatio16_9_Offset = {30, 0, 0};
        s.AspectRatio21_9_Offset = {40, 0, 0};
        s.AspectRatio3_2_Size_Offset = {0, 100, 0};
        s.AspectRatio4_3_Size_Offset = {0, 200, 0};
        s.AspectRatio16_9_Size_Offset = {0, 300, 0};
        s.AspectRatio21_9_Size_Offset = {0, 400, 0};
        o.w.StepFrame();
        // Subtracting the recorded origin leaves just the shift, whatever local position the
        // rectangle started from. For 16:9, row 2, x is 1 + 30 = 31 and the height 280 + 300 =
        // 580.
        const Vec3 moved = o.rect->localPosition() - s.originPos();
        EXPECT_FLOAT_EQ(moved.x, 1 + (c.row < 0 ? 0 : 10 * (c.row + 1)));
        EXPECT_FLOAT_EQ(moved.y, 2);
        EXPECT_FLOAT_EQ(moved.z, 3);
        EXPECT_EQ(o.rect->size(), (Vec2{385, 280 + (c.row < 0 ? 0.f : 100.f * (c.row + 1))}));
    }
}

TEST(HScreenOffsetTest, APlatformOnlyOffsetActsOnlyOnItsPlatform) {
    struct Case {
        const char* name;
        HScreenOffset::DEVICE_TYPE device;
        PlatformFlags platform;
        bool acts;
    };
    const PlatformFlags android{true, false, false}, ios{false, true, false}, windows{false, false, true};
    using D = HScreenOffset::DEVICE_TYPE;
    const Case cases[] = {
        {"all on Windows", D::All, windows, true},
        {"Android only on Android", D::ANDROID_ONLY, android, true},
        {"Android only on iOS", D::ANDROID_ONLY, ios, false},
        {"iOS only on iOS", D::iOS_ONLY, ios, true},
        {"iOS only on Android", D::iOS_ONLY, android, false},
        {"iOS only on Windows", D::iOS_ONLY, windows, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Offset o(1080, 1920);
        o.w.fake().platform = c.platform;
        o.offset->ApplyDevice = c.device;
        o.offset->Default_Size_Offset = {0, 40, 0};
        o.w.StepFrame();
        // On another platform the component must leave the rectangle entirely alone, so the
        // stretched anchors have to survive as well as the size.
        EXPECT_EQ(CentreAnchored(*o.rect), c.acts);
        EXPECT_EQ(o.rect->size(), (Vec2{380, c.acts ? 320.f : 280.f}));
    }
}

TEST(HScreenOffsetTest, TemplatesNameTheDeviceTypeAndTheOffsets) {
    ScreenWorld w;
    // Set ahead of the build, so that the Android-only component finds its platform when it
    // starts.
    w.fake().platform = {true, false, false};
    InlineTemplate t;
    Object* root = t.Build(R"({"name": "Bar", "rect": {"sizeDelta": [200, 100]}, "components": [
        {"type": "HScreenOffset", "fields": {"ApplyDevice": "ANDROID_ONLY", "Default_Offset": [0, -30, 0],
         "AspectRatio16_9_Size_Offset": [20, 0, 0]}}]})",
                           &MakeCanvas("Canvas")->object());
    ASSERT_TRUE(root);
    auto* offset = root->GetComponent<HScreenOffset>();
    EXPECT_EQ(offset->ApplyDevice, HScreenOffset::DEVICE_TYPE::ANDROID_ONLY);
    w.StepFrame();
    RectTransform* rect = RectTransform::Of(*root);
    // The width is 200 + 20, so this also relies on the fixture's initial screen being 16:9, as no
    // size is set here.
    EXPECT_EQ(rect->size(), (Vec2{220, 100}));
    EXPECT_FLOAT_EQ(rect->localPosition().y - offset->originPos().y, -30);
}
