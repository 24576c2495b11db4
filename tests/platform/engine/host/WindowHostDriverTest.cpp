/*
 * Checks the decisions a window host takes around opening: whether a driver shows windows, how
 * large the window may be, and what happens when the display cannot be reached. The first two
 * tests are tables over static functions and need no engine; the last sets the environment before
 * it builds and opens a real host.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/engine/Log.h"
#include "platform/engine/host/WindowHost.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TestEngine.h"
#include "tests/support/UnusedDisplay.h"

using namespace vesko::engine;
using vesko::test::ScopedEnv;
using vesko::test::TestEngine;
using vesko::test::UnusedDisplay;

TEST(WindowHostDriverTest, WindowlessDriversCountOnlyWhenAskedFor) {
    struct Case {
        const char* driver;
        const char* requested;
        bool shows;
    };
    // A null request and an empty one both mean that nobody asked. An empty name inside a list, as
    // in "x11,,wayland", matches no driver.
    const Case cases[] = {
        {"x11", nullptr, true},
        {"wayland", nullptr, true},
        {"kmsdrm", "", true},
        {"offscreen", nullptr, false},
        {"dummy", nullptr, false},
        {"offscreen", "", false},
        {"offscreen", "x11", false},
        {"offscreen", "offscreenx", false},
        {"offscreen", "offscreen", true},
        {"OFFSCREEN", "offscreen", true},
        {"dummy", "x11,Dummy", true},
        {"dummy", "x11,,wayland", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WindowHost::DriverShowsWindows(c.driver, c.requested), c.shows)
            << c.driver << " asked " << (c.requested ? c.requested : "(unset)");
}

// The clinic's 1280 x 800 on a 1080-wide screen, the phone's 432 x 768 on a small one.
TEST(WindowHostDriverTest, AWindowLargerThanTheDisplayIsScaledDownKeepingItsAspect) {
    using Size = WindowHost::Size;
    struct Case {
        const char* name;
        Size asked, area, expected;
    };
    // The tighter side sets the scale and fractions are dropped. Too wide: 1080 / 1280 = 0.84375,
    // and 800 times that is 675. Too tall: 600 / 768 = 0.78125, and 432 times that is 337.5, so
    // 337. An area of zero leaves the asked size as it is.
    const Case cases[] = {
        {"fits", {1280, 800}, {1920, 1040}, {1280, 800}},
        {"exactly the area", {1280, 800}, {1280, 800}, {1280, 800}},
        {"too wide", {1280, 800}, {1080, 1900}, {1080, 675}},
        {"too tall", {432, 768}, {1366, 600}, {337, 600}},
        {"one pixel too wide", {1281, 800}, {1280, 1000}, {1280, 799}},
        {"no area known", {1280, 800}, {0, 0}, {1280, 800}},
    };
    for (const Case& c : cases) {
        const Size got = WindowHost::FitToDisplay(c.asked, c.area);
        EXPECT_EQ(got, c.expected) << c.name << ": " << got.width << " x " << got.height;
    }
}

// SDL falls back to its offscreen driver when DISPLAY names no server: that is no window.
TEST(WindowHostDriverTest, AnUnreachableDisplayOpensNoWindow) {
    // Declared before the engine and the host, so it is destroyed after both of them.
    ScopedEnv env;
    env.Set("DISPLAY", UnusedDisplay())
        .Set("WAYLAND_DISPLAY", std::nullopt)
        .Set("SDL_VIDEODRIVER", std::nullopt);
    TestEngine te;
    Log::SetConsoleEnabled(false);
    LogCapture log;
    WindowHost host(te.engine(), &te.clock());
    EXPECT_TRUE(WindowHost::DisplayAvailable()) << "DISPLAY alone says nothing of the server";
    // Open() has to report the failure itself, since DisplayAvailable() has just answered true.
    EXPECT_FALSE(host.Open());
    EXPECT_FALSE(host.isOpen());
    // Where SDL has no windowless driver to fall back to, starting its video fails instead.
    EXPECT_TRUE(log.Contains("cannot reach the display") || log.Contains("cannot start SDL video"))
        << (log.Lines().empty() ? "no log line" : log.Lines().back().message);
    Log::SetConsoleEnabled(true);
}
