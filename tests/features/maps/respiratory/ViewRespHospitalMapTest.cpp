/*
 * Drives the respiratory clinic map against a scripted clinic server and checks what it asks for,
 * which rows it keeps, what it draws and what its panel says. A case usually scripts the reply,
 * pushes the view (directly, from the finder or from the detail), lets the map settle, then
 * compares the view's own fields with what the map probe sees. Three pieces of view state tie the
 * steps together: the queried points in m_ltLatLngList, the rows by id in m_data, and the rows by
 * marker id in m_dataMarker. The reply has to be scripted before the push, because the first query
 * goes out while the map settles.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "framework/core/data/HString.h"
#include "platform/engine/Log.h"
#include "tests/features/maps/respiratory/RespClinicFixture.h"
#include "tests/support/HostileText.h"

using namespace vesko;
using phone::LatLng;
using vesko::test::RespHospitalFake;
using vesko::test::ScriptedReply;

namespace {

class ViewRespHospitalMapTest : public vesko::test::RespClinicFixture {
protected:
    // Name and address are built from the id, so a marker title or a panel text tells which row it
    // came from: id "A" gives "클리닉 A". The coordinates are sent as text, like the other columns.
    static test::AppServer::Row At(const std::string& a_strId, LatLng a_at,
                                   const std::string& a_strPhone = "02-1") {
        return {{"id", a_strId},
                {"name", "클리닉 " + a_strId},
                {"address", "주소 " + a_strId},
                {"latitude", HString::ToDtoa(a_at.lat)},
                {"longitude", HString::ToDtoa(a_at.lng)},
                {"phone", a_strPhone}};
    }
    // "DataItem" hands the view the clinic to show first; a push with empty parameters leaves the
    // panel on its prompt instead.
    static HParams WithItem(const HKeyValueDataNode::Ptr& a_row) {
        HParams params;
        params.SetObject("DataItem", a_row);
        return params;
    }
    // Copies the columns of a server row into a node, so the clinic given at opening can carry the
    // same values as the one in the reply.
    static HKeyValueDataNode::Ptr RowFrom(const test::AppServer::Row& a_row) {
        HKeyValueDataNode::Ptr row = HKeyValueDataNode::CreateFromJsonString("{}");
        for (const auto& [key, value] : a_row) row->SetChild(key, value);
        return row;
    }
};

}  // namespace

TEST_F(ViewRespHospitalMapTest, AsksWithThePharmacyDistanceOnlyAndDrawsItsCircle) {
    resp.SetRows({At("A", North(kDefault, 500))});
    ViewRespHospitalMap* view = PushMap({});
    ASSERT_NE(view, nullptr);
    SettleMap(view);
    ASSERT_EQ(RespCalls().size(), 1u);
    // The distance is asked in kilometres, as text; the circle checked below has the same 3 in
    // metres, 3000.
    EXPECT_EQ(RespCalls()[0].Field("options"), R"({"distance":"3"})");
    EXPECT_EQ(RespCalls()[0].Field("page"), "-1");
    EXPECT_TRUE(Calls().empty()) << "the hospital query is not asked";
    const auto circles = phone::MapViewProbe::Circles(*view->_map);
    ASSERT_EQ(circles.size(), 1u);
    EXPECT_DOUBLE_EQ(circles[0].options.radiusMetres, 3000) << "PHARMACY_MAP_DISTANCE, not the hospital's 5";
    const auto markers = Markers(view);
    ASSERT_EQ(markers.size(), 1u);
    EXPECT_EQ(markers[0].iconName, ViewRespHospitalMap::kMarkerIcon);
    EXPECT_EQ(markers[0].title, "클리닉 A");
    EXPECT_EQ(markers[0].snippet, "02-1");
    EXPECT_EQ(PartText(view, "TextHospitalName"), "지도에서 클리닉을 선택하세요") << "no clinic given";
    EXPECT_EQ(PartText(view, "TextDistance"), "");

    const LatLng first = view->m_ltLatLngList[0];
    // Both moves are measured from the first queried point, not from the last stop: 2900 m lies
    // inside the 3000 m radius and adds nothing, while 3100 m adds a point although the camera
    // moved only 200 m further.
    PanTo(view, North(first, 2900));
    EXPECT_EQ(view->m_ltLatLngList.size(), 1u) << "2.9 km: within 3 km";
    PanTo(view, North(first, 3100));
    EXPECT_EQ(view->m_ltLatLngList.size(), 2u) << "3.1 km: asks again";
    // A point can be listed before the server has seen its request, so the second call is awaited.
    EXPECT_TRUE(world.StepUntil([&] { return RespCalls().size() == 2u; }));
}

TEST_F(ViewRespHospitalMapTest, OpenedFromTheFinderThePanelShowsTheFirstClinicBeforeTheMapIsReady) {
    resp.SetRows(RespHospitalFake::NumberedRows(5));
    ViewRespHospitalFind* finder = OpenFinder();
    ASSERT_NE(finder, nullptr);
    finder->OnBtnShowMap();
    // One frame makes the view but not its map, which is the moment when the panel must already be
    // filled from the row handed over.
    world.engine.StepFrame();
    ViewRespHospitalMap* view = ViewRespHospitalMap::current();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->_map, nullptr) << "not made yet";
    EXPECT_EQ(view->m_dataItem, (*finder->m_dataListCur)[0]);
    EXPECT_EQ(PartText(view, "TextHospitalName"), "호흡기 클리닉 0000");
    EXPECT_EQ(PartText(view, "TextAddress"), "서울시 용산구 한강대로 1");
    EXPECT_EQ(PartText(view, "TextDistance"), "0.1km");
    SettleMap(view);
    // The row given by the finder fills the panel without moving the start, unlike an opening from
    // the detail. The tolerance of 1e-6 degrees is about 0.1 m of latitude.
    EXPECT_NEAR(view->m_initLatLng->lat, kDefault.lat, 1e-6) << "the camera starts at the default";
    EXPECT_EQ(Markers(view).size(), 5u);
}

TEST_F(ViewRespHospitalMapTest, OpenedFromTheDetailItStartsAtTheClinic) {
    // Far from the default position, so a start here cannot be taken for the default one.
    const LatLng busan{35.1796, 129.0756};
    resp.SetRows({At("B", busan)});
    const HKeyValueDataNode::Ptr row = RowFrom(At("B", busan));
    ViewRespHospitalInfo* detail = OpenInfo(row);
    ASSERT_NE(detail, nullptr);
    ASSERT_TRUE(TapPart(detail, "BtnShowMap"));
    ViewRespHospitalMap* view = ViewRespHospitalMap::current();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(PartText(view, "TextHospitalName"), "클리닉 B");
    SettleMap(view);
    EXPECT_NEAR(view->m_initLatLng->lat, busan.lat, 1e-9);
    // Start point, circle centre and camera are checked one by one, since one of them could stay
    // at the default while the others move.
    EXPECT_NEAR(phone::MapViewProbe::Circles(*view->_map)[0].options.center.lng, busan.lng, 1e-9);
    EXPECT_NEAR(view->_map->Camera().target.lat, busan.lat, 1e-9);
}

TEST_F(ViewRespHospitalMapTest, AMarkerTapFillsThePanelAndKeepsTheDefault) {
    resp.SetRows({At("A", North(kDefault, 500)), At("B", North(kDefault, 1500), "")});
    // The view opens on A, so the texts of B further down can only come from the tap.
    ViewRespHospitalMap* view = PushMap(WithItem(RowFrom(At("A", North(kDefault, 500)))));
    ASSERT_NE(view, nullptr);
    SettleMap(view);
    const auto markers = Markers(view);
    ASSERT_EQ(markers.size(), 2u);
    // The order of the markers is not relied on, so B is looked up by its title.
    const auto b =
        std::find_if(markers.begin(), markers.end(), [](const auto& m) { return m.title == "클리닉 B"; });
    ASSERT_NE(b, markers.end());
    ASSERT_TRUE(phone::MapViewProbe::TapMarker(*view->_map, b->id));
    ui.StepFrames(2);
    // The camera may need more than the two frames above to arrive, so its target is awaited.
    EXPECT_TRUE(world.StepUntil([&] {
        return std::abs(view->_map->Camera().target.lat - b->position.lat) < 1e-9;
    })) << "the view still centres the marker";
    EXPECT_EQ(PartText(view, "TextHospitalName"), "클리닉 B");
    EXPECT_EQ(PartText(view, "TextAddress"), "주소 B");
    EXPECT_EQ(PartText(view, "TextDistance"), "1.5km");
    const auto window = phone::MapViewProbe::OpenWindow(*view->_map);
    ASSERT_TRUE(window.has_value()) << "the view still opens the window";
    EXPECT_EQ(window->title, "클리닉 B");
    EXPECT_EQ(window->snippet, "") << "an empty phone: the title only";

    // A marker of no stored row leaves the panel as it is.
    const std::string stray = view->AddMarker(MapFrame::NewMarkerOptions(
        North(kDefault, 800), "stray", "", phone::MarkerIcon::FromFile(ViewRespHospitalMap::kMarkerIcon)));
    ASSERT_FALSE(stray.empty());
    ASSERT_TRUE(phone::MapViewProbe::TapMarker(*view->_map, stray));
    ui.StepFrames(2);
    EXPECT_EQ(PartText(view, "TextHospitalName"), "클리닉 B");
    ASSERT_TRUE(phone::MapViewProbe::OpenWindow(*view->_map).has_value());
    // The window changed to the stray marker while the panel kept B, so the tap did arrive and
    // only the panel ignored it.
    EXPECT_EQ(phone::MapViewProbe::OpenWindow(*view->_map)->title, "stray");
}

TEST_F(ViewRespHospitalMapTest, ThePanelDistanceIsNotRefreshedByALaterFix) {
    resp.SetRows({});
    AppManager* app = StartController();
    ui.StepFrames(2);
    ViewRespHospitalMap* view = PushMap(WithItem(RowFrom(At("A", North(kDefault, 2000)))));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(PartText(view, "TextDistance"), "2.0km");
    // The fix is put on the clinic itself. A panel that recalculated would fall to about 0.0km, so
    // an unchanged 2.0km shows that the distance was taken once, at opening.
    app->LocationLatitude = static_cast<float>(North(kDefault, 2000).lat);
    app->LocationLongitude = static_cast<float>(kDefault.lng);
    app->LocationUpdated = true;
    SettleMap(view);
    ui.StepFrames(5);
    EXPECT_EQ(PartText(view, "TextDistance"), "2.0km");
}

TEST_F(ViewRespHospitalMapTest, RowsAreKeptByIdAndOnlyThoseWithAPositionGetMarkers) {
    // Five rows: id A twice, one without an id, and two whose latitude is no number. Three ids
    // remain (A, N and X), and of these only A can be placed on the map.
    const std::string reply =
        R"(<response>{"rc":"1","data":[)"
        R"({"id":"A","name":"첫째","latitude":"37.5352","longitude":"126.9647","phone":"02-9"},)"
        R"({"id":"A","name":"둘째 같은 id","latitude":"37.5352","longitude":"126.9647","phone":"null"},)"
        R"({"name":"id 없음","latitude":"37.5352","longitude":"126.9647","phone":""},)"
        R"({"id":"N","name":"위치 null","latitude":"null","longitude":"126.9647","phone":""},)"
        R"({"id":"X","name":"위치 글자","latitude":"north","longitude":"126.9647","phone":""})"
        R"(]}</response>)";
    server.Override(RespHospitalFake::kFunction, ScriptedReply{200, reply});
    engine::LogCapture log;
    ViewRespHospitalMap* view = PushMap({});
    ASSERT_NE(view, nullptr);
    SettleMap(view);
    EXPECT_EQ(view->m_data.Count(), 3) << "one row per id; none without one";
    EXPECT_TRUE(log.Contains("without id"));
    // Going backwards, the second A is met first and stays; the earlier row with the same id does
    // not replace it.
    EXPECT_EQ(view->m_data.GetChild("A")->FindChild("name")->Value(), "둘째 같은 id")
        << "taken from the last to the first";
    auto markers = Markers(view);
    ASSERT_EQ(markers.size(), 1u) << "no marker without a position";
    EXPECT_EQ(markers[0].snippet, "") << "the text null is no phone";
    // Near 37 a float moves in steps of about 4e-6 degrees, so a tolerance of 1e-9 accepts only a
    // latitude that went through single precision.
    EXPECT_NEAR(markers[0].position.lat, static_cast<float>(37.5352), 1e-9) << "single precision";
    EXPECT_EQ(view->m_dataMarker.at(markers[0].id), view->m_data.GetChild("A"));
    // N and X are marked too, although they have no marker: the flag says that a row was gone
    // through, not that it is on the map.
    for (const char* id : {"A", "N", "X"})
        EXPECT_EQ(view->m_data.GetChild(id)->FindChild("marked")->Value(), "1");

    // 5000 m is beyond the 3 km radius, so the same scripted reply arrives a second time.
    PanTo(view, North(view->m_ltLatLngList[0], 5000));
    ASSERT_EQ(view->m_ltLatLngList.size(), 2u);
    EXPECT_EQ(Markers(view).size(), 1u) << "the same id in a second reply: still one marker";
}

TEST_F(ViewRespHospitalMapTest, AFailedQueryGivesItsPointBack) {
    // The HTTP status is 200 here; the failure stands only in the body's rc.
    server.Override(RespHospitalFake::kFunction, ScriptedReply{200, R"(<response>{"rc":"0"}</response>)"});
    ViewRespHospitalMap* view = PushMap({});
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(world.StepUntil([&] { return RespCalls().size() == 1u && view->_map && Settled(view); }));
    EXPECT_TRUE(view->m_ltLatLngList.empty());
    resp.SetRows({At("A", North(kDefault, 100))});
    resp.Install(server);
    // 50 m is well within 3 km of the failed point. Had that point stayed listed, this stop would
    // ask nothing and no marker would appear.
    PanTo(view, North(view->_map->Camera().target, 50));
    EXPECT_EQ(view->m_ltLatLngList.size(), 1u) << "a stop near the failed point asks again";
    EXPECT_EQ(Markers(view).size(), 1u);
}

TEST_F(ViewRespHospitalMapTest, TheWindowOpensTheDetailOnTheStoredRow) {
    resp.SetRows({At("A", North(kDefault, 500))});
    ViewRespHospitalMap* view = PushMap({});
    ASSERT_NE(view, nullptr);
    SettleMap(view);
    const auto markers = Markers(view);
    ASSERT_EQ(markers.size(), 1u);
    // The marker is tapped first because its tap opens the window that the next tap needs.
    ASSERT_TRUE(phone::MapViewProbe::TapMarker(*view->_map, markers[0].id));
    ui.StepFrames(2);
    ASSERT_TRUE(phone::MapViewProbe::TapInfoWindow(*view->_map));
    ui.StepFrames(3);
    ViewRespHospitalInfo* detail = ViewRespHospitalInfo::current();
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->m_dataItem, view->m_data.GetChild("A")) << "the same row object";
    EXPECT_EQ(PartText(detail, "TextHospitalName"), "클리닉 A");
    EXPECT_FALSE(phone::MapViewProbe::Visible(*view->_map)) << "covered";
    detail->OnBtnBack();
    ui.StepFrames(3);
    EXPECT_TRUE(phone::MapViewProbe::Visible(*view->_map));
    EXPECT_EQ(PartText(view, "TextHospitalName"), "클리닉 A") << "the panel is as the tap left it";
}

// The panel's clinic name and address are the server's: a size or colour tag in them shows as typed.
TEST_F(ViewRespHospitalMapTest, ThePanelShowsTheServersTextsAsTyped) {
    for (const std::string& hostile : test::HostileTexts()) {
        SCOPED_TRACE(hostile);
        test::AppServer::Row row = At("A", North(kDefault, 500));
        row["name"] = row["address"] = hostile;
        ViewRespHospitalMap* view = PushMap(WithItem(RowFrom(row)));
        ASSERT_NE(view, nullptr);
        // The parts are looked up under this view's own object, since each round pushes another
        // map view and the earlier ones have parts of the same names.
        for (const char* part : {"TextHospitalName", "TextAddress"}) {
            engine::Object* obj = FindDeep(&view->object(), part);
            EXPECT_TRUE(test::ShowsAsTyped(obj ? obj->GetComponent<engine::Text>() : nullptr, hostile))
                << part;
        }
    }
}
