// A member in `vesko` opens the air-quality map from the side menu: the stations of the loopback service as
// captured index markers, more after a pan, a station's readings in its window; back to the main screen and
// through the side menu to the regional fever map with its regions. Both maps are captured beside the build.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "features/home/PopupMenu.h"
#include "features/home/ViewMain.h"
#include "features/maps/dust/ViewMapDust.h"
#include "features/maps/fevermap/ViewMapFever.h"
#include "framework/core/text/Language.h"
#include "framework/core/text/Locale.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/navigation/UIToast.h"
#include "platform/engine/Object.h"
#include "platform/engine/render/ReadPixels.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"
#include "platform/phone/map/MapView.h"
#include "platform/phone/map/MapViewProbe.h"
#include "platform/phone/native/AndroidSide.h"
#include "platform/phone/push/PushService.h"
#include "tests/support/AppServerPublicMaps.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/app/AppWorld.h"

using namespace vesko;

namespace {

// Where the air-quality map is expected to open; the stations are laid out around it.
constexpr phone::LatLng kStart{37.529808f, 126.96474f};

// Answers false for a missing screen, an unknown button or one that is not active, so a caller can
// assert on the tap alone.
bool TapButton(test::AppWorld& a_world, HDicObject* a_screen, const char* a_szButton) {
    engine::Button* button = a_screen ? a_screen->Buttons[a_szButton] : nullptr;
    return button && button->object().activeInHierarchy() && a_world.ui().Tap(button->object());
}

// Works only from the main screen, whose menu button it taps. It waits until the menu reports
// itself open, not merely present, before tapping the row. True means that the row was tapped;
// waiting for the new screen is left to the caller.
bool OpenFromMenu(test::AppWorld& a_world, const char* a_szRow) {
    if (!TapButton(a_world, ViewMain::current(), "BtnMenu")) return false;
    if (!a_world.StepUntil([] { return PopupMenu::current() && PopupMenu::current()->isOpen(); }))
        return false;
    return TapButton(a_world, PopupMenu::current(), a_szRow);
}

// True once the map has markers in its pool and nothing is still at work on them: no open query,
// no running pass, and the pool not owned. A null map, or one whose inner map is not there yet,
// counts as unsettled, so this can be polled from the moment a screen is opened. The check for an
// empty pool matters because having no open work would also fit a map that has not begun.
bool Settled(CapturedMarkerMap* a_map) {
    return a_map && a_map->_map && !a_map->m_markers.empty() && a_map->OpenQueries() == 0 &&
           a_map->RunningPasses() == 0 && !a_map->PoolOwned();
}

// The inner map must exist, since it is dereferenced here; callers test Settled or _map first.
std::vector<phone::MapViewProbe::Marker> Markers(CapturedMarkerMap* a_map) {
    return phone::MapViewProbe::Markers(*a_map->_map);
}

bool Logged(test::AppWorld& a_world, const std::string& a_strEvent) {
    const auto& events = a_world.push().events();
    return std::find(events.begin(), events.end(), a_strEvent) != events.end();
}

}  // namespace

