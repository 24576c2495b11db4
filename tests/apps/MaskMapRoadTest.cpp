// A parent in `vesko` taps the main screen's top notice, whose server data links "view:ViewMaskMap": the map
// at the start position with the stores of the loopback mask-stock service, a store's panel, its directions
// handed to the system opener, more stores after a pan; a refused query shows the service's toast. The map
// with its panel is captured beside the build.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/core/model/AppData.h"
#include "features/home/ViewMain.h"
#include "features/maps/maskmap/ViewMaskMap.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/widgets/HDicMark.h"
#include "platform/engine/Object.h"
#include "platform/engine/render/ReadPixels.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "platform/phone/map/MapView.h"
#include "platform/phone/map/MapViewProbe.h"
#include "platform/phone/native/AndroidSide.h"
#include "tests/support/AppServerPublicMaps.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/app/AppWorld.h"

using namespace vesko;
using test::MaskStockFake;

namespace {

// The map's start position. The stores below and the later pans are offsets from it, and the
// camera is checked against it.
constexpr phone::LatLng kStart{37.529808f, 126.96474f};

// Nothing is still under way on the map: no query open, no pass running, the marker lock free. The
// null tests come first, so it can be polled before the view or its map exists.
bool Ready(ViewMaskMap* a_map) {
    return a_map && a_map->_map && a_map->OpenQueries() == 0 && a_map->RunningPasses() == 0 &&
           !a_map->m_lockAddMarkers.Held();
}

// Dereferences `_map`, so call it only after Ready has held or `_map` is known to be set. Each
// call takes a new list.
std::vector<phone::MapViewProbe::Marker> Markers(ViewMaskMap* a_map) {
    return phone::MapViewProbe::Markers(*a_map->_map);
}

// Counts over all the calls recorded on the Android side, matching part of the text; a toast call
// without an argument is skipped.
int Toasts(test::AppWorld& a_world, const std::string& a_strText) {
    int n = 0;
    for (const auto& call : a_world.side().calls())
        if (call.func == "ShowToast" && call.arg && call.arg->find(a_strText) != std::string::npos) ++n;
    return n;
}

}  // namespace

