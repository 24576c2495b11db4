/*
 * Checks the fever map from the reply to the drawn markers: how rows are filtered and sorted, when
 * the map is created, and which regions get a marker when the camera stops. Region and Reply build
 * the server's text, Answer scripts it, and OpenFever pushes the view and waits for the map. One
 * reply serves an open view: later camera stops pick further rows out of it and add their markers
 * to those already there. The answer therefore has to be set before the view is pushed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "features/maps/fevermap/MarkerFever.h"
#include "features/maps/fevermap/ViewMapFever.h"
#include "framework/core/data/HString.h"
#include "framework/core/resources/HUtil.h"
#include "tests/features/maps/captured/CapturedMapFixture.h"
#include "tests/support/HostileText.h"

using namespace vesko;
using vesko::test::CapturedMapFixture;

namespace {

// All values are written as strings. std::to_string gives six decimals, so a position read back
// from a row can differ slightly from the double passed in.
std::string Region(const std::string& a_strName, double a_dLat, double a_dLng,
                   const std::string& a_strAverage) {
    return R"({"loc_nm_2":")" + a_strName + R"(","loc_1":")" + std::to_string(a_dLat) + R"(","loc_2":")" +
           std::to_string(a_dLng) + R"(","avg_fever":")" + a_strAverage + R"("})";
}

// Without rows this still gives a well-formed reply with an empty data array.
std::string Reply(const std::vector<std::string>& a_rows) {
    std::string out = R"(<response>{"rc":"1","data":[)";
    for (size_t i = 0; i < a_rows.size(); ++i) out += (i ? "," : "") + a_rows[i];
    return out + "]}</response>";
}

class ViewMapFeverTest : public CapturedMapFixture {
protected:
    // With a_bHold the reply stays back until the test releases it on the loopback server, so the
    // view can be looked at while its request is pending.
    void Answer(const std::string& a_strReply, bool a_bHold = false) {
        test::ScriptedReply reply{200, a_strReply};
        reply.hold = a_bHold;
        server.Override("GetFeverMap_V2", reply);
    }
    // Waits for the reply, the map's bounds and the markers to settle. A timeout is recorded as a
    // failure but the view is still returned, so null means that the push failed.
    ViewMapFever* OpenFever() {
        ViewMapFever* view = Push<ViewMapFever>("ViewMapFever");
        if (!view) return nullptr;
        if (!world.StepUntil([&] { return view->Replied() && view->m_mapBounds && Settled(view); }))
            ADD_FAILURE() << "the map never settled";
        ui.StepFrames(3);
        return view;
    }
    // A set hides duplicates, so a check against double drawing has to count Markers instead.
    static std::set<std::string> Titles(ViewMapFever* a_view) {
        std::set<std::string> out;
        for (const auto& m : Markers(a_view)) out.insert(m.title);
        return out;
    }
};

}  // namespace

// A limit belongs to the band above it: 37.4 is still band 1 and 37.5 is already band 2. Zero and
// negative averages get no band.
TEST(MarkerFeverTest, TemperatureBands) {
    const std::vector<std::pair<double, std::optional<int>>> cases{
        {35.4, 0}, {35.5, 1}, {37.4, 1}, {37.5, 2}, {37.9, 2},         {38.0, 3},
        {38.9, 3}, {39.0, 4}, {41.2, 4}, {0.1, 0},  {0, std::nullopt}, {-1, std::nullopt}};
    for (const auto& [average, band] : cases) EXPECT_EQ(MarkerFever::BandOf(average), band) << average;
}

// Four of the eight rows drop out: averages of 0 and -1, an average that is no number, and a
// latitude that is no number. East and west lie 0.1 degree to either side of the centre, so they
// show that a tie keeps the reply order.
TEST(MarkerFeverTest, RegionRowsKeepTheShownOnesNearestFirstAndEqualDistancesInReplyOrder) {
    HKeyValueData reply = HKeyValueData::FromJsonString(
        R"({"data":[)" + Region("far", 38, 127, "37.0") + "," + Region("east", 37.5, 127.1, "36.9") + "," +
        Region("zero", 37.5, 127, "0") + "," + Region("below", 37.5, 127, "-1") + "," +
        Region("west", 37.5, 126.9, "38.2") + "," + Region("text", 37.5, 127, "warm") + "," +
        R"({"loc_nm_2":"no place","loc_1":"north","loc_2":"127","avg_fever":"37.0"})" + "," +
        Region("here", 37.5, 127, "39.5") + "]}");
    std::vector<std::string> names;
    for (const auto& row : ViewMapFever::RegionRows(reply, {37.5, 127})) {
        names.push_back(row->FindChild("loc_nm_2")->Value());
        EXPECT_EQ(row->FindChild("marked")->Value(), "0");
    }
    EXPECT_EQ(names, (std::vector<std::string>{"here", "east", "west", "far"}));
    const auto rows = ViewMapFever::RegionRows(reply, {37.5, 127});
    // The distance is kept in the row as text, so it is parsed back and compared as a float.
    EXPECT_FLOAT_EQ(HString::ToAtof(rows[1]->FindChild("distance")->Value()),
                    HUtil::GetDistance(37.5f, 127, 37.5f, 127.1f));
}

TEST_F(ViewMapFeverTest, OneRequestBeforeTheMapAndCameraStopsOnlyFilter) {
    // Near regions around the default position, and two more half a degree north.
    Answer(Reply({Region("A", kDefault.lat + 0.01, kDefault.lng, "36.1"),
                  Region("B", kDefault.lat - 0.01, kDefault.lng + 0.01, "37.7"),
                  Region("C", kDefault.lat, kDefault.lng - 0.015, "38.4"),
                  Region("N1", kDefault.lat + 0.5, kDefault.lng, "39.2"),
                  Region("N2", kDefault.lat + 0.51, kDefault.lng + 0.01, "35.2")}),
           true);
    ViewMapFever* view = Push<ViewMapFever>("ViewMapFever");
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(world.StepUntil([&] { return server.Calls("GetFeverMap_V2").size() == 1u; }));
    ui.StepFrames(20);
    EXPECT_EQ(view->_map, nullptr) << "the map waits for the reply";
    server.loopback().Release();
    ASSERT_TRUE(world.StepUntil([&] { return view->Replied() && view->m_mapBounds && Settled(view); }));
    ui.StepFrames(3);
    // N1 and N2 came in the same reply but lie outside the first visible region.
    EXPECT_EQ(Titles(view), (std::set<std::string>{"A", "B", "C"}));
    for (const auto& m : Markers(view)) {
        // The marker carries a picture of its own, 220 by 120, and no named icon.
        EXPECT_TRUE(m.iconName.empty() && m.textureWidth == 220 && m.textureHeight == 120) << m.title;
        if (m.title == "B") {
            EXPECT_EQ(m.snippet, "37.7");
        }
    }

    PanTo(view, {kDefault.lat + 0.5, kDefault.lng});
    // The first three stay although the camera has moved away, as a stop adds markers and does not
    // replace them.
    EXPECT_EQ(Titles(view), (std::set<std::string>{"A", "B", "C", "N1", "N2"}));
    PanTo(view, kDefault);
    EXPECT_EQ(Markers(view).size(), 5u) << "never drawn twice";
    EXPECT_EQ(server.Calls("GetFeverMap_V2").size(), 1u) << "stops only filter";
    EXPECT_EQ(view->FailedCaptures(), 0);

    // The default window: the tap is not consumed.
    const auto markers = Markers(view);
    const auto a = std::find_if(markers.begin(), markers.end(), [](const auto& m) { return m.title == "A"; });
    ASSERT_TRUE(phone::MapViewProbe::TapMarker(*view->_map, a->id));
    ui.StepFrames(3);
    const auto window = phone::MapViewProbe::OpenWindow(*view->_map);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->title, "A");
    EXPECT_EQ(window->snippet, "36.1");
}

// An empty body, text that is not JSON and an empty array all count as a reply, so the map, which
// waits for one, still opens. The pan then causes a camera stop with no rows to filter.
TEST_F(ViewMapFeverTest, AnEmptyReplyStillOpensTheMapAndDrawsNothing) {
    for (const char* reply :
         {"", "<response>not json</response>", "<response>{\"rc\":\"1\",\"data\":[]}</response>"}) {
        SCOPED_TRACE(reply);
        Answer(reply);
        ViewMapFever* view = OpenFever();
        ASSERT_NE(view, nullptr);
        PanTo(view, {kDefault.lat + 0.2, kDefault.lng});
        EXPECT_TRUE(Markers(view).empty());
        view->OnBtnBack();
        ASSERT_TRUE(world.StepUntil([] { return ViewMapFever::current() == nullptr; }));
    }
}

// Two regions lie exactly on opposite corners of the bounds and a third 0.0001 degree beyond. Both
// corners count as inside.
TEST_F(ViewMapFeverTest, ARegionOnTheBorderOfTheVisibleRegionIsDrawn) {
    const phone::LatLng sw{kDefault.lat + 1, kDefault.lng + 1}, ne{kDefault.lat + 1.02, kDefault.lng + 1.03};
    Answer(Reply({Region("SW", sw.lat, sw.lng, "37.0"), Region("NE", ne.lat, ne.lng, "37.0"),
                  Region("OUT", ne.lat + 0.0001, ne.lng, "37.0")}));
    ViewMapFever* view = OpenFever();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(Markers(view).empty());
    // Corners read back from the rows' own texts, as the filter reads them.
    const auto corner = [&](int a_nIndex) { return *ViewMapFever::RegionPosition(*view->m_data[a_nIndex]); };
    // The bounds have to be in place before the pass starts, since it filters by them.
    view->m_mapBounds = phone::LatLngBounds{corner(0), corner(1)};
    view->StartMarkerPass();
    ASSERT_TRUE(world.StepUntil([&] { return Settled(view); }));
    EXPECT_EQ(Titles(view), (std::set<std::string>{"SW", "NE"}));
}

// A region's name is the server's: on the marker it shows as typed, whatever tags it holds. (A row whose
// average is no number is dropped, so only the name can carry tags.)
TEST_F(ViewMapFeverTest, TheMarkersShowTheServersTextsAsTyped) {
    std::vector<std::string> rows;
    int i = 0;
    // Each text gets its own latitude, 0.005 degree after the last, so no two markers share a
    // position.
    for (const std::string& hostile : test::HostileTexts())
        rows.push_back(Region(hostile, kDefault.lat + 0.005 * i++, kDefault.lng, "37.0"));
    Answer(Reply(rows));
    ViewMapFever* view = OpenFever();
    ASSERT_NE(view, nullptr);
    for (const std::string& hostile : test::HostileTexts())
        EXPECT_TRUE(test::ShowsAsTypedUnder(&view->object(), hostile)) << hostile;
}
