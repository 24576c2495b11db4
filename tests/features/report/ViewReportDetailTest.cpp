// The report detail in the running application: the child's header, the period's entries in pages of 50
// with the report's row switches, the chart's still picture, the share line (locale "kr" only) and the
// withdrawal of a share, saved and uploaded at once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "features/home/chart/ChartFever.h"
#include "features/home/timeline/DiaryEntryDisplay.h"
#include "platform/phone/chart/Chart.h"
#include "tests/features/report/ReportWorld.h"

using namespace vesko;

namespace {

// Pushes the detail straight onto the main screen, so the report list is not beneath it unless a
// test opens it first. The row helpers therefore read the detail's own scroll list and not Rows(),
// which belongs to the list screen. A clinic's withdrawal runs through three steps here: press
// "BtnShareCancel", answer the picker with Untick, answer the question with AnswerAlert.
class ViewReportDetailTest : public test::ReportWorld {
protected:
    explicit ViewReportDetailTest(const char* a_szRegion = "en_US.UTF-8") : ReportWorld(a_szRegion) {}

    // Pushes the detail of the stored report by name, as its openers do.
    ViewReportDetail* Push(const std::string& a_strId) {
        // Read from the diary at the moment of the push, so the detail starts from what is stored
        // and not from what the test seeded.
        HKeyValueDataNode::Ptr report = Stored(a_strId);
        EXPECT_NE(report, nullptr) << a_strId;
        if (!report) return nullptr;
        nav().PushView("ViewReportDetail", HParams::Create().SetObject("DataItem", report));
        return AwaitDetail();
    }
    // Waits until the view is really gone. Otherwise the next Push could take the old, already
    // settled detail for the new one.
    void Pop() {
        nav().PopView(true);
        ASSERT_TRUE(world.StepUntil([&] { return !ViewReportDetail::current(); }));
    }
    // Needs a view that AwaitDetail has returned, since the scroll list is used without a check.
    static std::vector<HScrollItem*> DetailRows(const ViewReportDetail& a_view) {
        std::vector<HScrollItem*> out;
        for (const auto& r : a_view.m_scrollRect->ItemList())
            if (r.Get()) out.push_back(r.Get());
        return out;
    }
    // Null when the entry has no row, be it outside the period or on a page not read yet.
    static HScrollItem* DetailRow(const ViewReportDetail& a_view, const std::string& a_strId) {
        for (HScrollItem* row : DetailRows(a_view))
            if (RowId(*row) == a_strId) return row;
        return nullptr;
    }
    // "none" when the row has no such line, so a comparison fails with a readable text.
    static std::string EntryText(HScrollItem& a_row) {
        engine::Object* o = a_row.object().Find("History/TextData");
        return o ? o->GetComponent<engine::Text>()->text() : "none";
    }
    // The share line is shown and hidden as a whole, so the tests look at the parent of its text
    // and not at the text itself.
    static engine::Object* ShareArea(ViewReportDetail& a_view) {
        engine::Text* t = a_view.Texts["TextShare"];
        return t ? t->object().parent() : nullptr;
    }
    // The list picker of the clinics: the labels shown with their ticks; the rows of the labels given are
    // unticked and the answer is Done.
    std::vector<std::string> PickerLabels() {
        // A ticked clinic gets a "+" after its label, as in "North+". An empty result also stands
        // for a popup on top that is not a picker.
        PopupPicker* picker = TopPopup() ? TopPopup()->GetComponent<PopupPicker>() : nullptr;
        std::vector<std::string> out;
        if (!picker) return out;
        for (const auto& item : picker->m_listItems) out.push_back(item->Label + (item->Check ? "+" : ""));
        return out;
    }
    void Untick(const std::vector<std::string>& a_labels) {
        // Compares only the beginning of the popup's name, so a longer name that starts with
        // "PopupPicker" is accepted as well.
        ASSERT_TRUE(world.StepUntil([&] { return world.TopPopup().rfind("PopupPicker", 0) == 0; }));
        world.StepFrames(3);
        PopupPicker* picker = TopPopup()->GetComponent<PopupPicker>();
        ASSERT_NE(picker, nullptr);
        // The picker keeps its selection in a list beside the ticks, so both have to change
        // together. With North and South ticked and {"North"} given, the list is rebuilt as South
        // alone; with {} it holds both again. A label that matches no row changes nothing.
        picker->m_selItems.clear();
        for (const auto& item : picker->m_listItems) {
            for (const std::string& label : a_labels)
                if (item->Label == label) item->Check = false;
            if (item->Check) picker->m_selItems.push_back(item);
        }
        picker->OnBtnDone();
        // Time for the question to open, because callers read TopAlert right afterwards.
        world.StepFrames(3);
    }
};

// Rewrites the same child for every case and pushes a fresh detail each time, since the header is
// filled from the selected child and not from the report.
TEST_F(ViewReportDetailTest, TheHeaderShowsAgeSexWeightAndConvulsionOfTheSelectedChild) {
    struct Case {
        const char* name;
        int daysOld;
        const char* gender;
        const char* convulsion;
        std::string age;
        std::string sex;
    };
    // Looked up after the start, when the language is loaded.
    const std::string m = L("month");
    // The ages fit years of 365 days and months of 30. 530 days are one year and 165 days, so 12 +
    // 5 = 17 months; 4928 days are 13 years and 183 days, so 6 months. Below two years the age is
    // in months alone, from two years on in years and months. Gender "1" is female, "0" male and
    // "-1" leaves the text empty; the 13-year-olds get other words than the small children.
    const Case cases[] = {
        {"1 year 5 months", 530, "1", "0", "17" + m, L("female")},
        {"1 year 11 months", 712, "0", "1", "23" + m, L("male")},
        {"2 years 0 months", 741, "1", "0", "2" + L("years") + " 0" + m, L("female")},
        {"a 13-year-old girl", 4928, "1", "0", "13" + L("years") + " 6" + m, L("female_n")},
        {"a 13-year-old boy", 4928, "0", "0", "13" + L("years") + " 6" + m, L("male_n")},
        {"no sex given", 741, "-1", "0", "2" + L("years") + " 0" + m, ""},
    };
    // Sets kilograms explicitly, so the expected weight does not hang on a default.
    AppData::current().option.SetUnitWeight(0);
    SeedReport("5001", "Week", Day(6), Day(1), "", "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Children are stored with a time of day; the header shows the date only.
        const std::string birthday = Day(c.daysOld);
        SeedChild({{"birthday", birthday + " 00:00:00"}, {"gender", c.gender}, {"convulsion", c.convulsion}});
        ViewReportDetail* view = Push("5001");
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(DetailTextOf(*view, "TextReportTitle"), "Week");
        EXPECT_EQ(DetailTextOf(*view, "TextReportPeriod"), Day(6) + " ~ " + Day(1));
        EXPECT_EQ(DetailTextOf(*view, "TextName"), "Ari");
        EXPECT_EQ(DetailTextOf(*view, "TextBirthday"), birthday + " (" + c.age + ")");
        EXPECT_EQ(DetailTextOf(*view, "TextGender"), c.sex);
        EXPECT_EQ(DetailTextOf(*view, "TextConvulsion"),
                  L(*c.convulsion == '1' ? "febrile_convulsion_baby" : "not_febrile_convulsion_baby"));
        EXPECT_EQ(DetailTextOf(*view, "TextWeight"), "12.5kg");
        Pop();
    }
    // The stored weight stays 12.5 kg; only the display changes. 12.5 times 2.2046 is 27.56, shown
    // as 27.6. The detail is opened anew to pick up the unit.
    AppData::current().option.SetUnitWeight(1);
    ViewReportDetail* view = Push("5001");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(DetailTextOf(*view, "TextWeight"), "27.6lb") << "in the user's unit, one decimal";
}

// Shows how the detail finds the end of the entries. 49 entries do not fill a page, so the end is
// known at once; 50 fill it exactly, so a second, empty page has to be read before the end is
// known.
TEST_F(ViewReportDetailTest, EntriesOfThePeriodComeInPagesOfFifty) {
    struct Case {
        int entries;
        int pages;
    };
    // The period: 00:00 three days ago up to and including 00:00 today.
    const DateTime from = Midnight(3);
    // The report's last day is Day(1), yesterday, and it counts to its end, which is 00:00 today.
    const DateTime to = Midnight(0);
    for (const Case c : {Case{49, 1}, Case{50, 2}}) {
        SCOPED_TRACE(c.entries);
        // Empties the diary table between the cases, or the first case's entries would be counted
        // in the second. The reports live in the same table, so the report is seeded again in each
        // round.
        ASSERT_TRUE(AppData::current().dbFever->DeleteQuery("1=1", "md_data"));
        SeedReport("5001", "Period", Day(3), Day(1));
        // One second before the period; 8002 below lies one second after it. Neither may appear or
        // add to the count.
        SeedEntry("8001", from.AddSeconds(-1), {{"type", "1"}, {"data_1", "38.0"}, {"data_2", "C"}});
        SeedEntry("8002", to.AddSeconds(1), {{"type", "1"}, {"data_1", "38.0"}, {"data_2", "C"}});
        SeedEntry("7000", to, {{"type", "1"}, {"data_1", "38.5"}, {"data_2", "C"}});
        // Entry 7000 is the first of the count, and entry i lies i hours before the end. The
        // oldest of 50 is 49 hours back, well within the 72 hours of the period.
        for (int i = 1; i < c.entries; ++i)
            SeedEntry(std::to_string(7000 + i), to.AddMinutes(-60.0 * i),
                      {{"type", "1"}, {"data_1", "37.5"}, {"data_2", "C"}});
        ViewReportDetail* view = Push("5001");
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->m_dtFrom, from);
        EXPECT_EQ(view->m_dtTo, to);
        EXPECT_EQ(view->m_dataList.Count(), c.entries == 49 ? 49 : 50);
        EXPECT_EQ(view->m_bSelectItemsAll, c.pages == 1) << "a full page asks for another";
        if (c.pages == 2) {
            // The list is already settled at this point, so waiting for that alone would end at
            // once. The wait also asks for m_bSelectItemsAll, which turns true only when the
            // second page has come back empty.
            view->m_scrollRect->ScrollToBottom();
            ASSERT_TRUE(world.StepUntil([&] { return view->m_bSelectItemsAll && DetailSettled(); }));
            EXPECT_EQ(view->m_dataList.Count(), 50) << "the second page is empty";
        }
        EXPECT_NE(view->m_dataList.FindChild("7000"), nullptr) << "00:00 after the last day is included";
        EXPECT_EQ(view->m_dataList.FindChild("8001"), nullptr);
        EXPECT_EQ(view->m_dataList.FindChild("8002"), nullptr);
        EXPECT_EQ(DetailRows(*view).size(), static_cast<size_t>(view->m_dataList.Count()));
        // The newest entry stands first and opens a day, so it has to carry the date heading.
        EXPECT_TRUE(DetailRows(*view)[0]->object().FindChild("Date")->activeSelf()) << "the first row's date";
        Pop();
    }
}

