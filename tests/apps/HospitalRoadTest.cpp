// A Korean parent looking for a hospital in `vesko`: the main screen's top notice links to the hospital
// finder (as the server's notice names it); its list pages from the loopback facility query as it is
// scrolled; a row opens the hospital's detail, whose favourite shows as a star and on the favourites tab;
// the detail hands the hospital to report sharing; the finder's and the detail's map buttons open the map at
// the parent's fix and at the hospital, with markers, a second query after a pan and a marker's window.
// Taps and drags go through the engine's input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/core/controller/AppManager.h"
#include "app/core/model/AppData.h"
#include "features/home/ViewMain.h"
#include "features/maps/hospital/ViewHospitalFind.h"
#include "features/maps/hospital/ViewHospitalInfo.h"
#include "features/maps/hospital/ViewHospitalMap.h"
#include "framework/core/data/HKeyValueData.h"
#include "framework/ui/lists/HScrollItem.h"
#include "framework/ui/lists/HScrollRect.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/widgets/HDicMark.h"
#include "platform/engine/Object.h"
#include "platform/engine/render/ReadPixels.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"
#include "platform/phone/location/LocationService.h"
#include "platform/phone/map/MapView.h"
#include "platform/phone/map/MapViewProbe.h"
#include "tests/support/AppServerHospitals.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/app/AppWorld.h"

using namespace vesko;

namespace {

constexpr const char* kQuery = "GetHospitalMapWithPosCorona19_V2";

engine::Object* FindDeep(engine::Object* a_root, const char* a_szName) {
    if (!a_root) return nullptr;
    if (a_root->name() == a_szName) return a_root;
    for (size_t i = 0; i < a_root->childCount(); ++i)
        if (engine::Object* found = FindDeep(a_root->GetChild(i), a_szName)) return found;
    return nullptr;
}

std::vector<HScrollItem*> Rows(FacilityFinder* a_view) {
    std::vector<HScrollItem*> rows;
    if (!a_view || !a_view->m_scrollRect.Get()) return rows;
    for (const auto& ref : a_view->m_scrollRect->ItemList())
        if (HScrollItem* row = ref.Get()) rows.push_back(row);
    return rows;
}

bool Shown(HScrollItem* a_row, const char* a_szName) {
    engine::Object* obj = a_row ? FindDeep(&a_row->object(), a_szName) : nullptr;
    return obj && obj->activeSelf();
}

std::string PartText(HDicObject* a_screen, const char* a_szName) {
    engine::Object* obj = a_screen ? FindDeep(&a_screen->object(), a_szName) : nullptr;
    engine::Text* text = obj ? obj->GetComponent<engine::Text>() : nullptr;
    return text ? text->text() : "<none>";
}

struct HospitalRoad {
    HospitalRoad() {
        env.Set("LC_ALL", "ko_KR.UTF-8");
        world.SeedLogin({.userNo = 12, .id = "mira", .password = "pw", .credential = "tok", .record = {}});
        world.SeedAppValue("MAIN_NOTICE_TOP_YN_V2", "Y");
        world.SeedAppValue(ViewHospitalMap::kDistanceKey, "3");
        fake.Install(world.server);
    }

