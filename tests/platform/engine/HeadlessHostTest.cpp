/*
 * Passes command lines to ParseHostOptions and checks either the parsed values or a fragment of
 * the error text, then drives an engine through HeadlessHost on a virtual clock to check frame
 * timing and quitting. The tables hold complete argument lists with the program name first, and a
 * result is read only after its presence has been asserted.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/HeadlessHost.h"

using namespace vesko::engine;

TEST(HeadlessHostTest, OptionsTable) {
    // frames and headless are compared only when ok is true, error only when it is false. A frames
    // value of -1 is what parsing gives when --frames is left out.
    struct Case {
        std::vector<const char*> args;
        bool ok;
        int frames;
        bool headless;
        const char* error;
    };
    const Case cases[] = {
        {{"vesko"}, true, -1, false, ""},
        {{"vesko", "--headless"}, true, -1, true, ""},
        {{"vesko", "--headless", "--frames", "30"}, true, 30, true, ""},
        {{"vesko", "--headless", "--frames", "0"}, false, 0, false, "positive"},
        {{"vesko", "--headless", "--frames", "3x"}, false, 0, false, "positive"},
        {{"vesko", "--headless", "--frames"}, false, 0, false, "needs a value"},
        {{"vesko", "--frames", "5"}, false, 0, false, "needs --headless"},
        {{"vesko", "--bogus"}, false, 0, false, "unknown option"},
        {{"vesko", "--headless", "--capture", "x.png"}, false, 0, false, "--capture needs"},
        {{"vesko", "--data-dir", ""}, false, 0, false, "non-empty"},
    };
    for (const auto& c : cases) {
        std::string error;
        // The argument array has no closing null pointer as the argv of main has, so the parser
        // must stop at the count.
        auto o = ParseHostOptions(static_cast<int>(c.args.size()), c.args.data(), error);
        std::string line;
        for (auto* a : c.args) line += std::string(a) + " ";
        // ASSERT and not EXPECT: it leaves the test on a mismatch, before an empty optional could
        // be dereferenced below.
        ASSERT_EQ(o.has_value(), c.ok) << line << error;
        if (c.ok) {
            EXPECT_EQ(o->frames, c.frames) << line;
            EXPECT_EQ(o->headless, c.headless) << line;
        } else {
            EXPECT_NE(error.find(c.error), std::string::npos) << line << " -> " << error;
        }
    }
}

TEST(HeadlessHostTest, VirtualFramesFollowTheTargetRateWithoutDrift) {
    auto clock = std::make_unique<VirtualClock>();
    // Taken before the move: ownership of the clock goes on through the options to the engine, and
    // the test still has to read the time.
    VirtualClock* raw = clock.get();
    EngineOptions options;
    options.clock = std::move(clock);
    Engine engine(std::move(options));
    HeadlessHost host(engine, raw);
    engine.SetTargetFrameRate(30);
    host.RunFrames(300);
    // 300 frames at 30 fps are exactly 10 s. Adding a frame time cut to 33,333,333 ns would give
    // 9,999,999,900 ns, 100 short.
    EXPECT_EQ(raw->MonotonicNs(), 10'000'000'000LL);
    engine.SetTargetFrameRate(-1);  // none set: 60
    host.RunFrames(60);
    EXPECT_EQ(raw->MonotonicNs(), 11'000'000'000LL);
    EXPECT_EQ(engine.frameCount(), 360);
    engine.RequestQuit();
    host.RunFrames(10);
    EXPECT_EQ(engine.frameCount(), 360) << "a quit request ends the run";
}

TEST(HeadlessHostTest, IntentExtrasAreNamedWholeNumbers) {
    struct Case {
        std::vector<const char*> args;
        // The comparator is part of the map's type, so it has to match that of intentExtras for
        // the comparison below to compile.
        std::map<std::string, int, std::less<>> extras;
        bool ok;
    };
    // Different names add up, and a repeated name keeps its last value. The whole text after the
    // equals sign must be an integer that fits an int, which 99999999999 does not with 32 bits.
    const Case cases[] = {
        {{"vesko"}, {}, true},
        {{"vesko", "--intent-extra", "call_id=3"}, {{"call_id", 3}}, true},
        {{"vesko", "--intent-extra", "call_widget=1", "--intent-extra", "SelectBabyWidget=-17"},
         {{"SelectBabyWidget", -17}, {"call_widget", 1}},
         true},
        {{"vesko", "--intent-extra", "call_id=1", "--intent-extra", "call_id=2"}, {{"call_id", 2}}, true},
        {{"vesko", "--intent-extra", "call_id=x"}, {}, false},
        {{"vesko", "--intent-extra", "call_id=3.5"}, {}, false},
        {{"vesko", "--intent-extra", "call_id="}, {}, false},
        {{"vesko", "--intent-extra", "call_id"}, {}, false},
        {{"vesko", "--intent-extra", "=3"}, {}, false},
        {{"vesko", "--intent-extra", "call_id=99999999999"}, {}, false},
        {{"vesko", "--intent-extra"}, {}, false},
    };
    for (const auto& c : cases) {
        std::string error;
        auto o = ParseHostOptions(static_cast<int>(c.args.size()), c.args.data(), error);
        std::string line;
        for (auto* a : c.args) line += std::string(a) + " ";
        ASSERT_EQ(o.has_value(), c.ok) << line << error;
        if (c.ok) {
            EXPECT_EQ(o->intentExtras, c.extras) << line;
        } else {
            EXPECT_NE(error.find("--intent-extra needs"), std::string::npos) << line << " -> " << error;
        }
    }
}

TEST(HeadlessHostTest, LocationIsLatitudeCommaLongitudeOnTheGlobe) {
    struct Case {
        const char* value;  // nullptr: the option left out
        std::optional<HostLocation> location;
        bool ok;
    };
    // The limits of 90 and 180 degrees are themselves valid. Text such as nan needs its own
    // rejection, because NaN compares false with both limits and would pass a plain test for being
    // below or above them.
    const Case cases[] = {
        {nullptr, std::nullopt, true},
        {"37.5665,126.978", HostLocation{37.5665, 126.978}, true},
        {"-33.9,-70", HostLocation{-33.9, -70}, true},
        {"90,180", HostLocation{90, 180}, true},
        {"-90,-180", HostLocation{-90, -180}, true},
        {"90.001,0", std::nullopt, false},
        {"0,180.5", std::nullopt, false},
        {"37.5", std::nullopt, false},
        {"37.5,", std::nullopt, false},
        {",127", std::nullopt, false},
        {"37.5, 127", std::nullopt, false},
        {"37.5,127,3", std::nullopt, false},
        {"nan,0", std::nullopt, false},
        {"0,inf", std::nullopt, false},
        {"north,east", std::nullopt, false},
        {"", std::nullopt, false},
    };
    for (const auto& c : cases) {
        std::vector<const char*> args{"vesko"};
        // A null value leaves the option out altogether, while an empty string is passed on as a
        // value and must be refused.
        if (c.value) args.insert(args.end(), {"--location", c.value});
        std::string error;
        auto o = ParseHostOptions(static_cast<int>(args.size()), args.data(), error);
        const char* name = c.value ? c.value : "(none)";
        ASSERT_EQ(o.has_value(), c.ok) << name << ": " << error;
        if (c.ok) {
            EXPECT_EQ(o->location, c.location) << name;
        } else {
            EXPECT_NE(error.find("--location needs"), std::string::npos) << name << " -> " << error;
        }
    }
    std::string error;
    const char* missing[] = {"vesko", "--location"};
    EXPECT_FALSE(ParseHostOptions(2, missing, error).has_value()) << "a missing value";
}
