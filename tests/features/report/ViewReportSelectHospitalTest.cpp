// The clinic choice of the report sharing against the loopback facility query: the report tab's options
// around the default position, the cache per combination, the ends of the list, failures, and the way into
// the share screen and back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "features/report/ViewReportSelectHospital.h"
#include "framework/core/resources/HUtil.h"
#include "framework/ui/pickers/PopupPicker.h"
#include "framework/ui/widgets/HDicMark.h"
#include "platform/engine/ui/HorizontalOrVerticalLayoutGroup.h"
#include "platform/engine/ui/Text.h"
#include "tests/features/maps/map/MapPositionCases.h"
#include "tests/features/report/ReportShareWorld.h"

using namespace vesko;

namespace {

// Drives the real screen against a fake server: tests script the rows through `fake`, move the
// screen with OpenChoice, Settle and Bottom, then read back both the requests sent and the rows
// shown. This class adds what the base lacks: answering a picker, and reading the options of a
// request.
class ViewReportSelectHospitalTest : public test::ReportShareWorld {
protected:
    // Chooses the item of the picker the screen just opened and confirms it.
    void Pick(int a_nIndex) {
        // The picker needs a few frames to appear before it can be searched for. Finding exactly
        // one also means that a picker confirmed earlier has gone, which matters where a test
        // calls Pick twice.
        world.StepFrames(3);
        std::vector<PopupPicker*> pickers = nav().object().GetComponentsInChildren<PopupPicker>(false);
        ASSERT_EQ(pickers.size(), 1u);
        // An ASSERT in a helper returns from the helper, not from the test: after a failure here
        // the test runs on with its choice unchanged, so read the first failure of a run.
        ASSERT_TRUE(pickers[0]->Scroll && static_cast<int>(pickers[0]->Scroll->ItemList().size()) > a_nIndex);
        ASSERT_TRUE(world.ui().Tap(pickers[0]->Scroll->ItemList()[static_cast<size_t>(a_nIndex)]->object()));
        // The tap marks the item and OnBtnDone confirms it; both are needed for the choice to
        // reach the screen.
        pickers[0]->OnBtnDone();
        world.StepFrames(2);
    }
    // A request without the field gives "?", which matches no expected JSON, so the comparison
    // fails readably instead of reading an empty optional.
    static std::string Options(const test::ApiCall& a_call) { return a_call.Field("options").value_or("?"); }
};

TEST_F(ViewReportSelectHospitalTest, WithoutAFixTheReportTabIsAskedAroundTheDefaultPosition) {
    fake.SetRows(ReportClinics(3));
    ViewReportSelectHospital* choice = OpenChoice();
    ASSERT_NE(choice, nullptr);
    ASSERT_EQ(Calls().size(), 1u);
    // Compared as a whole string, so the order of the keys counts as well as their values.
    EXPECT_EQ(Options(Calls()[0]), R"({"flagGroups":{"flags01":{"Report":"Y"}},"sort":"distance"})");
    EXPECT_EQ(Calls()[0].Field("page"), "0");
    EXPECT_EQ(Calls()[0].Field("lat"), HString::ToDtoa(AppManager::kDefaultLatitude));
    EXPECT_EQ(Calls()[0].Field("lng"), HString::ToDtoa(AppManager::kDefaultLongitude));
    EXPECT_EQ(choice->m_nTabIndex, ViewReportSelectHospital::kReportTab);
    EXPECT_EQ(choice->Texts["TextSort"]->text(), L("facility_sort_distance"));
    ASSERT_EQ(ListRows(choice).size(), 3u);
    EXPECT_EQ(TextIn(ListRows(choice)[1], "TextInfoName"), "병원 0001");
    EXPECT_EQ(TextIn(ListRows(choice)[1], "TextDistance"), "0.2km") << "measured from the default";

    // The default serves this screen only: the application still has no position to give a new record.
    ASSERT_NE(AppManager::current(), nullptr);
    // Had the screen written its default into the application, the record made below would carry a
    // lat and lng that nobody measured.
    EXPECT_FALSE(AppManager::current()->LocationUpdated);
    HKeyValueDataNode::Ptr record = AppData::current().dbFever->NewMDDataItem(1);
    EXPECT_EQ(record->FindChild("lat"), nullptr);
    EXPECT_EQ(record->FindChild("lng"), nullptr);
}

TEST_F(ViewReportSelectHospitalTest, WithAFixTheRequestAndDistancesFollowIt) {
    AppManager& app = *AppManager::current();
    // The position is held as float. The expected text is therefore built from 35.1f as well,
    // since its value differs slightly from the double 35.1 and could print differently.
    app.LocationLatitude = 35.1f;
    app.LocationLongitude = 129.0f;
    app.LocationUpdated = true;
    Row far = ReportClinics(1)[0];
    far["wgs84Lat"] = "35.1111";  // about 1234 m north of the fix
    far["wgs84Lon"] = HString::ToDtoa(129.0f);
    fake.SetRows({far});
    ViewReportSelectHospital* choice = OpenChoice();
    ASSERT_NE(choice, nullptr);
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(Calls()[0].Field("lat"), HString::ToDtoa(35.1f));
    EXPECT_EQ(Calls()[0].Field("lng"), HString::ToDtoa(129.0f));
    // Guards the expected text: 0.0111 degrees of latitude is about 1234 m, and metres between
    // 1150 and 1249 round to 1.2 km. A change in the distance formula fails here before it
    // confuses the label check.
    const double metres = HUtil::distance(35.1f, 129.0f, 35.1111, 129.0f);
    ASSERT_GT(metres, 1150);
    ASSERT_LT(metres, 1249);
    ASSERT_EQ(ListRows(choice).size(), 1u);
    EXPECT_EQ(TextIn(ListRows(choice)[0], "TextDistance"), "1.2km");
}

TEST_F(ViewReportSelectHospitalTest, RowsShowNameAddressAndADistanceOnlyForNumericCoordinates) {
    std::vector<Row> rows = ReportClinics(3);
    // One bad coordinate per row, the other left valid: either alone must blank the distance,
    // while the row itself stays in the list.
    rows[1]["wgs84Lat"] = "null";
    rows[2]["wgs84Lon"] = "east";
    rows[0]["dutyAddr"] = "서울시 용산구 1";
    fake.SetRows(rows);
    ViewReportSelectHospital* choice = OpenChoice();
    ASSERT_NE(choice, nullptr);
    std::vector<HScrollItem*> shown = ListRows(choice);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(TextIn(shown[0], "TextInfoName"), "병원 0000");
    EXPECT_EQ(TextIn(shown[0], "TextInfoAdd"), "서울시 용산구 1");
    EXPECT_EQ(TextIn(shown[0], "TextDistance"), "0.1km");
    for (size_t i = 1; i < 3; ++i) EXPECT_EQ(TextIn(shown[i], "TextDistance"), "") << i;
    // The marks are looked up by name, so they are checked for null before use; a renamed mark
    // then fails the test instead of crashing it.
    HDicMark* layout = shown[0]->DicMarks["VLayout"];
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->object().GetComponent<engine::VerticalLayoutGroup>()->padding().left, 30);
    ASSERT_NE(shown[0]->DicMarks["CheckArea"], nullptr);
    EXPECT_FALSE(shown[0]->DicMarks["CheckArea"]->object().activeSelf());
}