    // The main screen with a one-picture top notice linking to the finder, tapped.
    ViewHospitalFind* OpenFromTheTopNotice() {
        if (!world.Start()) return nullptr;
        if (!world.StepUntil([&] { return world.TopView() == "ViewMain" && world.TopPopup().empty(); }))
            return nullptr;
        HKeyValueData notices;
        EXPECT_TRUE(notices.SetJsonString(R"({"MAIN_NOTICE_TOP":[{"ID":"A_KO_CNT","CNT":"1"},
            {"ID":"A_KO_1","IMG":"resource:Images/[language]/MainNotice/notice_1","LINK":"view:ViewHospitalFind"}]})"));
        AppData::current().Data.Set("APPDATA", std::move(notices));
        ViewMain* main = ViewMain::current();
        if (!main) return nullptr;
        main->UpdateView();
        HDicMark* cell = nullptr;
        if (!world.StepUntil([&] {
                cell = main->DicMarks["BtnMainNoticeCol1-1"];
                return cell && cell->object().activeInHierarchy();
            }))
            return nullptr;
        if (!world.ui().Tap(cell->object())) return nullptr;
        ViewHospitalFind* finder = nullptr;
        if (!world.StepUntil([&] {
                finder = ViewHospitalFind::current();
                return finder && world.TopView() == "ViewHospitalFind" && Settled(finder) &&
                       !Rows(finder).empty();
            }))
            return nullptr;
        return finder;
    }
    static bool Settled(FacilityFinder* a_view) {
        return !a_view->m_bRequestingList && a_view->m_scrollRect.Get() &&
               !a_view->m_scrollRect->IsListUpdating();
    }
    bool TapIn(HDicObject* a_screen, const char* a_szName) {
        engine::Object* obj = a_screen ? FindDeep(&a_screen->object(), a_szName) : nullptr;
        return obj && obj->activeInHierarchy() && world.ui().Tap(*obj);
    }
    // Flicks the list up until the page asked for at its bottom has come.
    bool ScrollToBottom(ViewHospitalFind* a_view) {
        const size_t before = world.server.Calls(kQuery).size();
        for (int i = 0; i < 12; ++i) {
            world.ui().Drag(world.ui().ScreenCentreOf(a_view->m_scrollRect->object()), {0, 1400}, 6000);
            if (world.StepUntil([&] { return world.server.Calls(kQuery).size() > before && Settled(a_view); },
                                std::chrono::milliseconds(2000)))
                return true;
        }
        return false;
    }
    static bool MapSettled(ViewHospitalMap* a_map) {
        return a_map && a_map->_map && !a_map->m_ltLatLngList.empty() && a_map->OpenQueries() == 0 &&
               a_map->RunningPasses() == 0 && !a_map->m_lockAddMarkers.Held();
    }
    std::vector<std::string> Pages() const {
        std::vector<std::string> pages;
        for (const test::ApiCall& call : world.server.Calls(kQuery))
            pages.push_back(call.Field("page").value_or("?"));
        return pages;
    }
    static std::filesystem::path Captures() {
        const std::filesystem::path folder = std::filesystem::path(VESKO_BUILD_DIR) / "captures";
        std::filesystem::create_directories(folder);
        return folder;
    }

    test::ScopedEnv env;
    test::AppWorld world;
    test::HospitalFake fake;
};