TEST(MaskMapRoadTest, AParentFollowsTheLinkToTheStoresTheirPanelAndDirections) {
    test::ScopedEnv env;
    env.Set("LC_ALL", "ko_KR.UTF-8");
    test::AppWorld world({.config = {{"URL_DIRECTIONS", "https://directions.example"}}});
    world.SeedLogin({.userNo = 12, .id = "mira", .password = "pw", .credential = "tok", .record = {}});
    world.SeedAppValue(ViewMaskMap::kDistanceKey, "1000");
    world.SeedAppValue("MAIN_NOTICE_TOP_YN_V2", "Y");
    MaskStockFake mask;
    // The A stores lie within about 150 metres of the start and the B stores a good 3 km north
    // (0.03 degrees of latitude), so the first area holds three stores and the pan adds two. The
    // third store's "null" fields go with the "-" texts its panel shows later.
    mask.SetStores(
        {MaskStockFake::Store("A1", "온누리약국", kStart.lat + 0.0012, kStart.lng - 0.0008, "plenty", "01"),
         MaskStockFake::Store("A2", "중앙우체국", kStart.lat - 0.0010, kStart.lng + 0.0010, "few", "02"),
         MaskStockFake::Store("A3", "하나로마트", kStart.lat + 0.0004, kStart.lng + 0.0016, "some", "03",
                              "null", "null"),
         MaskStockFake::Store("B1", "새봄약국", kStart.lat + 0.03, kStart.lng, "empty", "01"),
         MaskStockFake::Store("B2", "다온약국", kStart.lat + 0.031, kStart.lng + 0.001, "some", "01")});
    mask.Install(world.server);
    ASSERT_TRUE(world.Start());
    ASSERT_TRUE(world.StepUntil([&] { return world.OnlyView("ViewMain") && ViewMain::current(); }));
    world.StepFrames(5);
    // A popup left over the main screen would take the tap meant for the notice.
    Navigation::current()->PopPopupAll(true);
    world.StepFrames(2);

    // The server's top notice: one packaged picture linking to the map.
    {
        HKeyValueData set;
        ASSERT_TRUE(set.SetJsonString(
            R"({"MAIN_NOTICE_TOP":[{"ID":"A_KO_CNT","CNT":"1"},
               {"ID":"A_KO_1","IMG":"resource:Images/[language]/MainNotice/notice_1","LINK":"view:ViewMaskMap"}]})"));
        // The data must be in place before UpdateView below, which builds the notice from it.
        // `set` is moved from here and not used again.
        AppData::current().Data.Set("APPDATA", std::move(set));
    }
    ViewMain* main = ViewMain::current();
    main->UpdateView();
    ASSERT_TRUE(world.StepUntil([&] {
        HDicMark* cell = main->DicMarks["BtnMainNoticeCol1-1"];
        return cell && cell->object().activeInHierarchy();
    })) << "the notice with the link";
    world.StepFrames(50);
    ASSERT_TRUE(world.ui().Tap(main->DicMarks["BtnMainNoticeCol1-1"]->object()));
    // Ready only sees work in progress, so it can also hold before the first query has begun. The
    // filled list and the three markers rule that moment out.
    ASSERT_TRUE(world.StepUntil([&] {
        ViewMaskMap* m = ViewMaskMap::current();
        return m && !m->m_ltLatLngList.empty() && Ready(m) && Markers(m).size() == 3u;
    })) << "the stores around the start";
    ViewMaskMap* map = ViewMaskMap::current();
    EXPECT_NEAR(map->_map->Camera().target.lat, kStart.lat, 1e-4);

    const auto markers = Markers(map);
    // The tap needs the marker's id, which is looked up by title. `markers` is a named copy
    // because the iterator points into it.
    const auto store =
        std::find_if(markers.begin(), markers.end(), [](const auto& m) { return m.title == "하나로마트"; });
    ASSERT_NE(store, markers.end());
    world.StepFrames(300);
    ASSERT_TRUE(phone::MapViewProbe::TapMarker(*map->_map, store->id));
    ASSERT_TRUE(world.StepUntil([&] {
        return map->m_layoutMarketInfo->object().activeInHierarchy() && map->m_nPanelPlacements == 1;
    }));
    world.StepFrames(30);
    // Compares only the name and the tab after it: five syllables of three UTF-8 bytes and one
    // tab, 16 bytes. What follows the tab is left open.
    EXPECT_EQ(map->Texts["Text_StoreName"]->text().substr(0, std::string("하나로마트\t").size()),
              "하나로마트\t");
    EXPECT_EQ(map->Texts["Text_StoreAddr"]->text(), "-");
    EXPECT_EQ(map->Texts["Text_update"]->text(), "-");
    const std::filesystem::path folder = std::filesystem::path(VESKO_BUILD_DIR) / "captures";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(engine::SaveScreenPng(folder / "ViewMaskMap_panel.png"));

    engine::Button* find = map->Buttons["BtnFindLoad"];
    ASSERT_TRUE(find && world.ui().Tap(find->object()));
    ASSERT_TRUE(world.StepUntil([&] { return !world.Opened().empty(); }));
    // The store's name is percent-encoded byte by byte, 15 escapes for five syllables. `rfind`
    // with position 0 matches only at the start, so the coordinates after the comma are not
    // compared.
    EXPECT_EQ(world.Opened().back().rfind(
                  "https://directions.example/link/to/%ED%95%98%EB%82%98%EB%A1%9C%EB%A7%88%ED%8A%B8,", 0),
              0u)
        << world.Opened().back();

    // The pan ends on B1 at the unchanged zoom. Five markers means the three from the start are
    // kept beside the two new ones.
    phone::MapViewProbe::GestureMove(*map->_map, {kStart.lat + 0.03, kStart.lng}, map->m_fInitZoom);
    ASSERT_TRUE(world.StepUntil([&] { return Ready(map) && Markers(map).size() == 5u; }))
        << "the stores of the new area";
    // One request for the start and one for the pan; the count of four at the end builds on this.
    EXPECT_EQ(world.server.RequestsTo(test::AppServer::kMaskStoresPath).size(), 2u);

    // The service refuses: its toast, and the same place is asked again at the next stop.
    mask.SetError("busy");
    phone::MapViewProbe::GestureMove(*map->_map, {kStart.lat + 0.09, kStart.lng}, map->m_fInitZoom);
    ASSERT_TRUE(world.StepUntil([&] { return Toasts(world, "공공데이터 API 이용자가 많은 경우") == 1; }));
    // The refused query has to be finished before the error is cleared and the map moves again.
    ASSERT_TRUE(world.StepUntil([&] { return Ready(map); }));
    mask.SetError("");
    // Only 0.0001 degrees, about 11 metres, from the refused place. A fourth request shows that
    // the refusal did not mark the area as loaded: start, pan, refusal, repeat.
    phone::MapViewProbe::GestureMove(*map->_map, {kStart.lat + 0.0901, kStart.lng}, map->m_fInitZoom);
    ASSERT_TRUE(world.StepUntil(
        [&] { return world.server.RequestsTo(test::AppServer::kMaskStoresPath).size() == 4u; }));
}
