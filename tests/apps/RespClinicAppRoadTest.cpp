// A Korean parent in `vesko` on the respiratory-clinic road: the finder opened from the main screen's top
// notice, whose server link names it, its list from the loopback clinic service, sorted by name, a clinic's
// detail, its map with the panel, a marker's window back to a detail, and back twice. Taps go through the
// engine's input.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/core/model/AppData.h"
#include "features/home/ViewMain.h"
#include "features/maps/respiratory/ViewRespHospitalFind.h"
#include "features/maps/respiratory/ViewRespHospitalInfo.h"
#include "features/maps/respiratory/ViewRespHospitalMap.h"
#include "framework/core/data/HKeyValueData.h"
#include "framework/ui/lists/HScrollItem.h"
#include "framework/ui/lists/HScrollRect.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/pickers/PopupPicker.h"
#include "framework/ui/widgets/HDicMark.h"
#include "platform/engine/Object.h"
#include "platform/engine/Ref.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"
#include "platform/phone/map/MapView.h"
#include "platform/phone/map/MapViewProbe.h"
#include "tests/support/AppServerHospitals.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/app/AppWorld.h"

using namespace vesko;

namespace {

std::string TextIn(HDicObject* a_screen, const char* a_szText) {
    engine::Text* text = a_screen ? a_screen->Texts[a_szText] : nullptr;
    return text ? text->text() : "<none>";
}

// Returns false without touching the input when the screen is null or the button is missing or
// inactive. Otherwise 50 frames run even if the tap itself failed, so the screen may have changed
// by the time this returns, and rows fetched earlier should be fetched again.
bool Tap(test::AppWorld& a_world, HDicObject* a_screen, const char* a_szButton) {
    engine::Button* button = a_screen ? a_screen->Buttons[a_szButton] : nullptr;
    if (!button || !button->object().activeInHierarchy()) return false;
    const bool tapped = a_world.ui().Tap(button->object());
    a_world.StepFrames(50);
    return tapped;
}

// The view must not be null. References whose row is gone are skipped, so the count covers live
// rows only, in the order of the list. The pointers are raw, so callers ask again after stepping
// frames rather than keep a result.
std::vector<HScrollItem*> Rows(ViewRespHospitalFind* a_view) {
    std::vector<HScrollItem*> rows;
    // Empty until the finder has started and found its list.
    if (!a_view->m_scrollRect.Get()) return rows;
    for (const auto& ref : a_view->m_scrollRect->ItemList())
        if (HScrollItem* row = ref.Get()) rows.push_back(row);
    return rows;
}

std::string RowName(HScrollItem* a_row) {
    engine::Text* text = a_row ? a_row->Texts["TextInfoName"] : nullptr;
    return text ? text->text() : "<none>";
}

}  // namespace