TEST(HospitalRoadTest, TheTopNoticeOpensTheFinderWhosePagesRowsFavouritesAndSharingFollowTheParent) {
    HospitalRoad r;
    std::vector<test::HospitalFake::Row> rows = test::HospitalFake::NumberedRows(130);
    // The nearest takes part in report sharing.
    rows[0]["flagReport"] = "Y";
    r.fake.SetRows(rows);
    ViewHospitalFind* finder = r.OpenFromTheTopNotice();
    ASSERT_NE(finder, nullptr) << "the notice's link opens the finder";
    EXPECT_EQ(finder->m_nTabIndex, 0);

    ASSERT_TRUE(r.TapIn(finder, "BtnTab02"));
    ASSERT_TRUE(r.world.StepUntil([&] { return finder->m_nTabIndex == 1 && HospitalRoad::Settled(finder); }));
    ASSERT_EQ(r.world.server.Calls(kQuery).size(), 2u);
    EXPECT_EQ(r.world.server.Calls(kQuery)[1].Field("options"),
              R"({"flagGroups":{"flags01":{"Rel":"Y"}},"sort":"distance"})");
    ASSERT_TRUE(r.ScrollToBottom(finder));
    ASSERT_TRUE(r.ScrollToBottom(finder));
    ASSERT_TRUE(r.world.StepUntil([&] { return Rows(finder).size() == 130u; }));
    // Pages 1 and 2 have come; the bottom of the short third page asks once more, and the empty answer
    // ends the list.
    const auto ended = [&] {
        const HParams& state = finder->m_dataListCur->Params();
        return state.ContainKey("ListEnd") && state.GetBool("ListEnd") && HospitalRoad::Settled(finder);
    };
    for (int i = 0; i < 12 && !ended(); ++i) {
        r.world.ui().Drag(r.world.ui().ScreenCentreOf(finder->m_scrollRect->object()), {0, 1400}, 6000);
        r.world.StepUntil(ended, std::chrono::milliseconds(2000));
    }
    ASSERT_TRUE(ended());
    EXPECT_EQ(r.Pages(), (std::vector<std::string>{"0", "0", "1", "2", "3"}));
    int bottoms = 0;
    finder->m_scrollRect->OnScrollBottom.AddListener([&bottoms] { ++bottoms; });
    r.world.ui().Drag(r.world.ui().ScreenCentreOf(finder->m_scrollRect->object()), {0, 1400}, 6000);
    ASSERT_TRUE(r.world.StepUntil([&] { return bottoms > 0 && HospitalRoad::Settled(finder); }));
    EXPECT_EQ(r.Pages().size(), 5u) << "nothing is asked past the end";
    EXPECT_TRUE(engine::SaveScreenPng(HospitalRoad::Captures() / "HospitalRoad_finder.png"));

    // A row, its detail, the favourite switched on, and back: the row has its star.
    ASSERT_TRUE(r.TapIn(finder, "BtnScrollToTop"));
    ASSERT_TRUE(r.world.StepUntil([&] {
        return !FindDeep(&finder->object(), "BtnScrollToTop")->activeSelf() && HospitalRoad::Settled(finder);
    }));
    HScrollItem* first = Rows(finder)[0];
    ASSERT_FALSE(Shown(first, "ImgFavorite"));
    ASSERT_TRUE(r.world.ui().Tap(first->object()));
    ASSERT_TRUE(r.world.StepUntil([&] {
        return r.world.TopView() == "ViewHospitalInfo" && ViewHospitalInfo::current() &&
               ViewHospitalInfo::current()->m_dataItem;
    }));
    ViewHospitalInfo* detail = ViewHospitalInfo::current();
    EXPECT_EQ(detail->m_dataItem, (*finder->m_dataListCur)[0]) << "the row object itself";
    EXPECT_EQ(PartText(detail, "TextHospitalName"), "병원 0000");
    ASSERT_TRUE(r.world.StepUntil([&] { return FindDeep(&detail->object(), "Off")->activeInHierarchy(); }));
    ASSERT_TRUE(r.TapIn(detail, "Off"));
    ASSERT_TRUE(r.world.StepUntil([&] {
        return AppData::current().DataCache.GetHospitalFavorites(false).FindChild("H0000") != nullptr;
    }));
    r.world.BackKey();
    ASSERT_TRUE(r.world.StepUntil([&] { return r.world.TopView() == "ViewHospitalFind"; }));
    ASSERT_TRUE(r.world.StepUntil([&] {
        return !Rows(finder).empty() && Shown(Rows(finder)[0], "ImgFavorite");
    })) << "the star follows the detail's toggle";

    // The favourites tab lists it; its detail hands the same row to report sharing.
    ASSERT_TRUE(r.TapIn(finder, "BtnTab04"));
    ASSERT_TRUE(r.world.StepUntil([&] {
        return finder->m_nTabIndex == 3 && HospitalRoad::Settled(finder) && Rows(finder).size() == 1u;
    }));
    EXPECT_EQ(r.world.server.Calls(kQuery).back().Field("options"), R"({"hpids":"H0000","sort":"distance"})");
    ASSERT_TRUE(r.world.ui().Tap(Rows(finder)[0]->object()));
    ASSERT_TRUE(r.world.StepUntil([&] {
        return r.world.TopView() == "ViewHospitalInfo" && ViewHospitalInfo::current() &&
               ViewHospitalInfo::current()->m_dataItem;
    }));
    detail = ViewHospitalInfo::current();
    ASSERT_TRUE(
        r.world.StepUntil([&] { return FindDeep(&detail->object(), "BtnShare")->activeInHierarchy(); }));
    // The sharing screen has its own road; here a recording stand-in shows what the detail hands over.
    r.world.stubs().Add(*Navigation::current(), "ViewReportShare");
    ASSERT_TRUE(r.TapIn(detail, "BtnShare"));
    ASSERT_TRUE(r.world.StepUntil([&] { return r.world.stubs().Count("ViewReportShare") == 1; }));
    const HKeyValueDataNode::Ptr* clinic =
        r.world.stubs().Last("ViewReportShare")->bag().TryGet<HKeyValueDataNode::Ptr>("DataItem");
    ASSERT_NE(clinic, nullptr);
    EXPECT_EQ((*clinic)->FindChild("dutyName")->Value(), "병원 0000");
    EXPECT_EQ((*clinic)->FindChild("hpid")->Value(), "H0000");
    r.world.stubs().Last("ViewReportShare")->Close();
    ASSERT_TRUE(r.world.StepUntil([&] { return r.world.TopView() == "ViewHospitalInfo"; }));
    r.world.BackKey();
    ASSERT_TRUE(r.world.StepUntil([&] { return r.world.TopView() == "ViewHospitalFind"; }));

    // The map button opens the map over the finder.
    ASSERT_TRUE(
        r.world.StepUntil([&] { return FindDeep(&finder->object(), "BtnShowMap")->activeInHierarchy(); }));
    ASSERT_TRUE(r.TapIn(finder, "BtnShowMap"));
    ASSERT_TRUE(r.world.StepUntil(
        [&] { return r.world.TopView() == "ViewHospitalMap" && ViewHospitalMap::current(); }));
    EXPECT_EQ(r.world.Views(), (std::vector<std::string>{"ViewMain", "ViewHospitalFind", "ViewHospitalMap"}));
}