TEST_F(ViewReportDetailTest, RowsTakeTheReportSwitchesAndTheChartBecomesItsPicture) {
    AppData::current().option.SetUnitDose(2);  // oz
    SeedReport("5001", "Switches", Day(2), Day(0));
    // Yesterday at 09:00, inside a period that runs from two days ago through today. The three
    // entries follow one another by an hour.
    const DateTime at = Midnight(1).AddHours(9);
    SeedEntry("6011", at,
              {{"type", "2"}, {"data_1", "0"}, {"data_2", "5"}, {"data_3", "1"}, {"data_4", "1"}});
    SeedEntry("6012", at.AddHours(1), {{"type", "3"}, {"data_1", "5_0_0_0_0_0_0_0_0_1-CV002"}});
    SeedEntry("6013", at.AddHours(2), {{"type", "1"}, {"data_1", "38.4"}, {"data_2", "C"}, {"data_4", "0"}});
    ViewReportDetail* view = Push("5001");
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(RowIds().size(), 0u) << "no list under the detail";
    HScrollItem* dose = DetailRow(*view, "6011");
    ASSERT_NE(dose, nullptr);
    const std::string doseText = EntryText(*dose);
    // "0.17oz" is six characters long. The dose of 5 ml divided by 29.57 ml per fluid ounce is
    // 0.169, rounded to two decimals.
    EXPECT_EQ(doseText.substr(doseText.size() - 6), "0.17oz") << "the parent's unit: " << doseText;
    HScrollItem* result = DetailRow(*view, "6012");
    ASSERT_NE(result, nullptr);
    EXPECT_NE(result->object().FindChild("HistorySub"), nullptr) << "the level line also outside \"kr\"";

    ChartFever* chart = view->m_objChart.Get();
    ASSERT_NE(chart, nullptr);
    // The chart takes one picture with its item labels and another without. The first, kept under
    // 1, has to be finished before the button switches the labels off and the picture under 0 is
    // taken.
    ASSERT_TRUE(world.StepUntil([&] { return chart->HasCapture(1) && !chart->IsCapturing(); }));
    ASSERT_TRUE(Press(*view, "BtnChart"));
    EXPECT_FALSE(chart->GetItemLabelOn());
    ASSERT_TRUE(world.StepUntil([&] { return chart->HasCapture(0) && !chart->IsCapturing(); }));

    // Taps on the rows open nothing.
    if (engine::Button* line = dose->object().FindChild("History")->GetComponent<engine::Button>())
        line->onClick().Invoke();
    // Leaves time for a popup or screen to open, so that the two checks below would notice one.
    world.StepFrames(5);
    EXPECT_EQ(world.TopView(), "ViewReportDetail");
    EXPECT_EQ(world.TopPopup(), "");
}