TEST(CapturedMapsRoadTest, AMemberOpensTheAirQualityAndFeverMapsFromTheSideMenu) {
    // Set before the world is built, so the program starts under the Korean locale. Being declared
    // first, it is also destroyed last, after the world.
    test::ScopedEnv env;
    env.Set("LC_ALL", "ko_KR.UTF-8");
    test::AppWorld world;
    world.SeedLogin({.userNo = 12, .id = "mira", .password = "pw", .credential = "tok-mira", .record = {}});
    world.SeedAppValue(ViewMapDust::kDistanceKey, "3000");
    test::AirQualityFake air;
    std::vector<test::AirQualityFake::Station> stations;
    // Six stations around the start, six more 65 km north; the index rises by 60 per station.
    for (int i = 0; i < 12; ++i) {
        // 0.6 degrees of latitude at about 111 km each is some 65 km, far enough for the second
        // six to stay off the opening view.
        const double north = i < 6 ? 0 : 0.6;
        // Each group forms two rows of three. Odd numbers lie 0.02 degrees north of the centre and
        // even ones 0.02 south, while the integer division (i % 6) / 2 - 1 gives the columns -1, 0
        // and 1. Station 0 is thus south-west with index 30, and station 5 north-east with index
        // 330.
        stations.push_back({std::to_string(100 + i), kStart.lat + north + 0.02 * (i % 2 ? 1 : -1),
                            kStart.lng + 0.03 * ((i % 6) / 2 - 1), std::to_string(30 + 60 * (i % 6)), true});
    }
    air.SetStations(stations);
    // Only the first station gets detailed readings. Its 42 and 17 differ from its index of 30, so
    // the window's text can be traced to this feed.
    air.AddFeed(
        {stations[0].lat, stations[0].lon, test::AirQualityFake::FeedBody("42", "17", "서울 (중구)")});
    air.Install(world.server);
    // The whole fever map comes in this one reply, with coordinates and averages as text. The
    // first region lies close to the start, which is why the test later looks for its name.
    world.server.Override(
        "GetFeverMap_V2",
        test::ScriptedReply{
            200,
            R"(<response>{"rc":"1","data":[)"
            R"({"loc_nm_2":"용산구","loc_1":"37.5326","loc_2":"126.9905","avg_fever":"36.8"},)"
            R"({"loc_nm_2":"마포구","loc_1":"37.5663","loc_2":"126.9019","avg_fever":"37.6"},)"
            R"({"loc_nm_2":"동작구","loc_1":"37.5124","loc_2":"126.9393","avg_fever":"38.3"},)"
            R"({"loc_nm_2":"중구","loc_1":"37.5641","loc_2":"126.9979","avg_fever":"39.4"},)"
            R"({"loc_nm_2":"영등포구","loc_1":"37.5264","loc_2":"126.8962","avg_fever":"35.2"}]}</response>)"});
    ASSERT_TRUE(world.Start());
    ASSERT_TRUE(world.StepUntil([&] { return world.OnlyView("ViewMain") && ViewMain::current(); }));
    ASSERT_TRUE(world.StepUntil([] { return Locale::current() == "kr"; }));
    const std::filesystem::path folder = std::filesystem::path(VESKO_BUILD_DIR) / "captures";
    std::filesystem::create_directories(folder);
    world.StepFrames(5);
    // Popups shown at the start are closed first, so that none lies over the menu button.
    Navigation::current()->PopPopupAll(true);
    world.StepFrames(2);
    ASSERT_TRUE(OpenFromMenu(world, "BtnMenu12"));
    // The start toast, through the Android side.
    ASSERT_TRUE(world.StepUntil([] {
        UIToast* toast = UIToast::current();
        return toast && toast->TextMessage &&
               toast->TextMessage->text() == Language::GetString("msg_dust_map_start");
    }));
    // The wait above proves only the toast's text. The duration is visible only in the call to the
    // Android side, where it is passed as quoted text.
    bool toastCall = false;
    for (const auto& call : world.side().calls())
        if (call.func == "ShowToast" && call.arg &&
            call.arg->find("\"duration\":\"3500\"") != std::string::npos)
            toastCall = true;
    EXPECT_TRUE(toastCall) << "shown for 3,500 ms";
    world.StepFrames(1500);
    EXPECT_TRUE(engine::SaveScreenPng(folder / "ViewMapDust_toast.png"));
    // Exactly six markers are awaited: the northern six must not be loaded yet. On a timeout, the
    // lambda after the message lists the map's state, to show which condition was not met.
    ASSERT_TRUE(world.StepUntil([&] {
        ViewMapDust* m = ViewMapDust::current();
        return m && !PopupMenu::current() && !m->m_ltLatLngList.empty() && Settled(m) &&
               Markers(m).size() == 6u;
    })) << "the stations around the start: "
        <<
        [] {
            ViewMapDust* m = ViewMapDust::current();
            if (!m) return std::string("no map");
            return std::to_string(m->m_data.Count()) + " rows, " + std::to_string(m->m_ltLatLngList.size()) +
                   " points, " + std::to_string(m->OpenQueries()) + " open, " +
                   std::to_string(m->RunningPasses()) + " passes, pool " +
                   std::to_string(m->m_markers.size()) + ", map " + (m->_map ? "yes" : "no") + ", active " +
                   (m->object().activeInHierarchy() ? "yes" : "no") + ", markers " +
                   (m->_map ? std::to_string(Markers(m).size()) : "-");
        }();
    EXPECT_TRUE(Logged(world, "H_MicrodustMap"));
    ViewMapDust* dust = ViewMapDust::current();
    ASSERT_TRUE(dust->m_initLatLng);
    EXPECT_NEAR(dust->m_initLatLng->lat, kStart.lat, 1e-4);
    world.StepFrames(400);
    EXPECT_TRUE(engine::SaveScreenPng(folder / "ViewMapDust_stations.png"));
    {
        // The captured markers are drawn in their band colours: the first station's (index 30) green at its
        // place.
        const std::shared_ptr<engine::Texture2D> shot = engine::ReadScreen(engine::TextureFormat::RGBA32);
        ASSERT_TRUE(shot);
        double x = 0, y = 0;
        phone::MapViewProbe::PixelOf(*dust->_map, {stations[0].lat, stations[0].lon}, x, y);
        const phone::MapRect rect = phone::MapViewProbe::Rect(*dust->_map);
        // The probe's pixel is relative to the map, so the map's own offset is added. Screen rows
        // count from the top but GetPixel counts from the bottom, hence the subtraction from the
        // height. The further 34 moves the sample down the screen: with a height of 2000 and a
        // point at row 500, row 1499 becomes 1465, just below the station's point.
        const engine::Color32 c = engine::ToColor32(shot->GetPixel(
            rect.x + static_cast<int>(x), shot->height() - (rect.y + static_cast<int>(y)) - 1 - 34));
        EXPECT_GT(c.g, c.r) << "a green band marker";
        EXPECT_GT(c.g, c.b);
    }

    phone::MapViewProbe::GestureMove(*dust->_map, {kStart.lat + 0.6, kStart.lng}, dust->m_fInitZoom);
    // The map may still look settled right after the gesture, so the count is what shows that the
    // new area has loaded. Twelve also means that the first six markers were kept.
    ASSERT_TRUE(world.StepUntil([&] { return Settled(dust) && Markers(dust).size() == 12u; }))
        << "the stations of the new area";
    // One request for each area. This is checked before panning back, so that the return does not
    // enter into the count.
    EXPECT_EQ(world.server.RequestsTo(test::AppServer::kDustMapPath).size(), 2u);

    phone::MapViewProbe::GestureMove(*dust->_map, kStart, dust->m_fInitZoom);
    ASSERT_TRUE(world.StepUntil([&] { return Settled(dust); }));
    world.StepFrames(20);
    const auto markers = Markers(dust);
    // The marker is found by its position. The tolerance of 0.0001 degrees cannot confuse two
    // stations, as neighbours are at least 0.03 degrees apart.
    const auto first = std::find_if(markers.begin(), markers.end(), [&](const auto& m) {
        return std::abs(m.position.lat - stations[0].lat) < 1e-4 &&
               std::abs(m.position.lng - stations[0].lon) < 1e-4;
    });
    ASSERT_NE(first, markers.end());
    ASSERT_TRUE(phone::MapViewProbe::TapMarker(*dust->_map, first->id));
    // The title stays empty until the readings have come. The second tap is therefore made with
    // the title in place, and the window is read only after it.
    ASSERT_TRUE(world.StepUntil([&] { return !dust->_map->MarkerTitle(first->id).empty(); }));
    ASSERT_TRUE(phone::MapViewProbe::TapMarker(*dust->_map, first->id));
    world.StepFrames(20);
    const auto window = phone::MapViewProbe::OpenWindow(*dust->_map);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->title, "pm10 : 42   pm25 : 17");
    // Only the part in brackets of the feed's "서울 (중구)" is expected here.
    EXPECT_EQ(window->snippet, "중구");
    EXPECT_TRUE(engine::SaveScreenPng(folder / "ViewMapDust_readings.png"));

    world.StepFrames(300);
    ASSERT_TRUE(TapButton(world, dust, "BtnBack"));
    // The dust map must be gone as well as the main screen back, because the next trip through the
    // menu starts from there.
    ASSERT_TRUE(world.StepUntil([&] { return world.OnlyView("ViewMain") && !ViewMapDust::current(); }));
    world.StepFrames(50);

    ASSERT_TRUE(OpenFromMenu(world, "BtnMenu11"));
    // The reply, the map's bounds and the marker work are all awaited, since the markers are read
    // straight afterwards. Some markers are enough here; the loop below looks for the one that
    // matters.
    ASSERT_TRUE(world.StepUntil([&] {
        ViewMapFever* m = ViewMapFever::current();
        return m && !PopupMenu::current() && m->Replied() && m->m_mapBounds && Settled(m) &&
               !Markers(m).empty();
    }));
    EXPECT_TRUE(Logged(world, "H_NorvelanthMap"));
    ViewMapFever* fever = ViewMapFever::current();
    // Opening the map once must ask the server once.
    EXPECT_EQ(world.server.Calls("GetFeverMap_V2").size(), 1u);
    std::vector<std::string> titles;
    for (const auto& m : Markers(fever)) titles.push_back(m.title);
    EXPECT_NE(std::find(titles.begin(), titles.end(), "용산구"), titles.end())
        << "the region beside the start";
    world.StepFrames(200);
    EXPECT_TRUE(engine::SaveScreenPng(folder / "ViewMapFever_regions.png"));
}