TEST(HospitalRoadTest, TheMapOpensAtTheFixRequeriesAfterAPanAndAMarkersDetailOpensAMapAtTheHospital) {
    HospitalRoad r;
    r.fake.SetRows(test::HospitalFake::NumberedRows(90));
    ViewHospitalFind* finder = r.OpenFromTheTopNotice();
    ASSERT_NE(finder, nullptr);
    // The parent's fix, a kilometre north of the default position.
    const phone::LatLng fix{37.5388, 126.9647};
    phone::LocationService::Of(r.world.engine()).SetPosition(fix.lat, fix.lng);
    // The controller has taken the fix before the map asks for it (under load the first reading may come
    // later than the map's short wait, which then starts at the default position).
    ASSERT_NE(AppManager::current(), nullptr);
    AppManager::current()->UpdateLocation();
    ASSERT_TRUE(r.world.StepUntil([&] {
        const AppManager* app = AppManager::current();
        return app && app->LocationUpdated && std::fabs(app->LocationLatitude - fix.lat) < 1e-4;
    })) << "the controller takes the parent's fix";

    ASSERT_TRUE(r.TapIn(finder, "BtnShowMap"));
    ViewHospitalMap* map = nullptr;
    ASSERT_TRUE(r.world.StepUntil([&] {
        map = ViewHospitalMap::current();
        return HospitalRoad::MapSettled(map) && !phone::MapViewProbe::Markers(*map->_map).empty();
    })) << "the map and its first markers";
    ASSERT_TRUE(map->m_initLatLng.has_value());
    EXPECT_NEAR(map->m_initLatLng->lat, fix.lat, 1e-4) << "the map starts at the fix";
    EXPECT_NEAR(map->m_initLatLng->lng, fix.lng, 1e-4);
    const test::ApiCall first = r.world.server.Calls(kQuery).back();
    EXPECT_EQ(first.Field("page"), "-1");
    EXPECT_EQ(first.Field("options"),
              R"({"flags":{"Tel":"3","Dep":"Y","Rel":"Y","Sel":"Y","Col":"Y","Drive":"Y"},"distance":"3"})");
    r.world.StepFrames(3);
    EXPECT_TRUE(engine::SaveScreenPng(HospitalRoad::Captures() / "HospitalRoad_map.png"));

    // A 5 km pan north asks again there; the earlier markers stay.
    const size_t before = phone::MapViewProbe::Markers(*map->_map).size();
    const phone::LatLng north{map->m_ltLatLngList[0].lat + 5000.0 / 111320.0, map->m_ltLatLngList[0].lng};
    phone::MapViewProbe::GestureMove(*map->_map, north, map->m_fInitZoom);
    ASSERT_TRUE(
        r.world.StepUntil([&] { return map->m_ltLatLngList.size() == 2u && HospitalRoad::MapSettled(map); }));
    EXPECT_GE(phone::MapViewProbe::Markers(*map->_map).size(), before);

    // A marker's window opens the real detail on its row; the detail's map button opens a map at the
    // hospital.
    const phone::MapViewProbe::Marker marker = phone::MapViewProbe::Markers(*map->_map).back();
    ASSERT_TRUE(phone::MapViewProbe::TapMarker(*map->_map, marker.id));
    ASSERT_TRUE(r.world.StepUntil([&] { return phone::MapViewProbe::OpenWindow(*map->_map).has_value(); }));
    ASSERT_TRUE(phone::MapViewProbe::TapInfoWindow(*map->_map));
    ASSERT_TRUE(r.world.StepUntil([&] {
        return r.world.TopView() == "ViewHospitalInfo" && ViewHospitalInfo::current() &&
               ViewHospitalInfo::current()->m_dataItem;
    }));
    ViewHospitalInfo* detail = ViewHospitalInfo::current();
    EXPECT_EQ(detail->m_dataItem, map->m_dataMarker[marker.id]) << "the marker's row object";
    EXPECT_EQ(PartText(detail, "TextHospitalName"), marker.title);
    EXPECT_FALSE(phone::MapViewProbe::Visible(*map->_map)) << "the detail covers the map";
    const double lat = std::stod(detail->m_dataItem->FindChild("wgs84Lat")->Value());
    const double lng = std::stod(detail->m_dataItem->FindChild("wgs84Lon")->Value());

    ASSERT_TRUE(
        r.world.StepUntil([&] { return FindDeep(&detail->object(), "BtnShowMap")->activeInHierarchy(); }));
    ASSERT_TRUE(r.TapIn(detail, "BtnShowMap"));
    ViewHospitalMap* again = nullptr;
    ASSERT_TRUE(r.world.StepUntil([&] {
        again = ViewHospitalMap::current();
        // The map of the marker started at the fix, the new one at the hospital.
        return again && again->m_initLatLng && std::abs(again->m_initLatLng->lat - lat) < 1e-9 &&
               HospitalRoad::MapSettled(again) && r.world.TopView() == "ViewHospitalMap";
    }));
    EXPECT_NEAR(again->m_initLatLng->lng, lng, 1e-9) << "a new map centred on the hospital";
    EXPECT_NEAR(again->_map->Camera().target.lat, lat, 1e-9);
    EXPECT_NEAR(again->_map->Camera().target.lng, lng, 1e-9);
    const std::vector<std::string> views = r.world.Views();
    EXPECT_EQ(std::count(views.begin(), views.end(), "ViewHospitalMap"), 1) << "the earlier map was popped";
}

}  // namespace
