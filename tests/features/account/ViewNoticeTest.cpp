/*
 * Drives the notice screen through its buttons against a scripted server, seeded reminders and a
 * virtual clock, then reads back the rows it shows. A test seeds its data first, opens the screen,
 * lets the list settle and compares row texts, stored values and recorded calls. Tab 0 shows the
 * server's notices, cached for five minutes; tabs 1 and 2 show stored reminders, whose list is
 * held for ten seconds after a delete. The clock is moved by hand to cross both limits.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/core/controller/AppManager.h"
#include "app/core/settings/DataManager.h"
#include "framework/core/text/Contrast.h"
#include "framework/core/text/Language.h"
#include "framework/ui/lists/ListStateMessage.h"
#include "framework/ui/popups/PopupAlert.h"
#include "framework/ui/screens/HPopup.h"
#include "framework/ui/widgets/TabButtons.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "tests/features/account/SupportScreensFixture.h"
#include "tests/support/NetworkWorld.h"

using namespace vesko;

namespace {

using Row = test::AppServer::Row;

class ViewNoticeTest : public test::SupportScreensFixture {
protected:
    // The offline switch is static and outlives the fixture, so it is cleared here; left on, it
    // would carry over into the next test of the same process.
    void TearDown() override {
        AppManager::OFFLINE_MODE = false;
        SupportScreensFixture::TearDown();
    }
    // Returns null when the screen does not open, so callers assert on the result before using it.
    // Tests that look at the screen before its list has filled, or when it never fills, call Open
    // directly and skip the settling.
    ViewNotice* OpenNotices(HParams a_params = {}) {
        ViewNotice* view = Open<ViewNotice>("ViewNotice", std::move(a_params));
        if (view) Settle(view->m_scrollRect.Get());
        return view;
    }
    // The three frames let the screen go before the next one opens. Callers take a new pointer
    // from OpenNotices afterwards and do not use the old one again.
    void Close(ViewNotice* a_view) {
        a_view->OnBtnBack();
        world.StepFrames(3);
    }
    // The index is not checked, so it must be 0 to 2: 0 for the notices, 1 for reminders of type 0
    // and 2 for reminders of type 1.
    void Tab(ViewNotice* a_view, int a_nTab) {
        a_view->m_btnTab[static_cast<size_t>(a_nTab)]->onClick().Invoke();
        Settle(a_view->m_scrollRect.Get());
    }
    std::vector<std::string> Messages(ViewNotice* a_view) {
        return RowTexts(a_view->m_scrollRect.Get(), "TextMessage");
    }
    // Counts from the start of the test and not from the last opening, so the expected numbers add
    // up over several openings.
    size_t NoticeCalls() { return world.server.Calls("GetNoticeList_V2").size(); }
    // Answers the alert on top and lets the answer's work finish.
    void Answer(PopupAlert::ResultCode a_code) {
        // With no popup on top the alert stays null and the assertion reports it. A failed ASSERT
        // leaves only this helper; the calling test runs on.
        HPopup* popup = nav().GetCurPopup();
        PopupAlert* alert = popup ? popup->object().GetComponent<PopupAlert>() : nullptr;
        ASSERT_NE(alert, nullptr) << "no alert";
        // A code other than OK presses the cancel button.
        if (a_code == PopupAlert::ResultCode::OK)
            alert->OnBtnOK();
        else
            alert->OnBtnCancel();
        ASSERT_TRUE(world.StepUntil([&] { return nav().GetCurPopup() == nullptr; }));
        world.StepFrames(10);
    }
    // The arguments of the CancelAlarm calls in call order. A call without an argument still adds
    // an empty entry, so an empty result proves that nothing was cancelled.
    std::vector<std::string> Cancels() {
        std::vector<std::string> out;
        for (const auto& call : world.side().calls())
            if (call.func == "CancelAlarm") out.push_back(call.arg.value_or(""));
        return out;
    }
    // A row with no link and with browser "N", for tests where a tap on the row does not matter.
    // The link test writes its rows out in full.
    static Row Notice(const std::string& a_strId, const std::string& a_strMsg, const std::string& a_strDate) {
        return {{"_id", a_strId}, {"msg", a_strMsg}, {"date", a_strDate}, {"link_url", ""}, {"browser", "N"}};
    }
};

TEST_F(ViewNoticeTest, TheNoticesAreAskedOnceWithinFiveMinutesAndAgainAfterThem) {
    boards.SetNotices({Notice("1", "first", DateAgo(1))});
    ViewNotice* view = OpenNotices();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Messages(view), (std::vector<std::string>{"first"}));
    ASSERT_EQ(NoticeCalls(), 1u);
    const test::ApiCall call = world.server.Calls("GetNoticeList_V2")[0];
    EXPECT_EQ(call.Field("os"), "A");
    EXPECT_TRUE(call.Field("country").has_value());
    Close(view);

    // The server's list changes while the first one is cached, so the row text alone tells a
    // cached list ("first") from a new reply ("second").
    boards.SetNotices({Notice("2", "second", DateAgo(1))});
    // 4 * 60 + 50 = 290 seconds, ten short of the 300 the cache lasts. The margin leaves room for
    // the frames stepped while the screen opens.
    AdvanceWallClock(std::chrono::seconds(4 * 60 + 50));
    view = OpenNotices();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(NoticeCalls(), 1u) << "the cached notices within five minutes";
    EXPECT_EQ(Messages(view), (std::vector<std::string>{"first"}));
    Close(view);

    // 290 + 20 = 310 seconds since the first reply, past the limit of 300.
    AdvanceWallClock(std::chrono::seconds(20));
    view = OpenNotices();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(NoticeCalls(), 2u) << "expired: asked again";
    EXPECT_EQ(Messages(view), (std::vector<std::string>{"second"}));
}

TEST_F(ViewNoticeTest, RowsShowTheCalendarDateTheNewMarkAndStoreTheLastRowAsRead) {
    // 47 and 49 fall on either side of the limit for the new mark. The strings are kept so that
    // the expected dates are cut from exactly what the server sends.
    const std::string recent = DateAgo(47);
    const std::string old = DateAgo(49);
    // The ids run 9, 3, 7 on purpose: the last row (7) is neither the highest id nor the lowest,
    // so the stored read mark shows which rule picked it.
    boards.SetNotices(
        {Notice("9", "recent", recent), Notice("3", "old", old), Notice("7", "odd", "soon now")});
    ViewNotice* view = OpenNotices();
    ASSERT_NE(view, nullptr);
    const std::vector<HScrollItem*> rows = Rows(view->m_scrollRect.Get());
    ASSERT_EQ(rows.size(), 3u);
    // A date that reads is cut to its first ten characters, the day without the time. One that
    // does not read is shown whole and gets no new mark.
    const struct {
        const char* what;
        std::string date;
        bool isNew;
    } cases[] = {
        {"within NewBadgeHours", recent.substr(0, 10), true},
        {"older than NewBadgeHours", old.substr(0, 10), false},
        {"a date that does not read", "soon now", false},
    };
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(TextOf(&rows[i]->object(), "TextDate"), cases[i].date);
        EXPECT_EQ(NewShown(rows[i]), cases[i].isNew);
    }
    EXPECT_EQ(DataManager::GetInt("READ_LATEST_NOTICE_ID", 0), 7)
        << "the server's last row, not the highest id";
}

// The read mark has to move along with the rows as they are bound. If it were stored only once the
// list was complete, closing early would leave it at 0.
TEST_F(ViewNoticeTest, AListClosedDuringItsBuildKeepsTheReadMarkOfTheRowsItShowed) {
    std::vector<Row> notices;
    for (int i = 1; i <= 40; ++i)
        notices.push_back(Notice(std::to_string(i), "n" + std::to_string(i), DateAgo(1)));
    boards.SetNotices(notices);
    // The first opening builds the whole list, which shows that 40 is the mark of a finished build
    // and leaves the notices cached for the second opening.
    ViewNotice* view = OpenNotices();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(DataManager::GetInt("READ_LATEST_NOTICE_ID", 0), 40);
    Close(view);

    // Set back to 0 so that a mark found later can only come from the second, interrupted opening.
    DataManager::SetInt("READ_LATEST_NOTICE_ID", 0);
    // Pushed directly, because OpenNotices would wait for the list to settle and the half-built
    // state would be gone.
    HView* again = nav().PushView("ViewNotice");
    ASSERT_NE(again, nullptr);
    // Two frames are enough to start making rows but not to finish 40 of them; the check on
    // IsListUpdating below guards that balance if the build speed changes.
    world.StepFrame();
    world.StepFrame();
    ViewNotice* script = again->object().GetComponent<ViewNotice>();
    ASSERT_NE(script, nullptr);
    ASSERT_TRUE(script->m_scrollRect->IsListUpdating()) << "closed while its rows are still being made";
    // Gone at once, before the list can bind any further row.
    engine::Object::Destroy(&again->object());
    world.StepFrames(3);
    // Some rows were bound but not the last one, so the mark must lie between 1 and 39. The exact
    // number depends on how many rows a frame makes and is left open.
    const int mark = DataManager::GetInt("READ_LATEST_NOTICE_ID", 0);
    EXPECT_GT(mark, 0) << "the rows shown count as read";
    EXPECT_LT(mark, 40);
}

TEST_F(ViewNoticeTest, TheSubTitleNamesTheSelectedChildOrDropsItsFirstLine) {
    const std::string text = Language::GetString("msg_sub_title_fever_alarm");
    // The text has its [name] line first. Without a child everything up to and including the line
    // break goes: "For [name]\nNext" would leave "Next".
    const size_t lineEnd = text.find('\n');
    // Both positions are asserted first: with npos, the replace further down would throw instead
    // of failing with a message.
    ASSERT_NE(text.find("[name]"), std::string::npos);
    ASSERT_NE(lineEnd, std::string::npos);

    HParams params;
    params.SetInt("InitTab", 1);
    ViewNotice* view = OpenNotices(params);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->m_textComment->text(), text.substr(lineEnd + 1)) << "no child";
    Close(view);

    ASSERT_TRUE(
        world.SeedChild({{"_id", "-5"}, {"name", "Hana"}, {"birthday", "2024-01-01"}, {"gender", "F"}}));
    view = OpenNotices(params);
    ASSERT_NE(view, nullptr);
    std::string expected = text;
    // 6 is the length of "[name]". Just the placeholder is swapped, so the first line stays when a
    // child is selected.
    expected.replace(expected.find("[name]"), 6, "Hana");
    EXPECT_EQ(view->m_textComment->text(), expected);
    Tab(view, 0);
    EXPECT_EQ(view->m_textComment->text(), Language::GetString("msg_sub_title_notice"))
        << "a text without [name]";
}

TEST_F(ViewNoticeTest, EachReminderTabListsItsTypeStillAheadInIdOrder) {
    // The last argument is the distance from now in minutes, negative for the past. Ids 11 and 14
    // have type 0 and lie ahead, so tab 1 lists them; 12 is past and drops out; 13 has type 1 and
    // belongs to tab 2.
    ASSERT_TRUE(SeedReminder("11", 0, "re-check in an hour", 60));
    ASSERT_TRUE(SeedReminder("12", 0, "past re-check", -5));
    ASSERT_TRUE(SeedReminder("13", 1, "vaccination check", 120));
    ASSERT_TRUE(SeedReminder("14", 0, "reducer in two hours", 120));
    HParams params;
    params.SetInt("InitTab", 1);
    ViewNotice* view = OpenNotices(params);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Messages(view), (std::vector<std::string>{"re-check in an hour", "reducer in two hours"}));
    const std::vector<HScrollItem*> rows = Rows(view->m_scrollRect.Get());
    ASSERT_EQ(rows.size(), 2u);
    // Date and time together: 10 characters for the day, a separator and 8 for the time make 19.
    // Notices show only the first 10.
    EXPECT_EQ(TextOf(&rows[0]->object(), "TextDate").size(), 19u) << "the whole date";
    EXPECT_FALSE(NewShown(rows[0]));
    Tab(view, 2);
    EXPECT_EQ(Messages(view), (std::vector<std::string>{"vaccination check"}));
    EXPECT_EQ(NoticeCalls(), 0u) << "no notices asked without their tab";
}

TEST_F(ViewNoticeTest, ADeleteCancelsTheReminderAndHoldsTheListForTenSeconds) {
    ASSERT_TRUE(SeedReminder("21", 0, "keep", 60));
    ASSERT_TRUE(SeedReminder("22", 0, "delete me", 90));
    HParams params;
    params.SetInt("InitTab", 1);
    ViewNotice* view = OpenNotices(params);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(Messages(view).size(), 2u);

    // Reminders are listed in id order, so index 1 is id 22, "delete me". The rows are fetched
    // again before the second tap instead of keeping a pointer across frames.
    Rows(view->m_scrollRect.Get())[1]->button()->onClick().Invoke();
    world.StepFrames(3);
    Answer(PopupAlert::ResultCode::Cancel);
    EXPECT_EQ(Messages(view).size(), 2u) << "another answer deletes nothing";
    EXPECT_TRUE(Cancels().empty());

    Rows(view->m_scrollRect.Get())[1]->button()->onClick().Invoke();
    world.StepFrames(3);
    // A cast to a reference throws if the engine runs on another clock, so the test cannot go on
    // with a time it is unable to set.
    auto& clock = dynamic_cast<engine::VirtualClock&>(world.engine().clock());
    // Taken before the answer, so the hold cannot start earlier than this. It is the lower bound
    // used for the check inside the hold.
    const auto answered = clock.WallNow();
    Answer(PopupAlert::ResultCode::OK);
    // The row leaving the list and the cancel call reaching the native side may come in either
    // order, so both are awaited together.
    ASSERT_TRUE(world.StepUntil([&] { return Messages(view).size() == 1 && !Cancels().empty(); }));
    // The hold starts as the reload ends: after the answer, before the reload is seen.
    const auto reloaded = clock.WallNow();
    EXPECT_EQ(Messages(view), (std::vector<std::string>{"keep"}));
    EXPECT_EQ(Cancels(), (std::vector<std::string>{R"({"alarm_id":"22"})"}));

    // A row stored now shows only once the held list has expired. Frames stepped while the worker or the
    // screen is slow move the virtual clock on, by seconds on a busy machine, so the clock is put where the
    // check needs it, from the bounds of the hold's start; the tab reads the hold as it is pressed.
    ASSERT_TRUE(SeedReminder("23", 0, "new one", 120));
    Tab(view, 2);
    // The hold began at this moment or later, so at answered + 8 s at most 8 of its 10 seconds are
    // gone. This may turn the clock back if slow frames ran past that point.
    clock.SetWallTime(answered + std::chrono::seconds(8));
    Tab(view, 1);
    EXPECT_EQ(Messages(view), (std::vector<std::string>{"keep"})) << "within ten seconds: no database read";
    Tab(view, 2);
    // The hold began no later than reloaded, so 11 seconds after it at least 11 have passed and
    // the list is read again. The max keeps a clock that is already further on from being turned
    // back.
    clock.SetWallTime(std::max(clock.WallNow(), reloaded + std::chrono::seconds(11)));
    Tab(view, 1);
    EXPECT_EQ(Messages(view), (std::vector<std::string>{"keep", "new one"}));
}

TEST_F(ViewNoticeTest, AReminderRowWithoutANumericIdIsListedButAsksNothing) {
    ASSERT_TRUE(SeedReminder("x1", 0, "odd row", 60));
    HParams params;
    params.SetInt("InitTab", 1);
    ViewNotice* view = OpenNotices(params);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(Messages(view), (std::vector<std::string>{"odd row"}));
    Rows(view->m_scrollRect.Get())[0]->button()->onClick().Invoke();
    // Gives an alert time to appear; checked right after the tap, its absence would prove nothing.
    world.StepFrames(5);
    EXPECT_EQ(nav().GetCurPopup(), nullptr) << "no alert";
    EXPECT_TRUE(Cancels().empty());
    EXPECT_EQ(Messages(view), (std::vector<std::string>{"odd row"}));
}

TEST_F(ViewNoticeTest, TheFirstTabComesFromInitTabWithItsLookAndEvent) {
    // An index outside 0 to 2, such as 7 or -1, falls back to tab 0 and sends that tab's event,
    // the same as when the parameter is missing.
    const struct {
        const char* what;
        bool hasParam;
        int initTab;
        int shown;
        const char* event;
    } cases[] = {
        {"no param", false, 0, 0, "A_Notice"},           {"InitTab 2", true, 2, 2, "A_GeneralAlarm"},
        {"InitTab 1", true, 1, 1, "A_TemperatureAlarm"}, {"InitTab beyond the tabs", true, 7, 0, "A_Notice"},
        {"InitTab negative", true, -1, 0, "A_Notice"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The event log grows over the cases, so the ones from this opening are those after this
        // count.
        const size_t before = world.push().events().size();
        HParams params;
        if (c.hasParam) params.SetInt("InitTab", c.initTab);
        ViewNotice* view = OpenNotices(params);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->m_nTabIndex, c.shown);
        std::vector<std::string> events;
        // rfind with position 0 matches at the very start only, so this keeps the events that
        // begin with "A_" and drops other events of the opening.
        for (size_t i = before; i < world.push().events().size(); ++i)
            if (world.push().events()[i].rfind("A_", 0) == 0) events.push_back(world.push().events()[i]);
        EXPECT_EQ(events, (std::vector<std::string>{c.event}));
        for (int i = 0; i < ViewNotice::kTabCount; ++i) {
            engine::Button* tab = view->m_btnTab[static_cast<size_t>(i)].Get();
            const bool selected = i == c.shown;
            // The selected tab cannot be pressed again; the other two can.
            EXPECT_EQ(tab->interactable(), !selected) << i;
            engine::Image* image = tab->object().GetComponent<engine::Image>();
            const engine::Color text = tab->object().GetComponentInChildren<engine::Text>(true)->color();
            EXPECT_EQ(image->color(), selected ? engine::Color::White() : tab_buttons::kOffFill) << i;
            EXPECT_EQ(text, selected ? engine::Color::Black() : tab_buttons::kOffText) << i;
            EXPECT_GE(contrast::Ratio(text, image->color()), 4.5) << i << ": the label reads on its tab";
        }
        // kTabCount is one past the last valid index, the nearest value that must be ignored.
        view->OnBtnTab(ViewNotice::kTabCount);
        EXPECT_EQ(view->m_nTabIndex, c.shown) << "no such tab";
        Close(view);
    }
}

TEST_F(ViewNoticeTest, ATappedNoticeOpensTheBrowserOrTheMessageView) {
    boards.SetNotices({
        {{"_id", "1"},
         {"msg", "outside"},
         {"date", DateAgo(1)},
         {"link_url", "https://example.org/a"},
         {"browser", "Y"}},
        {{"_id", "2"},
         {"msg", "inside"},
         {"date", DateAgo(1)},
         {"link_url", "https://example.org/b"},
         {"browser", "N"}},
        {{"_id", "3"},
         {"msg", "local file"},
         {"date", DateAgo(1)},
         {"link_url", "file:///etc/passwd"},
         {"browser", "Y"}},
    });
    ViewNotice* view = OpenNotices();
    ASSERT_NE(view, nullptr);
    std::vector<HScrollItem*> rows = Rows(view->m_scrollRect.Get());
    ASSERT_EQ(rows.size(), 3u);

    // The file link is tapped before the https one. Once the https address has been opened, a file
    // link let through would be in the list as well, so waiting for one entry covers both taps.
    rows[2]->button()->onClick().Invoke();
    rows[0]->button()->onClick().Invoke();
    world.StepFrames(5);
    ASSERT_TRUE(world.StepUntil([&] { return !world.Opened().empty(); }));
    EXPECT_EQ(world.Opened(), (std::vector<std::string>{"https://example.org/a"}))
        << "only http and https go out";
    EXPECT_EQ(test::AppWorld::NameOf(nav().GetTopView()), "ViewNotice");

    // Browser "N" keeps the link inside the app: the message view gets the text and the address as
    // parameters.
    rows[1]->button()->onClick().Invoke();
    world.StepFrames(3);
    HView* message = nav().GetTopView();
    ASSERT_EQ(test::AppWorld::NameOf(message), "ViewPushMessage");
    EXPECT_EQ(message->Params.GetString("Message"), "inside");
    EXPECT_EQ(message->Params.GetString("LoadUrl"), "https://example.org/b");
    EXPECT_EQ(message->Params.GetString("Title"), Language::GetString("PUSH_VIEW_TITLE"));
    EXPECT_TRUE(message->Params.GetBool("WebPageBack"));
}

TEST_F(ViewNoticeTest, ABadReplyChangesNoRowsAndLeavesTheLoadingPopup) {
    // Each reply fails at another point: no body, no JSON, a refusing rc although rows are
    // present, a list of the wrong type, and an HTTP error. None of them may add a row or fill the
    // cache.
    const struct {
        const char* what;
        test::ScriptedReply reply;
    } cases[] = {
        {"empty", {200, ""}},
        {"not json", {200, "<response>not json</response>"}},
        {"rc 0", {200, R"(<response>{"rc":"0","notice_list":[{"_id":"1","msg":"x"}]}</response>)"}},
        {"list not an array",
         {200, R"(<response>{"rc":"1","notice_list":{"_id":"1","msg":"x"}}</response>)"}},
        {"an error text", {500, "Error : 500"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        world.server.Override("GetNoticeList_V2", c.reply);
        ViewNotice* view = Open<ViewNotice>("ViewNotice");
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(world.StepUntil([&] { return !world.server.Calls("GetNoticeList_V2").empty(); }));
        // A long wait, so that a row added late or a popup closed late would still be noticed.
        world.StepFrames(200);
        EXPECT_TRUE(Rows(view->m_scrollRect.Get()).empty());
        EXPECT_TRUE(nav().IsShowPopupLoading()) << "the user closes it";
        EXPECT_EQ(view->m_dataList["1"].Count(), 0);
        // The screen leaves the popup up after a bad reply, so it is taken down here as the user
        // would do it.
        nav().HidePopupLoading();
        Close(view);
        // A failed call can turn the offline switch on; left on, it would carry over into the next
        // case.
        AppManager::OFFLINE_MODE = false;
    }
}

TEST_F(ViewNoticeTest, ALateNoticeReplyFillsTheCacheButNotTheReminderTabOnShow) {
    ASSERT_TRUE(SeedReminder("41", 0, "reminder", 60));
    world.server.Override(
        "GetNoticeList_V2",
        test::ScriptedReply{.body = test::BoardFake::Reply("notice_list", {Notice("5", "late", DateAgo(1))}),
                            .hold = true});
    ViewNotice* view = Open<ViewNotice>("ViewNotice");
    ASSERT_NE(view, nullptr);
    // Waits until the request is held at the server, so the tab changes while the reply is truly
    // outstanding.
    ASSERT_TRUE(world.StepUntil([&] { return world.server.loopback().HeldCount() >= 1; }));
    nav().HidePopupLoading();
    Tab(view, 1);
    ASSERT_EQ(Messages(view), (std::vector<std::string>{"reminder"}));
    world.server.loopback().Release();
    // m_dataList["1"] holds the notices whichever tab is on show, so its count tells when the late
    // reply has been taken in.
    ASSERT_TRUE(world.StepUntil([&] { return view->m_dataList["1"].Count() == 1; }));
    world.StepFrames(20);
    EXPECT_EQ(Messages(view), (std::vector<std::string>{"reminder"})) << "the tab on show keeps its rows";
    Tab(view, 0);
    EXPECT_EQ(Messages(view), (std::vector<std::string>{"late"}));
    EXPECT_EQ(NoticeCalls(), 1u) << "from the cache";
}

TEST_F(ViewNoticeTest, OfflineTheTextShowsAndTabsOnlyChangeTheirLook) {
    // A reminder that would be listed online, so the empty list further down shows that offline
    // the tab does not load even stored rows.
    ASSERT_TRUE(SeedReminder("31", 0, "ahead", 60));
    // No network at all: the offline switch alone would be cleared by the reply of a call still under way.
    test::ScopedReachability offline(engine::NetworkReachability::NotReachable);
    ViewNotice* view = Open<ViewNotice>("ViewNotice");
    ASSERT_NE(view, nullptr);
    world.StepFrames(20);
    EXPECT_EQ(ListStateMessage::StateOf(&view->m_scrollRect->object()), ListStateMessage::State::Offline);
    Tab(view, 1);
    EXPECT_EQ(view->m_nTabIndex, 1);
    EXPECT_FALSE(view->m_btnTab[1]->interactable());
    // The tab's event is sent offline too, although no list is loaded.
    EXPECT_EQ(Events().back(), "A_TemperatureAlarm");
    EXPECT_TRUE(Rows(view->m_scrollRect.Get()).empty()) << "no list loaded offline";
    EXPECT_FALSE(nav().IsShowPopupLoading());
    EXPECT_EQ(NoticeCalls(), 0u);
}

}  // namespace