// The chart over the period: the readings by where they were taken and the doses by kind, only those of the
// period (its bounds included), read off the frame and drawn on the chart helper before the picture is taken.
TEST_F(ViewReportDetailTest, TheChartShowsThePeriodsReadingsAndDosesAndBecomesTheirPicture) {
    // The last day is yesterday, so the period closes at 00:00 today, the same bound as for the
    // rows.
    SeedReport("5001", "Chart", Day(3), Day(1));
    const DateTime from = Midnight(3), to = Midnight(0);
    // Exactly on the first moment of the period, as 6003 is on the last; both have to be in the
    // chart. 6004 and 6005 miss the bounds by one second and have to stay out.
    SeedEntry("6001", from, {{"type", "1"}, {"data_1", "38.4"}, {"data_2", "C"}, {"data_4", "0"}});
    // Stored in Fahrenheit and taken at another place, so it also shows that a reading in the
    // other unit finds its way into its series.
    SeedEntry("6002", from.AddHours(5),
              {{"type", "1"}, {"data_1", "101.2"}, {"data_2", "F"}, {"data_4", "1"}});
    SeedEntry("6003", to, {{"type", "1"}, {"data_1", "37.9"}, {"data_2", "C"}, {"data_4", "0"}});
    SeedEntry("6004", from.AddSeconds(-1),
              {{"type", "1"}, {"data_1", "39.0"}, {"data_2", "C"}, {"data_4", "0"}});
    SeedEntry("6005", to.AddSeconds(1),
              {{"type", "1"}, {"data_1", "39.0"}, {"data_2", "C"}, {"data_4", "0"}});
    SeedEntry("6011", from.AddHours(6),
              {{"type", "2"}, {"data_1", "0"}, {"data_2", "5"}, {"data_3", "1"}, {"data_4", "1"}});
    SeedEntry("6012", from.AddHours(7),
              {{"type", "2"}, {"data_1", "0"}, {"data_2", "4"}, {"data_3", "1"}, {"data_4", "2"}});
    // Differs from 6012 in data_1 alone apart from its time: "0" marks a dose given, and with "1"
    // the row must not be counted.
    SeedEntry("6013", from.AddHours(8),
              {{"type", "2"}, {"data_1", "1"}, {"data_2", "4"}, {"data_3", "1"}, {"data_4", "2"}});
    ViewReportDetail* view = Push("5001");
    ASSERT_NE(view, nullptr);
    ChartFever* chart = view->m_objChart.Get();
    ASSERT_NE(chart, nullptr);
    EXPECT_TRUE(chart->feverChart()->drawOnWorker() && chart->reducerChart()->drawOnWorker());
    ASSERT_TRUE(world.StepUntil([&] { return chart->HasCapture(1) && !chart->IsCapturing(); }));
    // A missing chart or series counts as no points, so the comparison fails with a message
    // instead of the test crashing.
    const auto points = [](const phone::Chart* a_chart, const char* a_szSeries) {
        const phone::ChartSeries* s = a_chart ? a_chart->FindCategory(a_szSeries) : nullptr;
        return s ? s->points.size() : 0u;
    };
    struct Case {
        const phone::Chart* chart;
        const char* series;
        size_t points;
    };
    // The ear series holds 6001 and 6003, the armpit series 6002. On the dose chart 6011 goes to
    // the first series and 6012 to the second.
    const Case cases[] = {
        {chart->feverChart(), "Chart01", 2},    // ear: the first and the last moment of the period
        {chart->feverChart(), "Chart02", 1},    // armpit
        {chart->reducerChart(), "Chart01", 1},  // acetaminophen
        {chart->reducerChart(), "Chart02", 1},  // the ibuprofen family; the row that is no dose is left out
    };
    for (const Case& c : cases)
        EXPECT_EQ(points(c.chart, c.series), c.points)
            << (c.chart == chart->feverChart() ? "fever " : "dose ") << c.series;
    // Filling both charts leads to a single picture, not to one per chart or per series.
    EXPECT_EQ(chart->captureCount(), 1);
    Pop();
}