// The clinic choice measures by the finders' own position rule.
TEST(ViewReportSelectHospitalDistanceTest, OnlyFiniteNumbersOnTheGlobeGiveADistance) {
    // The cases are shared with the map tests, so a change to the position rule there is tried on
    // this screen too. DistanceOf is static and needs no open screen; an empty string is its
    // answer for a position that cannot be placed.
    for (const test::MapPositionCase& c : test::MapPositionCases()) {
        HKeyValueDataNode::Ptr row = HKeyValueDataNode::CreateFromJsonString("{}");
        row->SetChild("wgs84Lat", c.lat);
        row->SetChild("wgs84Lon", c.lng);
        const std::string distance = ViewReportSelectHospital::DistanceOf(37.529808, 126.96474, *row);
        EXPECT_EQ(!distance.empty(), c.places) << c.lat << " / " << c.lng << ": " << distance;
    }
}

TEST_F(ViewReportSelectHospitalTest, TheDriveThroughFilterByNameAndTheCachedDistanceListOnReturn) {
    fake.SetRows(ReportClinics(120));
    ViewReportSelectHospital* choice = OpenChoice();
    ASSERT_NE(choice, nullptr);
    Bottom(choice);  // distance pages 0 and 1 held
    ASSERT_EQ(Pages(), (std::vector<std::string>{"0", "1"}));

    // From here two choices change in turn and each asks for its own page 0: Drive by distance is
    // the third call, Drive by name the fourth, hence Calls()[3] below.
    choice->OnBtnSelectSel();
    Pick(2);  // "드라이브스루"
    Settle(choice);
    EXPECT_EQ(choice->m_strSelCode, "Drive");
    EXPECT_EQ(choice->m_nSelTabSubIndex, 2);
    choice->OnBtnSelectSort();
    Pick(1);  // by name
    Settle(choice);
    EXPECT_EQ(choice->Texts["TextSort"]->text(), L("facility_sort_name"));
    ASSERT_EQ(Calls().size(), 4u);
    EXPECT_EQ(Options(Calls()[3]),
              R"({"flagGroups":{"flags01":{"Report":"Y"},"flags02":{"Drive":"Y"}},"sort":"dutyName"})");

    // Back to all clinics by distance: the cached node, from its top, without asking for page 0 again.
    choice->OnBtnSelectSel();
    // No Settle between the two picks: the list passes through all clinics by name, which is not
    // cached and may send a request. That is why the loop below accepts further dutyName calls
    // instead of a fixed count, yet fails on a repeated distance call.
    Pick(0);
    choice->OnBtnSelectSort();
    Pick(0);
    Settle(choice);
    const size_t asked = Calls().size();
    for (size_t i = 4; i < asked; ++i)
        EXPECT_NE(Options(Calls()[i]).find("dutyName"), std::string::npos) << i;
    // The node holds 100 rows but 50 are shown at first. The next scroll reveals the other 50 from
    // memory, and the one after it has to fetch page 2, whose 20 rows make 120.
    EXPECT_EQ(ListRows(choice).size(), 50u);
    EXPECT_EQ(TextIn(ListRows(choice)[0], "TextInfoName"), "병원 0000");
    Bottom(choice);
    EXPECT_EQ(Calls().size(), asked) << "page 1 is held";
    EXPECT_EQ(ListRows(choice).size(), 100u);
    Bottom(choice);
    ASSERT_EQ(Calls().size(), asked + 1);
    EXPECT_EQ(Calls().back().Field("page"), "2") << "the first page not loaded";
    EXPECT_EQ(ListRows(choice).size(), 120u);
}

