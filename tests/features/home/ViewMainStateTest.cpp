/*
 * Stores readings, doses, episodes and assessments for a child, refreshes the main screen and
 * checks what it shows and what it writes back. Expected times follow from the fixture's clock:
 * Ago gives a date so many minutes before it, and the clock stands at 10:05 unless a test moves
 * it. ViewMainStateTest covers the results of finished refreshes, while ViewMainWorkerReadTest,
 * built on its helpers, covers refreshes still reading on a worker when the child changes or the
 * screen closes. A stored row reaches the labels through a refresh, so tests write rows first and
 * refresh after.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "app/core/settings/DataManager.h"
#include "tests/features/home/MainScreenFixture.h"
#include "tests/support/HeldWorkers.h"

using namespace vesko;

namespace {

class ViewMainStateTest : public test::MainScreenFixture {
protected:
    // The open episode of child 7, started five days ago.
    void AddOpenEpisode() {
        // The empty data_2 is what makes the episode open; data_1 repeats the row's own date as
        // the start. The raw strings carry the quotes of the JSON, and the date is spliced in
        // between.
        AddRecord(7, Ago(5 * 1440), R"("data_1":")" + Ago(5 * 1440) + R"(","data_2":"")");
    }
    static HKeyValueDataNode::Ptr Episode() {
        HKeyValueData rows = Rows(7);
        // Null when no row is stored; Member turns that into "none", so a missing row cannot pass
        // for an open episode, whose data_2 is empty.
        return rows.Count() > 0 ? rows[0] : nullptr;
    }
    static std::string Member(const HKeyValueDataNode::Ptr& a_row, const char* a_szKey) {
        return a_row ? DiagnosisQuery::Member(*a_row, a_szKey) : "none";
    }
};

TEST_F(ViewMainStateTest, AnOpenEpisodeClosesOnlyOnceNoRecentReadingReachesTheThresholds) {
    struct Reading {
        double minutesAgo;
        const char* value;
        int pos;
        // The unit counts: 101.0 F is about 38.3 C and reaches the ear's threshold, 99.0 F is
        // about 37.2 C and does not.
        const char* unit;
    };
    struct Case {
        const char* name;
        std::vector<Reading> readings;
        // The end date as minutes ago; none: stays open; -1: the episode's own start.
        std::optional<double> endAgo;
    };
    // Two rules meet here. A reading of the last four days that reaches its threshold keeps the
    // episode open, so 38.0 at the ear three days ago is enough. Otherwise the episode ends at its
    // newest reading above the threshold, or at its own start when there is none: 38.6 taken 5 *
    // 1440 - 60 = 7140 minutes ago gives an end one hour after the start, while exactly 38.0 from
    // 5820 minutes ago is not above and falls back to the start.
    const Case cases[] = {
        {"38.2 at the ear 3 days ago", {{3 * 1440, "38.2", 0, "C"}}, std::nullopt},
        {"newest fever 38.6 five days ago",
         {{5 * 1440 - 60, "38.6", 0, "C"}, {1440, "37.0", 0, "C"}},
         5 * 1440 - 60},
        {"nothing above the thresholds", {{6 * 1440, "37.0", 0, "C"}}, -1},
        {"101.0 F at the ear counts", {{2 * 1440, "101.0", 0, "F"}}, std::nullopt},
        {"99.0 F at the ear does not", {{2 * 1440, "99.0", 0, "F"}}, -1},
        {"exactly 38.0 at the ear within 4 days", {{3 * 1440, "38.0", 0, "C"}}, std::nullopt},
        {"exactly 38.0 older than 4 days is no end", {{4 * 1440 + 60, "38.0", 0, "C"}}, -1},
        {"37.4 at the armpit counts", {{1440, "37.4", 1, "C"}}, std::nullopt},
        {"a value that is no number is left out", {{1440, "hot", 0, "C"}}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearRecords();
        AddOpenEpisode();
        for (const Reading& r : c.readings) AddReading(Ago(r.minutesAgo), r.value, r.pos, r.unit);
        ViewMain* view = ViewMain::current() ? ViewMain::current() : Open();
        ASSERT_NE(view, nullptr);
        Refresh(*view);
        const HKeyValueDataNode::Ptr episode = Episode();
        if (!c.endAgo) {
            EXPECT_EQ(Member(episode, "data_2"), "");
            continue;
        }
        const std::string expected = *c.endAgo < 0 ? Ago(5 * 1440) : Ago(*c.endAgo);
        EXPECT_EQ(Member(episode, "data_2"), expected);
        EXPECT_EQ(Member(episode, "is_modified"), "Y") << "marked for upload";
    }
}

TEST_F(ViewMainStateTest, AClosedEpisodeIsLeftAsItIs) {
    AddRecord(7, Ago(5 * 1440), R"("data_1":")" + Ago(5 * 1440) + R"(","data_2":")" + Ago(4 * 1440) + "\"");
    ViewMain* view = Open();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Member(Episode(), "data_2"), Ago(4 * 1440));
    // No upload mark either: a refresh that rewrote the same end date would pass the check above
    // and still mark the row.
    EXPECT_NE(Member(Episode(), "is_modified"), "Y");
}

TEST_F(ViewMainStateTest, TheAdviceFollowsTheNextMeasureClassUnlessADoseWasGivenWithinTwoHours) {
    struct Case {
        const char* gaps;
        const char* fresh;  // the reading 30 minutes old
        const char* stale;  // the reading 5 hours old
    };
    const std::string next = "ko msg_next_fevet_time ";
    const std::string over = "ko msg_over_time";
    // The clock stands at 10:05, so the fresh reading is from 09:35 and the stale one from 05:05.
    // Class 1 adds four hours to the reading (13:35), class 2 two (11:35), class 3 one (10:35) and
    // class 6 half an hour (10:05). Even four hours after 05:05 is 09:05 and already past, which
    // is why those rows leave stale null and expect the over-time text. Classes 0, 4 and 5 give a
    // fixed text at both ages, and 9 leaves the label empty.
    const Case cases[] = {
        {"0", "ko normality_fever", "ko normality_fever"},
        {"1", "오후 01:35", nullptr},
        {"2", "오전 11:35", nullptr},
        {"3", "오전 10:35", nullptr},
        {"4", "ko emergency_fever", "ko emergency_fever"},
        {"5", "ko recheck_fever", "ko recheck_fever"},
        {"6", "오전 10:05", nullptr},
        {"9", "", ""},
    };
    ViewMain* view = Open();
    ASSERT_NE(view, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("sensing_gaps ") + c.gaps);
        SetChildMember("sensing_gaps", c.gaps);
        for (const bool fresh : {true, false}) {
            ClearRecords();
            AddReading(Ago(fresh ? 30 : 300), "38.5");
            Refresh(*view);
            std::string expected = fresh ? c.fresh : (c.stale ? c.stale : over);
            // Both 오전 and 오후 begin with 오, so a row that holds a clock time gets the message
            // prefix here, and the fixed texts stay as they are.
            if (expected.rfind("오", 0) == 0) expected = next + expected;
            EXPECT_EQ(TextOf(*view, "TextMeasureHistory"), expected) << (fresh ? "30 minutes" : "5 hours");
            EXPECT_EQ(TextOf(*view, "TextRecentTemp"), "38.5<size=100>℃</size>");
            EXPECT_TRUE(view->existRecentReport());
            EXPECT_EQ(view->noticeTabIndex(), 1);
        }
    }

    SetChildMember("sensing_gaps", "3");
    ClearRecords();
    AddReading(Ago(30), "38.5");
    // The dose at 09:05 sets the next time to two hours later, 11:05, in place of the 10:35 that
    // class 3 gives for the reading of 09:35.
    AddDose(Ago(60), "5", 1);
    Refresh(*view);
    EXPECT_EQ(TextOf(*view, "TextMeasureHistory"), next + "오전 11:05") << "a dose an hour ago";
    EXPECT_EQ(TextOf(*view, "TextMedicineHistory"), "ko msg_reducer_time\n오전 09:05");
}

TEST_F(ViewMainStateTest, ADoseOfLastNightCountsNoMoreAfterMidnight) {
    // The clock moves first, because the dates below are counted from it: the reading falls at
    // 00:00, and the dose, though only an hour old, on the day before.
    m_now = DateTime(2026, 12, 19, 0, 30, 0);
    SetChildMember("sensing_gaps", "3");
    AddReading(Ago(30), "38.5");
    AddDose(At(DateTime(2026, 12, 18, 23, 30, 0)), "5", 1);
    ViewMain* view = Open();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(TextOf(*view, "TextMeasureHistory"), "ko msg_next_fevet_time 오전 01:00")
        << "not the dose's 01:30";
    EXPECT_EQ(TextOf(*view, "TextMedicineHistory"), "ko msg_null_reducer");
    EXPECT_EQ(TextOf(*view, "TextMedicine01"), "0.0 / 22.0 ml");
    EXPECT_EQ(GaugeOf(*view, "GaugeMedicine01")->fillAmount(), 0.f);
}

TEST_F(ViewMainStateTest, AReadingOlderThanTwelveHoursShowsNoneAndItsControlsDoNothing) {
    stubs.Add(*Navigation::current(), "ViewResult");
    stubs.Add(*Navigation::current(), "ViewNotice");
    AddReading(Ago(13 * 60), "38.5");
    AddRecord(3, Ago(13 * 60), R"("data_1":"3_0_0_0_0_0_0_0_0")");
    ViewMain* view = Open();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(TextOf(*view, "TextRecentTemp"), "0.0℃");
    EXPECT_EQ(TextOf(*view, "TextMeasureHistory"), "ko msg_null_fever");
    EXPECT_FALSE(view->existRecentReport());
    EXPECT_EQ(view->noticeTabIndex(), -1);
    EXPECT_FALSE(view->Buttons["BtnRecentReport"]->object().activeSelf()) << "no mark without a reading";
    EXPECT_FALSE(view->Buttons["TextRecentReport"]->object().activeSelf());
    // onClick is invoked even though the mark is hidden, so the handlers themselves have to do
    // nothing when there is no recent reading.
    view->Buttons["BtnRecentReport"]->onClick().Invoke();
    view->Buttons["BtnMeasureHistory"]->onClick().Invoke();
    world.engine.StepPasses(3);
    EXPECT_EQ(stubs.Count("ViewResult"), 0);
    EXPECT_EQ(stubs.Count("ViewNotice"), 0);

    // The assessment of 13 hours ago is still stored and must not be taken for one of the new
    // reading; the mark comes back below once a row with the reading's own date exists.
    AddReading(Ago(10), "38.1");
    Refresh(*view);
    EXPECT_FALSE(view->Buttons["BtnRecentReport"]->object().activeSelf())
        << "the reading shown was never assessed: no level";
    AddRecord(3, Ago(10), R"("data_1":"3_0_0_0_0_0_0_0_0")");
    Refresh(*view);
    EXPECT_TRUE(view->Buttons["BtnRecentReport"]->object().activeSelf());
    EXPECT_TRUE(view->Buttons["TextRecentReport"]->object().activeSelf());
    view->Buttons["BtnRecentReport"]->onClick().Invoke();
    view->Buttons["BtnMeasureHistory"]->onClick().Invoke();
    world.engine.StepPasses(3);
    ASSERT_EQ(stubs.Count("ViewResult"), 1) << "with a reading of the last 12 hours";
    const auto* item = stubs.Last("ViewResult")->bag().TryGet<HKeyValueDataNode::Ptr>("DataItem");
    ASSERT_TRUE(item && *item);
    EXPECT_EQ(DiagnosisQuery::Member(**item, "data_1"), "3_0_0_0_0_0_0_0_0");
    ASSERT_EQ(stubs.Count("ViewNotice"), 1);
    EXPECT_EQ(stubs.Last("ViewNotice")->bag().GetInt("InitTab"), 1);
}

TEST_F(ViewMainStateTest, TheGaugesShowTodaysAmountsAgainstTheDailyMaxima) {
    struct Dose {
        const char* ml;
        // 1 is acetaminophen, which fills the first gauge; 2 is ibuprofen and 3 dexibuprofen,
        // which share the second.
        int kind;
    };
    struct Case {
        const char* name;
        const char* birthday;
        // Weight 0 gives a daily maximum of 0; the fill must then be 0 and not the result of a
        // division by it.
        const char* weight;
        std::vector<Dose> doses;
        const char* label1;
        const char* label2;
        float fill1;
        float fill2;
        // True only above the maximum: 12 + 10 = 22 ml fills the gauge of 22 ml and keeps the
        // normal colour, while 15 + 10 = 25 ml is held at a full gauge and changes the colour.
        bool over1;
        // The single name shows when just one of kinds 2 and 3 was given today, the joint name
        // with both or neither.
        const char* name2;
    };
    // For the child of 10 kg the gauges count millilitres, 5 of 22 giving a fill of 5 / 22. For
    // the child of 12 years they count milligrams: 10 ml of kind 3 is 120 of 600 mg, a fill of
    // 0.2, and 10 ml of kind 2 is 200 of 800 mg, a fill of 0.25. Given together the two have
    // different maxima, so their shares are added and shown in percent, 0.25 + 0.2 = 45 %.
    const Case cases[] = {
        {"10 kg, 5 ml acetaminophen",
         "2024-12-18 00:00:00",
         "10",
         {{"5", 1}},
         "5.0 / 22.0 ml",
         "0.0 / 20.0 ml",
         5.f / 22.f,
         0,
         false,
         "ko ibuprofen_decsybuprofen_main"},
        {"10 kg, over the maximum",
         "2024-12-18 00:00:00",
         "10",
         {{"15", 1}, {"10", 1}},
         "25.0 / 22.0 ml",
         "0.0 / 20.0 ml",
         1,
         0,
         true,
         "ko ibuprofen_decsybuprofen_main"},
        {"10 kg, exactly the maximum is not over it",
         "2024-12-18 00:00:00",
         "10",
         {{"12", 1}, {"10", 1}},
         "22.0 / 22.0 ml",
         "0.0 / 20.0 ml",
         1,
         0,
         false,
         "ko ibuprofen_decsybuprofen_main"},
        {"12 years, ibuprofen and dexibuprofen",
         "2014-12-01 00:00:00",
         "40",
         {{"10", 2}, {"10", 3}},
         "0 / 1000 mg",
         "45 / 100 %",
         0,
         0.45f,
         false,
         "ko ibuprofen_decsybuprofen_main"},
        {"12 years, dexibuprofen alone",
         "2014-12-01 00:00:00",
         "40",
         {{"10", 3}},
         "0 / 1000 mg",
         "120 / 600 mg",
         0,
         0.2f,
         false,
         "ko decsybuprofen_type"},
        {"12 years, ibuprofen alone",
         "2014-12-01 00:00:00",
         "40",
         {{"10", 2}},
         "0 / 1000 mg",
         "200 / 800 mg",
         0,
         0.25f,
         false,
         "ko ibuprofen_type"},
        {"weight 0",
         "2024-12-18 00:00:00",
         "0",
         {{"5", 1}},
         "0 / 0 ml",
         "0 / 0 ml",
         0,
         0,
         false,
         "ko ibuprofen_decsybuprofen_main"},
    };
    ViewMain* view = Open();
    ASSERT_NE(view, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetChildMember("birthday", c.birthday);
        SetChildMember("weight", c.weight);
        ClearRecords();
        for (const Dose& d : c.doses) AddDose(Ago(30), d.ml, d.kind);
        Refresh(*view);
        EXPECT_EQ(TextOf(*view, "TextMedicine01"), c.label1);
        EXPECT_EQ(TextOf(*view, "TextMedicine02"), c.label2);
        Gauge* first = GaugeOf(*view, "GaugeMedicine01");
        Gauge* second = GaugeOf(*view, "GaugeMedicine02");
        ASSERT_TRUE(first && second);
        EXPECT_NEAR(first->fillAmount(), c.fill1, 1e-4);
        EXPECT_NEAR(second->fillAmount(), c.fill2, 1e-4);
        EXPECT_EQ(first->_FillImage.Get()->color(), Colors::GetColor(c.over1 ? "F16960" : "F7C151"));
        EXPECT_EQ(second->_FillImage.Get()->color(), Colors::GetColor("F7C151"));
        EXPECT_EQ(TextOf(*view, "TextMedicineName02"), c.name2);
    }
}

TEST_F(ViewMainStateTest, TheSecondReducersNameIsRightAtTheFirstOpeningAndAfterALanguageChange) {
    struct Case {
        int kind;
        const char* name;
    };
    for (const Case& c : {Case{2, "ko ibuprofen_type"}, Case{3, "ko decsybuprofen_type"}}) {
        SCOPED_TRACE(c.name);
        SetChildMember("birthday", "2014-12-01 00:00:00");
        SetChildMember("weight", "40");
        ClearRecords();
        AddDose(Ago(30), "10", c.kind);
        ViewMain* view = Open();
        ASSERT_NE(view, nullptr);
        world.engine.StepPasses(3);  // the labels' own first frame has passed
        EXPECT_EQ(TextOf(*view, "TextMedicineName02"), c.name) << "the first opening, with no refresh";
        Navigation::current()->UpdateLanguage();
        EXPECT_EQ(TextOf(*view, "TextMedicineName02"), c.name) << "a language change keeps the kind";
        Navigation::current()->PopViewAll(true);
        // The next round opens a new screen, so the old one and its syncs must be gone first, or
        // ViewMain::current could still give the closed one.
        ASSERT_TRUE(world.StepUntil([] { return ViewMain::SyncsRunning() == 0 && !ViewMain::current(); }));
    }
}

TEST_F(ViewMainStateTest, WithoutAChildOnlyTheAddChildAreaShows) {
    ASSERT_TRUE(diary().DeleteQuery("1=1", "md_baby"));
    model().DataCache.UpdateBabyListCache();
    model().DataCache.SetSelBabyID(0);
    HView* pushed = Navigation::current()->PushView("ViewMain");
    ASSERT_NE(pushed, nullptr);
    // Pushing only starts the opening, so current and isInit are waited for before the view is
    // touched. The three passes after that give a wrongly started fever refresh time to be
    // counted.
    ASSERT_TRUE(world.StepUntil([] { return ViewMain::current() && ViewMain::current()->isInit(); }));
    world.engine.StepPasses(3);
    ViewMain& view = *ViewMain::current();
    EXPECT_TRUE(Shown(view, "InputBoxNoChild"));
    EXPECT_FALSE(Shown(view, "InputBoxDefault"));
    EXPECT_EQ(view.feverRefreshes(), 0) << "no fever part without a child";
}

TEST_F(ViewMainStateTest, TheFirstActivationSelectsTheFirstChildAndShowsItsName) {
    model().DataCache.SetSelBabyID(0);
    ViewMain* view = Open();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(model().DataCache.SelBabyID(), 7);
    EXPECT_EQ(view->viewBabyID(), 7);
    EXPECT_EQ(TextOf(*view, "TextBabyName"), "a");
    EXPECT_TRUE(Shown(*view, "InputBoxDefault"));
    EXPECT_FALSE(Shown(*view, "InputBoxNoChild"));
    EXPECT_FALSE(Shown(*view, "CanvasReducerInfo"));
    EXPECT_FALSE(Shown(*view, "TextTitle")) << "outside Korea the title picture";
    EXPECT_TRUE(Shown(*view, "ImgTitleBeta"));
}

TEST_F(ViewMainStateTest, TheMenuMarkShowsWhileANoticeOrArticleIsNew) {
    struct Case {
        const char* name;
        const char* notice;
        const char* articles;
        bool shown;
    };
    const std::string today = Ago(60);
    const std::string old = "2020-01-01 00:00:00";
    // A value that ends in a quote is cut off inside its DATE and gets today's date in the loop;
    // the old notice ends in a brace and is used as it is. The notice is one object and the
    // articles are an array, hence the two different endings.
    const Case cases[] = {
        {"nothing new", "", "", false},
        {"a new notice", R"({"ID":"5","DATE":")", "", true},
        {"an old notice", R"({"ID":"5","DATE":"2020-01-01 00:00:00"})", "", false},
        {"a new article", "", R"([{"ID":"3","DATE":")", true},
    };
    ViewMain* view = Open();
    ASSERT_NE(view, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string notice = c.notice;
        if (!notice.empty() && notice.back() == '"') notice += today + "\"}";
        std::string articles = c.articles;
        if (!articles.empty() && articles.back() == '"') articles += today + "\"}]";
        model().appValue.SetChild("LATEST_NOTICE_ITEM", notice);
        model().appValue.SetChild("LATEST_HEALTHINFO_ITEM", articles);
        view->UpdateBadge();
        EXPECT_EQ(Shown(*view, "MenuNew"), c.shown);
    }
}

}  // namespace

namespace {

class ViewMainWorkerReadTest : public ViewMainStateTest {
protected:
    // Child 8 ("b") beside child 7, with one reading of its own.
    void AddSecondChild(const std::string& a_strReadingAt, const std::string& a_strValue) {
        ASSERT_TRUE(diary().FromBabyDataString(R"({"_id":"8","name":"b","birthday":"2024-12-18 00:00:00",)"
                                               R"("weight":"10","is_delete":"0","last_update_de":")" +
                                               Ago(60) + "\"}"));
        ASSERT_TRUE(diary().FromMDDataString(R"({"_id":"9001","baby_id":"8","type":"1","date":")" +
                                             a_strReadingAt + R"(","last_update_de":")" + a_strReadingAt +
                                             R"(","data_1":")" + a_strValue +
                                             R"(","data_2":"C","data_4":"0"})"));
        model().DataCache.UpdateBabyListCache();
    }
};

// A refresh of the shown child reads on a worker: the values shown stay until its answer, and an answer for
// a screen closed meanwhile writes nothing (the episode it would have closed stays open).
TEST_F(ViewMainWorkerReadTest, TheShownValuesStayUntilTheAnswerAndAClosedScreensAnswerDoesNothing) {
    AddReading(Ago(30), "38.4");
    ViewMain* view = Open();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(TextOf(*view, "TextRecentTemp"), "38.4<size=100>℃</size>");

    AddReading(Ago(10), "37.6");
    Refresh(*view);
    EXPECT_EQ(TextOf(*view, "TextRecentTemp"), "37.6<size=100>℃</size>") << "the worker's answer shows";

    AddReading(Ago(5), "36.9");
    view->UpdateView();
    EXPECT_EQ(TextOf(*view, "TextRecentTemp"), "37.6<size=100>℃</size>") << "no blank while it reads";
    ASSERT_TRUE(world.StepUntil([&] { return view->refreshesRunning() == 0; }));
    EXPECT_EQ(TextOf(*view, "TextRecentTemp"), "36.9<size=100>℃</size>");

    // Nothing above the thresholds in four days: the answer would close the episode at its start.
    ClearRecords();
    AddOpenEpisode();
    AddReading(Ago(6 * 1440), "37.0");
    view->UpdateView();
    // Closed right after the refresh started, with no step between, so the answer cannot have been
    // applied yet.
    Navigation::current()->PopViewAll(true);
    world.engine.DrainWorkers();
    ASSERT_TRUE(world.StepUntil([] { return ViewMain::current() == nullptr; }));
    // The refresh's task went with the screen: what is left is the worker's read, and any write a refresh
    // issued before the close; both have landed once the workers are drained.
    world.engine.DrainWorkers();
    EXPECT_EQ(Member(Episode(), "data_2"), "") << "a closed screen's answer closes no episode";
    EXPECT_NE(Member(Episode(), "is_modified"), "Y");
}

// A worker's answer for the child shown before a change of child never replaces the new child's values.
TEST_F(ViewMainWorkerReadTest, AnAnswerForTheChildShownBeforeAChangeIsDropped) {
    AddReading(Ago(30), "38.4");
    AddDose(Ago(40), "5", 1);
    AddSecondChild(Ago(20), "36.5");
    ViewMain* view = Open();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(TextOf(*view, "TextRecentTemp"), "38.4<size=100>℃</size>");
    const std::string child7Dose = TextOf(*view, "TextMedicine01");

    view->UpdateView();  // child 7's refreshes on a worker
    // The order makes the race: child 7's read is under way when the selection changes, and child
    // 8's values are shown at once, so the older answer arrives after the newer values.
    model().DataCache.SetSelBabyID(8);
    view->UpdateView();  // child 8's, in the frame
    EXPECT_EQ(TextOf(*view, "TextRecentTemp"), "36.5<size=100>℃</size>");
    const std::string child8Dose = TextOf(*view, "TextMedicine01");
    ASSERT_NE(child8Dose, child7Dose) << "child 8 has no dose today";
    // Child 8's later refreshes would cover a wrong value again: every frame is looked at.
    int framesShowingChild7 = 0;
    ASSERT_TRUE(world.StepUntil([&] {
        if (TextOf(*view, "TextRecentTemp") != "36.5<size=100>℃</size>" ||
            TextOf(*view, "TextMedicine01") != child8Dose)
            ++framesShowingChild7;
        return view->refreshesRunning() == 0;
    }));
    EXPECT_EQ(framesShowingChild7, 0) << "child 7's answer came late";
    EXPECT_EQ(view->viewBabyID(), 8);
    EXPECT_EQ(TextOf(*view, "TextRecentTemp"), "36.5<size=100>℃</size>");
}

// A refresh whose task goes with the screen while its read waits for a worker has ended: the count of running
// refreshes (which tests and the screen's callers wait on) comes back to none.
TEST_F(ViewMainWorkerReadTest, ARefreshStoppedWithTheScreenWhileItReadsCountsAsEnded) {
    AddReading(Ago(30), "38.4");
    ViewMain* view = Open();
    ASSERT_NE(view, nullptr);
    // Every worker held, so both reads are still queued when the screen goes.
    test::HeldWorkers workers;
    // A worker still free would take a read and could finish it, so the test waits until the
    // helper holds them all.
    ASSERT_TRUE(world.StepUntil([&] { return workers.held(); }));
    const int before = view->refreshesRunning();
    view->UpdateView();
    EXPECT_EQ(view->refreshesRunning(), before + 2) << "the fever and reducer reads wait";
    // Deactivating the object stops its tasks, so the refreshes will never reach their own end;
    // the count has to drop at the stop itself.
    view->object().SetActive(false);
    EXPECT_EQ(view->refreshesRunning(), 0) << "stopped refreshes never answer";
    // The reads queued behind the held workers can run only after the release. Their answers find
    // no refresh waiting, and the one below shows that a later refresh still works.
    workers.Release();
    world.engine.DrainWorkers();
    view->object().SetActive(true);
    AddReading(Ago(10), "37.6");
    Refresh(*view);
    EXPECT_EQ(TextOf(*view, "TextRecentTemp"), "37.6<size=100>℃</size>");
}

}  // namespace