// One unit in one report: the dose rows speak the parent's dose unit, as the dose axis and the timeline do.
TEST_F(ViewReportDetailTest, TheDoseRowsOpenedFromTheListAreInTheParentsDoseUnit) {
    // One stored dose of 5 ml serves both rounds, so a different ending can only come from the
    // unit.
    SeedReport("5001", "Doses", Day(2), Day(0));
    SeedEntry("6011", Midnight(1).AddHours(9),
              {{"type", "2"}, {"data_1", "0"}, {"data_2", "5"}, {"data_3", "1"}, {"data_4", "1"}});
    struct Case {
        int unit;
        const char* ending;
    };
    // Unit 0 shows the stored millilitres as they are. Unit 1 divides by 4.93 ml per teaspoon: 5 /
    // 4.93 is 1.01, shown as 1.0.
    for (const Case& c : {Case{0, "5.0ml"}, Case{1, "1.0tsp"}}) {
        SCOPED_TRACE(c.ending);
        AppData::current().option.SetUnitDose(c.unit);
        ASSERT_NE(OpenList(), nullptr);
        ASSERT_EQ(Rows().size(), 1u);
        engine::Object* open = RowChild(*Rows()[0], "BtnSelect");
        ASSERT_NE(open, nullptr);
        // A tap at the button's place, unlike OpenDetail, which calls the click directly. This
        // also shows that the row's button can be reached.
        ASSERT_TRUE(world.ui().Tap(*open));
        ViewReportDetail* view = AwaitDetail();
        ASSERT_NE(view, nullptr);
        HScrollItem* dose = DetailRow(*view, "6011");
        ASSERT_NE(dose, nullptr);
        const std::string text = EntryText(*dose);
        // The amount follows a closing bracket and a space. Including them in the comparison keeps
        // a longer number such as "15.0ml" from passing as "5.0ml".
        EXPECT_TRUE(text.ends_with(std::string(") ") + c.ending)) << text;
        EXPECT_EQ(text.find("cc"), std::string::npos) << text;
        // Takes off the detail and then the list, each awaited, because OpenList in the next round
        // presses a button of the main screen.
        nav().PopView(true);
        ASSERT_TRUE(world.StepUntil([&] { return !ViewReportDetail::current(); }));
        nav().PopView(true);
        ASSERT_TRUE(world.StepUntil([&] { return world.TopView() == "ViewMain"; }));
    }
}