TEST_F(ViewReportSelectHospitalTest, AnEmptyPageEndsTheListAndTheCachePagesFiftyAtATime) {
    fake.SetRows(ReportClinics(120));
    ViewReportSelectHospital* choice = OpenChoice();
    ASSERT_NE(choice, nullptr);
    // With 120 clinics the pages hold 50, 50, 20 and 0 rows. The short page 2 does not end the
    // list; the empty page 3 does, so one request past the last row is expected.
    for (int i = 0; i < 3; ++i) Bottom(choice);
    ASSERT_EQ(Pages(), (std::vector<std::string>{"0", "1", "2", "3"}));
    // The end marker lives in the Params of the cached node, not in the screen, so it is still
    // there when this combination is shown again.
    HParams& state = choice->m_dataListCur->Params();
    EXPECT_TRUE(state.GetBool("ListEnd"));
    EXPECT_EQ(state.GetInt("ListEndPage"), 3);
    Bottom(choice);
    Bottom(choice);
    EXPECT_EQ(Calls().size(), 4u) << "nothing is asked after the empty page";

    // Shown again (a sort away and back): 50, 100, 120 rows from the cache, no request.
    choice->m_nSelSortIndex = 1;
    // The sort index is set directly, without the picker; pressing the current tab again makes the
    // screen load the list for the new combination.
    choice->OnBtnTab(choice->m_nTabIndex);
    Settle(choice);
    // Counted after the list by name has settled, because that combination sends its own request.
    // Whatever comes later would belong to the cached distance list.
    const size_t asked = Calls().size();
    choice->m_nSelSortIndex = 0;
    choice->OnBtnTab(choice->m_nTabIndex);
    Settle(choice);
    std::vector<size_t> counts{ListRows(choice).size()};
    for (int i = 0; i < 3; ++i) {
        Bottom(choice);
        counts.push_back(ListRows(choice).size());
    }
    // The repeated 120 is the scroll at the very end, which must neither add rows nor ask the
    // server.
    EXPECT_EQ(counts, (std::vector<size_t>{50, 100, 120, 120}));
    EXPECT_EQ(Calls().size(), asked);
}

