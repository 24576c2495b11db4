/*
 * Draws the media chooser and then a reminder's alarm over one red canvas and reads single pixels
 * back, so that stacking order and dimming show up as colours. The chooser is filled with three
 * made-up files and a selected row before the frames are stepped. The alarm comes afterwards, so
 * its dimming acts on a picture that is already dimmed.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "platform/phone/media/MediaChooser.h"
#include "platform/phone/native/ReminderOverlay.h"
#include "tests/platform/engine/render/RenderFixture.h"

using vesko::engine::Color32;
using vesko::phone::MediaChooser;
using vesko::phone::MediaFile;
using vesko::phone::ReminderOverlay;
using vesko::test::RenderWorld;

// A full-screen red canvas at the toast's order stands for everything the application shows: the chooser's
// card draws over it and dims the rest, and a reminder's alarm card still comes above the chooser.
TEST(MediaChooserRenderTest, TheChooserDrawsAboveTheToastsOrderAndBelowTheReminders) {
    RenderWorld w(1080, 1920);
    w.canvas->SetSortingOrder(1'000'000'000);
    const Color32 red{255, 0, 0, 255};
    w.Box("Everything", nullptr, {0, 0, 1080, 1920}, red);
    const auto at = std::filesystem::file_time_type::clock::now();
    std::vector<MediaFile> files;
    for (const char* name : {"20210305_140309.jpg", "IMG_0412.png", "fever-chart.jpg"})
        files.push_back({std::filesystem::path("/home/u/Pictures") / name, at});
    MediaChooser chooser;
    ASSERT_TRUE(chooser.Show("Pictures", files, "", nullptr));
    chooser.Select(1);
    w.te.StepFrames(2);
    struct Point {
        int x, y;
        Color32 want;
        const char* what;
    };
    // Heights count from the bottom edge, so the lower row has the smaller y: the first row is
    // read at 1920 - 120 - 160 - 10 - 5 = 1625 and the second 150 below it, at 1475. The dimmed
    // red is 255 * 0.4 = 102.
    const Point points[] = {
        {20, 960, {102, 0, 0, 255}, "the application dimmed beside the card"},
        {60, 1790, {255, 255, 255, 255}, "the card's corner"},
        {1000, 1920 - 120 - 160 - 10 - 150 - 5, {255, 219, 209, 255}, "the selected second row"},
        {1000, 1920 - 120 - 160 - 10 - 5, {242, 242, 242, 255}, "the first row, not selected"},
    };
    for (const Point& p : points) EXPECT_PIXEL_NEAR(w.At(p.x, p.y), p.want, p.what);

    ReminderOverlay overlay;
    overlay.ShowAlarm("Vesko", "Time to measure the temperature again", "OK");
    w.te.StepFrames(1);
    // The two dimmings multiply: 102 * 0.4 = 40.8, which rounds to 41.
    EXPECT_PIXEL_NEAR(w.At(20, 960), (Color32{41, 0, 0, 255}), "the alarm dims the chooser once more");
    EXPECT_PIXEL_NEAR(w.At(110, 960), (Color32{255, 255, 255, 255}), "the alarm card above the chooser");
}