// One unreadable day is enough to make the whole period invalid, although the last day is good.
// The entry lies on that last day and still must not appear. The header shows the stored texts as
// they are, and the list counts as complete so that no page is asked for.
TEST_F(ViewReportDetailTest, AReportWithoutReadableDaysShowsAnEmptyPeriod) {
    SeedReport("5001", "Broken", "soon", Day(1));
    SeedEntry("6011", Midnight(1).AddHours(9), {{"type", "1"}, {"data_1", "38.4"}, {"data_2", "C"}});
    ViewReportDetail* view = Push("5001");
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->m_bPeriodValid);
    EXPECT_EQ(DetailTextOf(*view, "TextReportPeriod"), "soon ~ " + Day(1));
    EXPECT_EQ(view->m_dataList.Count(), 0);
    EXPECT_TRUE(view->m_bSelectItemsAll);
    // The detail was pushed onto the main screen, so the back key leads there and not to the
    // report list.
    world.BackKey();
    ASSERT_TRUE(world.StepUntil([&] { return world.TopView() == "ViewMain"; }));
}

// Pushed without parameters, so there is no report to read. AwaitDetail still comes to an end,
// because zero rows match zero entries.
TEST_F(ViewReportDetailTest, OpenedWithoutAReportItShowsNoPeriod) {
    nav().PushView("ViewReportDetail");
    ViewReportDetail* view = AwaitDetail();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(DetailTextOf(*view, "TextReportPeriod"), "") << "not a lone \"~\"";
    EXPECT_EQ(view->m_dataList.Count(), 0);
}

