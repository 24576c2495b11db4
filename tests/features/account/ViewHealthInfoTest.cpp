/*
 * Drives the health article screen against a loopback server: how articles are sorted into tabs,
 * what the list shows offline or after a bad reply, and what a tap opens and reports. Tests put
 * rows on the board, open the screen, wait for its list to settle and then read row texts,
 * settings, events and recorded calls. The loaded articles are held in a static member that
 * outlives the screen, so in tests that reopen it the order of online, offline and failed openings
 * decides the result.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/core/controller/AppManager.h"
#include "app/core/settings/DataManager.h"
#include "framework/core/text/Language.h"
#include "framework/ui/lists/HScrollRect.h"
#include "framework/ui/lists/ListStateMessage.h"
#include "platform/engine/ui/Button.h"
#include "tests/features/account/SupportScreensFixture.h"
#include "tests/support/NetworkWorld.h"

using namespace vesko;

namespace {

using Row = test::AppServer::Row;

class ViewHealthInfoTest : public test::SupportScreensFixture {
protected:
    // The switch is static and would carry over into the next test, so it is cleared before the
    // base class tears down.
    void TearDown() override {
        AppManager::OFFLINE_MODE = false;
        SupportScreensFixture::TearDown();
    }
    // Returns only after the list has settled, so rows can be read at once. A screen that failed
    // to open comes back as null, for the caller to assert.
    ViewHealthInfo* OpenArticles() {
        ViewHealthInfo* view = Open<ViewHealthInfo>("ViewHealthInfo");
        if (view) Settle(view->m_scrollRect.Get());
        return view;
    }
    void Close(ViewHealthInfo* a_view) {
        a_view->OnBtnBack();
        world.StepFrames(3);
    }
    // Clicks the real button instead of setting the index, so the list, the comment text and the
    // button states change as they do for a user.
    void Tab(ViewHealthInfo* a_view, int a_nTab) {
        a_view->m_btnTab[static_cast<size_t>(a_nTab)]->onClick().Invoke();
        Settle(a_view->m_scrollRect.Get());
    }
    std::vector<std::string> Titles(ViewHealthInfo* a_view) {
        return RowTexts(a_view->m_scrollRect.Get(), "TextTitle");
    }
    // Counts from the start of the test's world, so a test either expects a total or compares with
    // an earlier count.
    size_t BoardCalls() { return world.server.Calls("GetBoardList_V3").size(); }
    // What the list says in place of rows.
    static ListStateMessage::State ListState(ViewHealthInfo* a_view) {
        HScrollRect* list = a_view ? a_view->m_scrollRect.Get() : nullptr;
        return ListStateMessage::StateOf(list ? &list->object() : nullptr);
    }
    // type_v4 alone decides the tab. The default date is years old, so an article carries the new
    // mark only if a test passes a recent date.
    static Row Article(const std::string& a_strId, const std::string& a_strTitle,
                       const std::string& a_strType, const std::string& a_strDate = "2020-01-01 10:00:00") {
        return {{"_id", a_strId},
                {"bbs_title", a_strTitle},
                {"bbs_date", a_strDate},
                {"bbs_url", "https://example.org/bbs/" + a_strId},
                {"type_v4", a_strType}};
    }
    // Type 2 has two articles that are not neighbours, types 1 and 4 have one each, type 3 has
    // none, and type 5 belongs to no tab.
    void SetBoard() {
        boards.SetArticles({Article("1", "heat", "1"), Article("2", "dose a", "2"),
                            Article("3", "hidden", "5"), Article("4", "dose b", "2"),
                            Article("5", "tip", "4")});
    }
};

TEST_F(ViewHealthInfoTest, ArticlesGoToTheTabOfTheirTypeAndOtherTypesToNone) {
    SetBoard();
    ViewHealthInfo* view = OpenArticles();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->m_nTabIndex, 0);
    EXPECT_EQ(ListState(view), ListStateMessage::State::Hidden);
    // Indexed by tab, which is the type minus one: types 1 to 4 fill tabs 0 to 3. "hidden" is
    // missing because its type 5 would need a fifth tab.
    const std::vector<std::vector<std::string>> expected = {{"heat"}, {"dose a", "dose b"}, {}, {"tip"}};
    for (int tab = 0; tab < ViewHealthInfo::kTabCount; ++tab) {
        SCOPED_TRACE(tab);
        Tab(view, tab);
        EXPECT_EQ(Titles(view), expected[static_cast<size_t>(tab)]);
        // The text keys count from one, so tab 0 reads column_sub_1.
        EXPECT_EQ(view->m_textComment->text(), Language::GetString("column_sub_" + std::to_string(tab + 1)));
        // The button of the selected tab is disabled, so it cannot be tapped twice in a row.
        EXPECT_FALSE(view->m_btnTab[static_cast<size_t>(tab)]->interactable());
    }
    EXPECT_EQ((*ViewHealthInfo::m_dataList)["5"].Count(), 1) << "kept under its own type";
    // Tab 1 shows ids 2 and 4, and opening it stores the last of them.
    EXPECT_EQ(DataManager::GetInt("READ_LATEST_HEALTHINFO_T2_ID", 0), 4) << "the tab's last row";
    EXPECT_EQ(DataManager::GetInt("READ_LATEST_HEALTHINFO_T4_ID", 0), 5);
    // The empty tab has no last row to store, so the default of 0 comes back.
    EXPECT_EQ(DataManager::GetInt("READ_LATEST_HEALTHINFO_T3_ID", 0), 0);
}

TEST_F(ViewHealthInfoTest, EveryOnlineOpeningAsksAndEachTabLogsOncePerScreen) {
    SetBoard();
    ViewHealthInfo* view = OpenArticles();
    ASSERT_NE(view, nullptr);
    Tab(view, 1);
    Tab(view, 2);
    // A second visit to a tab already seen; it must not add another P_Reducer.
    Tab(view, 1);
    std::vector<std::string> events;
    // Keeps the screen events and drops the main screen's own, which is logged outside the screen
    // under test.
    for (const std::string& e : Events())
        if (e.rfind("P_", 0) == 0 && e != "P_Main") events.push_back(e);
    EXPECT_EQ(events, (std::vector<std::string>{"P_HeatIllness", "P_Reducer", "P_EtcIllness"}));
    Close(view);

    view = OpenArticles();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(BoardCalls(), 2u) << "asked again a moment later";
    EXPECT_EQ(Count(Events(), "P_HeatIllness"), 2u) << "a new screen logs again";
    const test::ApiCall call = world.server.Calls("GetBoardList_V3")[0];
    EXPECT_TRUE(call.Field("locale").has_value());
}

TEST_F(ViewHealthInfoTest, TheNewMarkFollowsTheBadgeWindow) {
    // One date on each side of the limit, plus text that is no date at all. The odd one keeps its
    // row but gets no new mark.
    boards.SetArticles({Article("1", "fresh", "1", DateAgo(47)), Article("2", "stale", "1", DateAgo(49)),
                        Article("3", "odd", "1", "yesterday")});
    ViewHealthInfo* view = OpenArticles();
    ASSERT_NE(view, nullptr);
    const std::vector<HScrollItem*> rows = Rows(view->m_scrollRect.Get());
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_TRUE(NewShown(rows[0]));
    EXPECT_FALSE(NewShown(rows[1]));
    EXPECT_FALSE(NewShown(rows[2]));
    EXPECT_EQ(TextOf(&rows[0]->object(), "TextExtra"), "");
}

TEST_F(ViewHealthInfoTest, OfflineShowsTheArticlesOfTheLastOnlineOpening) {
    // No network at all: the offline switch alone would be cleared by the reply of a call still under way.
    std::optional<test::ScopedReachability> offline;
    // Held in an optional so that the network can be taken away and given back several times
    // within one test.
    offline.emplace(engine::NetworkReachability::NotReachable);
    ViewHealthInfo* view = OpenArticles();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(ListState(view), ListStateMessage::State::Offline) << "nothing loaded in this run";
    // Offline the first tab is selected even with nothing to show, whereas a failed fetch leaves
    // the index at -1.
    EXPECT_EQ(view->m_nTabIndex, 0);
    EXPECT_TRUE(Titles(view).empty());
    EXPECT_EQ(BoardCalls(), 0u);
    Close(view);

    // Destroying the override brings the network back for the one opening that loads the articles.
    offline.reset();
    SetBoard();
    view = OpenArticles();
    ASSERT_NE(view, nullptr);
    Close(view);

    offline.emplace(engine::NetworkReachability::NotReachable);
    view = OpenArticles();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(ListState(view), ListStateMessage::State::Hidden);
    EXPECT_EQ(Titles(view), (std::vector<std::string>{"heat"}));
    Tab(view, 1);
    EXPECT_EQ(Titles(view), (std::vector<std::string>{"dose a", "dose b"}));
    // Still the single call of the online opening: the second offline opening was served from the
    // kept articles.
    EXPECT_EQ(BoardCalls(), 1u);
}

TEST_F(ViewHealthInfoTest, AFailedFetchSelectsNoTabAndLeavesEmptyTabsForLater) {
    // The last two replies contain an article that would fit the first tab, so a row appearing
    // would mean that rc or the list's type was not checked.
    const struct {
        const char* what;
        test::ScriptedReply reply;
    } cases[] = {
        {"empty", {200, ""}},
        {"not json", {200, "<response>[oops</response>"}},
        {"rc 0", {200, R"(<response>{"rc":"0","bbs_list":[{"_id":"1","type_v4":"1"}]}</response>)"}},
        {"list not an array",
         {200, R"(<response>{"rc":"1","bbs_list":{"_id":"1","type_v4":"1"}}</response>)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A good opening comes first, so that the failed one has loaded articles to replace.
        SetBoard();
        ViewHealthInfo* view = OpenArticles();
        ASSERT_NE(view, nullptr);
        Close(view);

        world.server.Override("GetBoardList_V3", c.reply);
        const size_t before = BoardCalls();
        // Opened without waiting for the list to settle, since no usable answer will fill it.
        view = Open<ViewHealthInfo>("ViewHealthInfo");
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(world.StepUntil([&] { return BoardCalls() > before; }));
        // The wait before this ends when the request is recorded; the frames leave time for the
        // reply to be handled.
        world.StepFrames(200);
        EXPECT_EQ(view->m_nTabIndex, -1) << "no tab before a good answer";
        EXPECT_TRUE(Titles(view).empty());
        EXPECT_TRUE(nav().IsShowPopupLoading()) << "the user closes it";
        // Nothing else closes the loading popup after a bad reply, so the test does it before
        // leaving the screen.
        nav().HidePopupLoading();
        Close(view);

        std::optional<test::ScopedReachability> offline;
        offline.emplace(engine::NetworkReachability::NotReachable);
        view = OpenArticles();
        ASSERT_NE(view, nullptr);
        // Empty and not Offline: the failed opening has replaced the earlier articles, so "heat"
        // is gone as well.
        EXPECT_EQ(ListState(view), ListStateMessage::State::Empty)
            << "the tree of the failed opening is empty";
        EXPECT_TRUE(Titles(view).empty()) << "the tree of the failed opening";
        Close(view);
        offline.reset();
        // Puts the board's normal answers back in place of the override, for the good opening of
        // the next case.
        boards.Install(world.server);
    }
}

TEST_F(ViewHealthInfoTest, ATapOpensThePageWithTheBannerAreaAndCountsTheView) {
    Row noUrl = Article("7", "no page", "1");
    noUrl.erase("bbs_url");
    Row script = Article("8", "script", "1");
    script["bbs_url"] = "javascript:alert(1)";
    // Four rows in a fixed order that the taps rely on: a normal page, one without an address, one
    // whose address is a script, and one whose id is not a number.
    boards.SetArticles({Article("6", "page", "1"), noUrl, script, Article("x9", "odd id", "1")});
    ViewHealthInfo* view = OpenArticles();
    ASSERT_NE(view, nullptr);
    std::vector<HScrollItem*> rows = Rows(view->m_scrollRect.Get());
    ASSERT_EQ(rows.size(), 4u);

    rows[1]->button()->onClick().Invoke();
    rows[2]->button()->onClick().Invoke();
    world.StepFrames(5);
    EXPECT_EQ(test::AppWorld::NameOf(nav().GetTopView()), "ViewHealthInfo")
        << "no page opens without an address";

    rows[0]->button()->onClick().Invoke();
    world.StepFrames(5);
    HView* web = nav().GetTopView();
    ASSERT_EQ(test::AppWorld::NameOf(web), "ViewWeb");
    EXPECT_EQ(web->Params.GetString("LoadUrl"), "https://example.org/bbs/6");
    EXPECT_EQ(web->Params.GetString("Title"), "page");
    EXPECT_TRUE(web->Params.GetBool("ShowAd"));
    engine::Object* banner = FindDeep(&web->object(), "AdBannerArea");
    ASSERT_NE(banner, nullptr);
    EXPECT_TRUE(banner->activeSelf());
    // The view count is sent separately from opening the page, so it may reach the server later.
    ASSERT_TRUE(world.StepUntil([&] { return !world.server.Calls("AddBoardViewCount_V2").empty(); }));
    EXPECT_EQ(world.server.Calls("AddBoardViewCount_V2")[0].Field("_id"), "6");

    // The list's rows are tapped again next, so the page on top of them is removed first.
    nav().PopView(web, true);
    world.StepFrames(5);
    rows[3]->button()->onClick().Invoke();
    world.StepFrames(50);
    EXPECT_EQ(test::AppWorld::NameOf(nav().GetTopView()), "ViewWeb") << "the page opens";
    world.StepFrames(200);
    EXPECT_EQ(world.server.Calls("AddBoardViewCount_V2").size(), 1u)
        << "an id that is no number counts nothing";
    // However slow the server: a count sent after it arrives after the one the odd id would have sent.
    nav().PopView(nav().GetTopView(), true);
    world.StepFrames(5);
    // Works as a fence: once this second count for id 6 has arrived, a count for x9 would have
    // arrived before it and would stand between the two.
    rows[0]->button()->onClick().Invoke();
    ASSERT_TRUE(world.StepUntil([&] { return world.server.Calls("AddBoardViewCount_V2").size() >= 2; }));
    std::vector<std::string> counted;
    // A call without an id is recorded as "?", so it fails the comparison instead of being
    // skipped.
    for (const test::ApiCall& call : world.server.Calls("AddBoardViewCount_V2"))
        counted.push_back(call.Field("_id").value_or("?"));
    EXPECT_EQ(counted, (std::vector<std::string>{"6", "6"})) << "an id that is no number counts nothing";
}

}  // namespace
