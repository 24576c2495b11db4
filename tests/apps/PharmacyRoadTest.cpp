// A Korean parent looking for a pharmacy in `vesko`: the main screen's top notice opens the vaccination hub,
// whose page for feeling unwell after a vaccination leads to the pharmacy finder filled by the loopback
// pharmacy query; a pharmacy's detail, its map with open and closed markers on a Monday morning, and back to
// the detail from a marker's window. The captures are written beside the build.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "app/core/model/AppData.h"
#include "features/home/ViewMain.h"
#include "features/maps/pharmacy/ViewPharmacyFind.h"
#include "features/maps/pharmacy/ViewPharmacyInfo.h"
#include "features/maps/pharmacy/ViewPharmacyMap.h"
#include "features/vaccine/ViewVaccineGuide.h"
#include "framework/core/data/HTime.h"
#include "framework/ui/lists/HScrollItem.h"
#include "framework/ui/lists/HScrollRect.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/widgets/HDicMark.h"
#include "platform/engine/Object.h"
#include "platform/engine/render/ReadPixels.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"
#include "platform/phone/map/MapView.h"
#include "platform/phone/map/MapViewProbe.h"
#include "tests/support/AppServerPharmacies.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/app/AppWorld.h"

using namespace vesko;

namespace {

// Holds the app's time still for one scope. The destructor restores it even when a failed
// assertion leaves the test early, so later tests do not inherit the date.
struct FixedClock {
    explicit FixedClock(DateTime a_now) {
        HTime::SetNow([a_now] { return a_now; });
    }
    ~FixedClock() { HTime::ResetNow(); }
};

// False for an unknown name, and also when the object itself is on but one of its parents is off.
bool Shown(HDicObject& a_screen, const char* a_szName) {
    HDicMark* mark = a_screen.DicMarks[a_szName];
    return mark && mark->object().activeInHierarchy();
}

// Invokes the click handler directly instead of tapping on the screen, so it does not notice
// whether something covers the button. A missing or hidden button gives false.
bool Press(HDicObject& a_screen, const char* a_szButton) {
    engine::Button* button = a_screen.Buttons[a_szButton];
    if (!button || !button->object().activeInHierarchy()) return false;
    button->onClick().Invoke();
    return true;
}

TEST(PharmacyRoadTest, FromTheHubToAPharmacyItsMapAndBackToItsDetail) {
    // 2021-03-01 is a Monday.
    FixedClock clock(DateTime(2021, 3, 1, 10, 30, 0));
    test::ScopedEnv env;
    env.Set("LC_ALL", "ko_KR.UTF-8");
    // Declared after the clock and the environment, so it is destroyed before them and the app
    // also shuts down under the fixed time and locale.
    test::AppWorld world;
    world.SeedLogin({.userNo = 12, .id = "mira", .password = "pw", .credential = "tok", .record = {}});
    world.SeedAppValue("MAIN_NOTICE_TOP_YN_V2", "Y");
    world.SeedAppValue(ViewPharmacyMap::kDistanceKey, "3");
    test::PharmacyFake pharmacies;
    // Of the twelve rows, indices 1, 3, 5 and so on to 11 get the late Monday opening and are
    // still closed at 10:30; this gives the map two kinds of marker. The longitudes repeat in
    // fours, at -0.006, -0.002, +0.002 and +0.006 degrees from the centre.
    std::vector<test::PharmacyFake::Row> rows = test::PharmacyFake::NumberedRows(12);
    // Every other pharmacy opens at 11:00.
    for (size_t i = 1; i < rows.size(); i += 2) rows[i]["dutyTime1s"] = "1100";
    // Spread east and west so that the markers do not hide each other.
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i]["wgs84Lon"] = std::to_string(126.96474 + 0.004 * (static_cast<double>(i % 4) - 1.5));
    pharmacies.SetRows(rows);
    pharmacies.Install(world.server);
    ASSERT_TRUE(world.Start());
    // The top notice is tapped on the screen later, so no popup may be left over it.
    ASSERT_TRUE(world.StepUntil([&] { return world.TopView() == "ViewMain" && world.TopPopup().empty(); }));

