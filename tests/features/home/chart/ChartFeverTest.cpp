/*
 * Checks what a fever chart draws for a window of time: axis labels, limit lines, readings, doses,
 * legends and the legibility of its texts. Records go into the fixture's diary or are handed over
 * as lists, UpdateGraph turns them into series points, and the tests read these back from the two
 * charts. Horizontal positions are minutes from the start of the window. Points and axis labels
 * can be read straight after UpdateGraph, but the drawn labels need an engine frame first. Loops
 * that build a chart for each case destroy it and step a frame before the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/core/diary/DiagnosisQuery.h"
#include "app/core/model/AppData.h"
#include "features/home/chart/ChartFever.h"
#include "features/home/chart/ChartFeverH.h"
#include "framework/core/text/Contrast.h"
#include "platform/engine/Log.h"
#include "platform/engine/templates/Templates.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/phone/chart/Chart.h"
#include "tests/features/home/chart/ChartFixture.h"

using namespace vesko;
using PointList = std::vector<std::pair<double, double>>;

namespace {

class ChartFeverTest : public test::ChartFixture {};

// The step is the window's whole minutes divided by the divisions, cut to a whole number, and
// label i stands at i times that step. One day in 6 divisions gives 1440 / 6 = 240, so labels fall
// on 0, 240 and so on up to 1440.
TEST_F(ChartFeverTest, TimeLabelsFallOnWholeMinuteStepsOfTheWindow) {
    struct Case {
        const char* name;
        DateTime from, to;
        int divisions;
        std::vector<std::pair<double, std::string>> labels;
    };
    const Case cases[] = {
        {"one day, 6 divisions",
         Day(),
         Day(1),
         6,
         {{0, "12-18\n0:00"},
          {240, "12-18\n4:00"},
          {480, "12-18\n8:00"},
          {720, "12-18\n12:00"},
          {960, "12-18\n16:00"},
          {1200, "12-18\n20:00"},
          {1440, "12-19\n0:00"}}},
        {"three days",
         Day(-2),
         Day(1),
         6,
         {{0, "12-16\n0:00"},
          {720, "12-16\n12:00"},
          {1440, "12-17\n0:00"},
          {2160, "12-17\n12:00"},
          {2880, "12-18\n0:00"},
          {3600, "12-18\n12:00"},
          {4320, "12-19\n0:00"}}},
        {"seven days, 7 divisions",
         Day(-6),
         Day(1),
         7,
         {{0, "12-12\n0:00"},
          {1440, "12-13\n0:00"},
          {2880, "12-14\n0:00"},
          {4320, "12-15\n0:00"},
          {5760, "12-16\n0:00"},
          {7200, "12-17\n0:00"},
          {8640, "12-18\n0:00"},
          {10080, "12-19\n0:00"}}},
        // 1447 minutes: steps of 241, the hour shown without its minutes.
        {"one day and 7 minutes",
         Day(),
         Day(1).AddMinutes(7),
         6,
         {{0, "12-18\n0:00"},
          {241, "12-18\n4:00"},
          {482, "12-18\n8:00"},
          {723, "12-18\n12:00"},
          {964, "12-18\n16:00"},
          {1205, "12-18\n20:00"},
          {1446, "12-19\n0:00"}}},
    };
    for (const Case& c : cases) {
        ChartFever* chart = MakeChart();
        ASSERT_NE(chart, nullptr);
        chart->UpdateGraph(c.from, c.to, c.divisions, false);
        const phone::ChartHorizontalAxis* axis = chart->feverChart()->horizontalAxis();
        EXPECT_EQ(axis->MainDivisions, c.divisions) << c.name;
        EXPECT_EQ(axis->MarkThickness, 2) << c.name;
        // Copied into plain pairs so that the axis labels compare with the table in one go, order
        // and count included.
        std::vector<std::pair<double, std::string>> labels(axis->labels().begin(), axis->labels().end());
        EXPECT_EQ(labels, c.labels) << c.name;
        // The axis spans the whole window even where the steps do not fill it: 1447 minutes wide,
        // while the last label of that case stands at 6 * 241 = 1446.
        const double minutes =
            std::trunc((c.to.ToLocalMilliseconds() - c.from.ToLocalMilliseconds()) / 60000.0);
        EXPECT_EQ(chart->feverChart()->HorizontalOrigin, 0) << c.name;
        EXPECT_EQ(chart->feverChart()->HorizontalSize, minutes) << c.name;
        engine::Object::Destroy(&chart->object());
        world.engine.StepFrame();
    }
}

TEST_F(ChartFeverTest, TheTemperatureAxisAndLimitLinesFollowTheUsersUnit) {
    // One reading is stored in each unit, so in both cases one is converted and the other kept:
    // 99.5 F is 37.5 C, and 37.0 C is 98.6 F.
    AddReading(At(Day().AddHours(6)), "99.5", 0, "F");
    AddReading(At(Day().AddHours(7)), "37.0", 1, "C");
    struct Case {
        int unit;
        // Lowest value and height of the axis. Celsius runs from 32 to 42 in 10 divisions of one
        // degree, Fahrenheit from 90 to 108 in 9 divisions of two.
        double origin, size;
        int divisions;
        // The same four limits in both units, for example 35.5 * 9 / 5 + 32 = 95.9.
        std::vector<double> lines;
        // An empty text and "none" are different answers: the first is a label that blanks its
        // mark, the second means the chart set no label at that value.
        std::vector<std::pair<double, std::string>> labels;
        std::vector<std::string> endLabels;
        PointList ear, armpit;
    };
    const Case cases[] = {
        {0,
         32,
         10,
         10,
         {35.5, 37.5, 38.0, 39.0},
         {{32.25, ""}, {32.5, ""}, {41.75, ""}, {33, "none"}, {42, "none"}, {35.25, ""}, {39.25, ""}},
         {"l1(35.5)", "l2(37.5)", "l3(38.0)", "l4(39.0)"},
         {{360, 37.5}},
         {{420, 37.0}}},
        {1,
         90,
         18,
         9,
         {95.9, 99.5, 100.4, 102.2},
         {{90, "90F"},
          {90.5, ""},
          {91, ""},
          {91.5, ""},
          {92, "92F"},
          {108, "108F"},
          {107, ""},
          {96.5, ""},
          {103, ""}},
         {"l1(95.9)", "l2(99.5)", "l3(100.4)", "l4(102.2)"},
         {{360, 99.5}},
         {{420, 98.6}}},
    };
    for (const Case& c : cases) {
        model().option.SetUnitTemp(c.unit);
        ChartFever* chart = MakeChart();
        ASSERT_NE(chart, nullptr);
        chart->UpdateGraph(Day(), Day(1), 6, false);
        phone::Chart* fever = chart->feverChart();
        EXPECT_EQ(fever->VerticalOrigin, c.origin) << c.unit;
        EXPECT_EQ(fever->VerticalSize, c.size) << c.unit;
        EXPECT_EQ(fever->verticalAxis()->MainDivisions, c.divisions) << c.unit;
        EXPECT_FALSE(fever->AutoScrollHorizontal || fever->ScrollableHorizontal) << c.unit;
        const char* names[] = {"Line01", "Line02", "Line03", "Line04"};
        for (int i = 0; i < 4; ++i) {
            const PointList line = Points(fever, names[i]);
            ASSERT_EQ(line.size(), 2u) << names[i];
            // The lines run 50 minutes past either side of the window, so they cross the plot from
            // edge to edge.
            EXPECT_EQ(line[0].first, -50) << names[i];
            EXPECT_EQ(line[1].first, 1440 + 50) << names[i];
            // A tolerance, because the Fahrenheit limits may carry rounding from the conversion.
            EXPECT_NEAR(line[0].second, c.lines[static_cast<size_t>(i)], 1e-4) << c.unit << " " << names[i];
            // Exactly equal, since one value serves both ends of a flat line.
            EXPECT_EQ(line[1].second, line[0].second) << names[i];
            EXPECT_FALSE(Series(fever, names[i])->valueTextOn) << names[i];
            EXPECT_EQ(Series(fever, names[i])->endLabel, c.endLabels[static_cast<size_t>(i)]) << c.unit;
        }
        for (const auto& [value, text] : c.labels)
            EXPECT_EQ(LabelAt(fever->verticalAxis(), value), text) << c.unit << " at " << value;
        // Each reading is converted from its own stored unit.
        const PointList ear = Points(fever, "Chart01"), armpit = Points(fever, "Chart02");
        ASSERT_EQ(ear.size(), 1u) << c.unit;
        ASSERT_EQ(armpit.size(), 1u) << c.unit;
        // Minutes from midnight: 6:00 is 360, and the armpit reading at 7:00 is 420.
        EXPECT_EQ(ear[0].first, c.ear[0].first);
        EXPECT_NEAR(ear[0].second, c.ear[0].second, 1e-4) << c.unit;
        EXPECT_EQ(armpit[0].first, c.armpit[0].first);
        EXPECT_NEAR(armpit[0].second, c.armpit[0].second, 1e-4) << c.unit;
        engine::Object::Destroy(&chart->object());
        world.engine.StepFrame();
    }
}

TEST_F(ChartFeverTest, ReadingsAndDosesGoToTheirSeriesAndUnreadableOnesAreSkipped) {
    // The window's bounds are both included; the second reading's minutes are cut to whole ones.
    AddReading(At(Day()), "38.0", 0);
    // 90.75 minutes is 1:30:45, which has to land on 90, not on 91.
    AddReading(HString::ToDateTimeToA(Day().AddMinutes(90.75)), "38.5", 1);
    AddReading(At(Day(1)), "39.0", 2);
    // One second after the window's end, so it is left out, while the reading exactly at the end
    // is kept.
    AddReading(At(Day(1).AddSeconds(1)), "40.0", 0);
    // The value of this one and the date of the next cannot be read. Both are skipped, and the log
    // still gets a single line for the draw.
    AddReading(At(Day().AddHours(2)), "hot", 0);
    AddRecord(1, "2026-12-18 1x:00:00", R"("data_1":"38.2","data_2":"C","data_4":"0")");
    AddDose(At(Day().AddHours(1)), "5", 1);
    // Positions 2 and 3 share the second dose series; position 1 has the first to itself.
    AddDose(At(Day().AddHours(2)), "4", 2);
    AddDose(At(Day().AddHours(3)), "3", 3);
    // This zero amount and the dose at position 0 below are missing from both series.
    AddDose(At(Day().AddHours(4)), "0", 1);
    AddDose(At(Day().AddHours(5)), "6", 0);
    AddDose(At(Day().AddHours(6)), "a lot", 1);
    AddDose(At(Day().AddHours(7)), "7", 1, "1");  // not a syrup dose record
    // Carries the fields of a valid dose at position 1, so just its record type, 3, keeps it off
    // the chart. Drawn, it would show as a point at 480.
    AddRecord(3, At(Day().AddHours(8)), R"("data_1":"0","data_2":"9","data_4":"1")");

    ChartFever* chart = MakeChart();
    ASSERT_NE(chart, nullptr);
    // Set up after the records and before the draw, so the counts below belong to this one
    // UpdateGraph.
    engine::LogCapture log;
    chart->UpdateGraph(Day(), Day(1), 6, false);
    EXPECT_EQ(Points(chart->feverChart(), "Chart01"), (PointList{{0, 38.0}}));
    const PointList armpit = Points(chart->feverChart(), "Chart02");
    ASSERT_EQ(armpit.size(), 2u);
    EXPECT_EQ(armpit[0].first, 1440) << "newest first; any position but 0 is the armpit";
    EXPECT_NEAR(armpit[0].second, 39.0, 1e-4);
    EXPECT_EQ(armpit[1].first, 90);
    EXPECT_EQ(Points(chart->reducerChart(), "Chart01"), (PointList{{60, 5}}));
    // Newest first, as with the readings: the dose at 3:00 comes before the one at 2:00.
    EXPECT_EQ(Points(chart->reducerChart(), "Chart02"), (PointList{{180, 3}, {120, 4}}));
    EXPECT_EQ(chart->reducerChart()->HorizontalSize, 1440);
    EXPECT_EQ(log.Count("readings whose value or date cannot be read"), 1) << "one line for the draw";
    EXPECT_EQ(log.Count("doses whose amount or date cannot be read"), 1);
    EXPECT_EQ(chart->feverChart()->redrawCount(), 0) << "not rendered yet: the batch drew nothing";
    // Points are gathered without drawing. The redraw comes with the next frame and covers them
    // together.
    world.engine.StepFrame();
    EXPECT_EQ(chart->feverChart()->redrawCount(), 1) << "one redraw for the whole list";
}

TEST_F(ChartFeverTest, LegendsShowForDrawnSeriesAndStayForAnEmptyWindow) {
    ChartFever* chart = MakeChart();
    ASSERT_NE(chart, nullptr);
    EXPECT_FALSE(chart->feverChart()->object().activeSelf()) << "hidden until the first draw";
    EXPECT_FALSE(chart->reducerChart()->object().activeSelf());
    // The legend objects are exposed as members of the chart; their addresses are taken so that
    // one loop can check all four.
    for (auto* info : {&chart->m_objInfoEar, &chart->m_objInfoArmpit, &chart->m_objInfoReducer01,
                       &chart->m_objInfoReducer02})
        EXPECT_FALSE(Active(*info));

    // Added after the chart was made, which works because the diary is read in UpdateGraph.
    // Position 0 lights the ear legend, dose position 2 the second reducer legend.
    AddReading(At(Day().AddHours(3)), "38.0", 0);
    AddDose(At(Day().AddHours(3)), "5", 2);
    chart->UpdateGraph(Day(), Day(1), 6, false);
    EXPECT_TRUE(chart->feverChart()->object().activeSelf());
    EXPECT_TRUE(chart->reducerChart()->object().activeSelf());
    EXPECT_TRUE(Active(chart->m_objInfoEar));
    EXPECT_FALSE(Active(chart->m_objInfoArmpit));
    EXPECT_FALSE(Active(chart->m_objInfoReducer01));
    EXPECT_TRUE(Active(chart->m_objInfoReducer02));

    struct Case {
        const char* name;
        DateTime from, to;
        // The width expected of the dose chart afterwards. The last two windows have no positive
        // length, so their 1440 can only be left over from an earlier draw.
        double doseWindow;
    };
    const Case cases[] = {
        {"a window without records", Day(-3), Day(-2), 1440},
        {"a window that ends at its start", Day(), Day(), 1440},
        {"a window that ends before its start", Day(1), Day(), 1440},
    };
    for (const Case& c : cases) {
        // The same chart is drawn again and again on purpose: legends and dose window must survive
        // from the first draw, while the points have to go.
        chart->UpdateGraph(c.from, c.to, 6, false);
        EXPECT_TRUE(Points(chart->feverChart(), "Chart01").empty()) << c.name;
        EXPECT_TRUE(Points(chart->reducerChart(), "Chart02").empty()) << c.name;
        EXPECT_EQ(chart->reducerChart()->HorizontalSize, c.doseWindow) << c.name << ": the dose window stays";
        EXPECT_TRUE(Active(chart->m_objInfoEar)) << c.name;
        EXPECT_TRUE(Active(chart->m_objInfoReducer02)) << c.name;
    }
    // A reversed window once more, this time for the limit lines, which have to disappear along
    // with the points.
    chart->UpdateGraph(Day(1), Day(), 6, false);
    EXPECT_TRUE(Points(chart->feverChart(), "Line01").empty())
        << "an empty window draws no limit lines either";
}

TEST_F(ChartFeverTest, ListsGivenByTheCallerAreDrawnInsteadOfTheDiary) {
    // In the diary but not in the given list. If the diary were read as well, this would put a
    // point at 60 in the ear series.
    AddReading(At(Day().AddHours(1)), "38.0", 0);
    // The given reading has position 1, so it belongs to the armpit series at minute 120.
    HKeyValueData given = HKeyValueData::FromJsonString(
        R"([{"date":"2026-12-18 02:00:00","data_1":"39.0","data_2":"C","data_4":"1"}])");
    HKeyValueData doses = HKeyValueData::FromJsonString(
        R"([{"date":"2026-12-18 03:00:00","data_1":"0","data_2":"2.5","data_4":"1"}])");
    ChartFever* chart = MakeChart();
    ASSERT_NE(chart, nullptr);
    chart->UpdateGraph(Day(), Day(1), 6, false, given, doses);
    EXPECT_TRUE(Points(chart->feverChart(), "Chart01").empty()) << "the diary's reading is not read";
    EXPECT_EQ(Points(chart->feverChart(), "Chart02"), (PointList{{120, 39.0}}));
    EXPECT_EQ(Points(chart->reducerChart(), "Chart01"), (PointList{{180, 2.5}}));
}

TEST_F(ChartFeverTest, TimeDivisionsBelowOneDrawAsOne) {
    ChartFever* chart = MakeChart();
    ASSERT_NE(chart, nullptr);
    for (int divisions : {0, -3}) {
        // Zero and negative counts are raised to 1. A single step then covers all 1440 minutes,
        // which leaves a label at each end of the window.
        chart->UpdateGraph(Day(), Day(1), divisions, false);
        const phone::ChartHorizontalAxis* axis = chart->feverChart()->horizontalAxis();
        EXPECT_EQ(axis->MainDivisions, 1) << divisions;
        std::vector<std::pair<double, std::string>> labels(axis->labels().begin(), axis->labels().end());
        EXPECT_EQ(labels,
                  (std::vector<std::pair<double, std::string>>{{0, "12-18\n0:00"}, {1440, "12-19\n0:00"}}))
            << divisions;
    }
}

TEST_F(ChartFeverTest, LimitNamesSitInsideThePlotClearOfTheAxisNumbersAndOfEachOther) {
    // Readings near the limit lines, so that their value labels are drawn too.
    AddReading(At(Day().AddHours(20)), "38.9", 0);
    // Late in the day and close to the 39.0 limit, so the value labels crowd the right end, where
    // the limit names stand.
    AddReading(At(Day().AddHours(22)), "39.2", 0);
    for (int unit : {0, 1}) {
        model().option.SetUnitTemp(unit);
        ChartFever* chart = MakeChart();
        ASSERT_NE(chart, nullptr);
        chart->UpdateGraph(Day(), Day(1), 6, false);
        // Label boxes exist once the chart has been rendered, so a frame must pass before
        // drawnLabels is read.
        world.engine.StepFrame();
        phone::Chart* fever = chart->feverChart();
        const engine::Rect plot = fever->PlotRect();
        std::vector<engine::Rect> ends, axis;
        std::vector<std::string> values;
        for (const auto& l : fever->drawnLabels()) {
            if (l.kind == phone::Chart::DrawnLabel::Kind::End) ends.push_back(l.box);
            if (l.kind == phone::Chart::DrawnLabel::Kind::Vertical) axis.push_back(l.box);
            if (l.kind == phone::Chart::DrawnLabel::Kind::Value) values.push_back(l.text);
        }
        ASSERT_EQ(ends.size(), 4u) << unit;
        EXPECT_FALSE(axis.empty()) << unit;
        // Strict comparisons: boxes that merely touch at an edge do not count as overlapping.
        const auto overlap = [](const engine::Rect& a, const engine::Rect& b) {
            return a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax();
        };
        for (size_t i = 0; i < ends.size(); ++i) {
            const engine::Rect& e = ends[i];
            EXPECT_TRUE(e.x >= plot.x && e.xMax() <= plot.xMax() && e.y >= plot.y && e.yMax() <= plot.yMax())
                << unit << ": limit name " << i << " inside the plot";
            // Being inside the plot is not enough; the name has to start in the right half.
            EXPECT_GT(e.x, plot.x + plot.width / 2) << unit << ": at the right end";
            for (const engine::Rect& a : axis) {
                EXPECT_FALSE(overlap(e, a)) << unit << ": name " << i;
            }
            // Starting at i + 1 takes each pair once and never compares a name with itself.
            for (size_t j = i + 1; j < ends.size(); ++j) {
                EXPECT_FALSE(overlap(e, ends[j])) << unit << ": names " << i << " and " << j;
            }
        }
        // One decimal, as the timeline writes them: 39.2 C is 102.56 F.
        EXPECT_EQ(values, unit == 0 ? (std::vector<std::string>{"39.2", "38.9"})
                                    : (std::vector<std::string>{"102.6", "102.0"}))
            << unit;
        engine::Object::Destroy(&chart->object());
        world.engine.StepFrame();
    }
}

// Every text the two charts draw (axis numbers, value labels on their backing, limit names) reads at 4.5:1
// on the chart's background, in the tall chart and in the report detail's short one (780 units), where the
// limit lines lie closer together than a name is tall; the limit names stay inside the plot, apart, and no
// limit line runs through one.
TEST_F(ChartFeverTest, EveryChartTextReadsAtContrastAndLimitNamesStayApartInAShortChart) {
    // Again just under the 39.0 limit, where a value label and a limit line lie close together.
    AddReading(At(Day().AddHours(20)), "38.9", 0);
    AddReading(At(Day().AddHours(10)), "37.2", 1);
    AddDose(At(Day().AddHours(1)), "6", 1);
    AddDose(At(Day().AddHours(5)), "4", 2);
    using Kind = phone::Chart::DrawnLabel::Kind;
    // True when two boxes share an area; a common edge alone does not count.
    const auto meets = [](const engine::Rect& a, const engine::Rect& b) {
        return a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax();
    };
    // The clinic's own chart template (Celsius, lists given) is measured as it is packaged.
    const struct {
        const char* chart;
        int unit;
        float height;  // 0: the template's
    } cases[] = {{"Chart/ChartFever", 0, 0},
                 {"Chart/ChartFever", 1, 0},
                 {"Chart/ChartFever", 0, 780},
                 {"Chart/ChartFever", 1, 780},
                 {"Chart/ChartFeverH", 0, 0}};
    for (const auto& c : cases) {
        const float height = c.height;
        // Names the case in the output of a failed check below, as the same checks run for each of
        // the five.
        SCOPED_TRACE(std::string(c.chart) + " " + std::to_string(c.unit) + (height > 0 ? " short" : " tall"));
        model().option.SetUnitTemp(c.unit);
        const bool clinic = std::string(c.chart) == "Chart/ChartFeverH";
        std::vector<std::string> errors;
        // Built from the template under resources and not through MakeChart, so the colours and
        // sizes measured are those of the template file itself.
        const auto tmpl = engine::Templates::Get(test::TestEngine::SourceFolder() / "resources" / "templates",
                                                 c.chart, &errors);
        ASSERT_TRUE(tmpl) << ::testing::PrintToString(errors);
        engine::Object* root = engine::Templates::Build(*tmpl, m_canvas);
        world.engine.StepFrame();
        ChartFever* chart = root ? root->GetComponent<ChartFever>() : nullptr;
        ASSERT_NE(chart, nullptr);
        // Makes sure that the template brings the right component: a ChartFeverH for the clinic,
        // and not one for the parents.
        EXPECT_EQ(dynamic_cast<ChartFeverH*>(chart) != nullptr, clinic);
        if (height > 0) {
            auto* rect = chart->object().GetComponent<engine::RectTransform>();
            ASSERT_NE(rect, nullptr);
            // Changes the height alone, and before the draw, so that the limit names are laid out
            // for the short plot.
            rect->SetSizeDelta({rect->sizeDelta().x, height});
        }
        // The clinic chart reads no diary, so it needs its lists here. Without them the count of
        // four value labels below would not be reached.
        if (clinic)
            chart->UpdateGraph(
                Day(), Day(1), 6, false,
                model().DataCache.GetFeverListCache("CLINIC", DiagnosisQuery::Between(Day(), Day(1)),
                                                    "order by date desc", true),
                model().DataCache.GetReducerListCache(
                    "CLINIC", "data_1='0' and " + DiagnosisQuery::Between(Day(), Day(1)),
                    "order by date desc", true));
        else
            chart->UpdateGraph(Day(), Day(1), 6, false);
        world.engine.StepFrame();
        std::map<Kind, int> measured;
        for (phone::Chart* c : {chart->feverChart(), chart->reducerChart()}) {
            ASSERT_NE(c, nullptr);
            // The colour behind the texts is that of the image on the charts' parent, which has to
            // be there for the ratios to mean anything.
            const engine::Image* under = c->object().parent()->GetComponent<engine::Image>();
            ASSERT_NE(under, nullptr) << "the charts lie on a plain image";
            const engine::Color background = under->color();
            // A value label stands on a backing, so its contrast is measured against the backing
            // colour laid over the background.
            const engine::Color backing = contrast::Over(c->itemLabel()->BackColor, background);
            // The other case for a value label: a grid line under the backing shifts the blended
            // colour, so the ratio is checked against that too.
            const engine::Color onGrid = contrast::Over(
                c->itemLabel()->BackColor, contrast::Over(c->verticalAxis()->GridColor, background));
            for (const auto& l : c->drawnLabels()) {
                if (l.color.a == 0) continue;  // a hidden axis: its texts do not show
                ++measured[l.kind];
                if (l.kind == Kind::Value) {
                    // 4.5:1 is the usual WCAG AA minimum for text of normal size.
                    EXPECT_GE(contrast::Ratio(l.color, backing), 4.5) << l.series << " " << l.text;
                    EXPECT_GE(contrast::Ratio(l.color, onGrid), 4.5)
                        << l.series << " " << l.text << " on a grid line";
                } else {
                    // Axis numbers and limit names have no backing and are measured straight
                    // against the background.
                    EXPECT_GE(contrast::Ratio(l.color, background), 4.5) << l.series << " " << l.text;
                }
                if (l.kind == Kind::End) {
                    // A '<' in the text would mean that a colour tag had been left in, and l.color
                    // would then not be the colour seen.
                    EXPECT_EQ(l.text.find('<'), std::string::npos)
                        << l.text << ": drawn in its own colour, no tag";
                }
            }
        }
        // Counted over both charts together. The counts also keep the loop above from passing with
        // nothing measured.
        EXPECT_EQ(measured[Kind::End], 4);
        EXPECT_EQ(measured[Kind::Value], 4) << "two readings and two doses";
        EXPECT_GT(measured[Kind::Vertical], 0);
        EXPECT_GT(measured[Kind::Horizontal], 0);

        phone::Chart* fever = chart->feverChart();
        const engine::Rect plot = fever->PlotRect();
        std::vector<const phone::Chart::DrawnLabel*> ends;
        for (const auto& l : fever->drawnLabels())
            if (l.kind == Kind::End) ends.push_back(&l);
        for (size_t i = 0; i < ends.size(); ++i) {
            const engine::Rect& e = ends[i]->box;
            EXPECT_TRUE(e.x >= plot.x && e.xMax() <= plot.xMax() && e.y >= plot.y && e.yMax() <= plot.yMax())
                << ends[i]->text << " inside the plot";
            for (size_t j = i + 1; j < ends.size(); ++j)
                EXPECT_FALSE(meets(e, ends[j]->box)) << ends[i]->text << " over " << ends[j]->text;
            // Here value is compared as a height in the same coordinates as the boxes. The loop
            // includes the name's own line, which must not cross it either; a line right at the
            // edge of a box is allowed.
            for (const auto* other : ends)
                EXPECT_FALSE(e.y < other->value && other->value < e.yMax())
                    << other->text << "'s line runs through " << ends[i]->text;
        }
        engine::Object::Destroy(&chart->object());
        world.engine.StepFrame();
    }
}

TEST_F(ChartFeverTest, TheDoseChartSpeaksTheUsersDoseUnitExceptInTheClinicEdition) {
    // 6 millilitres in the diary. For the ounce user that is 6 / 30 = 0.2.
    AddDose(At(Day().AddHours(1)), "6", 1);
    struct Case {
        const char* name;
        int doseUnit;  // in the fixture's list "ml,cc,oz"
        bool clinic;
        const char* suffix;
        // The amount drawn and the height of the dose axis, both in the case's unit. An ounce axis
        // of 0.8 covers 24 ml, against 20 for the template's.
        double dose, viewSize;
        // Decimals go with the unit: one for ml and cc, two for oz, where a single one would be
        // too coarse. The clinic's label keeps the bare number.
        std::string label;
    };
    const Case cases[] = {
        {"ml user", 0, false, "ml", 6, 20, "6.0ml"},
        {"cc user", 1, false, "cc", 6, 20, "6.0cc"},
        {"oz user", 2, false, "oz", 0.2, 0.8, "0.20oz"},
        {"clinic, cc user: the template's", 1, true, "ml", 6, 20, "6ml"},
    };
    for (const Case& c : cases) {
        model().option.SetUnitDose(c.doseUnit);
        ChartFever* chart = c.clinic ? MakeChart<ChartFeverH>() : MakeChart();
        ASSERT_NE(chart, nullptr) << c.name;
        // The parents' chart gets no lists and reads the diary. The clinic's is given the doses,
        // since it would draw none by itself.
        chart->UpdateGraph(
            Day(), Day(1), 6, false, std::nullopt,
            c.clinic ? std::optional<HKeyValueData>(AppData::current().DataCache.GetReducerListCache(
                           "T", "data_1='0'", "order by date desc", true))
                     : std::nullopt);
        world.engine.StepFrame();
        phone::Chart* reducer = chart->reducerChart();
        EXPECT_EQ(reducer->verticalAxis()->Suffix, c.suffix) << c.name;
        EXPECT_EQ(reducer->itemLabel()->Suffix, c.suffix) << c.name;
        EXPECT_NEAR(reducer->VerticalSize, c.viewSize, 1e-9) << c.name;
        const PointList doses = Points(reducer, "Chart01");
        ASSERT_EQ(doses.size(), 1u) << c.name;
        EXPECT_NEAR(doses[0].second, c.dose, 1e-9) << c.name;
        std::vector<std::string> labels;
        // Collects value labels alone, so the comparison also fails if the one dose is labelled
        // twice or not at all.
        for (const auto& l : reducer->drawnLabels())
            if (l.kind == phone::Chart::DrawnLabel::Kind::Value) labels.push_back(l.text);
        EXPECT_EQ(labels, std::vector<std::string>{c.label}) << c.name;
        engine::Object::Destroy(&chart->object());
        world.engine.StepFrame();
    }
    // The units the fixture's list lacks: whole teaspoons and fifths of an ounce over four divisions.
    const struct {
        const char* unit;
        const char* name;
        double millilitres, viewSize;
        int decimals;
    } units[] = {{"tsp", "tsp", 5, 4, 1},
                 {"oz", "oz", 30, 0.8, 2},
                 {"ml", "ml", 1, 25, 1},
                 {"cc", "cc", 1, 25, 1},
                 {"", "ml", 1, 25, 1}};
    // A view size of 25 instead of the usual 20 shows where a size comes from: ml and cc hand the
    // template's 25 on, while tsp and oz bring their own 4 and 0.8.
    ChartFever::DoseUnit template25;
    template25.viewSize = 25;
    for (const auto& u : units) {
        // Called directly, without a chart, because tsp cannot be chosen through the fixture's
        // list of units.
        const ChartFever::DoseUnit unit = ChartFever::DoseUnitOf(u.unit, template25);
        EXPECT_EQ(unit.name, u.name) << u.unit;
        EXPECT_EQ(unit.millilitres, u.millilitres) << u.unit;
        EXPECT_EQ(unit.viewSize, u.viewSize) << u.unit;
        EXPECT_EQ(unit.decimals, u.decimals) << u.unit;
    }
}

}  // namespace