TEST_F(ViewReportDetailTest, OutsideKoreaTheShareLineHidesButTheShareCanStillBeWithdrawn) {
    SeedReport("5001", "Shared", Day(2), Day(1), "H1,H2", "North,South");
    SeedReport("5002", "Alone", Day(2), Day(1));
    ViewReportDetail* view = Push("5002");
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->Buttons["BtnShareCancel"], nullptr);
    EXPECT_FALSE(view->Buttons["BtnShareCancel"]->object().activeInHierarchy())
        << "a report never shared has no share to withdraw";
    Pop();

    view = Push("5001");
    ASSERT_NE(view, nullptr);
    ASSERT_NE(ShareArea(*view), nullptr);
    EXPECT_FALSE(ShareArea(*view)->activeSelf());
    {
        // Made after both reports are seeded, since seeding writes report rows too. It lasts to
        // the end of this block.
        RefusedReportWrites refused;
        ASSERT_TRUE(Press(*view, "BtnShareCancel"));
        Untick({"North"});
        // Answers the question whether to withdraw. The save then fails and brings up an error
        // alert, which the second AnswerAlert closes.
        AnswerAlert(true);
        ASSERT_TRUE(world.StepUntil([&] { return TopAlert() == L("COMMON_ERROR_ALERT_ERROR"); }));
        AnswerAlert(true);
        EXPECT_EQ(Field(view->m_dataItem, "data_5"), "H1,H2") << "a failed save leaves the report as stored";
        EXPECT_EQ(Field(view->m_dataItem, "data_6"), "North,South");
        EXPECT_FALSE(nav().GetCurView()->Params.GetBool("MODIFIED"));
    }
    // The triggers are gone and the report is unchanged, so the same steps now succeed. This shows
    // that a failed attempt does not block a later one.
    ASSERT_TRUE(Press(*view, "BtnShareCancel"));
    Untick({"North"});
    std::string question = L("text_select_hospital_05");
    // The question names the number of clinics being withdrawn, not of those that stay: one of two
    // here.
    HString::ReplaceAll(question, "[n]", "1");
    EXPECT_EQ(TopAlert(), question);
    AnswerAlert(true);
    ASSERT_TRUE(world.StepUntil([&] { return nav().GetCurView()->Params.GetBool("MODIFIED"); }));
    // Ids and names are two lists matched by position. Withdrawing the first clinic has to take
    // the first item from both, or "H2" would end up beside "North".
    EXPECT_EQ(Field(Stored("5001"), "data_5"), "H2");
    EXPECT_EQ(Field(Stored("5001"), "data_6"), "South");
    // The withdrawal refreshes the share line, which must not bring it into view in this region.
    EXPECT_FALSE(ShareArea(*view)->activeSelf());
}

