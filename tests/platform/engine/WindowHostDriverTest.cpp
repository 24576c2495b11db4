/*
 * Checks when a video driver counts as showing windows, and that a host stays closed when DISPLAY
 * names no running server. The first test is a table over a static function; the second prepares
 * the environment, builds a host on a test engine and reads the outcome from Open(), isOpen() and
 * the captured log.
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
    // The request is a comma-separated list whose names are compared whole and without regard to
    // case: "x11,Dummy" asks for dummy, "offscreenx" does not ask for offscreen.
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

// SDL falls back to its offscreen driver when DISPLAY names no server: that is no window.
TEST(WindowHostDriverTest, AnUnreachableDisplayOpensNoWindow) {
    ScopedEnv env;
    // The other two variables are removed because either could give SDL another way to start.
    env.Set("DISPLAY", UnusedDisplay())
        .Set("WAYLAND_DISPLAY", std::nullopt)
        .Set("SDL_VIDEODRIVER", std::nullopt);
    TestEngine te;
    Log::SetConsoleEnabled(false);
    LogCapture log;
    WindowHost host(te.engine(), &te.clock());
    EXPECT_TRUE(WindowHost::DisplayAvailable()) << "DISPLAY alone says nothing of the server";
    EXPECT_FALSE(host.Open());
    EXPECT_FALSE(host.isOpen());
    // Where SDL has no windowless driver to fall back to, starting its video fails instead.
    EXPECT_TRUE(log.Contains("cannot reach the display") || log.Contains("cannot start SDL video"))
        << (log.Lines().empty() ? "no log line" : log.Lines().back().message);
    Log::SetConsoleEnabled(true);
}
