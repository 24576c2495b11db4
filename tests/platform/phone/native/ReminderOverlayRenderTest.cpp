#include <gtest/gtest.h>

#include "platform/phone/native/ReminderOverlay.h"
#include "tests/platform/engine/render/RenderFixture.h"

using vesko::engine::Color32;
using vesko::phone::ReminderOverlay;
using vesko::test::RenderWorld;

// A full-screen red canvas at the toast's order stands for everything the application shows; the overlay's
// banner and alarm card draw over it, and the banner over the alarm's dimming.
TEST(ReminderOverlayRenderTest, BannerAndAlarmDrawAboveTheToastsOrder) {
    RenderWorld w(1080, 1920);
    w.canvas->SetSortingOrder(1'000'000'000);
    const Color32 red{255, 0, 0, 255};
    w.Box("Everything", nullptr, {0, 0, 1080, 1920}, red);
    ReminderOverlay overlay;
    overlay.ShowAlarm("Vesko", "The next fever reducer can be given in one hour", "OK");
    overlay.ShowBanner("Vesko", "Time to measure the temperature again", 0);
    w.te.StepFrames(2);
    struct Point {
        int x, y;
        Color32 want;
        const char* what;
    };
    const Point points[] = {
        {540, 1920 - 60, {255, 255, 255, 255}, "the banner's card at the top, undimmed"},
        {110, 960, {255, 255, 255, 255}, "the alarm card in the middle"},
        {540, 400, {102, 0, 0, 255}, "the rest dimmed by the alarm"},
    };
    for (const Point& p : points) EXPECT_PIXEL_NEAR(w.At(p.x, p.y), p.want, p.what);
    overlay.Dismiss();
    w.te.StepFrames(1);
    EXPECT_PIXEL_NEAR(w.At(540, 400), red, "undimmed once dismissed");
}