TEST(RespClinicAppRoadTest, AParentFindsAClinicByNameSeesItOnTheMapAndComesBack) {
    test::ScopedEnv env;
    // The locale has to be in place before the program starts, since the later steps expect Korean
    // text such as "이름순". Being declared first, env also outlives the world.
    env.Set("LC_ALL", "ko_KR.UTF-8");
    test::AppWorld world;
    world.SeedLogin({.userNo = 12, .id = "mira", .password = "pw", .credential = "tok", .record = {}});
    // This value returns in the map's request, which is expected to carry {"distance":"3"}.
    world.SeedAppValue("PHARMACY_MAP_DISTANCE", "3");
    world.SeedAppValue("MAIN_NOTICE_TOP_YN_V2", "Y");
    test::RespHospitalFake clinics;
    std::vector<test::RespHospitalFake::Row> rows = test::RespHospitalFake::NumberedRows(12, 500);
    // The nearest clinic sorts last by name.
    rows[0]["name"] = "힐링 호흡기 클리닉";
    // After the rename the first row alone tells the two orders apart: by distance the list begins
    // with "힐링 호흡기 클리닉", by name with "호흡기 클리닉 0001", because 호 sorts before 힐.
    clinics.SetRows(rows);
    clinics.Install(world.server);
    ASSERT_TRUE(world.Start());
    // The wait also requires that no popup is open, as one lying over the main screen could take
    // the tap meant for the notice.
    ASSERT_TRUE(world.StepUntil([&] { return world.TopView() == "ViewMain" && world.TopPopup().empty(); }));

    // The server's top notice of one picture, linking to the finder.
    HKeyValueData notices;
    ASSERT_TRUE(notices.SetJsonString(R"({"MAIN_NOTICE_TOP":[{"ID":"A_KO_CNT","CNT":"1"},
        {"ID":"A_KO_1","IMG":"resource:Images/[language]/MainNotice/notice_1","LINK":"view:ViewRespHospitalFind"}]})"));
    // The data must be in place before UpdateView is called below; notices is moved from here and
    // not used again.
    AppData::current().Data.Set("APPDATA", std::move(notices));
    ViewMain* main = ViewMain::current();
    ASSERT_NE(main, nullptr);
    main->UpdateView();
    HDicMark* cell = nullptr;
    // The cell is looked up anew on each check and kept outside the lambda, so the tap below uses
    // the one last seen active.
    ASSERT_TRUE(world.StepUntil([&] {
        cell = main->DicMarks["BtnMainNoticeCol1-1"];
        return cell && cell->object().activeInHierarchy();
    }));
    ASSERT_TRUE(world.ui().Tap(cell->object()));
    ASSERT_TRUE(world.StepUntil([&] {
        ViewRespHospitalFind* f = ViewRespHospitalFind::current();
        return f && Rows(f).size() == 12u && !f->m_bRequestingList;
    }));
    ViewRespHospitalFind* finder = ViewRespHospitalFind::current();
    EXPECT_EQ(RowName(Rows(finder)[0]), "힐링 호흡기 클리닉") << "nearest first";

    ASSERT_TRUE(Tap(world, finder, "BtnSelectSort"));
    ASSERT_TRUE(world.StepUntil([&] {
        return !Navigation::current()->object().GetComponentsInChildren<PopupPicker>(false).empty();
    }));
    // Until the picker has slid in (the clock runs at 1,000 frames a second).
    world.StepFrames(600);
    PopupPicker* picker = Navigation::current()->object().GetComponentsInChildren<PopupPicker>(false)[0];
    ASSERT_TRUE(picker->Scroll && picker->Scroll->ItemList().size() == 2u);
    // Tapping a choice may close the picker and destroy it. The raw pointer would then dangle,
    // while the Ref gives null and the confirmation is skipped.
    engine::Ref<PopupPicker> open(picker);
    ASSERT_TRUE(world.ui().Tap(picker->Scroll->ItemList()[1]->object()));
    world.StepFrames(50);
    // The picker's own confirmation, where its template has no button for it.
    if (PopupPicker* still = open.Get(); still && !Tap(world, still, "BtnDone")) still->OnBtnDone();
    // Twelve rows were there before the choice too, so the count alone would not prove a reload.
    // The index, the finished request and the new first name together show that the sorted list
    // has arrived.
    const bool ok = world.StepUntil([&] {
        return finder->m_nSelSortIndex == 1 && !finder->m_bRequestingList && Rows(finder).size() == 12u &&
               RowName(Rows(finder)[0]) == "호흡기 클리닉 0001";
    });
    ASSERT_TRUE(ok);
    EXPECT_EQ(TextIn(finder, "TextSort"), "이름순");
    // One call came from opening the finder and one from the new choice, so the order by name is
    // asked of the server and not made from the rows already loaded.
    const auto calls = world.server.Calls(test::RespHospitalFake::kFunction);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].Field("options"), R"({"sort":"name"})");

    world.StepFrames(300);
    ASSERT_TRUE(world.ui().Tap(Rows(finder)[0]->object()));
    ASSERT_TRUE(world.StepUntil([&] { return world.TopView() == "ViewRespHospitalInfo"; }));
    world.StepFrames(300);
    ViewRespHospitalInfo* detail = ViewRespHospitalInfo::current();
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(TextIn(detail, "TextHospitalName"), "호흡기 클리닉 0001");
    EXPECT_EQ(TextIn(detail, "TextNum"), "02-700-0001");

    ASSERT_TRUE(Tap(world, detail, "BtnShowMap"));
    // The map fills in steps, so this waits until it exists, has its positions and data, and has
    // no query, pass or marker lock outstanding. Counting markers any earlier could catch a
    // half-filled map.
    ASSERT_TRUE(world.StepUntil([&] {
        ViewRespHospitalMap* m = ViewRespHospitalMap::current();
        return m && m->_map && !m->m_ltLatLngList.empty() && m->OpenQueries() == 0 &&
               m->RunningPasses() == 0 && !m->m_lockAddMarkers.Held() && m->m_data.Count() > 0;
    }));
    ViewRespHospitalMap* map = ViewRespHospitalMap::current();
    EXPECT_EQ(TextIn(map, "TextHospitalName"), "호흡기 클리닉 0001") << "the panel shows the clinic";
    EXPECT_EQ(world.server.Calls(test::RespHospitalFake::kFunction).back().Field("options"),
              R"({"distance":"3"})");

    const auto markers = phone::MapViewProbe::Markers(*map->_map);
    EXPECT_EQ(markers.size(), static_cast<size_t>(map->m_data.Count()))
        << "every clinic near it has its marker";
    // The clinic picked differs from 0001, which the panel already shows, so the panel's change to
    // 0005 can only come from the marker tap.
    const auto other = std::find_if(markers.begin(), markers.end(),
                                    [](const auto& m) { return m.title == "호흡기 클리닉 0005"; });
    ASSERT_NE(other, markers.end());
    ASSERT_TRUE(phone::MapViewProbe::TapMarker(*map->_map, other->id));
    world.StepFrames(2);
    EXPECT_EQ(TextIn(map, "TextHospitalName"), "호흡기 클리닉 0005");
    // The window belongs to the marker just tapped, so the detail it opens must be that of 0005.
    ASSERT_TRUE(phone::MapViewProbe::TapInfoWindow(*map->_map));
    ASSERT_TRUE(world.StepUntil([&] { return world.TopView() == "ViewRespHospitalInfo"; }));
    world.StepFrames(300);
    EXPECT_EQ(TextIn(ViewRespHospitalInfo::current(), "TextHospitalName"), "호흡기 클리닉 0005");
    // The road has opened two details, one from the list and one from the map. Had the first
    // stayed beneath the map, the second press of the back key would land on it instead of on the
    // finder.
    std::vector<std::string> views = world.Views();
    EXPECT_EQ(std::count(views.begin(), views.end(), "ViewRespHospitalInfo"), 1) << "the earlier detail went";

    world.BackKey();
    ASSERT_TRUE(world.StepUntil([&] { return world.TopView() == "ViewRespHospitalMap"; }));
    // The back key is heard again after its pause.
    world.StepFrames(300);
    world.BackKey();
    ASSERT_TRUE(world.StepUntil([&] { return world.TopView() == "ViewRespHospitalFind"; }));
    world.StepFrames(3);
    EXPECT_EQ(ViewRespHospitalMap::current(), nullptr);
    // This reads through the pointer taken before the sort, which holds only because the finder
    // stayed on the stack under the other screens and was not made anew.
    EXPECT_EQ(TextIn(finder, "TextSort"), "이름순") << "the finder as it was left";
}