// Runs the same fixture in the Korean region, the one in which the share line is shown.
class ViewReportDetailKrTest : public ViewReportDetailTest {
protected:
    ViewReportDetailKrTest() : ViewReportDetailTest("en_KR.UTF-8") {}
    void SetUp() override {
        ViewReportDetailTest::SetUp();
        // Waits for the locale itself, because the share line depends on it and a settled main
        // screen does not prove that it has been set.
        ASSERT_TRUE(world.StepUntil([] { return Locale::current() == "kr"; }));
    }
    // Builds the expected share line from the language's pattern. A placeholder the pattern lacks
    // is simply not replaced, so a text for a single clinic is called with "" as the number.
    static std::string Line(const char* a_szKey, const std::string& a_strName, const std::string& a_strN) {
        std::string text = L(a_szKey);
        HString::ReplaceAll(text, "[hospital_name]", a_strName);
        HString::ReplaceAll(text, "[n]", a_strN);
        return "· <color=#FFFFFF>" + text + "</color>";
    }
};

TEST_F(ViewReportDetailKrTest, WithdrawingOneClinicKeepsTheOtherAndUploadsTheReport) {
    // Carries a file address as an exported report does, to show that withdrawing a clinic leaves
    // that field alone.
    SeedReport("5001", "Shared", Day(2), Day(1), "H1,H2", "North,South", 60,
               {{"data_4", "http://files/Exported/r.dat"}});
    ViewReportDetail* view = Push("5001");
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(ShareArea(*view)->activeSelf());
    // With two clinics the line names the first and gives the number of the others, here 1. When
    // only South is left, the pattern without a number is used.
    EXPECT_EQ(DetailTextOf(*view, "TextShare"), Line("text_share_report_03s", "North", "1"));

    // Cancel in the picker, or No to the question, changes nothing.
    ASSERT_TRUE(Press(*view, "BtnShareCancel"));
    ASSERT_TRUE(world.StepUntil([&] { return world.TopPopup().rfind("PopupPicker", 0) == 0; }));
    world.StepFrames(3);
    // The picker opens with every clinic of the report ticked; unticking is what withdraws one.
    EXPECT_EQ(PickerLabels(), (std::vector<std::string>{"North+", "South+"}));
    EXPECT_EQ(TopPopup()->Params.GetString("Title").value_or(""), L("text_select_hospital_03"));
    TopPopup()->GetComponent<PopupPicker>()->OnBtnCancel();
    world.StepFrames(3);
    ASSERT_TRUE(Press(*view, "BtnShareCancel"));
    // Answers Done with both clinics still ticked, which has to end without a question.
    Untick({});
    EXPECT_EQ(TopAlert(), "") << "nothing unticked asks nothing";
    ASSERT_TRUE(Press(*view, "BtnShareCancel"));
    Untick({"North"});
    AnswerAlert(false);
    // Gives an unwanted save time to happen before the stored report is checked.
    world.StepFrames(5);
    EXPECT_EQ(Field(Stored("5001"), "data_5"), "H1,H2");
    EXPECT_FALSE(nav().GetCurView()->Params.GetBool("MODIFIED"));

    // Counted just before the withdrawal, so an earlier upload is not taken for the one it has to
    // start.
    const size_t uploadsBefore = world.server.Calls("InsertDataList_V2").size();
    ASSERT_TRUE(Press(*view, "BtnShareCancel"));
    Untick({"North"});
    AnswerAlert(true);
    ASSERT_TRUE(
        world.StepUntil([&] { return world.server.Calls("InsertDataList_V2").size() > uploadsBefore; }));
    // Read again from the diary under the id the screen's item now holds, so the checks see what
    // was saved and not the copy on the screen.
    const HKeyValueDataNode::Ptr stored = Stored(view->m_dataItem->Key());
    EXPECT_EQ(Field(stored, "data_5"), "H2");
    EXPECT_EQ(Field(stored, "data_6"), "South");
    EXPECT_EQ(Field(stored, "data_4"), "http://files/Exported/r.dat") << "the file stays";
    EXPECT_TRUE(nav().GetCurView()->Params.GetBool("MODIFIED"));
    EXPECT_EQ(DetailTextOf(*view, "TextShare"), Line("text_share_report_03", "South", ""));
    // The server's record is looked up by its title, which no other record of this test has,
    // together with the one remaining clinic.
    bool uploaded = false;
    for (const auto& row : world.server.DiaryRecords(12))
        uploaded =
            uploaded || (row.count("data_3") && row.at("data_3") == "Shared" && row.at("data_5") == "H2");
    EXPECT_TRUE(uploaded) << "the server has the report with one clinic";
}

