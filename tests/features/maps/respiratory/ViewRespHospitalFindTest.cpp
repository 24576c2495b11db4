/*
 * Drives the real finder screen against the faked clinic query: sorting, paging, what a row shows,
 * what taps push, how a failed page is asked again and how the screen closes. A test sets the rows
 * on the fake before it opens the finder, because the first page is asked for as the screen shows.
 * After an action it lets frames pass, then compares the recorded calls, the view's own fields and
 * the parts on screen.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/core/controller/AppManager.h"
#include "app/core/diary/DBFever.h"
#include "app/device/push/FirebaseManager.h"
#include "framework/core/data/HString.h"
#include "framework/ui/pickers/PopupPicker.h"
#include "platform/engine/Ref.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/RectTransform.h"
#include "tests/features/maps/respiratory/RespClinicFixture.h"

using namespace vesko;
using vesko::test::RespHospitalFake;
using vesko::test::ScriptedReply;

namespace {

// Adds the steps of the sort picker and a lookup of parts in the current finder.
class ViewRespHospitalFindTest : public vesko::test::RespClinicFixture {
protected:
    // Chooses the picker's row as a user does and confirms.
    void PickSort(ViewRespHospitalFind* a_view, size_t a_nRow) {
        // The ASSERT macros need a function that returns void, and a failure here ends only this
        // helper, not the test that called it.
        ASSERT_TRUE(ui.Tap(*InFinder("BtnSelectSort")));
        ui.StepFrames(3);
        std::vector<PopupPicker*> pickers = nav->object().GetComponentsInChildren<PopupPicker>(false);
        ASSERT_EQ(pickers.size(), 1u);
        ASSERT_TRUE(pickers[0]->Scroll && pickers[0]->Scroll->ItemList().size() == 2u);
        ASSERT_TRUE(ui.Tap(pickers[0]->Scroll->ItemList()[a_nRow]->object()));
        // Tapping the row only selects it; the choice takes effect here. Settle then covers both
        // outcomes, a new query or a list shown again from its cache.
        pickers[0]->OnBtnDone();
        Settle(a_view);
    }
    // Looks up the finder anew at each call, so it also works after one was closed and another
    // opened. Null means either no finder or no such part.
    engine::Object* InFinder(const char* a_szName) {
        ViewRespHospitalFind* view = ViewRespHospitalFind::current();
        return view ? FindDeep(&view->object(), a_szName) : nullptr;
    }
};

}  // namespace

// With 70 clinics and pages of 50, the first page leaves 20 for the second. Each sort order keeps
// its own node, "0_0" for distance and "0_1" for name, and pages are added to the node on show.
// Scrolling by name therefore brings that list to 70 while the distance list stays at 50, which is
// what the last choice must show without a fourth call.
TEST_F(ViewRespHospitalFindTest, AsksByDistanceThenByNameWithTheSortOptionOnly) {
    resp.SetRows(RespHospitalFake::NumberedRows(70));
    ViewRespHospitalFind* view = OpenFinder();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(RespCalls().size(), 1u);
    EXPECT_EQ(RespCalls()[0].Field("options"), R"({"sort":"distance"})");
    EXPECT_EQ(RespCalls()[0].Field("page"), "0");
    EXPECT_EQ(view->Texts["TextSort"]->text(), "거리순");
    EXPECT_EQ(view->m_nTabIndex, 0);
    // Compares the nodes themselves, not their contents: the current list has to be the cached
    // node.
    EXPECT_EQ(view->m_dataListCur, view->m_dataList.GetChild("1")->GetChild("0_0"));
    ASSERT_EQ(Rows(view).size(), 50u);
    EXPECT_EQ(TextOf(Rows(view)[0], "TextInfoName"), "호흡기 클리닉 0000") << "nearest first";

    PickSort(view, 1);
    ASSERT_EQ(RespCalls().size(), 2u);
    EXPECT_EQ(RespCalls()[1].Field("options"), R"({"sort":"name"})");
    EXPECT_EQ(RespCalls()[1].Field("page"), "0");
    EXPECT_EQ(view->Texts["TextSort"]->text(), "이름순");
    EXPECT_EQ(view->m_dataListCur, view->m_dataList.GetChild("1")->GetChild("0_1"));
    Bottom(view);
    ASSERT_EQ(RespCalls().size(), 3u);
    EXPECT_EQ(RespCalls()[2].Field("page"), "1");
    EXPECT_EQ(Rows(view).size(), 70u);

    PickSort(view, 0);
    EXPECT_EQ(RespCalls().size(), 3u) << "the distance node is shown again from its cache, its one page too";
    EXPECT_EQ(Rows(view).size(), 50u);
    EXPECT_FALSE(nav->IsShowPopupLoading());
}

TEST_F(ViewRespHospitalFindTest, WithoutAFixTheDefaultIsUsedAndNotKept) {
    resp.SetRows(RespHospitalFake::NumberedRows(3));
    // Both permissions are refused before the controller starts, so no fix can arrive from it
    // during the first half.
    phone::Permissions::Of(engine()).Refuse("android.permission.ACCESS_FINE_LOCATION");
    phone::Permissions::Of(engine()).Refuse("android.permission.ACCESS_COARSE_LOCATION");
    AppManager* app = StartController();
    ui.StepFrames(2);
    // Counted after the controller has started, so that its own requests are not blamed on the
    // finder.
    const size_t asked = phone::Permissions::Of(engine()).Requests().size();
    ViewRespHospitalFind* view = OpenFinder();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(RespCalls().size(), 1u);
    // The expected text is made from a float literal: 37.529808 has no exact float, and a double
    // could print other digits.
    EXPECT_EQ(RespCalls()[0].Field("lat"), HString::ToDtoa(37.529808f));
    EXPECT_EQ(RespCalls()[0].Field("lng"), HString::ToDtoa(126.96474f));
    EXPECT_EQ(TextOf(Rows(view)[0], "TextDistance"), "0.1km") << "measured from the default";
    EXPECT_EQ(phone::Permissions::Of(engine()).Requests().size(), asked) << "the finder asks no permission";
    EXPECT_FALSE(app->LocationUpdated);
    EXPECT_EQ(app->LocationLatitude, 0) << "the default stays the finder's own";
    const HKeyValueDataNode::Ptr record = AppData::current().dbFever->NewMDDataItem(1);
    EXPECT_EQ(record->FindChild("lat"), nullptr) << "a diary row written now carries no position";

    // Gives the controller a fix by hand. The finder is closed and opened again because the
    // position goes out with the query of a newly opened list.
    app->LocationLatitude = 35.1796f;
    app->LocationLongitude = 129.0756f;
    app->LocationUpdated = true;
    view->OnBtnBack();
    ui.StepFrames(3);
    ASSERT_NE(OpenFinder(), nullptr);
    EXPECT_EQ(RespCalls().back().Field("lat"), HString::ToDtoa(35.1796f)) << "a fix is used once there";
}

// The second row lacks an id and has a position that cannot be read; it must still be listed, with
// only its distance left blank.
TEST_F(ViewRespHospitalFindTest, RowsShowNameAddressDistanceAndNoIcons) {
    resp.SetRows({{{"id", "A"},
                   {"name", "가 클리닉"},
                   {"address", "서울 1"},
                   {"latitude", "37.540908"},
                   {"longitude", "126.96474"}},
                  {{"name", "위치 없는 클리닉"}, {"address", ""}, {"latitude", "null"}, {"longitude", "x"}}});
    ViewRespHospitalFind* view = OpenFinder();
    ASSERT_NE(view, nullptr);
    const std::vector<HScrollItem*> rows = Rows(view);
    ASSERT_EQ(rows.size(), 2u) << "a row without id is listed";
    EXPECT_EQ(TextOf(rows[0], "TextInfoName"), "가 클리닉");
    EXPECT_EQ(TextOf(rows[0], "TextInfoAdd"), "서울 1");
    EXPECT_EQ(TextOf(rows[0], "TextDistance"), "1.2km");
    EXPECT_EQ(TextOf(rows[1], "TextInfoName"), "위치 없는 클리닉");
    EXPECT_EQ(TextOf(rows[1], "TextDistance"), "") << "a row placed nowhere is not measured from 0, 0";
    for (HScrollItem* row : rows) {
        for (int i = 0; i < 6; ++i) EXPECT_FALSE(Shown(row, ("Icon0" + std::to_string(i)).c_str())) << i;
        // Holds for both rows: the one without address and distance does not shrink.
        EXPECT_EQ(engine::RectTransform::Of(row->object())->sizeDelta().y, 160) << "the template's height";
    }
    EXPECT_EQ(InFinder("BtnTab01"), nullptr);
    EXPECT_EQ(InFinder("ImgFavorite"), nullptr);
}

TEST_F(ViewRespHospitalFindTest, ARowTapPushesTheDetailOverWhateverIsOpen) {
    resp.SetRows(RespHospitalFake::NumberedRows(3));
    ViewRespHospitalFind* view = OpenFinder();
    ASSERT_NE(view, nullptr);
    // Set by hand to hold the finder in the state of a pending page. No real request is running
    // that would clear it, so the test does so itself below.
    view->m_bRequestingList = true;
    ASSERT_TRUE(ui.Tap(Rows(view)[1]->object()));
    ui.StepFrames(3);
    EXPECT_EQ(ViewRespHospitalInfo::current(), nullptr) << "no detail while a page is on its way";
    view->m_bRequestingList = false;

    ASSERT_TRUE(ui.Tap(Rows(view)[1]->object()));
    ui.StepFrames(3);
    ViewRespHospitalInfo* first = ViewRespHospitalInfo::current();
    ASSERT_NE(first, nullptr);
    // Pointer equality: the detail shares the list's row rather than holding a copy.
    EXPECT_EQ(first->m_dataItem, (*view->m_dataListCur)[1]) << "the row itself";
    EXPECT_EQ(PartText(first, "TextHospitalName"), "호흡기 클리닉 0001");
    // A second detail over the first, as a tap that reaches the list under an open detail gives it.
    Rows(view)[2]->button()->onClick().Invoke();
    ui.StepFrames(3);
    EXPECT_EQ(Stack(), (std::vector<std::string>{"ViewRespHospitalFind", "ViewRespHospitalInfo",
                                                 "ViewRespHospitalInfo"}))
        << "no detail is popped first";
}

TEST_F(ViewRespHospitalFindTest, TheMapButtonGivesTheFirstRowOrNone) {
    struct Case {
        const char* name;
        int rows;
    };
    // Both cases run in one world, so each round has to remove its map and finder before the next
    // begins.
    for (const Case c : {Case{"a list", 4}, Case{"an empty list", 0}}) {
        SCOPED_TRACE(c.name);
        resp.SetRows(RespHospitalFake::NumberedRows(c.rows));
        ViewRespHospitalFind* view = OpenFinder();
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(ui.Tap(*InFinder("BtnShowMap")));
        ASSERT_TRUE(world.StepUntil([] { return ViewRespHospitalMap::current() != nullptr; }));
        // A Ref turns null once its object is destroyed. A plain pointer could not show that, and
        // a new map might even get the same address.
        const engine::Ref<ViewRespHospitalMap> first(ViewRespHospitalMap::current());
        // Once more while that map is open: it is replaced, not stacked.
        view->OnBtnShowMap();
        // Waits for both halves of the replacement, the old map gone and a new one current;
        // current() alone could still be answered by the old one.
        ASSERT_TRUE(world.StepUntil([&] { return !first.Get() && ViewRespHospitalMap::current(); }));
        const std::vector<std::string> stack = Stack();
        EXPECT_EQ(std::count(stack.begin(), stack.end(), ViewRespHospitalFind::kMapView), 1)
            << "the open map is replaced";
        ViewRespHospitalMap* map = ViewRespHospitalMap::current();
        if (c.rows > 0)
            EXPECT_EQ(map->m_dataItem, (*view->m_dataListCur)[0]) << "the first row of the list";
        else
            EXPECT_EQ(map->m_dataItem, nullptr);
        // No start position is given: the map waits for a fix, then starts at the default.
        ASSERT_TRUE(world.StepUntil([&] { return map->m_initLatLng.has_value(); }));
        EXPECT_NEAR(map->m_initLatLng->lat, 37.529808f, 1e-6);
        // The map lies over the finder, so it goes first. The wait then keeps the next round from
        // finding either of these screens through current().
        nav->PopView(ViewRespHospitalFind::kMapView, true);
        view->OnBtnBack();
        ASSERT_TRUE(world.StepUntil(
            [] { return !ViewRespHospitalMap::current() && !ViewRespHospitalFind::current(); }));
    }
}

TEST_F(ViewRespHospitalFindTest, LogsItsEventAndLeavesByButtonOrKey) {
    resp.SetRows(RespHospitalFake::NumberedRows(1));
    // Reset before and after the test, so that its analytics state neither comes from another test
    // nor reaches one.
    FirebaseManager::ResetForTests();
    FirebaseManager* analytics = engine::Object::Create("FirebaseManager")->AddComponent<FirebaseManager>();
    // Held by reference, so that the counts below see events logged later.
    const auto& events = phone::PushService::Of(engine()).events();
    // The start-up event is awaited first, so that logging is running before the finder opens.
    ASSERT_TRUE(world.StepUntil([&] { return std::count(events.begin(), events.end(), "app_open") > 0; }));
    for (bool key : {false, true}) {
        SCOPED_TRACE(key ? "back key" : "BtnBack");
        // The log keeps growing over both rounds, so each round checks for one more event instead
        // of a fixed total.
        const auto before = std::count(events.begin(), events.end(), ViewRespHospitalFind::kStartEvent);
        ASSERT_NE(OpenFinder(), nullptr);
        EXPECT_EQ(std::count(events.begin(), events.end(), ViewRespHospitalFind::kStartEvent), before + 1);
        // The back key is ignored for a short pause after a screen change; these frames let it
        // pass.
        ui.StepFrames(12);
        if (key)
            ui.Key(engine::KeyCode::Escape);
        else
            ASSERT_TRUE(ui.Tap(*InFinder("BtnBack")));
        EXPECT_TRUE(world.StepUntil([] { return ViewRespHospitalFind::current() == nullptr; }));
    }
    engine::Object::Destroy(&analytics->object());
    ui.StepFrames(1);
    FirebaseManager::ResetForTests();
}

// Of 60 clinics the first page brings 50. The failed second page must leave the list and the page
// number as they were: the next scroll asks for page "1" again, not "2", and adds the last 10.
TEST_F(ViewRespHospitalFindTest, AFailedPageHidesTheIndicatorAndTheNextScrollAsksAgain) {
    resp.SetRows(RespHospitalFake::NumberedRows(60));
    ViewRespHospitalFind* view = OpenFinder();
    ASSERT_NE(view, nullptr);
    resp.FailNext(1);
    Bottom(view);
    EXPECT_EQ(RespCalls().size(), 2u);
    EXPECT_EQ(view->m_dataListCur->Count(), 50);
    EXPECT_FALSE(nav->IsShowPopupLoading());
    // The same flag blocks row taps, so if it stayed set after a failure the list would stop
    // answering both taps and scrolls.
    EXPECT_FALSE(view->m_bRequestingList);
    Bottom(view);
    ASSERT_EQ(RespCalls().size(), 3u);
    EXPECT_EQ(RespCalls()[2].Field("page"), "1");
    EXPECT_EQ(Rows(view).size(), 60u);
}