    // The hub from the packaged top notice, its page for feeling unwell, and the pharmacy button there.
    ASSERT_TRUE(
        world.SeedChild({{"_id", "5"}, {"name", "Ari"}, {"birthday", "1990-03-01"}, {"weight", "60"}}));
    // The child was seeded after the start, so the cached list is refreshed before child 5 is
    // selected from it, and the main screen is updated only after both.
    AppData::current().DataCache.UpdateBabyListCache();
    AppData::current().DataCache.SetSelBabyID(5);
    ViewMain* main = ViewMain::current();
    ASSERT_NE(main, nullptr);
    main->UpdateView();
    ASSERT_TRUE(world.StepUntil(
        [&] { return Shown(*main, "LayoutMainNotice") && Shown(*main, "BtnMainNoticeCol3-1"); }));
    ASSERT_TRUE(world.ui().Tap(main->Buttons["BtnMainNoticeCol3-1"]->object()));
    ASSERT_TRUE(world.StepUntil([&] {
        return world.TopView() == "ViewVaccineGuide" && ViewVaccineGuide::current() &&
               Shown(*ViewVaccineGuide::current(), "Page02");
    }));
    ViewVaccineGuide* hub = ViewVaccineGuide::current();
    ASSERT_TRUE(world.ui().Tap(hub->Buttons["BtnP2_L04"]->object()));
    // The button is tested for null before its object is used, as the page may show before the
    // button can be found.
    ASSERT_TRUE(world.StepUntil([&] {
        return Shown(*hub, "Page13") && hub->Buttons["BtnP13_Pharmacy"] &&
               hub->Buttons["BtnP13_Pharmacy"]->object().activeInHierarchy();
    }));
    ASSERT_TRUE(world.ui().Tap(hub->Buttons["BtnP13_Pharmacy"]->object()));
    // The request flag is also false before a request has begun, so the full count of twelve rows
    // is what shows that the answer has arrived.
    ASSERT_TRUE(world.StepUntil([&] {
        ViewPharmacyFind* finder = ViewPharmacyFind::current();
        return finder && world.TopView() == "ViewPharmacyFind" && !finder->m_bRequestingList &&
               finder->m_scrollRect && finder->m_scrollRect->ItemList().size() == rows.size();
    })) << "the finder lists the pharmacies of the loopback query";
    ViewPharmacyFind* finder = ViewPharmacyFind::current();
    HScrollItem* first = finder->m_scrollRect->ItemList()[0].Get();
    ASSERT_NE(first, nullptr);
    world.StepFrames(5);
    const std::filesystem::path folder = std::filesystem::path(VESKO_BUILD_DIR) / "captures";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(engine::SaveScreenPng(folder / "ViewPharmacyFind_rows.png"));
    ASSERT_TRUE(world.ui().Tap(first->object()));
    ASSERT_TRUE(world.StepUntil(
        [&] { return ViewPharmacyInfo::current() && world.TopView() == "ViewPharmacyInfo"; }));
    ViewPharmacyInfo* detail = ViewPharmacyInfo::current();
    ASSERT_NE(detail->m_dataItem, nullptr);
    EXPECT_EQ(detail->m_dataItem->FindChild("hpid")->Value(), "P0001") << "the nearest";
    // Only the first line, Monday's, is compared; with no line break `find` gives `npos` and the
    // whole text is taken. The 11:00 shows that the nearest pharmacy is one of the rows changed
    // above.
    EXPECT_EQ(detail->Texts["TextHours"]->text().substr(0, detail->Texts["TextHours"]->text().find('\n')),
              "월요일 | 11:00 ~ 18:00");

    world.StepFrames(5);
    EXPECT_TRUE(engine::SaveScreenPng(folder / "ViewPharmacyInfo.png"));

    ASSERT_TRUE(Press(*detail, "BtnShowMap"));
    // Waits for the queries, the filled list, the marker passes and at least one marker, so that
    // the icons are not read from a half-filled map and `back()` below has an element.
    ASSERT_TRUE(world.StepUntil([&] {
        ViewPharmacyMap* map = ViewPharmacyMap::current();
        return map && map->_map && map->OpenQueries() == 0 && !map->m_ltLatLngList.empty() &&
               map->RunningPasses() == 0 && !phone::MapViewProbe::Markers(*map->_map).empty();
    })) << "the map at the pharmacy with its markers";
    ViewPharmacyMap* map = ViewPharmacyMap::current();
    // The set folds twelve possible markers into their distinct icons. Equality asks for both
    // icons and allows no third.
    std::set<std::string> icons;
    for (const auto& marker : phone::MapViewProbe::Markers(*map->_map)) icons.insert(marker.iconName);
    EXPECT_EQ(icons, (std::set<std::string>{"map_marker_pharmacy_1.png", "map_marker_pharmacy_2.png"}));
    world.StepFrames(5);
    EXPECT_TRUE(engine::SaveScreenPng(folder / "ViewPharmacyMap_monday_1030.png"));

    // Kept as a string because it is needed again after the map has been left, to look up the
    // marker's data.
    const std::string id = phone::MapViewProbe::Markers(*map->_map).back().id;
    ASSERT_TRUE(phone::MapViewProbe::TapMarker(*map->_map, id));
    // Gives the marker's window time to open before it is tapped.
    world.StepFrames(2);
    ASSERT_TRUE(phone::MapViewProbe::TapInfoWindow(*map->_map));
    ASSERT_TRUE(world.StepUntil([&] {
        return world.TopView() == "ViewPharmacyInfo" && ViewPharmacyInfo::current() &&
               ViewPharmacyInfo::current()->m_dataItem;
    }));
    // Compares the data nodes themselves, not their texts: the detail must hold the very entry the
    // map keeps for the tapped marker.
    EXPECT_EQ(ViewPharmacyInfo::current()->m_dataItem, map->m_dataMarker[id]);
    // The whole stack in order. The first detail stood between the finder and the map, and the
    // single ViewPharmacyInfo at the end shows that it did not stay there.
    EXPECT_EQ(world.Views(), (std::vector<std::string>{"ViewMain", "ViewVaccineGuide", "ViewPharmacyFind",
                                                       "ViewPharmacyMap", "ViewPharmacyInfo"}))
        << "the earlier detail is replaced";
}

}  // namespace