TEST_F(ViewReportSelectHospitalTest, AShortPagedNodeShownAgainAsksOnlyForItsFirstUnloadedPage) {
    // A server that answers 20 rows a page: the row count alone would miscount the pages loaded.
    world.server.Override(kQuery, [](const test::ApiCall& a_call) {
        // The reply depends on the page alone and ignores the options, so the list by name gets
        // the same rows as the list by distance.
        const int page = HString::ToAtoi(a_call.Field("page").value_or("0"), 0);
        std::string rows;
        for (int i = 0; i < 20 && page < 5; ++i) {
            // Numbers run on across pages: page 3 starts at 3 * 20 + 0, so its first row is S60.
            // Pages from 5 on are empty.
            const int n = page * 20 + i;
            if (!rows.empty()) rows += ",";
            rows += R"({"hpid":"S)" + std::to_string(n) + R"(","dutyName":"Short )" + std::to_string(n) +
                    R"(","wgs84Lat":"37.53","wgs84Lon":"126.97"})";
        }
        return test::ScriptedReply{200, R"(<response>{"rc":"1","data":[)" + rows + "]}</response>"};
    });
    ViewReportSelectHospital* choice = OpenChoice();
    ASSERT_NE(choice, nullptr);
    Bottom(choice);
    Bottom(choice);
    ASSERT_EQ(Pages(), (std::vector<std::string>{"0", "1", "2"}));
    ASSERT_EQ(choice->m_dataListCur->Count(), 60);

    choice->m_nSelSortIndex = 1;
    choice->OnBtnTab(choice->m_nTabIndex);
    Settle(choice);
    choice->m_nSelSortIndex = 0;
    choice->OnBtnTab(choice->m_nTabIndex);
    Settle(choice);
    const size_t asked = Calls().size();
    // Rows are revealed 50 at a time whatever the size of the server's pages: first 50 of the 60
    // held, then the remaining 10.
    EXPECT_EQ(ListRows(choice).size(), 50u);
    Bottom(choice);
    EXPECT_EQ(ListRows(choice).size(), 60u);
    Bottom(choice);
    // Dividing the count by the usual page size, 60 / 50, would give page 1 and fetch rows already
    // held. The pages loaded have to be remembered separately.
    ASSERT_EQ(Calls().size(), asked + 1);
    EXPECT_EQ(Calls().back().Field("page"), "3") << "pages 0 to 2 are loaded";
    EXPECT_EQ(choice->m_dataListCur->Count(), 80);
    std::vector<std::string> names;
    for (int i = 0; i < choice->m_dataListCur->Count(); ++i)
        names.push_back((*choice->m_dataListCur)[i]->FindChild("hpid")->Value());
    // Index 60 is the first row after the three loaded pages. Had page 1 been appended again, S20
    // would stand here.
    EXPECT_EQ(names[60], "S60") << "no page appended twice";
}

TEST_F(ViewReportSelectHospitalTest, TheFavouritesTabAsksOnlyWithFavourites) {
    fake.SetRows(ReportClinics(5));
    ViewReportSelectHospital* choice = OpenChoice();
    ASSERT_NE(choice, nullptr);
    const size_t asked = Calls().size();
    // Index 3 is the favourites tab. With nothing to list there is no hpids filter to send, so the
    // list is simply empty.
    choice->OnBtnTab(3);
    Settle(choice);
    EXPECT_EQ(Calls().size(), asked) << "no favourites, no request";
    EXPECT_TRUE(ListRows(choice).empty());
    ASSERT_TRUE(Press(*choice, "BtnBack"));
    ASSERT_TRUE(world.StepUntil([&] { return world.TopView() == "ViewReport"; }));

    // Added as H0003 before H0001 on purpose: the request below must keep the order of adding, not
    // sort the ids.
    AppData::current().DataCache.GetHospitalFavorites(false).SetChild("H0003", "병원 0003");
    AppData::current().DataCache.GetHospitalFavorites(false).SetChild("H0001", "병원 0001");
    choice = OpenChoice();
    ASSERT_NE(choice, nullptr);
    choice->OnBtnTab(3);
    Settle(choice);
    // Two more calls: page 0 of the report tab, asked anew because the reopened screen does not
    // reuse the closed one's list, and then the favourites.
    ASSERT_EQ(Calls().size(), asked + 2);
    EXPECT_EQ(Options(Calls().back()), R"({"hpids":"H0003,H0001","sort":"distance"})");
    EXPECT_EQ(ListRows(choice).size(), 2u);
}

