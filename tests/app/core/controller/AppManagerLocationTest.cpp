// The controller's location: the permission, the first fix with its waits and log lines, the refresh loop,
// the stop, and the position new diary records carry.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/core/controller/AppManager.h"
#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "app/core/settings/DataManager.h"
#include "platform/engine/Log.h"
#include "platform/phone/location/LocationService.h"
#include "tests/app/core/controller/AppManagerFixture.h"
#include "tests/support/TestEngine.h"

using namespace vesko;
using phone::LocationService;
using Status = phone::LocationService::Status;

namespace {

// Starts the controller with the location permission popup out of the way and a known position
// set, but does not ask for the location. Tests call UpdateLocation themselves, move the virtual
// clock and read the result from the controller's fields, the stored values, the service's state
// and the captured log.
class AppManagerLocationTest : public vesko::test::AppManagerFixture {
protected:
    AppManagerLocationTest() {
        DataManager::SetBool("PERMISSION_POPUP", true);  // no first-run permission popup in the way
        // Latitude 37.5 and longitude 127.25, followed by the two further numbers of the log line.
        // Both coordinates are exact in binary, so they come back unchanged from a float and from
        // text.
        service().SetPosition(37.5, 127.25, 12, 5);
        StartController();
        world.engine.StepPasses(3);
    }
    LocationService& service() { return LocationService::Of(engine()); }
    // Starts the location and steps on until the first fix is taken or the attempt has ended.
    void UpdateAndSettle(double a_seconds = 25) {
        app->UpdateLocation();
        StepVirtual(a_seconds);
    }
    // A member, so it is capturing before the constructor's body starts the controller. Tests that
    // count lines which the start could also write have to clear it first.
    engine::LogCapture log;
};

// One way the service or the permission can behave, and what a single location request must make
// of it. The setup runs after the row's defaults are in place and before the controller starts.
struct TimelineCase {
    const char* name;
    std::function<void(LocationService&, phone::Permissions&)> setup;
    // Null when the attempt must end without a line, as for a refused permission.
    const char* line;  // the line the attempt logs
    // How often the service is started in this row. 0 shows that the attempt gave up before
    // touching it, as with a refusal or with the location switched off.
    int starts;
    bool fix;
};

TEST_F(AppManagerLocationTest, TheFirstFixFollowsTheServicesTimeline) {
    const TimelineCase cases[] = {
        {"permission refused",
         [](LocationService&, phone::Permissions& a_p) {
             // Both calls are needed: the first takes the permission away, the second makes the
             // dialog refuse. With the first alone the dialog would grant it and the attempt would
             // go on.
             for (const std::string& permission : AppManager::AndroidPermissionsLocation) {
                 a_p.SetGranted(permission, false);
                 a_p.SetAnswer(permission, phone::Permissions::Answer::Refuse);
             }
         },
         nullptr, 0, false},
        {"location switched off", [](LocationService& a_s, phone::Permissions&) { a_s.SwitchOff(); },
         "GPS is not enabled", 0, false},
        {"ready only after 20 s",
         [](LocationService& a_s, phone::Permissions&) { a_s.ScriptStart(20.0, Status::Running); },
         "Timed out", 1, false},
        {"never ready",
         [](LocationService& a_s, phone::Permissions&) {
             a_s.ScriptStart(LocationService::kNever, Status::Running);
         },
         "Timed out", 1, false},
        {"failed", [](LocationService& a_s, phone::Permissions&) { a_s.ScriptStart(3.0, Status::Failed); },
         "Unable to determine device location", 1, false},
        {"ready after 19 s",
         [](LocationService& a_s, phone::Permissions&) { a_s.ScriptStart(18.5, Status::Running); },
         "Location: 37.5 127.25 12 5", 1, true},
    };
    for (const TimelineCase& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        // Takes back the refusals that the first row's setup made, which would otherwise end the
        // later rows before they reach the service.
        permissions().Reset();
        LocationService& s = service();
        s.Stop();
        s.SetPosition(37.5, 127.25, 12, 5);
        // The default start goes in before the row's setup, so a row that scripts its own start
        // overrides it and one that does not is free of the previous row's script.
        s.ScriptStart(LocationService::kDesktopStartSeconds, Status::Running);
        // The service's count is not set back between rows, so each row compares the difference.
        const int startsBefore = s.startCount();
        c.setup(s, permissions());
        DataManager::SetBool("PERMISSION_POPUP", true);
        StartController();
        world.engine.StepPasses(3);
        // Drops what the start of the controller logged; the counts below then belong to the
        // location request alone.
        log.Clear();
        UpdateAndSettle();
        EXPECT_EQ(s.startCount() - startsBefore, c.starts);
        EXPECT_EQ(app->LocationUpdated, c.fix);
        EXPECT_EQ(app->IsUpdatingLocation(), c.fix);
        if (c.line) {
            // A fix is logged by the first fix and again by the refresh's first pass.
            EXPECT_EQ(log.Count(c.line), c.fix ? 2 : 1) << c.line;
        }
        for (const char* other : {"GPS is not enabled", "Timed out", "Unable to determine device location"}) {
            // The null test has to come first, as comparing a string with a null pointer is
            // undefined. For the row without a line all three failure texts must be absent; for
            // the others, those that are not their own.
            if (!c.line || std::string(other) != c.line) {
                EXPECT_EQ(log.Count(other), 0) << other;
            }
        }
        if (c.fix) {
            EXPECT_FLOAT_EQ(app->LocationLatitude, 37.5f);
            EXPECT_FLOAT_EQ(app->LocationLongitude, 127.25f);
            EXPECT_FLOAT_EQ(DataManager::GetFloat("LAST_LOCATION_LAT"), 37.5f);
            EXPECT_FLOAT_EQ(DataManager::GetFloat("LAST_LOCATION_LON"), 127.25f);
        } else {
            EXPECT_EQ(app->LocationLatitude, 0);
            // The default of -1 tells a missing value from a stored 0, which a default of 0 could
            // not.
            EXPECT_EQ(DataManager::GetFloat("LAST_LOCATION_LAT", -1), -1) << "nothing stored";
        }
        s.Stop();
    }
}

TEST_F(AppManagerLocationTest, TheRefreshMovesOnlyTheFieldsEverySevenSeconds) {
    app->UpdateLocation();
    ASSERT_TRUE(StepUntil([&] { return app->LocationUpdated; }));
    service().SetPosition(38.0, 128.5);
    // 6.8 s is just short of the refresh's wait and the further 0.4 s make 7.2 s, just past it.
    // The new position has to appear between the two checks.
    StepVirtual(6.8);
    EXPECT_FLOAT_EQ(app->LocationLatitude, 37.5f) << "not before the 7 s wait ends";
    StepVirtual(0.4);
    EXPECT_FLOAT_EQ(app->LocationLatitude, 38.0f);
    EXPECT_FLOAT_EQ(app->LocationLongitude, 128.5f);
    EXPECT_TRUE(app->LocationUpdated);
    // The refresh changes the fields in memory and leaves storage alone, so the stored position
    // remains that of the first fix even after the user has moved.
    EXPECT_FLOAT_EQ(DataManager::GetFloat("LAST_LOCATION_LAT"), 37.5f) << "the stored first fix stays";
    EXPECT_FLOAT_EQ(DataManager::GetFloat("LAST_LOCATION_LON"), 127.25f);
    // One line shows that a single pass saw the new position; the next pass would be due about 14
    // s after the fix.
    EXPECT_EQ(log.Count("Location: 38 128.5"), 1);
}

TEST_F(AppManagerLocationTest, StopEndsTheServiceAndTheRefresh) {
    app->UpdateLocation();
    ASSERT_TRUE(StepUntil([&] { return app->IsUpdatingLocation(); }));
    app->stopGPS();
    EXPECT_EQ(service().status(), Status::Stopped);
    EXPECT_FALSE(app->IsUpdatingLocation());
    // A position unlike the first fix makes a surviving refresh visible. The 15 s that follow
    // cover two waits of 7 s, so such a loop would have copied it by then.
    service().SetPosition(1.5, 2.5);
    StepVirtual(15);
    EXPECT_FLOAT_EQ(app->LocationLatitude, 37.5f) << "no refresh after the stop";
    EXPECT_TRUE(app->LocationUpdated) << "stays set once taken";
}

TEST_F(AppManagerLocationTest, AStopDuringTheFirstFixLeavesNoLoopBehind) {
    // The start takes 5 s and the stop comes while the service is still Starting. The 10 s stepped
    // afterwards pass the moment at which it would have become ready, so a first fix that went on
    // waiting would show itself.
    service().ScriptStart(5.0, Status::Running);
    app->UpdateLocation();
    ASSERT_TRUE(StepUntil([&] { return service().status() == Status::Starting; }));
    app->stopGPS();
    StepVirtual(10);
    EXPECT_FALSE(app->IsUpdatingLocation());
    EXPECT_FALSE(app->LocationUpdated);
}

TEST_F(AppManagerLocationTest, ALaterRequestStartsNothingWhileTheFirstFixOrTheLoopRuns) {
    service().ScriptStart(3.0, Status::Running);
    app->UpdateLocation();
    ASSERT_TRUE(StepUntil([&] { return service().status() == Status::Starting; }));
    app->UpdateLocation();  // while the first fix waits
    ASSERT_TRUE(StepUntil([&] { return app->LocationUpdated; }));
    StepVirtual(0.5);
    // The prefix matches both lines: the one of the first fix and the one of the refresh pass that
    // follows it directly.
    EXPECT_EQ(log.Count("Location: "), 2) << "one first fix and one refresh pass";
    app->UpdateLocation();  // while the loop runs
    // With the 0.5 s above this makes about 2.5 s since the fix, well under the 7 s wait. The
    // running loop adds no line in that time, so a third one could only come from a second loop or
    // a second fix.
    StepVirtual(2);
    EXPECT_EQ(service().startCount(), 1);
    EXPECT_EQ(log.Count("Location: "), 2);
}

TEST_F(AppManagerLocationTest, NewDiaryRecordsCarryANonZeroFix) {
    // A new record needs an open diary, so the file is opened before NewMDDataItem is called.
    AppData::current().dbFever->OpenDiaryFile(
        "diary.bytes",
        {world.engine.te().dataFolder(), test::TestEngine::SourceFolder() / "resources" / "assets"});
    const HKeyValueDataNode::Ptr before = AppData::current().dbFever->NewMDDataItem(1);
    ASSERT_TRUE(before);
    EXPECT_EQ(before->FindChild("lat"), nullptr) << "no fix yet";
    EXPECT_EQ(before->FindChild("lng"), nullptr);

    // The same call now gives different fields: a new record reads the controller's position at
    // the moment it is made, and records made earlier are not touched.
    app->UpdateLocation();
    ASSERT_TRUE(StepUntil([&] { return app->LocationUpdated; }));
    const HKeyValueDataNode::Ptr after = AppData::current().dbFever->NewMDDataItem(1);
    ASSERT_TRUE(after && after->FindChild("lat") && after->FindChild("lng"));
    EXPECT_EQ(after->FindChild("lat")->Value(), "37.5");
    EXPECT_EQ(after->FindChild("lng")->Value(), "127.25");

    // Zero stands for "no fix" in either coordinate. The latitude is still 37.5 here, yet the
    // record must not carry it alone.
    app->LocationLongitude = 0;  // one side zero: none
    const HKeyValueDataNode::Ptr half = AppData::current().dbFever->NewMDDataItem(1);
    EXPECT_EQ(half->FindChild("lat"), nullptr);
}

TEST_F(AppManagerLocationTest, AStoredLatitudeThatIsNoNumberReadsZero) {
    DataManager::SetString("LAST_LOCATION_LAT", "north");
    EXPECT_EQ(DataManager::GetFloat("LAST_LOCATION_LAT", 0), 0);
}

}  // namespace

