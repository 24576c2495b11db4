/*
 * Runs the pharmacy map against the fake server and reads the result from the map itself: the
 * circle, the markers and their icons. A query's reply is stored as rows by pharmacy id, and a
 * marker pass then gives each row with a position an icon chosen from its hours and the fixture's
 * clock. The tests follow that path through reopening, panning, incomplete rows and the tap that
 * leads to the detail. Rows, clock, holidays and distance are set before the step that is meant to
 * use them.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/features/maps/pharmacy/PharmacyFixture.h"

using namespace vesko;
using vesko::test::AppServer;

namespace {

class ViewPharmacyMapTest : public vesko::test::PharmacyFixture {
protected:
    // Keyed by the marker's title, so two markers with one title would fall together here. The
    // test for duplicates counts the markers instead.
    static std::map<std::string, std::string> IconsByTitle(ViewPharmacyMap* a_view) {
        std::map<std::string, std::string> icons;
        for (const auto& marker : phone::MapViewProbe::Markers(*a_view->_map))
            icons[marker.title] = marker.iconName;
        return icons;
    }
    void Close(ViewPharmacyMap* a_view) {
        a_view->OnBtnBack();
        ui.StepFrames(3);
    }
};

// Despite the name these are Monday's hours alone; for any other day, or a holiday, a row with
// just these fields is closed.
const AppServer::Row kWeekdays = {{"dutyTime1s", "0900"}, {"dutyTime1c", "1800"}};

TEST_F(ViewPharmacyMapTest, AsksForPharmaciesWithinTheDistanceAndMarksEachByTheOpenNowRule) {
    // Lists the Tuesday and not the Monday on which the test starts, so the first half runs on
    // ordinary hours.
    AppData::current().Data.Set("MAIN", HKeyValueData::FromJsonString(R"({"HOLIDAYS":{"2021-03-02":""}})"));
    // At 10:30 on Monday A is open, B opens at 11:00 and C has holiday hours alone. The fourth
    // lies 5000 metres away, beyond the 3 kilometres asked for.
    pharmacies.SetRows({Pharmacy("A", North(kDefault, 100), kWeekdays),
                        Pharmacy("B", North(kDefault, 200), {{"dutyTime1s", "1100"}, {"dutyTime1c", "1800"}}),
                        Pharmacy("C", North(kDefault, 300), {{"dutyTime8s", "0900"}, {"dutyTime8c", "1800"}}),
                        Pharmacy("far", North(kDefault, 5000), kWeekdays),
                        Pharmacy("nowhere", {0, 0}, kWeekdays)});
    ViewPharmacyMap* view = OpenMap();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(PharmacyCalls().size(), 1u);
    EXPECT_EQ(PharmacyCalls()[0].Field("page"), "-1");
    EXPECT_EQ(PharmacyCalls()[0].Field("options"), R"({"distance":"3"})");
    const auto circles = phone::MapViewProbe::Circles(*view->_map);
    ASSERT_EQ(circles.size(), 1u);
    // The setting is in kilometres and the circle in metres, so 3 becomes 3000.
    EXPECT_EQ(circles[0].options.radiusMetres, 3000);
    EXPECT_EQ(IconsByTitle(view),
              (std::map<std::string, std::string>{{"약국 A", "map_marker_pharmacy_1.png"},
                                                  {"약국 B", "map_marker_pharmacy_2.png"},
                                                  {"약국 C", "map_marker_pharmacy_2.png"}}))
        << "Monday 10:30; the far one is outside, the one at 0,0 has no marker";
    for (const auto& marker : phone::MapViewProbe::Markers(*view->_map))
        EXPECT_EQ(marker.snippet, "주차 가능");
    EXPECT_EQ(view->m_data.GetChild("A")->FindChild("marked")->Value(), "1");
    Close(view);

    // A listed date takes the holiday hours, and markers are evaluated again when the map opens again.
    m_now = DateTime(2021, 3, 2, 10, 30, 0);
    view = OpenMap();
    ASSERT_NE(view, nullptr);
    // Tuesday is a listed holiday, so day 8 decides: C is open from 09:00, while A and B have no
    // holiday hours and are closed.
    EXPECT_EQ(IconsByTitle(view),
              (std::map<std::string, std::string>{{"약국 A", "map_marker_pharmacy_2.png"},
                                                  {"약국 B", "map_marker_pharmacy_2.png"},
                                                  {"약국 C", "map_marker_pharmacy_1.png"}}));
}

TEST_F(ViewPharmacyMapTest, APharmacyWithoutAPositionGetsNoMarker) {
    ViewPharmacyMap* view = OpenMap();
    ASSERT_NE(view, nullptr);
    // Handed to the reply step as the client hands it over: the fake would not answer rows without a place.
    view->OnReply(view->m_ltLatLngList[0],
                  R"(<response>{"rc":"1","data":[)"
                  R"({"hpid":"A","dutyName":"약국 A","wgs84Lat":"37.53","wgs84Lon":"126.97","dutyInf":""},)"
                  R"({"hpid":"B","dutyName":"약국 B","wgs84Lat":"null","wgs84Lon":"126.97"},)"
                  R"({"hpid":"C","dutyName":"약국 C","wgs84Lat":"37.53","wgs84Lon":""}]}</response>)");
    // The count shows that the reply was stored. Without it the wait could end before the marker
    // pass has begun.
    ASSERT_TRUE(world.StepUntil([&] {
        return view->m_data.Count() == 3 && view->RunningPasses() == 0 && !view->m_lockAddMarkers.Held();
    }));
    ui.StepFrames(3);
    const auto markers = phone::MapViewProbe::Markers(*view->_map);
    ASSERT_EQ(markers.size(), 1u);
    EXPECT_EQ(markers[0].title, "약국 A");
    EXPECT_EQ(view->m_data.GetChild("B")->FindChild("marked")->Value(), "1") << "taken, and not tried again";
}

TEST_F(ViewPharmacyMapTest, MarkersKeepTheirIconWhileTheMapStaysOpen) {
    pharmacies.SetRows({Pharmacy("A", North(kDefault, 100), kWeekdays)});
    ViewPharmacyMap* view = OpenMap();
    ASSERT_NE(view, nullptr);
    // B lies 3500 metres north, outside the 3 kilometres around the start, so it takes the pan to
    // bring it in.
    pharmacies.SetRows(
        {Pharmacy("A", North(kDefault, 100), kWeekdays), Pharmacy("B", North(kDefault, 3500), kWeekdays)});
    // An hour after closing. B is evaluated now and gets the closed icon, while A keeps the open
    // one it was given at 10:30.
    m_now = DateTime(2021, 3, 1, 19, 0, 0);
    Pan(view, North(kDefault, 3500));
    EXPECT_EQ(IconsByTitle(view),
              (std::map<std::string, std::string>{{"약국 A", "map_marker_pharmacy_1.png"},
                                                  {"약국 B", "map_marker_pharmacy_2.png"}}));
}

TEST_F(ViewPharmacyMapTest, ThePharmacyOfTwoRepliesHasOneRowAndOneMarker) {
    pharmacies.SetRows({Pharmacy("A", North(kDefault, 100), kWeekdays)});
    ViewPharmacyMap* view = OpenMap();
    ASSERT_NE(view, nullptr);
    // Kept to compare the pointers later, which tells the same stored row from a new one with
    // equal content.
    HKeyValueDataNode::Ptr first = view->m_data.GetChild("A");
    AppServer::Row renamed = Pharmacy("A", North(kDefault, 100), kWeekdays);
    renamed["dutyName"] = "다른 이름";
    pharmacies.SetRows({renamed});
    Pan(view, North(kDefault, 4000));
    // Makes sure that the pan did send a second query; otherwise the checks below would hold
    // without proving anything.
    ASSERT_EQ(PharmacyCalls().size(), 2u);
    EXPECT_EQ(view->m_data.Count(), 1);
    EXPECT_EQ(view->m_data.GetChild("A"), first) << "the first stored row stays";
    ASSERT_EQ(phone::MapViewProbe::Markers(*view->_map).size(), 1u);
    EXPECT_EQ(phone::MapViewProbe::Markers(*view->_map)[0].title, "약국 A");
}

TEST_F(ViewPharmacyMapTest, AWindowTappedTwiceLeavesOneDetailOnItsRow) {
    pharmacies.SetRows({Pharmacy("A", North(kDefault, 100), kWeekdays)});
    ViewPharmacyMap* view = OpenMap();
    ASSERT_NE(view, nullptr);
    const auto markers = phone::MapViewProbe::Markers(*view->_map);
    ASSERT_EQ(markers.size(), 1u);
    ASSERT_TRUE(phone::MapViewProbe::TapMarker(*view->_map, markers[0].id));
    ui.StepFrames(2);
    ASSERT_TRUE(phone::MapViewProbe::TapInfoWindow(*view->_map));
    // Called directly with no frame in between, so the second click arrives before the first one's
    // detail has had a frame to open.
    view->OnInfoWindowClick(markers[0].id);
    ui.StepFrames(4);
    EXPECT_EQ(OpenDetails(), 1);
    ViewPharmacyInfo* detail = ViewPharmacyInfo::current();
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->m_dataItem, view->m_data.GetChild("A")) << "the stored row itself";
}

TEST_F(ViewPharmacyMapTest, AMissingOrBrokenDistanceGivesNoCircleAndSendsItsText) {
    struct Case {
        const char* value;
        double radius;
    };
    // Whole kilometres give a radius, 2 becoming 2000 metres; an empty text, a fraction or a word
    // gives 0.
    for (const Case& c : {Case{"", 0}, Case{"2.5", 0}, Case{"abc", 0}, Case{"2", 2000}}) {
        SCOPED_TRACE(c.value);
        AppData::current().appValue.SetChild(ViewPharmacyMap::kDistanceKey, c.value);
        ViewPharmacyMap* view = OpenMap();
        ASSERT_NE(view, nullptr);
        const auto circles = phone::MapViewProbe::Circles(*view->_map);
        // The circle is still there when the distance is unusable, but with a radius of 0.
        ASSERT_EQ(circles.size(), 1u);
        EXPECT_EQ(circles[0].options.radiusMetres, c.radius);
        // The latest request is read because the log also holds those of the earlier rounds. The
        // setting goes out as its original text, even where no radius could be taken from it.
        EXPECT_EQ(PharmacyCalls().back().Field("options"), std::string(R"({"distance":")") + c.value + "\"}");
        Close(view);
    }
}

}  // namespace