TEST_F(ViewReportSelectHospitalTest, AFailedPageLeavesTheListAndTheNextScrollAsksAgain) {
    // Three ways for a page to fail: a refusing result code, data of the wrong shape, and no body
    // at all. None may be taken for an empty page, which would end the list for good.
    const struct {
        const char* name;
        test::ScriptedReply reply;
    } cases[] = {
        {"rc 0", {200, R"(<response>{"rc":"0","data":[]}</response>)"}},
        {"data not an array", {200, R"(<response>{"rc":"1","data":{"hpid":"X"}}</response>)"}},
        {"empty", {200, ""}},
    };
    fake.SetRows(ReportClinics(60));
    ViewReportSelectHospital* choice = OpenChoice();
    ASSERT_NE(choice, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = Calls().size();
        world.server.Override(kQuery, c.reply);
        Bottom(choice);
        EXPECT_EQ(Calls().size(), before + 1);
        // Page 0 gave 50 of the 60 clinics, and a failed page 1 must leave exactly those.
        EXPECT_EQ(choice->m_dataListCur->Count(), 50);
        EXPECT_EQ(ListRows(choice).size(), 50u);
        // A flag left set would block the screen, as taps on rows are ignored while it is true.
        EXPECT_FALSE(choice->m_bRequestingList);
        // The override took the place of the fake's answer to this query, so the fake is installed
        // again after clearing it.
        world.server.ClearOverride(kQuery);
        fake.Install(world.server);
        // Offline state and failure count are static and outlive a case. Without the reset,
        // failures would add up and could change how the next request is handled.
        AppManager::OFFLINE_MODE = false;
        AppManager::OFFLINE_MODE_FAIL_COUNT_CUR = 0;
    }
    Bottom(choice);
    EXPECT_EQ(Calls().back().Field("page"), "1") << "asked again";
    EXPECT_EQ(ListRows(choice).size(), 60u);
}

TEST_F(ViewReportSelectHospitalTest, ARowOpensTheShareScreenButNotWhileAPageIsOnItsWay) {
    fake.SetRows(ReportClinics(3));
    SeedReport("-1", "Cough", Day(3), Day(1));
    ViewReportSelectHospital* choice = OpenChoice();
    ASSERT_NE(choice, nullptr);
    HScrollItem* row = ListRows(choice)[2];
    // Set by hand to stand for a page in flight, which avoids having to time a tap against a real
    // reply.
    choice->m_bRequestingList = true;
    row->button()->onClick().Invoke();
    // Time for a wrongly opened screen to show up; checking at once would pass even if the tap had
    // been accepted.
    world.StepFrames(3);
    EXPECT_EQ(world.TopView(), "ViewReportSelectHospital") << "a tap during a request is ignored";
    choice->m_bRequestingList = false;
    row->button()->onClick().Invoke();
    ViewReportShare* share = AwaitShare();
    ASSERT_NE(share, nullptr);
    EXPECT_EQ(share->ClinicId(), "H0002");
    EXPECT_EQ(share->ClinicName(), "병원 0002");
    // Compares pointers, not contents: the share screen works on the node in the list, not on a
    // copy.
    EXPECT_EQ(share->m_dataItem.get(), (*choice->m_dataListCur)[2].get()) << "the row itself";

    // Left without a change: both stay, nothing is passed back.
    share->OnBtnCancel();
    ASSERT_TRUE(world.StepUntil([&] { return world.TopView() == "ViewReportSelectHospital"; }));
    // The extra frames catch a choice screen that would close itself shortly after the share
    // screen has gone.
    world.StepFrames(3);
    EXPECT_EQ(world.TopView(), "ViewReportSelectHospital");
    EXPECT_FALSE(choice->ViewComponent->Params.GetBool("MODIFIED"));
}

