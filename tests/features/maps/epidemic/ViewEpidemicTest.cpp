/*
 * Runs the epidemic ranking screen and its popup against scripted server replies and checks what
 * the user would see. A test scripts a reply, opens the view, reads its rows back as plain values
 * through Seen, and then taps buttons or rows to switch the ranking or open the popup. The reply
 * has to be scripted before the view opens, because the view asks for its list once per opening
 * and works from that answer afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/core/model/AppData.h"
#include "features/maps/epidemic/EpidemicRates.h"
#include "framework/ui/lists/HScrollRect.h"
#include "framework/ui/lists/ListStateMessage.h"
#include "framework/ui/navigation/UIToast.h"
#include "framework/ui/widgets/HSpriteSelector.h"
#include "platform/phone/chart/Chart.h"
#include "tests/features/maps/epidemic/EpidemicScreenFixture.h"

using namespace vesko;
using vesko::test::EpidemicScreenFixture;

namespace {

// Current-week total 800, the week before 400: 6 "Bronchitis" 84.375 % (rising), 1 "Common cold"
// 12.5 % (steady), 2 "Tonsillitis" 3 % (new), 3 "Middle ear infection" 0.125 % (falling), 4
// "Pneumonia" only last week, 5 in neither week, 9999 not a disease.
constexpr const char* kReply =
    R"({"rc": "1", "notice": {"content": "Week 50", "url": "https://example.com/week50"},
  "data": [
  {"dzNum": "1", "weekago_1": "100", "weekago_2": "50", "weekago_3": "40", "weekago_4": "30"},
  {"dzNum": "2", "weekago_1": "24", "weekago_2": "0", "weekago_3": "10", "weekago_4": "10"},
  {"dzNum": "3", "weekago_1": "1", "weekago_2": "8", "weekago_3": "0", "weekago_4": "0"},
  {"dzNum": "4", "weekago_1": "0", "weekago_2": "100", "weekago_3": "50", "weekago_4": "20"},
  {"dzNum": "5", "weekago_1": "0", "weekago_2": "0", "weekago_3": "0", "weekago_4": "0"},
  {"dzNum": "9999", "weekago_1": "500", "weekago_2": "500", "weekago_3": "500", "weekago_4": "500"},
  {"dzNum": "6", "weekago_1": "675", "weekago_2": "242", "weekago_3": "100", "weekago_4": "40"}]})";

// One row as the screen shows it, so that a whole ranking can be compared in a single expectation.
// The sprite is the selector's index: in these tests 0 goes with a rise and 1 with a fall.
struct RowSeen {
    std::string rank, name, value;
    int sprite;  // -1 hidden
    bool operator==(const RowSeen&) const = default;
};
// GoogleTest finds this overload through the argument's namespace and prints readable rows with it
// when a comparison fails.
void PrintTo(const RowSeen& a_row, std::ostream* a_os) {
    *a_os << "{" << a_row.rank << ", " << a_row.name << ", " << a_row.value << ", " << a_row.sprite << "}";
}

std::vector<RowSeen> Seen(const std::vector<engine::Object*>& a_rows) {
    std::vector<RowSeen> seen;
    for (engine::Object* row : a_rows) {
        // A missing object, a missing selector and an inactive object all end up as -1, so an old
        // SelectorIndex on a hidden sprite cannot reach the comparison.
        engine::Object* spriteObj = row->Find("TextValue/Sprite");
        HSpriteSelector* sprite = spriteObj ? spriteObj->GetComponent<HSpriteSelector>() : nullptr;
        const bool shown = spriteObj && spriteObj->activeSelf();
        // An empty rank means either that the template has no TextRank or that its text is empty.
        engine::Object* rank = row->Find("TextRank");
        seen.push_back({rank ? vesko::test::TextAt(row, "TextRank") : "",
                        vesko::test::TextAt(row, "TextDiagnosis"), vesko::test::TextAt(row, "TextValue"),
                        shown && sprite ? sprite->SelectorIndex : -1});
    }
    return seen;
}

class ViewEpidemicTest : public EpidemicScreenFixture {};

}  // namespace

TEST_F(ViewEpidemicTest, BothModesRankTheRowsWithTheirTemplatesAndValueTexts) {
    Reply(kReply);
    ViewEpidemic* view = Open();
    ASSERT_NE(view, nullptr);
    const std::vector<vesko::test::ApiCall> calls = server.Calls("GetDiagnosisList_V2");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Field("date"), "2026-12-18") << "today's local date";

    std::vector<engine::Object*> rows = Rows(view);
    ASSERT_EQ(rows.size(), 4u);
    // Shares show at most two decimals without trailing zeros. 84.375 becomes 84.38 and 0.125
    // becomes 0.12, so both ties go to the even digit. Pneumonia has no case this week and is left
    // out.
    EXPECT_EQ(Seen(rows), (std::vector<RowSeen>{{"", "Bronchitis", "84.38％", -1},
                                                {"", "Common cold", "12.5％", -1},
                                                {"", "Tonsillitis", "3％", -1},
                                                {"4", "Middle ear infection", "0.12％", -1}}));
    EXPECT_EQ(rows[0]->name(), "Row1(Clone)") << "ranks 1 to 3 have their own templates";
    EXPECT_EQ(rows[2]->name(), "Row3(Clone)");
    EXPECT_EQ(rows[3]->name(), "Row4(Clone)");
    // Of the two mode buttons, only the one that leads to the other ranking is active.
    EXPECT_TRUE(InView("Canvas/Root/Topbar/BtnIncDec").activeSelf());
    EXPECT_FALSE(InView("Canvas/Root/Topbar/BtnPercent").activeSelf());

    ASSERT_TRUE(ui.Tap(InView("Canvas/Root/Topbar/BtnIncDec")));
    Settle();
    EXPECT_EQ(view->m_nMode, 1);
    // Pneumonia counts here because it had a share last week, while disease 5, without cases in
    // either week, stays out.
    EXPECT_EQ(view->m_nValidItemCount, 5);
    // The change comes from the unrounded shares: 84.38 in place of 84.375 would give 39.47.
    // Middle ear infection falls from 8 of 400, 2 %, to 0.125 %, which is -93.75 %. Tonsillitis
    // has no share last week to divide by, so it reads New, has no arrow and stands between the
    // rise and the unchanged row.
    EXPECT_EQ(Seen(Rows(view)), (std::vector<RowSeen>{{"", "Bronchitis", "39.46％", 0},
                                                      {"", "Tonsillitis", "New", -1},
                                                      {"", "Common cold", "0％", -1},
                                                      {"4", "Middle ear infection", "-93.75％", 1},
                                                      {"5", "Pneumonia", "-100％", 1}}));
    ASSERT_NE(UIToast::current(), nullptr);
    EXPECT_EQ(UIToast::current()->TextMessage->text(), "Ranked by rise");
    EXPECT_FALSE(InView("Canvas/Root/Topbar/BtnIncDec").activeSelf());

    ASSERT_TRUE(ui.Tap(InView("Canvas/Root/Topbar/BtnPercent")));
    Settle();
    // Pneumonia drops out again, so going back rebuilds the rows and does not just reorder them.
    EXPECT_EQ(Rows(view).size(), 4u);
    EXPECT_EQ(UIToast::current()->TextMessage->text(), "Ranked by share of cases");
    EXPECT_EQ(server.Calls("GetDiagnosisList_V2").size(), 1u) << "one request per opening";
}

// Last week's counts add up to zero, so a share of that week would be 0 / 0 and no change can be
// computed. The rise ranking then has no valid row, and the view leaves the list as it was instead
// of emptying it.
TEST_F(ViewEpidemicTest, APreviousWeekWithoutCasesKeepsTheModeZeroRowsAndThePopupSaysNew) {
    Reply(R"({"rc": 1, "data": [{"dzNum": 1, "weekago_1": 3, "weekago_2": 0, "weekago_3": 2},
                                {"dzNum": 2, "weekago_1": 1, "weekago_2": 0, "weekago_3": 2}]})");
    ViewEpidemic* view = Open();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(Rows(view).size(), 2u);
    ASSERT_TRUE(ui.Tap(InView("Canvas/Root/Topbar/BtnIncDec")));
    Settle();
    EXPECT_EQ(view->m_nValidItemCount, 0);
    const std::vector<engine::Object*> rows = Rows(view);
    ASSERT_EQ(rows.size(), 2u) << "the rows of mode 0 stay";
    // 3 of the 3 + 1 current cases make 75 %.
    EXPECT_EQ(vesko::test::TextAt(rows[0], "TextValue"), "75％") << "and keep their mode-0 texts";

    // A row kept from mode 0 still opens the popup, even though the view now counts no valid item.
    ASSERT_TRUE(ui.Tap(*rows[0]));
    ui.StepFrames(4);
    PopupEpidemicInfo* popup = PopupEpidemicInfo::current();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->Texts["TextIncDec"]->text(), "(New)");
    const phone::ChartSeries* series = popup->m_graphChart->FindCategory("Chart01");
    ASSERT_NE(series, nullptr);
    ASSERT_EQ(series->points.size(), 4u);
    // Index 2 is last week, as the points run from the oldest week to the current one. NaN is
    // unequal even to itself, so an equality check could not find it.
    EXPECT_TRUE(std::isnan(series->points[2].y)) << "last week's share is no number and is not drawn";
    EXPECT_DOUBLE_EQ(series->points[3].y, 75);
}

// Opened by name without a disease, the popup's chart says there is nothing to show; a disease's chart does
// not.
TEST_F(ViewEpidemicTest, ThePopupWithoutADiseaseSaysItsChartIsEmpty) {
    // Empty params name no disease, yet the popup still has to open with its chart in place.
    nav->PushPopup("PopupEpidemicInfo", HParams(), true);
    ui.StepFrames(4);
    PopupEpidemicInfo* popup = PopupEpidemicInfo::current();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(popup->m_graphChart.Get());
    EXPECT_EQ(ListStateMessage::StateOf(&popup->m_graphChart->object()), ListStateMessage::State::Empty);
    // The first popup has to go before the second half, which reads current() again and must not
    // get the old one.
    nav->PopPopupAll(true);
    ui.StepFrames(2);

    Reply(R"({"rc": 1, "data": [{"dzNum": 1, "weekago_1": 3, "weekago_2": 1, "weekago_3": 2}]})");
    ViewEpidemic* view = Open();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(Rows(view).size(), 1u);
    ASSERT_TRUE(ui.Tap(*Rows(view)[0]));
    ui.StepFrames(4);
    popup = PopupEpidemicInfo::current();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(ListStateMessage::StateOf(&popup->m_graphChart->object()), ListStateMessage::State::Hidden);
}

// An unreadable reply or an rc other than 1 counts as offline, whereas an accepted reply with
// nothing to rank counts as empty.
TEST_F(ViewEpidemicTest, RepliesThatHoldNoRankingLeaveTheListEmpty) {
    using State = ListStateMessage::State;
    struct Case {
        const char* name;
        std::string body;
        // What the list says in place of rows: offline for a reply it cannot read, empty for one without
        // rows.
        State state;
    };
    // The last case has 5 cases last week and none now. The tap on the rise button below checks
    // that last week's count alone does not bring up a row.
    const Case cases[] = {
        {"empty reply", "", State::Offline},
        {"an error text", "Error : timeout", State::Offline},
        {"rc other than 1", R"(<response>{"rc": "0", "data": [{"dzNum": 1, "weekago_1": 3}]}</response>)",
         State::Offline},
        {"data that is no array", R"(<response>{"rc": 1, "data": {"dzNum": 1, "weekago_1": 3}}</response>)",
         State::Empty},
        {"a current week without cases",
         R"(<response>{"rc": 1, "data": [{"dzNum": 1, "weekago_1": 0, "weekago_2": 5}]}</response>)",
         State::Empty},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empty replies in a row switch the client offline; each case starts online.
        world.fake().offline.OFFLINE_MODE = false;
        world.fake().offline.OFFLINE_MODE_FAIL_COUNT_CUR = 0;
        server.Override("GetDiagnosisList_V2", vesko::test::ScriptedReply{200, c.body});
        ViewEpidemic* view = Open();
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(Rows(view).empty());
        EXPECT_EQ(ListState(), c.state);
        EXPECT_FALSE(InView("Canvas/Root/Notice").activeSelf());
        ASSERT_TRUE(ui.Tap(InView("Canvas/Root/Topbar/BtnIncDec")));
        Settle();
        EXPECT_TRUE(Rows(view).empty()) << "nor in mode 1";
        // Closing takes effect in later frames, so the wait below also keeps this case's view out
        // of the next one.
        view->OnBtnBack();
        EXPECT_TRUE(world.StepUntil([] { return ViewEpidemic::current() == nullptr; }))
            << "the back button closes it";
    }
}

// The reply is scripted although offline mode is on, so the empty call list at the end shows that
// the view itself held the request back.
TEST_F(ViewEpidemicTest, OfflineShowsTheOfflineTextAndSendsNoRequest) {
    world.fake().offline.OFFLINE_MODE = true;
    Reply(kReply);
    // A fixed number of frames is stepped here, as there is no reply to wait for.
    nav->PushView("ViewEpidemic");
    ui.StepFrames(10);
    ViewEpidemic* view = ViewEpidemic::current();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(ListState(), ListStateMessage::State::Offline);
    // The list has no value at all, which is different from a received list without rows.
    EXPECT_FALSE(view->m_dataList.has_value());
    EXPECT_TRUE(InView("Canvas/Root/Topbar/BtnIncDec").activeSelf());
    EXPECT_TRUE(Rows(view).empty());
    EXPECT_TRUE(server.Calls("GetDiagnosisList_V2").empty());
}

// The app value has to be exactly Y, in upper case, and the reply has to carry a text. The last
// three cases each break one of these conditions.
TEST_F(ViewEpidemicTest, TheNoticeShowsOnlyWithTheAppValueYAndAText) {
    struct Case {
        const char* name;
        const char* flag;
        const char* content;
        bool shown;
    };
    const Case cases[] = {
        {"Y and a text", "Y", "Week 50", true},
        {"N", "N", "Week 50", false},
        {"lower-case y", "y", "Week 50", false},
        {"empty text", "Y", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppData::current().appValue.SetChild("USE_EPIDEMIC_BOTTOM_BUTTON", c.flag);
        // The content is pasted into the JSON without escaping, so a case text must not hold
        // quotes or backslashes.
        Reply(std::string(R"({"rc": 1, "notice": {"content": ")") + c.content +
              R"(", "url": "https://example.com/w50"}, "data": [{"dzNum": 1, "weekago_1": 2}]})");
        ViewEpidemic* view = Open();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(InView("Canvas/Root/Notice").activeSelf(), c.shown);
        if (c.shown) {
            EXPECT_EQ(ui.TextOf(InView("Canvas/Root/Notice/BtnLinkUrl")), "Week 50\nSee the weekly report");
            ASSERT_TRUE(ui.Tap(InView("Canvas/Root/Notice/BtnLinkUrl")));
            // The address may be recorded away from the UI thread, so the test waits for it before
            // comparing.
            ASSERT_TRUE(vesko::test::WaitForThreads([&] { return !Opened().empty(); }));
            EXPECT_EQ(Opened(), std::vector<std::string>{"https://example.com/w50"});
        }
        view->OnBtnBack();
        ASSERT_TRUE(world.StepUntil([] { return ViewEpidemic::current() == nullptr; }));
    }
}

// Opens the popup on the first row and steps through the ranking. The same popup and chart are
// refilled at each step, and the index has to stay within 0 to 3.
TEST_F(ViewEpidemicTest, ThePopupWalksTheRankingAndDrawsTheFourWeeks) {
    Reply(kReply);
    ViewEpidemic* view = Open();
    ASSERT_NE(view, nullptr);
    std::vector<engine::Object*> rows = Rows(view);
    ASSERT_EQ(rows.size(), 4u);
    ASSERT_TRUE(ui.Tap(*rows[0]));
    ui.StepFrames(4);
    PopupEpidemicInfo* popup = PopupEpidemicInfo::current();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->m_nValidItemCount, 4);
    EXPECT_EQ(popup->Texts["TextTitle"]->text(), "Bronchitis");
    EXPECT_EQ(popup->Texts["TextPercent"]->text(), "84.38％");
    EXPECT_EQ(popup->Texts["TextIncDec"]->text(), "(vs last week ▲39.46％)");
    EXPECT_NE(popup->Texts["TextInfo"]->text(), "");

    phone::Chart* chart = popup->m_graphChart.Get();
    ASSERT_NE(chart, nullptr);
    const phone::ChartSeries* series = chart->FindCategory("Chart01");
    ASSERT_NE(series, nullptr);
    // Each share uses its own week's total: Bronchitis has 40 of 100, 100 of 200, 242 of 400 and
    // 675 of 800. Position 1 is weekago_4 and position 4 is weekago_1. The drawn value is the
    // rounded 84.38, not the 84.375 behind the change.
    const std::vector<std::pair<double, double>> points{{1, 40}, {2, 50}, {3, 60.5}, {4, 84.38}};
    ASSERT_EQ(series->points.size(), points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_DOUBLE_EQ(series->points[i].x, points[i].first);
        EXPECT_DOUBLE_EQ(series->points[i].y, points[i].second);
    }
    std::vector<std::pair<double, std::string>> shown;
    for (const auto& [x, text] : chart->horizontalAxis()->labels())
        if (!text.empty()) shown.emplace_back(x, text);
    EXPECT_EQ(shown, (std::vector<std::pair<double, std::string>>{{2, "2 weeks ago"}, {4, "This week"}}));
    EXPECT_EQ(chart->horizontalAxis()->labels().size(), 6u) << "positions 0 to 5, the others empty";

    ASSERT_TRUE(ui.Tap(InPopup("Canvas/Body/Panel/BtnPrev")));
    EXPECT_EQ(popup->m_nCurIndex, 0) << "not before the first row";
    EXPECT_EQ(popup->Texts["TextTitle"]->text(), "Bronchitis");
    // A refill that only appended would leave 8 points here.
    EXPECT_EQ(chart->FindCategory("Chart01")->points.size(), 4u)
        << "the category is cleared before it is filled";
    EXPECT_FALSE(chart->inBatch());

    for (int i = 0; i < 3; ++i) ASSERT_TRUE(ui.Tap(InPopup("Canvas/Body/Panel/BtnNext")));
    EXPECT_EQ(popup->m_nCurIndex, 3);
    EXPECT_EQ(popup->Texts["TextTitle"]->text(), "Middle ear infection");
    // The text puts the signed value after the arrow, so a fall shows both the arrow and the minus
    // sign.
    EXPECT_EQ(popup->Texts["TextIncDec"]->text(), "(vs last week ▼-93.75％)");
    ASSERT_TRUE(ui.Tap(InPopup("Canvas/Body/Panel/BtnNext")));
    EXPECT_EQ(popup->m_nCurIndex, 3) << "not past the last shown row";
    EXPECT_EQ(popup->Texts["TextTitle"]->text(), "Middle ear infection");

    ASSERT_TRUE(ui.Tap(InPopup("Canvas/Body/Panel/BtnOK")));
    ui.StepFrames(3);
    EXPECT_EQ(PopupEpidemicInfo::current(), nullptr);
    EXPECT_EQ(ViewEpidemic::current(), view);
}