TEST_F(ViewReportDetailKrTest, WithdrawingEveryClinicEmptiesBothListsAndTheListReloads) {
    SeedReport("5001", "Shared", Day(2), Day(1), "H1,H2", "North,South");
    // The list is opened first, so that "BtnBack" returns to it and its reload can be seen.
    ASSERT_NE(OpenList(), nullptr);
    ASSERT_NE(RowText(*Rows()[0]).find("<size=35>"), std::string::npos) << "the clinic line";
    ViewReportDetail* view = OpenDetail("5001");
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(Press(*view, "BtnShareCancel"));
    Untick({"North", "South"});
    std::string question = L("text_select_hospital_05");
    HString::ReplaceAll(question, "[n]", "2");
    EXPECT_EQ(TopAlert(), question);
    AnswerAlert(true);
    // The flag appears once the save is done, so the stored fields are read only after it.
    ASSERT_TRUE(world.StepUntil([&] { return nav().GetCurView()->Params.GetBool("MODIFIED"); }));
    // With the last clinic gone both lists become empty texts, without a leftover comma.
    EXPECT_EQ(Field(Stored(view->m_dataItem->Key()), "data_5"), "");
    EXPECT_EQ(Field(Stored(view->m_dataItem->Key()), "data_6"), "");
    EXPECT_FALSE(ShareArea(*view)->activeSelf());
    EXPECT_FALSE(view->Buttons["BtnShareCancel"]->object().activeSelf()) << "nothing is left to withdraw";
    EXPECT_TRUE(nav().GetCurView()->Params.GetBool("MODIFIED"));

    ASSERT_TRUE(Press(*view, "BtnBack"));
    ASSERT_TRUE(world.StepUntil([&] { return world.TopView() == "ViewReport" && ListBuilt(); }));
    // A second wait is needed because ListBuilt is already true for the old row: one row, one
    // record. Only the text without the clinic line proves that the list was read again.
    ASSERT_TRUE(world.StepUntil([&] { return RowText(*Rows()[0]) == "Shared\n" + Day(2) + " ~ " + Day(1); }));
}

}  // namespace