TEST_F(ViewReportSelectHospitalTest, TheTextsShownLaterAreLaidOutWhileTheyAreHiddenAndAClosedScreenStops) {
    fake.SetRows(ReportClinics(3));
    ViewReportSelectHospital* choice = OpenChoice();
    ASSERT_NE(choice, nullptr);
    ASSERT_NE(choice->m_btnScrollToTop.Get(), nullptr);
    engine::Object& top = choice->m_btnScrollToTop->object();
    // The button is hidden, so the search has to include inactive children.
    engine::Text* label = top.GetComponentInChildren<engine::Text>(true);
    ASSERT_NE(label, nullptr);
    ASSERT_FALSE(label->text().empty());
    EXPECT_TRUE(world.StepUntil([&] { return label->MadeDrawLayout() != nullptr; }))
        << "the button's label is laid out before the button first shows";
    EXPECT_FALSE(top.activeInHierarchy()) << "three rows never show the button";
    // The same pointer on both sides: the layout prepared while hidden is reused for drawing, so
    // no second one is made when the button first appears.
    EXPECT_EQ(label->MadeDrawLayout(), label->DrawLayout()) << "the layout that is drawn";

    // Closed in the frame it opened, with its texts still to be laid out.
    ASSERT_TRUE(Press(*choice, "BtnBack"));
    ASSERT_TRUE(world.StepUntil([&] { return world.TopView() == "ViewReport"; }));
    // Opened through the button and closed as soon as current() is set, with no Settle in between,
    // so that closing meets the unfinished layout work.
    ASSERT_TRUE(Press(*ViewReport::current(), "BtnShareReport"));
    ASSERT_TRUE(world.StepUntil([&] { return ViewReportSelectHospital::current() != nullptr; }));
    ViewReportSelectHospital::current()->OnBtnBack();
    ASSERT_TRUE(world.StepUntil([&] { return world.TopView() == "ViewReport"; }));
    // A separate wait, because the old screen may still exist for some frames after ViewReport is
    // back on top.
    EXPECT_TRUE(world.StepUntil([] { return ViewReportSelectHospital::current() == nullptr; }))
        << "the closed screen goes, and its texts' task with it";
    EXPECT_EQ(world.TopView(), "ViewReport");
}

// The pages a closed screen held are let go off the frame: they go all the same, and a row still held (as the
// share screen holds its clinic) keeps its fields.
TEST_F(ViewReportSelectHospitalTest, AClosedScreenLetsItsPagesGoAndARowStillHeldStaysWhole) {
    fake.SetRows(ReportClinics(60));
    ViewReportSelectHospital* choice = OpenChoice();
    ASSERT_NE(choice, nullptr);
    Bottom(choice);
    ASSERT_EQ(ListRows(choice).size(), 60u);
    // Weak pointers watch the page and one of its rows without keeping them alive; a shared
    // pointer here would make the wait below fail.
    const std::weak_ptr<HKeyValueDataNode> page = choice->m_dataListCur;
    ASSERT_EQ(choice->m_dataListCur->Count(), 60);
    const std::weak_ptr<HKeyValueDataNode> other = (*choice->m_dataListCur)[3];
    // The one strong reference the test keeps, standing in for the share screen's hold on its
    // clinic.
    const HKeyValueDataNode::Ptr kept = (*choice->m_dataListCur)[42];

    choice->OnBtnBack();
    // From here on `choice` points to a destroyed screen and must not be used.
    ASSERT_TRUE(world.StepUntil([] { return ViewReportSelectHospital::current() == nullptr; }));
    EXPECT_TRUE(world.StepUntil([&] { return page.expired() && other.expired(); }))
        << "the held pages and their rows are freed once the screen is gone";
    // One owner left, this test: the freed page has given up its share of the row.
    EXPECT_EQ(kept.use_count(), 1);
    const auto field = [&](const char* a_szKey) {
        const HKeyValueDataNode* f = kept->FindChild(a_szKey);
        return f ? f->Value() : std::string("<none>");
    };
    EXPECT_EQ(field("dutyName"), "병원 0042");
    EXPECT_EQ(field("flagReport"), "Y");
}

}  // namespace
