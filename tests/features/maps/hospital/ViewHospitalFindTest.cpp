/*
 * Tests the hospital finder against a fake server: paging, caching, failed replies, the busy flag,
 * positions, row contents, favourites, pickers and the messages of an empty list. Each tab, filter
 * and sort has its own list node that keeps rows, page state and first position, and many checks
 * compare that node with the recorded calls to tell a cached list from a new request. Settle has
 * to follow an action that may load a page, or the checks run before the reply. Static offline and
 * language state is put back by the tests that change it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/core/controller/AppManager.h"
#include "features/maps/hospital/ViewHospitalInfo.h"
#include "framework/core/data/HString.h"
#include "framework/core/text/Language.h"
#include "framework/ui/lists/ListStateMessage.h"
#include "framework/ui/navigation/PopupLoading.h"
#include "platform/engine/SystemOpener.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/TextLayout.h"
#include "tests/features/maps/hospital/HospitalFindFixture.h"
#include "tests/features/maps/hospital/HospitalMapFixture.h"
#include "tests/support/TempDir.h"

using namespace vesko;
using vesko::test::HospitalFake;
using vesko::test::ScriptedReply;

namespace {

class ViewHospitalFindTest : public vesko::test::HospitalFindFixture {
protected:
    bool LoadingShown() { return nav->IsShowPopupLoading(); }
    // Counts the rows kept in the list's data, which can be more than the rows on screen when a
    // cached list starts again from its first page.
    static int Held(ViewHospitalFind* a_view) { return a_view->m_dataListCur->Count(); }
};

// With the running controller, for the application's position.
class HospitalFindPositionTest : public vesko::test::HospitalMapFixture {};

}  // namespace

// The pages bring 50, 50 and 20 rows. The short third page doesn't end the list; the fourth
// request, for page 3, comes back empty, and that sets the end mark. Further scrolls then send
// nothing.
TEST_F(ViewHospitalFindTest, PagesOfFiftyUntilAnEmptyPageEndsTheList) {
    fake.SetRows(HospitalFake::NumberedRows(120));
    ViewHospitalFind* view = Open();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Rows(view).size(), 50u);
    Bottom(view);
    Bottom(view);
    EXPECT_EQ(Rows(view).size(), 120u);
    EXPECT_EQ(Pages(), (std::vector<std::string>{"0", "1", "2"}));
    Bottom(view);
    HParams& state = view->m_dataListCur->Params();
    EXPECT_TRUE(state.GetBool("ListEnd"));
    EXPECT_EQ(state.GetInt("ListEndPage"), 3);
    Bottom(view);
    Bottom(view);
    EXPECT_EQ(Calls().size(), 4u) << "nothing is asked once the end page came back empty";
    EXPECT_EQ(Rows(view).size(), 120u);
    EXPECT_FALSE(LoadingShown());
}

// Switching the sort moves to another node and leaves the first with its 100 rows. On return these
// are shown again 50 at a time, and the server is asked only when the held rows run out, for page
// 2.
TEST_F(ViewHospitalFindTest, ACachedListShowsItsHeldRowsBeforeAskingForTheNextPage) {
    fake.SetRows(HospitalFake::NumberedRows(120));
    ViewHospitalFind* view = Open();
    ASSERT_NE(view, nullptr);
    Bottom(view);  // pages 0 and 1 held
    // The sort index is set directly, and selecting the same tab again makes the finder pick the
    // node that belongs to it.
    view->m_nSelSortIndex = 1;
    view->OnBtnTab(0);
    Settle(view);
    ASSERT_EQ(Calls().size(), 3u);
    EXPECT_EQ(Calls()[2].Field("options").value_or(""),
              R"({"flagGroups":{"flags01":{"Tel":"3","Dep":"Y"}},"sort":"dutyName"})");
    view->m_nSelSortIndex = 0;
    view->OnBtnTab(0);
    Settle(view);
    EXPECT_EQ(Calls().size(), 3u) << "the distance node is shown from its cache";
    EXPECT_EQ(Rows(view).size(), 50u);
    EXPECT_EQ(TextOf(Rows(view)[0], "TextInfoName"), "병원 0000") << "from the top";
    Bottom(view);
    EXPECT_EQ(Calls().size(), 3u) << "page 1 is held: it is shown, not asked again";
    EXPECT_EQ(Rows(view).size(), 100u);
    Bottom(view);
    ASSERT_EQ(Calls().size(), 4u);
    EXPECT_EQ(Calls()[3].Field("page"), "2");
    EXPECT_EQ(Rows(view).size(), 120u);
}

// A page that can't be read must leave the node as it was: 50 rows, the next page still 1, no end
// mark and the busy flag cleared. If the page number moved on or the end were marked, the missing
// rows could no longer be fetched by scrolling.
TEST_F(ViewHospitalFindTest, BadRepliesFailThePageAndTheNextScrollAsksAgain) {
    // The replies fail at different depths: no usable text, no wrapping element, a refused result
    // code, and data that is absent or of the wrong kind. Where a row is included, it must not get
    // into the list.
    const struct {
        const char* name;
        ScriptedReply reply;
    } cases[] = {
        {"empty", ScriptedReply{200, ""}},
        {"not json", ScriptedReply{200, "<response>oops</response>"}},
        {"no response element", ScriptedReply{200, R"({"rc":"1","data":[]})"}},
        {"rc 0", ScriptedReply{200, R"(<response>{"rc":"0","data":[{"hpid":"X"}]}</response>)"}},
        {"data not an array", ScriptedReply{200, R"(<response>{"rc":"1","data":{"hpid":"X"}}</response>)"}},
        {"data a text", ScriptedReply{200, R"(<response>{"rc":"1","data":"none"}</response>)"}},
        {"no data", ScriptedReply{200, R"(<response>{"rc":"1"}</response>)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fake.SetRows(HospitalFake::NumberedRows(60));
        ViewHospitalFind* view = Open();
        ASSERT_NE(view, nullptr);
        // Calls add up over the cases, so each compares with the count at its own start.
        const size_t before = Calls().size();
        server.Override("GetHospitalMapWithPosCorona19_V2", c.reply);
        Bottom(view);
        EXPECT_EQ(Calls().size(), before + 1);
        EXPECT_EQ(Held(view), 50);
        EXPECT_EQ(view->m_dataListCur->Params().GetInt("PageCur"), 1);
        EXPECT_FALSE(view->m_dataListCur->Params().ContainKey("ListEnd"));
        EXPECT_FALSE(view->m_bRequestingList);
        EXPECT_FALSE(LoadingShown()) << "a failed page hides the indicator";
        // Installing the fake again puts its normal answer back in place of the override, so the
        // same page can now succeed: 50 held rows and 10 new ones.
        fake.Install(server);
        Bottom(view);
        EXPECT_EQ(Calls().back().Field("page"), "1") << "asked again";
        EXPECT_EQ(Held(view), 60);
        view->OnBtnBack();
        ui.StepFrames(3);
        // Static state that a case with failed replies could otherwise hand to the next finder.
        AppManager::OFFLINE_MODE = false;
        AppManager::OFFLINE_MODE_FAIL_COUNT_CUR = 0;
    }
}

TEST_F(ViewHospitalFindTest, TheBusyFlagGuardsScrollAndTap) {
    fake.SetRows(HospitalFake::NumberedRows(80));
    ViewHospitalFind* view = Open();
    ASSERT_NE(view, nullptr);
    // Set by hand to stand for a page on its way. No request is really open, so the test also has
    // to clear it itself at the end.
    view->m_bRequestingList = true;
    view->OnScrollBottom();
    ui.StepFrames(3);
    EXPECT_EQ(Calls().size(), 1u) << "no page while one is on its way";
    HScrollItem* row = Rows(view)[0];
    ASSERT_TRUE(ui.Tap(row->object()));
    // The finder still being the top view shows that the tap opened no detail.
    EXPECT_EQ(nav->GetTopView(), view->ViewComponent.Get()) << "a tap while busy does nothing";
    view->m_bRequestingList = false;
}

TEST_F(ViewHospitalFindTest, EachNodeKeepsThePositionOfItsFirstPage) {
    fake.SetRows(HospitalFake::NumberedRows(120));
    ViewHospitalFind* view = Open();
    ASSERT_NE(view, nullptr);
    // The expected text is made from the float literal, because widening single precision to
    // double changes the later digits; a typed "37.529808" need not match.
    EXPECT_EQ(Calls()[0].Field("lat"), HString::ToDtoa(37.529808f))
        << "no fix: the default, single precision";
    EXPECT_EQ(Calls()[0].Field("lng"), HString::ToDtoa(126.96474f));
    EXPECT_EQ(AppManager::current(), nullptr);
    // The node is given a position unlike the default, so the next request shows which of the two
    // is used. The whole number 129.0 is sent as "129".
    view->m_dataListCur->Params().SetDouble("Lat", 35.1).SetDouble("Lon", 129.0);
    Bottom(view);
    EXPECT_EQ(Calls()[1].Field("lat"), "35.1") << "later pages at the node's first position";
    EXPECT_EQ(Calls()[1].Field("lng"), "129");
}

// The default position belongs to the finder's request alone. It must not leak into the
// controller, whose fields are also read when a diary row is written, and a later fix must not
// move a list already begun, or its pages would be measured from different places.
TEST_F(HospitalFindPositionTest, WithoutAFixTheDefaultStaysTheFindersAndANodeKeepsItAfterAFix) {
    fake.SetRows(HospitalFake::NumberedRows(120));
    // Both permissions are refused before the controller starts, so it can't obtain a fix on its
    // own while the test runs.
    phone::Permissions::Of(engine()).Refuse("android.permission.ACCESS_FINE_LOCATION");
    phone::Permissions::Of(engine()).Refuse("android.permission.ACCESS_COARSE_LOCATION");
    AppManager* app = StartController();
    ui.StepFrames(2);
    ViewHospitalFind* view = HospitalFindFixture::Open();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(Calls()[0].Field("lat"), HString::ToDtoa(37.529808f)) << "the default, single precision";
    EXPECT_EQ(Calls()[0].Field("lng"), HString::ToDtoa(126.96474f));
    EXPECT_FALSE(app->LocationUpdated);
    EXPECT_EQ(app->LocationLatitude, 0) << "the default is never the application's position";
    const HKeyValueDataNode::Ptr record = AppData::current().dbFever->NewMDDataItem(1);
    EXPECT_EQ(record->FindChild("lat"), nullptr) << "a diary row written now carries no position";
    EXPECT_EQ(record->FindChild("lng"), nullptr);

    // A fix arrives: the shown node pages on at its first position, a new node starts at the fix.
    app->LocationLatitude = 35.1796f;
    app->LocationLongitude = 129.0756f;
    app->LocationUpdated = true;
    Bottom(view);
    ASSERT_EQ(Calls().size(), 2u);
    EXPECT_EQ(Calls()[1].Field("page"), "1");
    EXPECT_EQ(Calls()[1].Field("lat"), HString::ToDtoa(37.529808f)) << "the node's first position";
    // This tab hasn't been opened yet, so its node is created now and takes the position of the
    // moment.
    ASSERT_TRUE(ui.Tap(*InView("BtnTab02")));
    Settle(view);
    ASSERT_EQ(Calls().size(), 3u);
    EXPECT_EQ(Calls()[2].Field("lat"), HString::ToDtoa(35.1796f)) << "a new node at the fix";
    EXPECT_EQ(Calls()[2].Field("lng"), HString::ToDtoa(129.0756f));
}

// The four rows differ in the fields that drive a row's look: a favourite, several flags at once,
// an exact "Y" against a lower-case one, and a row with neither id nor position.
TEST_F(ViewHospitalFindTest, RowsShowTheirIconsHeightStarAndDistance) {
    favorites().SetChild("F1", "별병원");
    favorites().SetChild("", "blank key");  // a row without hpid still shows no star
    fake.SetRows({
        {{"hpid", "F1"},
         {"dutyName", "a"},
         {"dutyAddr", "addr"},
         {"flagTel", "3"},
         {"flagDep", "Y"},
         {"wgs84Lat", "37.540908"},
         {"wgs84Lon", "126.96474"}},
        {{"hpid", "F2"},
         {"dutyName", "b"},
         {"flagTel", "4"},
         {"flagDep", "Y"},
         {"flagCheck", "Y"},
         {"flagCol", "y"},
         {"flagDrive", "Y"},
         {"flagResv", "Y"},
         {"wgs84Lat", "37.55"},
         {"wgs84Lon", "126.96474"}},
        {{"hpid", "F3"},
         {"dutyName", "c"},
         {"flagTel", "3"},
         {"flagDep", "Y"},
         {"flagCol", "Y"},
         {"wgs84Lat", "37.6"},
         {"wgs84Lon", "126.96474"}},
        {{"dutyName", "no id"}, {"flagTel", "3"}, {"flagDep", "Y"}, {"wgs84Lat", "null"}, {"wgs84Lon", "x"}},
    });
    ViewHospitalFind* view = Open();
    ASSERT_NE(view, nullptr);
    std::vector<HScrollItem*> rows = Rows(view);
    ASSERT_EQ(rows.size(), 4u);
    struct Seen {
        bool star;
        std::vector<bool> icons;
        float height;
    };
    // Icon02 goes with flagTel "3" and is off in the second row, where it is "4". Icon03 follows
    // flagCol and needs a capital "Y", so the "y" of the second row leaves it off and the third
    // row turns it on.
    const Seen expected[] = {
        {true, {false, false, true, false, false, false}, 220},
        {false, {true, true, false, false, true, true}, 220},
        {false, {false, false, true, true, false, false}, 220},
        {false, {false, false, true, false, false, false}, 220},
    };
    for (size_t r = 0; r < rows.size(); ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(Shown(rows[r], "ImgFavorite"), expected[r].star);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(Shown(rows[r], ("Icon0" + std::to_string(i)).c_str()),
                      expected[r].icons[static_cast<size_t>(i)])
                << i;
        EXPECT_EQ(engine::RectTransform::Of(rows[r]->object())->sizeDelta().y, expected[r].height);
    }
    // The row lies 0.0111 degrees of latitude north of the default position, roughly 1230 m.
    EXPECT_EQ(TextOf(rows[0], "TextDistance"), "1.2km");
    EXPECT_EQ(TextOf(rows[0], "TextInfoAdd"), "addr");
    EXPECT_EQ(TextOf(rows[3], "TextInfoName"), "no id");

    fake.SetRows({{{"hpid", "P"}, {"dutyName", "plain"}, {"flagTel", "3"}, {"flagDep", "Y"}}});
    // Another sort means a node not loaded yet. Without it the tab would show its cached rows, and
    // the new ones would not be asked for.
    view->m_nSelSortIndex = 1;
    view->OnBtnTab(0);
    Settle(view);
    ASSERT_EQ(Rows(view).size(), 1u);
    EXPECT_EQ(engine::RectTransform::Of(Rows(view)[0]->object())->sizeDelta().y, 220) << "flagTel 3 alone";
    // flagRel lets the row through the second tab's filter but brings no icon, and neither does a
    // flagTel of "2", so the row shrinks from 220 to 160.
    fake.SetRows({{{"hpid", "Q"}, {"dutyName", "none"}, {"flagRel", "Y"}, {"flagTel", "2"}}});
    view->OnBtnTab(1);
    Settle(view);
    ASSERT_EQ(Rows(view).size(), 1u);
    EXPECT_EQ(engine::RectTransform::Of(Rows(view)[0]->object())->sizeDelta().y, 160) << "no flag";
}

// A row's texts are the server's: a size or colour tag in them shows as typed and sizes nothing.
TEST_F(ViewHospitalFindTest, NamesAndAddressesFromTheServerShowAsTyped) {
    const char* hostile[] = {"<size=1000>big</size>", "<color=#FFFFFF00>hidden</color>", "<b><i>x</i></b>"};
    // The first row is plain and gives the height the tagged rows are measured against; the others
    // carry the same text as name and address.
    std::vector<test::AppServer::Row> rows = {{{"dutyName", "a"}, {"dutyAddr", "b"}}};
    for (const char* text : hostile) rows.push_back({{"dutyName", text}, {"dutyAddr", text}});
    for (auto& row : rows) row.insert({{"flagTel", "3"}, {"flagDep", "Y"}});  // the first tab's
    fake.SetRows(rows);
    ViewHospitalFind* view = Open();
    ASSERT_NE(view, nullptr);
    const std::vector<HScrollItem*> shown = Rows(view);
    ASSERT_EQ(shown.size(), rows.size());
    const float plainHeight = shown[0]->Texts["TextInfoName"]->preferredHeight();
    for (size_t r = 1; r < shown.size(); ++r) {
        SCOPED_TRACE(hostile[r - 1]);
        for (const char* name : {"TextInfoName", "TextInfoAdd"}) {
            engine::Text* label = shown[r]->Texts[name];
            ASSERT_NE(label, nullptr) << name;
            // The laid-out text is compared, not the assigned one: had a tag been taken as markup,
            // it would be gone from here.
            EXPECT_EQ(label->DrawLayout()->text(), hostile[r - 1]) << name;
            // An applied size of 1000 would push the label far beyond one and a half times the
            // plain height.
            EXPECT_LT(label->preferredHeight(), plainHeight * 1.5f) << name;
        }
    }
}

// An empty favourites list has to be caught before the request. Options without ids would put no
// limit on the rows, as the unknown tab shows, so the finder sends nothing and still has to clear
// its busy flag and the indicator.
TEST_F(ViewHospitalFindTest, FavouritesTabSendsTheHpidsOrNothing) {
    fake.SetRows(HospitalFake::NumberedRows(5));
    ViewHospitalFind* view = Open("<TAB>3</TAB>");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->m_nTabIndex, 3);
    EXPECT_TRUE(Calls().empty()) << "no favourites: nothing is sent";
    EXPECT_FALSE(view->m_bRequestingList) << "the busy flag clears at the update end";
    EXPECT_FALSE(LoadingShown());
    EXPECT_TRUE(Rows(view).empty());

    favorites().SetChild("H0003", "병원 0003");
    favorites().SetChild("H0001", "병원 0001");
    // Leaving the tab and coming back makes it look at the favourites again. The first recorded
    // call is this visit to tab 0, so the favourites request is the second.
    view->OnBtnTab(0);
    Settle(view);
    view->OnBtnTab(3);
    Settle(view);
    ASSERT_EQ(Calls().size(), 2u);
    // The ids are sent in the order they were added, not sorted.
    EXPECT_EQ(Calls()[1].Field("options"), R"({"hpids":"H0003,H0001","sort":"distance"})");
    EXPECT_EQ(Rows(view).size(), 2u);
}

// Follows one star from the detail back to the list. On tab 0 the row on screen is updated in
// place, while on the favourites tab the row may no longer belong, so the list is loaded again.
// The saved text is checked as well, since it is written only when the star has changed.
TEST_F(ViewHospitalFindTest, AChangedStarOnTheDetailReloadsOnlyTheFavouritesTab) {
    favorites().SetChild("H0000", "병원 0000");
    favorites().SetChild("H0001", "병원 0001");
    fake.SetRows(HospitalFake::NumberedRows(3));
    ViewHospitalFind* view = Open();
    ASSERT_NE(view, nullptr);
    // A row's detail, its favourite toggle tapped at the given side (none: left as it is), and its back
    // button.
    const auto throughDetail = [&](HScrollItem* a_row, const char* a_szToggleSide) {
        // A failed assertion in here leaves only the lambda, and the test goes on with the checks
        // after the call.
        ASSERT_TRUE(ui.Tap(a_row->object()));
        // Waits for the row as well as the screen, because the detail can be current before its
        // row is set.
        ASSERT_TRUE(world.StepUntil(
            [] { return ViewHospitalInfo::current() && ViewHospitalInfo::current()->m_dataItem; }));
        ui.StepFrames(2);
        engine::Object& detail = ViewHospitalInfo::current()->object();
        if (a_szToggleSide) {
            engine::Object* side = FindDeep(&detail, a_szToggleSide);
            ASSERT_TRUE(side && side->activeInHierarchy()) << a_szToggleSide;
            ASSERT_TRUE(ui.Tap(*side));
            ui.StepFrames(2);
        }
        ASSERT_TRUE(ui.Tap(*FindDeep(&detail, "BtnBack")));
        ASSERT_TRUE(world.StepUntil([] { return ViewHospitalInfo::current() == nullptr; }));
        // Closing the detail may have started a reload, which must be over before the list is
        // checked.
        Settle(view);
    };

    HScrollItem* row0 = Rows(view)[0];
    ASSERT_TRUE(Shown(row0, "ImgFavorite"));
    // H0000 is a favourite, so "On" is the visible side of the toggle, and tapping it removes the
    // star.
    throughDetail(row0, "On");
    EXPECT_FALSE(Shown(row0, "ImgFavorite")) << "on tab 0 only the star changes";
    EXPECT_EQ(Calls().size(), 1u);
    EXPECT_EQ(AppData::current().dbFever->GetString("HOSPITAL_FAVORITE", ""), R"({"H0001":"병원 0001"})");

    // A detail closed with its favourite as it was writes nothing.
    AppData::current().dbFever->SetString("HOSPITAL_FAVORITE", "untouched");
    throughDetail(Rows(view)[2], nullptr);
    EXPECT_EQ(AppData::current().dbFever->GetString("HOSPITAL_FAVORITE", ""), "untouched");
    EXPECT_EQ(Calls().size(), 1u);

    view->OnBtnTab(3);
    Settle(view);
    ASSERT_EQ(Calls().size(), 2u);
    ASSERT_EQ(Rows(view).size(), 1u);
    // H0001 is the last favourite. Removing it empties the list, so the reload takes the path that
    // sends nothing.
    throughDetail(Rows(view)[0], "On");
    EXPECT_EQ(Calls().size(), 2u) << "no favourites left: nothing sent";
    EXPECT_TRUE(Rows(view).empty()) << "the favourites tab was reloaded";
    EXPECT_EQ(AppData::current().dbFever->GetString("HOSPITAL_FAVORITE", ""), "{}");
}

// The tab number comes from the TAB element of the parameters. Missing parameters and a missing
// element both lead to tab 0, but a number outside 0 to 4 is kept as it is: no tab is highlighted,
// no picker button shows and the request carries just the sort.
TEST_F(ViewHospitalFindTest, ParamsPickTheFirstTabAndAnUnknownTabHighlightsNone) {
    fake.SetRows(HospitalFake::NumberedRows(3));
    struct Case {
        const char* params;
        int tab;
        bool dept, sel;
        const char* options;
    };
    const Case cases[] = {
        {nullptr, 0, true, false, R"({"flagGroups":{"flags01":{"Tel":"3","Dep":"Y"}},"sort":"distance"})"},
        {"<TAB>2</TAB>", 2, false, true,
         R"({"flagGroups":{"flags01":{"Sel":"Y","Drive":"Y"}},"sort":"distance"})"},
        {"<X>1</X>", 0, true, false, R"({"flagGroups":{"flags01":{"Tel":"3","Dep":"Y"}},"sort":"distance"})"},
        {"<TAB>7</TAB>", 7, false, false, R"({"sort":"distance"})"},
        {"<TAB>-2</TAB>", -2, false, false, R"({"sort":"distance"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params ? c.params : "none");
        const size_t before = Calls().size();
        ViewHospitalFind* view = Open(c.params);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->m_nTabIndex, c.tab);
        EXPECT_EQ(InView("BtnSelectDept")->activeSelf(), c.dept);
        EXPECT_EQ(InView("BtnSelectSel")->activeSelf(), c.sel);
        int highlighted = 0;
        // The selected tab is the one whose button can't be pressed, so counting those gives the
        // highlighted tabs; empty entries are left out.
        for (const auto& tab : view->m_btnTab) highlighted += tab && !tab->interactable();
        EXPECT_EQ(highlighted, c.tab >= 0 && c.tab < 5 ? 1 : 0);
        ASSERT_EQ(Calls().size(), before + 1);
        EXPECT_EQ(Calls().back().Field("options"), c.options);
        view->OnBtnBack();
        ui.StepFrames(3);
    }
}

// A picker choice becomes part of the request and so leads to a new node. Changing the tab puts
// the code back to "ALL" and resets both captions, or the new tab would be filtered by a choice
// made for another.
TEST_F(ViewHospitalFindTest, PickersChangeTheNodeAndATabChangeResetsTheFilter) {
    fake.SetRows(HospitalFake::NumberedRows(3));
    ViewHospitalFind* view = Open();
    ASSERT_NE(view, nullptr);
    view->OnBtnSelectDept();
    ui.StepFrames(3);
    ASSERT_EQ(view->m_ltDeptItems.size(), 5u);
    EXPECT_TRUE(view->m_ltDeptItems[0]->Check);
    EXPECT_EQ(view->m_ltDeptItems[1]->Extra.GetString("Code"), "D001");
    // Choose "내과" in the picker and confirm.
    std::vector<PopupPicker*> pickers = nav->object().GetComponentsInChildren<PopupPicker>(false);
    ASSERT_EQ(pickers.size(), 1u);
    ASSERT_TRUE(pickers[0]->Scroll && pickers[0]->Scroll->ItemList().size() == 5u);
    ASSERT_TRUE(ui.Tap(pickers[0]->Scroll->ItemList()[1]->object()));
    // Tapping an entry only marks it; the choice takes effect here, and the finder then asks for
    // the list again.
    pickers[0]->OnBtnDone();
    Settle(view);
    EXPECT_EQ(view->m_strSelCode, "D001");
    EXPECT_EQ(view->Texts["TextDept"]->text(), "내과");
    ASSERT_EQ(Calls().size(), 2u);
    EXPECT_EQ(Calls()[1].Field("options"),
              R"({"flagGroups":{"flags01":{"Tel":"3","Dep":"Y"},"flags02":{"D001":"Y"}},"sort":"distance"})");
    // Both captions are checked after the change, although only the department had been chosen.
    view->OnBtnTab(1);
    Settle(view);
    EXPECT_EQ(view->m_strSelCode, "ALL");
    EXPECT_EQ(view->Texts["TextDept"]->text(), "전체 진료과");
    EXPECT_EQ(view->Texts["TextSel"]->text(), "전체보기");
}

// A small script stands in for the system's opener and appends the address it is given to a file.
// Both settings write to the same file, so a single line at the end proves that the empty setting
// opened nothing.
TEST_F(ViewHospitalFindTest, TheShareButtonOpensTheConfiguredFormOnly) {
    const std::filesystem::path opened = world.engine.te().dataFolder() / "opened.txt";
    const std::filesystem::path script = world.engine.te().dataFolder() / "opener.sh";
    {
        std::ofstream out(script);
        out << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << opened.string() << "'\n";
    }
    // The file has just been written as plain text and needs the execute right before it can be
    // run as a command.
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    engine::SetOpenerCommand(script.string());
    fake.SetRows(HospitalFake::NumberedRows(1));
    for (const char* url : {"", "https://forms.example.com/share"}) {
        SCOPED_TRACE(url);
        // The setting is changed before the finder opens, and the fake is installed again on the
        // server in between, so the new finder gets its rows.
        Reconfigure({{"URL_INFO_SHARE_FORM", url}});
        fake.Install(server);
        ViewHospitalFind* view = Open();
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(ui.Tap(*InView("BtnShareInfo")));
        ui.StepFrames(2);
        view->OnBtnBack();
        ui.StepFrames(3);
    }
    engine::SetOpenerCommand("");
    // The opener's shell may have made the file before writing its line.
    ASSERT_TRUE(world.StepUntil([&] {
        // Waiting for the line break makes sure the whole line is there, not just a file that
        // exists or is half written.
        return std::filesystem::exists(opened) && vesko::test::TempDir::Read(opened).ends_with('\n');
    }));
    EXPECT_EQ(vesko::test::TempDir::Read(opened), "https://forms.example.com/share\n")
        << "nothing opens while the setting is empty";
}

// The request is still open when its screen closes. The late reply has to be dropped, as the
// finder that asked for it is gone.
TEST_F(ViewHospitalFindTest, APageThatComesAfterTheFinderClosedTouchesNothing) {
    fake.SetRows(HospitalFake::NumberedRows(80));
    ViewHospitalFind* view = Open();
    ASSERT_NE(view, nullptr);
    // This pointer keeps the node alive after the finder is gone, so its rows can still be counted
    // at the end.
    HKeyValueDataNode::Ptr node = view->m_dataListCur;
    view->OnScrollBottom();
    view->OnBtnBack();
    // First the request has to reach the server; the ten frames after it leave time for the reply
    // to be delivered and, wrongly or not, handled.
    ASSERT_TRUE(world.StepUntil([&] { return Calls().size() == 2u; }));
    ui.StepFrames(10);
    EXPECT_EQ(ViewHospitalFind::current(), nullptr);
    EXPECT_EQ(node->Count(), 50) << "the closed finder's node got no rows";
}

namespace {

// Takes the base class of the finder and accepts a null view or a missing list, passing null on
// instead of following it.
ListStateMessage::State ListState(FacilityFinder* a_view) {
    HScrollRect* list = a_view ? a_view->m_scrollRect.Get() : nullptr;
    return ListStateMessage::StateOf(list ? &list->object() : nullptr);
}

std::string ListStateText(FacilityFinder* a_view) {
    HScrollRect* list = a_view ? a_view->m_scrollRect.Get() : nullptr;
    ListStateMessage* message = ListStateMessage::Find(list ? &list->object() : nullptr);
    engine::Text* text = message ? message->object().GetComponent<engine::Text>() : nullptr;
    // A sentence on an inactive object counts as no text, so an old sentence that is merely hidden
    // isn't mistaken for a shown one.
    return text && message->object().activeInHierarchy() ? text->text() : "";
}

}  // namespace

// An empty reply and a failed one both leave the list without rows, and the user must be able to
// tell them apart. A reply that can't be read gives the same state and sentence as being offline.
TEST_F(ViewHospitalFindTest, AListWithNoRowsSaysWhetherItIsEmptyOrCouldNotLoad) {
    using State = ListStateMessage::State;
    const struct {
        const char* name;
        int rows;
        bool fail;
        bool offline;
        State state;
        const char* key;
    } cases[] = {
        {"rows", 3, false, false, State::Hidden, nullptr},
        {"no rows", 0, false, false, State::Empty, ListStateMessage::kEmptyKey},
        {"a reply it cannot read", 3, true, false, State::Offline, ListStateMessage::kOfflineKey},
        {"offline", 3, false, true, State::Offline, ListStateMessage::kOfflineKey},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fake.SetRows(HospitalFake::NumberedRows(c.rows));
        // Failure and offline mode are both set before Open, because the state checked is that of
        // the first page.
        fake.FailNext(c.fail ? 1 : 0);
        world.fake().offline.OFFLINE_MODE = c.offline;
        ViewHospitalFind* view = Open();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(ListState(view), c.state);
        EXPECT_EQ(ListStateText(view), c.key ? Language::GetString(c.key) : "");
        if (c.key) {
            EXPECT_FALSE(Language::GetString(c.key).empty()) << "the tables have the sentence";
        }
        view->OnBtnBack();
        ui.StepFrames(3);
        // Undone after each case, or the finder of the next one would open offline as well.
        world.fake().offline.OFFLINE_MODE = false;
        world.fake().offline.OFFLINE_MODE_FAIL_COUNT_CUR = 0;
    }
    // A tab that then brings rows takes the sentence away.
    fake.SetRows({});
    ViewHospitalFind* view = Open();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(ListState(view), State::Empty);
    fake.SetRows(HospitalFake::NumberedRows(2));
    // The second tab has a node of its own, so it asks the server again and gets the two new rows.
    view->OnBtnTab(1);
    Settle(view);
    EXPECT_EQ(ListState(view), State::Hidden);
}

TEST_F(ViewHospitalFindTest, CaptionsComeFromTheTablesOfTheLanguage) {
    const struct {
        int language;
        const char* sort;
        const char* dept;
    } cases[] = {{0, "거리순", "전체 진료과"}, {1, "By distance", "All departments"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        // The language is chosen before the finder opens, and each case opens a new one, so its
        // captions come from that language's table.
        Language::SetLANGUAGE_TYPE(c.language);
        fake.SetRows(HospitalFake::NumberedRows(2));
        ViewHospitalFind* view = Open();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->Texts["TextSort"]->text(), c.sort);
        EXPECT_EQ(view->Texts["TextDept"]->text(), c.dept);
        view->OnBtnBack();
        ui.StepFrames(3);
    }
    // The language is static; left at 1, it would give later tests English captions.
    Language::SetLANGUAGE_TYPE(0);
}