namespace {

TEST_F(AppManagerLocationTest, TheFindersPositionIsTheFixOrADefaultThatIsNeverStored) {
    AppData::current().dbFever->OpenDiaryFile(
        "diary.bytes",
        {world.engine.te().dataFolder(), test::TestEngine::SourceFolder() / "resources" / "assets"});
    // Asked for before any fix, so this is the default. The two literals below are floats and are
    // compared exactly, without a tolerance.
    const AppManager::Position before = AppManager::PositionOrDefault();
    EXPECT_EQ(before.latitude, 37.529808f);
    EXPECT_EQ(before.longitude, 126.96474f);
    // PositionOrDefault must not write the default into the controller's fields. New diary records
    // take any non-zero pair from there, so they would then carry a place where the user has never
    // been.
    EXPECT_EQ(app->LocationLatitude, 0) << "the default stays the finder's own";
    const HKeyValueDataNode::Ptr row = AppData::current().dbFever->NewMDDataItem(1);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->FindChild("lat"), nullptr) << "a diary row written without a fix carries no position";

    app->UpdateLocation();
    ASSERT_TRUE(StepUntil([&] { return app->LocationUpdated; }));
    const AppManager::Position after = AppManager::PositionOrDefault();
    EXPECT_EQ(after.latitude, 37.5f);
    EXPECT_EQ(after.longitude, 127.25f);
}

}  // namespace
