/*
 * Drives the hospital map screen against a scripted server: a test opens the view, moves the
 * camera, and checks the requests sent, the stored rows, the markers and the map's visibility. A
 * camera stop far enough from the recorded query points adds a point and sends a query. The
 * reply's rows are merged into m_data by hpid, and a marker pass spread over frames, holding
 * m_lockAddMarkers, turns them into markers. Much of this finishes some frames later, so tests
 * step the engine until a condition holds before they check the outcome.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "framework/core/AppHooks.h"
#include "framework/core/data/HString.h"
#include "platform/engine/Log.h"
#include "platform/engine/Ref.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Input.h"
#include "tests/features/maps/hospital/HospitalMapFixture.h"

using namespace vesko;
using phone::LatLng;
using vesko::test::HospitalFake;
using vesko::test::ScriptedReply;

namespace {

class ViewHospitalMapTest : public vesko::test::HospitalMapFixture {};

}  // namespace

// The row lies 500 m north of the start point and carries flagTel 4, which gives icon 1 and a
// snippet made of the division and the telephone text joined by "|". The distance travels in the
// request as the text "3" but is drawn as a circle of 3000 metres, so the setting is in
// kilometres.
TEST_F(ViewHospitalMapTest, FirstStopQueriesAtTheDefaultWithTheMapOptions) {
    fake.SetRows({Hospital("A", North(kDefault, 500), {{"flagTel", "4"}})});
    ViewHospitalMap* view = Open();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(Calls()[0].Field("page"), "-1");
    EXPECT_EQ(Calls()[0].Field("options"),
              R"({"flags":{"Tel":"3","Dep":"Y","Rel":"Y","Sel":"Y","Col":"Y","Drive":"Y"},"distance":"3"})");
    const auto markers = Markers(view);
    ASSERT_EQ(markers.size(), 1u);
    EXPECT_EQ(markers[0].iconName, "hospital_marker_1.png");
    EXPECT_EQ(markers[0].title, "병원 A");
    EXPECT_EQ(markers[0].snippet, "의원|전화진료");
    const auto circles = phone::MapViewProbe::Circles(*view->_map);
    ASSERT_EQ(circles.size(), 1u);
    EXPECT_DOUBLE_EQ(circles[0].options.radiusMetres, 3000);
    // Asserted rather than expected, because the next check dereferences the optional and that is
    // undefined when it is empty.
    ASSERT_TRUE(circles[0].options.fill.has_value());
    EXPECT_EQ(*circles[0].options.fill, (engine::Color32{0, 0, 100, 25}));
    const auto switches = phone::MapViewProbe::SwitchesOf(*view->_map);
    EXPECT_TRUE(switches.myLocation);
    EXPECT_TRUE(switches.myLocationButton);
    EXPECT_FALSE(switches.rotateGestures);
    EXPECT_FALSE(view->_CaptureArea->object().activeSelf()) << "hidden once the pass is over";
}

// The waiting depends on the application's fix and not on the arguments: the case with number
// texts has a usable position and still logs five waits, while the first case has a fix ready and
// logs none. With no fix after five waits the start is the argument pair if it is usable,
// otherwise kDefault.
TEST_F(ViewHospitalMapTest, StartPositionFromArgumentsFixOrDefault) {
    const LatLng busan{35.1796, 129.0756};
    // The fix is handed over in single precision. Near 127 neighbouring floats are about 7.6e-6
    // apart, so the plain double could miss the 1e-6 tolerance used below; the expected value in
    // the last case is therefore cast to float too.
    const LatLng fix{37.5665, 126.978};
    struct Case {
        const char* name;
        bool controller;
        bool refuse;        // the location permission is refused
        int fixAfterWaits;  // the fix arrives after this many waits; -1: never
        std::function<void(HParams&)> args;
        LatLng expected;
        int waitsLogged;
    };
    // A coordinate of 0 stands for a missing value, and one zero discards the pair: Lat 35.1796
    // with Lng 0.0 starts at kDefault, not at longitude 0. The text "north" reads as 0 and ends
    // the same way, whereas "35.1796" is accepted as a number.
    const Case cases[] = {
        {"arguments win over a fix", true, false, 0,
         [&](HParams& p) { p.SetDouble("Lat", busan.lat).SetDouble("Lng", busan.lng); }, busan, 0},
        {"a zero longitude counts as none", false, false, -1,
         [&](HParams& p) { p.SetDouble("Lat", busan.lat).SetDouble("Lng", 0.0); }, kDefault, 5},
        {"a zero latitude counts as none", false, false, -1,
         [&](HParams& p) { p.SetDouble("Lat", 0.0).SetDouble("Lng", busan.lng); }, kDefault, 5},
        {"a latitude that is no number counts as 0", false, false, -1,
         [&](HParams& p) { p.SetString("Lat", "north").SetDouble("Lng", busan.lng); }, kDefault, 5},
        {"number texts are read", false, false, -1,
         [&](HParams& p) { p.SetString("Lat", "35.1796").SetString("Lng", "129.0756"); }, busan, 5},
        {"no permission, no fix: the default", true, true, -1, [](HParams&) {}, kDefault, 5},
        {"a fix in the third wait", true, false, 2, [](HParams&) {},
         LatLng{static_cast<float>(fix.lat), static_cast<float>(fix.lng)}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppManager* app = c.controller ? StartController() : nullptr;
        if (c.refuse) {
            phone::Permissions::Of(engine()).Refuse("android.permission.ACCESS_FINE_LOCATION");
            phone::Permissions::Of(engine()).Refuse("android.permission.ACCESS_COARSE_LOCATION");
        }
        // Zero waits means that the fix is in place before the view is pushed, so the view finds
        // it at its first look and logs no wait.
        if (app && c.fixAfterWaits == 0) {
            app->LocationLatitude = static_cast<float>(fix.lat);
            app->LocationLongitude = static_cast<float>(fix.lng);
            app->LocationUpdated = true;
        }
        // The capture has to exist before the push, since the first wait may be logged as early as
        // the frame that creates the view.
        engine::LogCapture log;
        HParams params;
        c.args(params);
        nav->PushView("ViewHospitalMap", std::move(params));
        world.engine.StepFrame();
        ViewHospitalMap* view = ViewHospitalMap::current();
        ASSERT_NE(view, nullptr);
        // The view is already waiting when the fix arrives. It is set once two messages are
        // counted, and the count must still be 2 at the end, which shows that the view stops
        // waiting as soon as it sees the fix. Such a case must also set controller, because app is
        // used here unchecked.
        if (c.fixAfterWaits > 0) {
            ASSERT_TRUE(world.StepUntil(
                [&] { return log.Count("OnInitData : delayed => 0.2 sec") == c.fixAfterWaits; }));
            app->LocationLatitude = static_cast<float>(fix.lat);
            app->LocationLongitude = static_cast<float>(fix.lng);
            app->LocationUpdated = true;
        }
        // One recorded point together with a settled view means that the first query was made and
        // its work is finished; the position checks below would be too early before that.
        ASSERT_TRUE(world.StepUntil([&] { return view->m_ltLatLngList.size() == 1 && Settled(view); }));
        EXPECT_EQ(log.Count("OnInitData : delayed => 0.2 sec"), c.waitsLogged);
        ASSERT_TRUE(view->m_initLatLng.has_value());
        EXPECT_NEAR(view->m_initLatLng->lat, c.expected.lat, 1e-6);
        EXPECT_NEAR(view->m_initLatLng->lng, c.expected.lng, 1e-6);
        const auto circles = phone::MapViewProbe::Circles(*view->_map);
        ASSERT_EQ(circles.size(), 1u);
        EXPECT_NEAR(circles[0].options.center.lat, c.expected.lat, 1e-6);
        EXPECT_NEAR(view->_map->Camera().target.lng, c.expected.lng, 1e-6);
        if (app && c.fixAfterWaits < 0) {
            EXPECT_EQ(app->LocationLatitude, 0) << "the default is not the application's position";
            EXPECT_FALSE(app->LocationUpdated);
        }
        if (c.refuse) {
            EXPECT_FALSE(phone::Permissions::Of(engine()).Requests().empty()) << "the permission was asked";
        }
        view->OnBtnBack();
        ui.StepFrames(2);
        // The controller goes only after the view has closed, and its static state is reset with
        // it. Otherwise the next case, which may want no controller or no fix, would start from
        // this one's position.
        if (app) {
            engine::Object::Destroy(&app->object());
            world.engine.StepFrame();
            AppManager::ResetForTests();
        }
        phone::Permissions::Of(engine()).Reset();
    }
}

// The comparison is made with the whole list of points, not just the latest one. After the stop at
// 3100 m the camera returns to the first point, which is 3100 m from the second but 0 m from the
// first, so no query follows.
TEST_F(ViewHospitalMapTest, RequeryOnlyBeyondTheDistanceOfEveryQueryPoint) {
    ViewHospitalMap* view = Open();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->m_ltLatLngList.size(), 1u);
    const LatLng first = view->m_ltLatLngList[0];
    PanTo(view, North(first, 2900));
    EXPECT_EQ(view->m_ltLatLngList.size(), 1u) << "2.9 km: within 3 km";
    const LatLng far = North(first, 3100);
    PanTo(view, far);
    ASSERT_EQ(view->m_ltLatLngList.size(), 2u) << "3.1 km: beyond";
    EXPECT_NEAR(view->m_ltLatLngList[1].lat, far.lat, 1e-9);
    // The point is in the list before the request has reached the server, so the call count needs
    // its own wait after the list was checked.
    ASSERT_TRUE(world.StepUntil([&] { return Calls().size() == 2; }));
    EXPECT_EQ(Calls()[1].Field("lat"), HString::ToDtoa(view->_map->Camera().target.lat))
        << "the camera target";
    PanTo(view, first);
    EXPECT_EQ(view->m_ltLatLngList.size(), 2u) << "back at the first point: nothing";
    EXPECT_EQ(view->m_ltLatLngList[0], first) << "the list only grows";
    // Gives a wrongly sent request a few frames to arrive; checking the count at once could miss
    // it.
    ui.StepFrames(5);
    EXPECT_EQ(Calls().size(), 2u);
}

// The setting is used in two ways: as a number for the circle and the requery check, and as
// untouched text in the request. "2.5" becomes 2500 m, while an empty, negative or non-numeric
// text becomes 0 m but is still sent as it was written.
TEST_F(ViewHospitalMapTest, DistanceReadAsADecimalOnce) {
    struct Case {
        const char* text;
        double metres;
    };
    const Case cases[] = {{"2.5", 2500}, {"", 0}, {"-3", 0}, {"km", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SetDistance(c.text);
        ViewHospitalMap* view = Open();
        ASSERT_NE(view, nullptr);
        EXPECT_DOUBLE_EQ(view->DistanceMetres(), c.metres);
        EXPECT_DOUBLE_EQ(phone::MapViewProbe::Circles(*view->_map)[0].options.radiusMetres, c.metres);
        // value_or turns a missing options field into an empty text, so the search fails the check
        // instead of dereferencing nothing.
        EXPECT_NE(
            Calls().back().Field("options").value_or("").find(std::string("\"distance\":\"") + c.text + "\""),
            std::string::npos)
            << "the raw text is sent";
        // A stop counts as near only when it is strictly closer than the distance, and nothing is
        // closer than 0. Even a move of 50 m therefore adds a second point.
        if (c.metres == 0) {
            PanTo(view, North(view->m_ltLatLngList[0], 50));
            EXPECT_EQ(view->m_ltLatLngList.size(), 2u) << "no distance: every stop asks";
        }
        view->OnBtnBack();
        ui.StepFrames(2);
    }
}

namespace {

constexpr const char* kFunction = "GetHospitalMapWithPosCorona19_V2";

// Builds one row as JSON text. The values are pasted in without escaping, so they must not hold
// quotes or backslashes. a_strFlags is a ready piece of JSON such as "flagTel":"4" and brings its
// own quotes; when it is empty the comma is left out as well, which keeps the object valid.
std::string RowJson(const std::string& a_strId, const std::string& a_strName, const std::string& a_strLat,
                    const std::string& a_strLng, const std::string& a_strFlags) {
    return R"({"hpid":")" + a_strId + R"(","dutyName":")" + a_strName +
           R"(","dutyDivNam":"의원","wgs84Lat":")" + a_strLat + R"(","wgs84Lon":")" + a_strLng + "\"" +
           (a_strFlags.empty() ? "" : "," + a_strFlags) + "}";
}

// Wraps the rows as a successful reply: rc 1 inside a response element. An empty list gives
// "data":[], which still counts as success, so a query answered this way keeps its point, unlike
// the failures tested further down.
std::string Reply(const std::vector<std::string>& a_rows) {
    std::string out = R"(<response>{"rc":"1","data":[)";
    for (size_t i = 0; i < a_rows.size(); ++i) out += (i ? "," : "") + a_rows[i];
    return out + "]}</response>";
}

}  // namespace

// Four rows arrive and three are stored: the one without hpid is dropped. N lacks a position and F
// has only flagCol, which gives no icon, yet both are marked as taken, so a later pass does not
// try them again. Only A gets a marker.
TEST_F(ViewHospitalMapTest, RowsMergeByKeyAndEachIsTakenOnce) {
    const std::string lat = "37.5352", lng = "126.9647";
    server.Override(kFunction,
                    ScriptedReply{200, Reply({
                                           RowJson("A", "첫 병원", lat, lng, R"("flagTel":"4")"),
                                           RowJson("", "이름 없는 병원", lat, lng, R"("flagTel":"4")"),
                                           RowJson("N", "위치 없는 병원", "null", "", R"("flagTel":"4")"),
                                           RowJson("F", "표시 없는 병원", lat, lng, R"("flagCol":"Y")"),
                                       })});
    engine::LogCapture log;
    ViewHospitalMap* view = Open();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->m_data.Count(), 3) << "the row without hpid is skipped";
    EXPECT_TRUE(log.Contains("without hpid"));
    // The rows sent as A, N, F are stored as F, N, A, so index 0 holds the last row of the reply
    // and index 2 the first.
    EXPECT_EQ(view->m_data[0]->Key(), "F") << "rows are taken from the last to the first";
    EXPECT_EQ(view->m_data[2]->Key(), "A");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(view->m_data[i]->FindChild("marked")->Value(), "1") << i;
    auto markers = Markers(view);
    ASSERT_EQ(markers.size(), 1u) << "no marker without icon or position";
    EXPECT_EQ(markers[0].title, "첫 병원");
    EXPECT_NEAR(markers[0].position.lat, static_cast<float>(37.5352), 1e-9) << "single precision";
    EXPECT_EQ(view->m_dataMarker.at(markers[0].id), view->m_data.GetChild("A"));
    EXPECT_EQ(view->m_data.GetChild("A")->FindChild("snippet")->Value(), "의원|전화진료");

    server.Override(kFunction, ScriptedReply{200, Reply({
                                                      RowJson("A", "바뀐 이름", lat, lng, R"("flagRel":"Y")"),
                                                      RowJson("G", "새 병원", lat, lng, R"("flagSel":"Y")"),
                                                  })});
    // 5000 m is beyond the 3 km distance, so this stop sends a second query. Its row A meets a
    // stored key and is ignored, name and flags included; G is new, which makes four stored rows
    // and two markers.
    PanTo(view, North(view->m_ltLatLngList[0], 5000));
    ASSERT_EQ(view->m_ltLatLngList.size(), 2u);
    markers = Markers(view);
    ASSERT_EQ(markers.size(), 2u) << "one marker per hpid; F is not retried";
    EXPECT_EQ(markers[0].title, "첫 병원") << "the first row stays";
    EXPECT_EQ(markers[1].title, "새 병원");
    EXPECT_EQ(markers[1].iconName, "hospital_marker_3.png");
    EXPECT_EQ(view->m_data.Count(), 4);

    // Two passes at once: each row is still taken by one of them.
    server.Override(kFunction, ScriptedReply{200,
                                             Reply({RowJson("H", "셋째 병원", lat, lng, R"("flagDep":"Y")")}),
                                             "text/plain; charset=utf-8",
                                             {},
                                             {},
                                             true});
    // The stops lie 0, 5000, 10000 and 15000 m north of the first point, each more than 3 km from
    // the others, so both moves send a query. The replies are held back, which leaves the first
    // query open while the second one starts.
    const LatLng first = view->m_ltLatLngList[0];
    phone::MapViewProbe::GestureMove(*view->_map, North(first, 10000), view->m_fInitZoom);
    ui.StepFrames(3);
    phone::MapViewProbe::GestureMove(*view->_map, North(first, 15000), view->m_fInitZoom);
    ui.StepFrames(3);
    ASSERT_EQ(view->m_ltLatLngList.size(), 4u);
    // Release is repeated on each step because the two held replies need not be waiting at the
    // same moment; a single call could leave the later one held and the view unsettled.
    ASSERT_TRUE(world.StepUntil([&] {
        server.loopback().Release();
        return Settled(view);
    }));
    markers = Markers(view);
    ASSERT_EQ(markers.size(), 3u) << "H once, from either reply";
    EXPECT_EQ(markers[2].iconName, "hospital_marker_5.png");
    // The rows are already marked, so these two passes add nothing to the map. They show that a
    // second pass may enter while the first holds the lock, and that both let go at the end.
    view->StartMarkerPass();
    view->StartMarkerPass();
    ui.StepFrames(2);
    EXPECT_EQ(view->m_lockAddMarkers.Depth(), 2) << "both passes hold the re-entrant lock";
    ASSERT_TRUE(world.StepUntil([&] { return Settled(view); }));
    EXPECT_EQ(Markers(view).size(), 3u);
}

// A point is recorded when its query starts and must be taken out again if the query fails. If it
// stayed, stops within 3 km of it would be treated as covered and the area would remain without
// markers.
TEST_F(ViewHospitalMapTest, AFailedQueryGivesItsPointBack) {
    struct Case {
        const char* name;
        ScriptedReply reply;
    };
    const Case cases[] = {
        {"an empty reply", ScriptedReply{200, ""}},
        {"a server error", ScriptedReply{500, "oops"}},
        {"no response element", ScriptedReply{200, R"({"rc":"1","data":[]})"}},
        {"not JSON", ScriptedReply{200, "<response>{rows</response>"}},
        {"a refusal", ScriptedReply{200, R"(<response>{"rc":"0"}</response>)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.Override(kFunction, c.reply);
        // The fixture's calls add up over the cases, so each case counts from where the previous
        // one ended.
        const size_t before = Calls().size();
        ViewHospitalMap* view = Push();
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(world.StepUntil([&] { return Calls().size() == before + 1 && Settled(view); }));
        EXPECT_TRUE(view->m_ltLatLngList.empty());
        // The server error switched the client to offline; the point must be asked for again once online.
        AppHooks::Get()->Offline().OFFLINE_MODE = false;
        AppHooks::Get()->Offline().OFFLINE_MODE_FAIL_COUNT_CUR = 0;
        // The new reply has no rows but is a success, so this time the point stays. The camera
        // moves only 50 m, well inside the distance, and asks again just because the failed point
        // has left the list.
        server.Override(kFunction, ScriptedReply{200, Reply({})});
        PanTo(view, North(view->_map->Camera().target, 50));
        EXPECT_EQ(view->m_ltLatLngList.size(), 1u) << "a stop near the failed point asks again";
        ASSERT_TRUE(world.StepUntil([&] { return Calls().size() == before + 2; }));
        view->OnBtnBack();
        ui.StepFrames(2);
    }
}

// Follows one map through being covered, paused, resumed under a cover and destroyed. Visibility
// depends on two conditions, the application being active and no detail lying over the map, and
// the steps check them singly and together.
TEST_F(ViewHospitalMapTest, CoveredPausedAndClosedMaps) {
    const std::string lat = "37.5352", lng = "126.9647";
    server.Override(kFunction,
                    ScriptedReply{200, Reply({RowJson("A", "병원", lat, lng, R"("flagTel":"4")")})});
    ViewHospitalMap* view = Open();
    ASSERT_NE(view, nullptr);
    // A shared pointer of the test's own keeps the map object alive after the view is gone, so
    // that dismissed() can still be asked at the end.
    std::shared_ptr<phone::MapView> map = view->_map;
    ASSERT_TRUE(phone::MapViewProbe::Visible(*map));
    view->CreateMap();
    EXPECT_EQ(view->_map, map) << "one map view per screen";

    // A detail pushed over the map while a pass runs: map hidden, capture area hidden, pass stopped.
    view->StartMarkerPass();
    // The pass does not hold the lock right after it is started, so the test steps until it does;
    // covering the map earlier would not show that a stopped pass releases it.
    ASSERT_TRUE(world.StepUntil([&] { return view->m_lockAddMarkers.Held(); }));
    ASSERT_TRUE(view->_CaptureArea->object().activeSelf());
    nav->PushView(ViewHospitalMap::kDetailView, HParams().SetObject("DataItem", view->m_data.GetChild("A")));
    ui.StepFrames(2);
    ASSERT_EQ(Details().size(), 1u);
    EXPECT_FALSE(phone::MapViewProbe::Visible(*map)) << "covered";
    EXPECT_FALSE(view->_CaptureArea->object().activeSelf());
    EXPECT_EQ(view->RunningPasses(), 0);
    EXPECT_FALSE(view->m_lockAddMarkers.Held()) << "a stopped pass gives the lock back";
    nav->PopView(ViewHospitalMap::kDetailView, true);
    ui.StepFrames(2);
    EXPECT_TRUE(phone::MapViewProbe::Visible(*map)) << "shown again";
    EXPECT_EQ(Markers(view).size(), 1u) << "the markers stay";

    // Pause hides at once; resume shows one frame later.
    engine().SendApplicationPause(true);
    EXPECT_FALSE(phone::MapViewProbe::Visible(*map));
    engine().SendApplicationPause(false);
    EXPECT_FALSE(phone::MapViewProbe::Visible(*map)) << "not inside the resume";
    ui.StepFrames(3);
    EXPECT_TRUE(phone::MapViewProbe::Visible(*map));

    // Resumed while covered: the map stays hidden under the detail.
    nav->PushView(ViewHospitalMap::kDetailView, HParams().SetObject("DataItem", view->m_data.GetChild("A")));
    ui.StepFrames(2);
    ASSERT_EQ(Details().size(), 1u);
    // Pause and resume come with no frame between them, and the frames stepped afterwards give the
    // delayed showing its chance to run. It has to notice the detail that is still on top.
    engine().SendApplicationPause(true);
    engine().SendApplicationPause(false);
    ui.StepFrames(3);
    EXPECT_FALSE(phone::MapViewProbe::Visible(*map)) << "still covered";
    nav->PopView(ViewHospitalMap::kDetailView, true);
    ui.StepFrames(2);

    // Destroyed in the middle of a pass: the row it had not taken stays unmarked, the map is dismissed.
    server.Override(kFunction,
                    ScriptedReply{200, Reply({RowJson("B", "둘째", lat, lng, R"("flagSel":"Y")")})});
    PanTo(view, North(view->m_ltLatLngList[0], 5000));
    ASSERT_EQ(Markers(view).size(), 2u);
    server.Override(kFunction,
                    ScriptedReply{200, Reply({RowJson("C", "셋째", lat, lng, R"("flagSel":"Y")")})});
    phone::MapViewProbe::GestureMove(*map, North(view->m_ltLatLngList[0], 10000), view->m_fInitZoom);
    // Stops at the moment when C is stored and a pass holds the lock but has not yet reached the
    // row. Any later and C would be marked, and the check at the end would prove nothing.
    ASSERT_TRUE(
        world.StepUntil([&] { return view->m_data.ContainsKey("C") && view->m_lockAddMarkers.Held(); }));
    // Holds the row itself, because m_data goes away with the view and the mark is read after
    // that.
    const HKeyValueDataNode::Ptr late = view->m_data.GetChild("C");
    nav->PopView("ViewHospitalMap", true);
    ui.StepFrames(3);
    EXPECT_EQ(ViewHospitalMap::current(), nullptr);
    EXPECT_TRUE(map->dismissed());
    EXPECT_EQ(late->FindChild("marked")->Value(), "0") << "no marker pass step after the screen went";
}

// The view is popped while its only request is still unanswered, and the reply is released
// afterwards. It must neither add markers to the dismissed map nor log an error.
TEST_F(ViewHospitalMapTest, AReplyAfterTheScreenWentIsDropped) {
    const std::string lat = "37.5352", lng = "126.9647";
    server.Override(kFunction, ScriptedReply{200,
                                             Reply({RowJson("A", "병원", lat, lng, R"("flagTel":"4")")}),
                                             "text/plain; charset=utf-8",
                                             {},
                                             {},
                                             true});
    engine::LogCapture log;
    ViewHospitalMap* view = Push();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(world.StepUntil([&] { return Calls().size() == 1; }));
    std::shared_ptr<phone::MapView> map = view->_map;
    nav->PopView("ViewHospitalMap", true);
    ui.StepFrames(2);
    // Clears what opening and closing the screen logged, so the error count covers only the time
    // after the late reply is released.
    log.Clear();
    server.loopback().Release();
    ui.StepFrames(20);
    EXPECT_TRUE(map->dismissed());
    EXPECT_TRUE(phone::MapViewProbe::Markers(*map).empty());
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

// The way from marker to detail goes through the marker id: m_dataMarker leads from the id to the
// stored row, and that same node is passed on, not a copy. A change made to the row is therefore
// seen by the map and the detail alike.
TEST_F(ViewHospitalMapTest, TheInformationWindowOpensTheDetailOnTheStoredRow) {
    const std::string lat = "37.5352", lng = "126.9647";
    server.Override(kFunction,
                    ScriptedReply{200, Reply({RowJson("A", "병원", lat, lng, R"("flagTel":"4")")})});
    ViewHospitalMap* view = Open();
    ASSERT_NE(view, nullptr);
    const auto markers = Markers(view);
    ASSERT_EQ(markers.size(), 1u);
    ASSERT_TRUE(phone::MapViewProbe::TapMarker(*view->_map, markers[0].id));
    ui.StepFrames(2);
    const auto window = phone::MapViewProbe::OpenWindow(*view->_map);
    ASSERT_TRUE(window.has_value()) << "no listener: the view opens the window";
    EXPECT_EQ(window->title, "병원");
    EXPECT_EQ(window->snippet, "의원|전화진료");
    ASSERT_TRUE(phone::MapViewProbe::TapInfoWindow(*view->_map));
    ui.StepFrames(3);
    ASSERT_EQ(Details().size(), 1u);
    // The Ref reports null once the detail is destroyed, so the test can wait for its end below; a
    // plain pointer would dangle.
    const engine::Ref<ViewHospitalInfo> first(Details()[0]);
    EXPECT_EQ(first->m_dataItem, view->m_data.GetChild("A")) << "the same row object";
    EXPECT_EQ(first->m_dataItem->FindChild("marked")->Value(), "1");

    // A second click of the window reaches the map with the first detail open over it.
    view->OnInfoWindowClick(markers[0].id);
    ASSERT_TRUE(world.StepUntil([&] { return first.Get() == nullptr; })) << "the earlier detail was popped";
    ASSERT_EQ(Details().size(), 1u) << "and a new one opened";
    EXPECT_EQ(Details()[0]->m_dataItem, view->m_data.GetChild("A"));
    // Comparing the pointer as well as the count shows that the unknown id left the open detail
    // alone, rather than closing it and opening another.
    ViewHospitalInfo* open = Details()[0];
    view->OnInfoWindowClick("m999");
    ui.StepFrames(2);
    ASSERT_EQ(Details().size(), 1u);
    EXPECT_EQ(Details()[0], open) << "a window of no stored row opens nothing";
}

// Both ways out must end the same: no current view and a dismissed map. The second round also
// shows that the screen can be opened again after it was closed.
TEST_F(ViewHospitalMapTest, BackKeyAndButtonCloseTheMap) {
    for (bool key : {true, false}) {
        SCOPED_TRACE(key ? "back key" : "BtnBack");
        ViewHospitalMap* view = Open();
        ASSERT_NE(view, nullptr);
        std::shared_ptr<phone::MapView> map = view->_map;
        if (key)
            ui.Key(engine::KeyCode::Escape);
        else
            ASSERT_TRUE(ui.Tap(view->Buttons["BtnBack"]->object()));
        ui.StepFrames(4);
        EXPECT_EQ(ViewHospitalMap::current(), nullptr);
        EXPECT_TRUE(map->dismissed());
    }
}

// Covers two properties of a long pass: the number of rows handled in one frame is limited, and a
// pass stopped by a cover leaves its remaining rows unmarked, so that the next showing can pick
// them up.
TEST_F(ViewHospitalMapTest, ALongReplyIsMarkedOverFramesAndACoverDoesNotLoseItsRows) {
    constexpr int kRows = 1000;
    std::vector<std::string> rows;
    for (int i = 0; i < kRows; ++i)
        rows.push_back(RowJson("H" + std::to_string(i), "병원 " + std::to_string(i), "37.5352", "126.9647",
                               R"("flagTel":"4")"));
    // The opening query is answered without rows, so the markers counted below come only from the
    // reply handed over by the test.
    server.Override(kFunction, ScriptedReply{200, Reply({})});
    ViewHospitalMap* view = Open();
    ASSERT_NE(view, nullptr);
    // Handed over as the client hands a reply over (no query is open for it).
    view->OnReply(view->m_ltLatLngList[0], Reply(rows));
    ASSERT_TRUE(world.StepUntil([&] { return view->m_data.Count() == kRows && view->RunningPasses() > 0; }));
    // Frame by frame, no more than a frame's worth of rows gets its marker.
    size_t before = Markers(view).size(), most = 0;
    int growing = 0;
    // Leaves at half of the 1000 rows, so that the pass is still under way when the detail covers
    // it.
    while (view->RunningPasses() > 0 && Markers(view).size() < static_cast<size_t>(kRows) / 2) {
        world.engine.StepFrame();
        const size_t now = Markers(view).size();
        // Markers are only added during a pass, so the unsigned difference does not wrap around.
        most = std::max(most, now - before);
        if (now > before) ++growing;
        before = now;
    }
    // Equality checks both sides: no frame goes over the limit, and at least one frame uses it in
    // full.
    EXPECT_EQ(most, static_cast<size_t>(MapFrame::kMarkerRowsPerFrame));
    EXPECT_GE(growing, 1);
    ASSERT_LT(Markers(view).size(), static_cast<size_t>(kRows)) << "the pass is still running";
    ASSERT_TRUE(view->_CaptureArea->object().activeSelf());

    // Covered in the middle of the pass: it stops; shown again, the rest of the rows get their markers.
    nav->PushView(ViewHospitalMap::kDetailView, HParams().SetObject("DataItem", view->m_data.GetChild("H0")));
    ui.StepFrames(2);
    EXPECT_EQ(view->RunningPasses(), 0);
    const size_t covered = Markers(view).size();
    EXPECT_LT(covered, static_cast<size_t>(kRows));
    nav->PopView(ViewHospitalMap::kDetailView, true);
    ASSERT_TRUE(
        world.StepUntil([&] { return view->RunningPasses() == 0 && !view->m_lockAddMarkers.Held(); }));
    const auto markers = Markers(view);
    // The rows share one position but have different titles. 1000 markers with 1000 different
    // titles leave no room for a lost row or one drawn twice, neither of which the count alone
    // would rule out.
    ASSERT_EQ(markers.size(), static_cast<size_t>(kRows));
    std::set<std::string> titles;
    for (const auto& marker : markers) titles.insert(marker.title);
    EXPECT_EQ(titles.size(), static_cast<size_t>(kRows)) << "every row once";
    EXPECT_FALSE(view->_CaptureArea->object().activeSelf());
}
