/*
 * Checks the location service's status over virtual time, the fixes it hands out, and how they
 * reach the map. A service starts out stopped; Start moves it to starting, and frames carry it on
 * to running or failed, or it fails at once when location is switched off. SetPosition both
 * switches location on and sets the place, so most tests call it before Start. The map reads the
 * same position through MapLocationSource, which is installed for the whole process and must be
 * cleared after use. A last test covers the compass.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "platform/phone/location/Compass.h"
#include "platform/phone/location/LocationService.h"
#include "platform/phone/map/MapLocationSource.h"
#include "tests/support/TestEngine.h"

using vesko::phone::LatLng;
using vesko::phone::LocationFix;
using vesko::phone::LocationService;
using vesko::phone::MapLocationSource;
using vesko::test::TestEngine;
using Status = LocationService::Status;

namespace {

// Replaces the default start, which runs after one second, with an outcome of its own after the
// given time.
struct Script {
    double seconds;
    Status outcome;
};

// The status seen once that much virtual time has passed since the start.
struct Seen {
    double at;
    Status status;
};

}  // namespace

TEST(LocationServiceTest, StatusTimelinesAfterAStart) {
    struct Case {
        const char* name;
        bool switchedOn;
        std::optional<Script> script;
        bool switchOffAfterStart;
        std::vector<Seen> timeline;
    };
    const Case cases[] = {
        {"desktop: running one second after the start",
         true,
         std::nullopt,
         false,
         {{0, Status::Starting}, {0.98, Status::Starting}, {1.0, Status::Running}, {30, Status::Running}}},
        {"switched off: fails at once",
         false,
         std::nullopt,
         false,
         {{0, Status::Failed}, {5, Status::Failed}}},
        {"ready only after 25 s",
         true,
         Script{25, Status::Running},
         false,
         {{0, Status::Starting}, {20, Status::Starting}, {24.98, Status::Starting}, {25, Status::Running}}},
        {"never ready",
         true,
         Script{LocationService::kNever, Status::Running},
         false,
         {{0, Status::Starting}, {600, Status::Starting}}},
        {"the provider fails after 3 s",
         true,
         Script{3, Status::Failed},
         false,
         {{0, Status::Starting}, {2.98, Status::Starting}, {3, Status::Failed}}},
        {"switched off while starting",
         true,
         std::nullopt,
         true,
         {{0, Status::Starting}, {1, Status::Failed}}},
    };
    for (const auto& c : cases) {
        TestEngine te;
        auto& service = LocationService::Of(te.engine());
        if (c.switchedOn) service.SetPosition(37.5665, 126.978);
        if (c.script) service.ScriptStart(c.script->seconds, c.script->outcome);
        EXPECT_EQ(service.status(), Status::Stopped) << c.name;
        // The timeline counts from the start, so the engine's own time need not be zero here.
        const double start = te.engine().time();
        service.Start();
        // No frame is stepped in between, so the service still reads as starting at 0 s and has
        // failed by 1 s.
        if (c.switchOffAfterStart) service.SwitchOff();
        // Virtual time only moves forward, so a timeline must list its moments in rising order.
        // The 1e-9 keeps rounding in the summed frame times from costing an extra frame.
        for (const Seen& seen : c.timeline) {
            while (te.engine().time() - start < seen.at - 1e-9) te.StepFrame();
            EXPECT_EQ(service.status(), seen.status) << c.name << " at " << seen.at << " s";
            // A fix must be there exactly when the service runs, so each moment checks both
            // directions.
            EXPECT_EQ(service.lastFix().has_value(), seen.status == Status::Running)
                << c.name << " at " << seen.at;
        }
    }
}

TEST(LocationServiceTest, AFixCarriesThePositionAndTheMomentItWasTaken) {
    TestEngine te;
    const auto wall = std::chrono::system_clock::time_point(std::chrono::seconds(1'614'920'589));
    te.clock().SetWallTime(wall);
    auto& service = LocationService::Of(te.engine());
    service.SetPosition(35.1, 129.04, 12.5, 8);
    service.Start();
    te.StepSeconds(1);
    ASSERT_EQ(service.status(), Status::Running);
    ASSERT_TRUE(service.lastFix());
    // A copy, because the service's last fix is replaced further down and the two timestamps are
    // compared.
    const LocationFix fix = *service.lastFix();
    EXPECT_EQ(fix.latitude, 35.1);
    EXPECT_EQ(fix.longitude, 129.04);
    EXPECT_EQ(fix.altitude, 12.5);
    EXPECT_EQ(fix.horizontalAccuracy, 8);
    const double wallNow = std::chrono::duration<double>(te.engine().WallNow().time_since_epoch()).count();
    EXPECT_NEAR(fix.timestamp, wallNow, 0.05) << "stamped at the frame it went running";
    // The start takes one second, so a fix stamped when Start was called would read about
    // 1,614,920,589 and fail here; one stamped on going running reads about a second more.
    EXPECT_GT(fix.timestamp, 1'614'920'589.5);

    te.StepSeconds(7);
    service.SetPosition(35.2, 129.1);
    EXPECT_EQ(service.lastFix()->latitude, 35.2) << "a device that moves while running has a new fix at once";
    // Seven seconds have passed since the first fix, and 6.9 leaves room for a frame's rounding.
    EXPECT_GT(service.lastFix()->timestamp, fix.timestamp + 6.9);

    service.Stop();
    EXPECT_EQ(service.status(), Status::Stopped);
    service.SetPosition(40, 130);
    EXPECT_EQ(service.lastFix()->latitude, 35.2) << "stopped: the last fix is kept and no longer moves";
}

TEST(LocationServiceTest, AStartWhileStartingOrRunningStartsNothing) {
    TestEngine te;
    auto& service = LocationService::Of(te.engine());
    service.SetPosition(37, 127);
    service.Start();
    te.StepSeconds(0.5);
    service.Start();
    te.StepSeconds(0.5);
    // One second has passed since the first start but only half a second since the second. Had the
    // second begun the wait anew, the status would still be starting.
    EXPECT_EQ(service.status(), Status::Running) << "the second start did not push the first back";
    service.Start();
    EXPECT_EQ(service.startCount(), 1);

    service.Stop();
    service.Start();
    EXPECT_EQ(service.status(), Status::Starting) << "after a stop a start begins again";
    EXPECT_EQ(service.startCount(), 2);

    service.Stop();
    service.SwitchOff();
    service.Start();
    EXPECT_EQ(service.status(), Status::Failed);
    // Setting a position switches location back on, which lets the next start get past the
    // failure.
    service.SetPosition(37, 127);
    service.Start();
    EXPECT_EQ(service.status(), Status::Starting) << "a failed service may be started again";
}

TEST(LocationServiceTest, TheHostLocationFeedsTheMapsMyLocationLayer) {
    std::shared_ptr<const MapLocationSource> source;
    {
        TestEngine te;
        auto& service = LocationService::Of(te.engine());
        service.UseHostLocation(vesko::engine::HostLocation{37.5665, 126.978});
        EXPECT_TRUE(service.IsEnabledByUser());
        EXPECT_EQ(MapLocationSource::CurrentFix(), std::nullopt) << "no fix before the service runs";
        service.Start();
        te.StepSeconds(1);
        // The test installs no source itself, so this fix shows that the service is already
        // connected to the map.
        EXPECT_EQ(MapLocationSource::CurrentFix(), (LatLng{37.5665, 126.978}));
        service.SetPosition(37.6, 127);
        EXPECT_EQ(MapLocationSource::CurrentFix(), (LatLng{37.6, 127}));
        // Kept beyond the block so that the source outlives the engine and the service it reads
        // from.
        source = service.MapSource();
    }
    EXPECT_EQ(source->LastFix(), std::nullopt) << "a source that outlives its service answers no fix";
    // Clears the source for the whole process, so that nothing left from this service is seen
    // later.
    MapLocationSource::Install(nullptr);

    TestEngine te;
    auto& service = LocationService::Of(te.engine());
    service.UseHostLocation(std::nullopt);
    EXPECT_FALSE(service.IsEnabledByUser()) << "without --location the location is switched off";
    service.Start();
    EXPECT_EQ(service.status(), Status::Failed);
    MapLocationSource::Install(nullptr);
}

TEST(CompassTest, ADesktopHasNoHeadingEvenSwitchedOn) {
    TestEngine te;
    auto& compass = vesko::phone::Compass::Of(te.engine());
    // Switching on is remembered even where there is no heading to give, so a caller must check
    // the heading itself and not the enabled flag.
    compass.SetEnabled(true);
    te.StepFrames(3);
    EXPECT_TRUE(compass.enabled());
    EXPECT_EQ(compass.trueHeading(), std::nullopt);
}
