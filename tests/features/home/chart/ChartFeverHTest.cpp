/*
 * Checks the clinic's variant of the fever chart against the parents' one. ChartFeverH draws the
 * record lists handed to UpdateGraph and does not read the diary itself, and it takes its
 * temperature unit from the ChartUnits installed with SetUnits instead of the user's option. The
 * tests draw both charts from the same records and compare points and axis labels.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/core/diary/DiagnosisQuery.h"
#include "features/home/chart/ChartFever.h"
#include "features/home/chart/ChartFeverH.h"
#include "platform/phone/chart/Chart.h"
#include "tests/features/home/chart/ChartFixture.h"

using namespace vesko;

namespace {

class ChartFeverHTest : public test::ChartFixture {
protected:
    // One reading in Celsius and one in Fahrenheit, and doses with positions 1 and 3, so that both
    // series of both charts have a point to compare.
    ChartFeverHTest() {
        AddReading(At(Day().AddHours(2)), "38.4", 0);
        AddReading(At(Day().AddHours(3)), "101.3", 1, "F");
        AddDose(At(Day().AddHours(2)), "5", 1);
        AddDose(At(Day().AddHours(4)), "3.5", 3);
    }
    // Two empty series would be equal as well, so the points must also be there.
    static void ExpectSamePoints(phone::Chart* a_one, phone::Chart* a_other, const char* a_szName) {
        EXPECT_EQ(Points(a_one, a_szName), Points(a_other, a_szName)) << a_szName;
        EXPECT_FALSE(Points(a_one, a_szName).empty()) << a_szName;
    }
};

// Fahrenheit with a unit text of its own, as a clinic's options could answer.
class FahrenheitUnits : public ChartUnits {
public:
    int UnitTemp() override { return 1; }
    std::string UnitTempStr() override { return "degF"; }
    // Differs from the template's "ml" on purpose: the last test shows that this text does not
    // reach the dose chart.
    std::string UnitDoseStr() override { return "cc"; }
};

TEST_F(ChartFeverHTest, WithoutListsNothingIsReadAndNoRecordIsDrawn) {
    ChartFeverH* chart = MakeChart<ChartFeverH>();
    ASSERT_NE(chart, nullptr);
    chart->UpdateGraph(Day(), Day(1), 6, false);
    for (const char* name : {"Chart01", "Chart02"}) {
        EXPECT_TRUE(Points(chart->feverChart(), name).empty()) << name;
        EXPECT_TRUE(Points(chart->reducerChart(), name).empty()) << name;
    }
    // TMP_GRAPH is the cache key looked for here; a diary read by the chart would have left an
    // entry under it.
    EXPECT_FALSE(model().DataCache.FeverListCache.ContainsKey("TMP_GRAPH")) << "the diary is not read";
    EXPECT_FALSE(model().DataCache.ReducerListCache.ContainsKey("TMP_GRAPH"));
    EXPECT_EQ(Points(chart->feverChart(), "Line02").size(), 2u) << "the limit lines are drawn";
    EXPECT_FALSE(Active(chart->m_objInfoEar));
}

TEST_F(ChartFeverHTest, GivenListsDrawTheSamePointsAsTheParentsCharts) {
    ChartFever* parents = MakeChart();
    ASSERT_NE(parents, nullptr);
    parents->UpdateGraph(Day(), Day(1), 6, false);
    // The same window and order as the parents' chart, but under a key of its own, so the lists do
    // not come from that chart's cache entries.
    HKeyValueData readings = model().DataCache.GetFeverListCache(
        "CLINIC", DiagnosisQuery::Between(Day(), Day(1)), "order by date desc", true);
    HKeyValueData doses = model().DataCache.GetReducerListCache(
        "CLINIC", "data_1='0' and " + DiagnosisQuery::Between(Day(), Day(1)), "order by date desc", true);

    ChartFeverH* clinic = MakeChart<ChartFeverH>();
    ASSERT_NE(clinic, nullptr);
    clinic->UpdateGraph(Day(), Day(1), 6, false, readings, doses);
    ExpectSamePoints(parents->feverChart(), clinic->feverChart(), "Chart01");
    ExpectSamePoints(parents->feverChart(), clinic->feverChart(), "Chart02");
    ExpectSamePoints(parents->reducerChart(), clinic->reducerChart(), "Chart01");
    ExpectSamePoints(parents->reducerChart(), clinic->reducerChart(), "Chart02");
    EXPECT_EQ(parents->feverChart()->horizontalAxis()->labels(),
              clinic->feverChart()->horizontalAxis()->labels());
    EXPECT_EQ(parents->feverChart()->verticalAxis()->labels(),
              clinic->feverChart()->verticalAxis()->labels());
}

TEST_F(ChartFeverHTest, TheClinicsUnitsDecideAndWithoutThemTheChartsAreInCelsius) {
    // Fahrenheit for the parents. A clinic chart that followed this option would start at 90 and
    // fail the first case.
    model().option.SetUnitTemp(1);
    struct Case {
        const char* name;
        std::shared_ptr<ChartUnits> units;
        double origin;
        // "none" stands for no label at that value: the Celsius axis starts at 32, far below 92.
        std::string labelAt92;
    };
    const Case cases[] = {
        {"none installed: Celsius whatever the parents' option says", nullptr, 32, "none"},
        {"the clinic's units", std::make_shared<FahrenheitUnits>(), 90, "92degF"},
    };
    for (const Case& c : cases) {
        // The units are static, shared by the charts of the class, so they are set before the
        // chart is made. A null pointer takes installed units away.
        ChartFeverH::SetUnits(c.units);
        ChartFeverH* chart = MakeChart<ChartFeverH>();
        ASSERT_NE(chart, nullptr);
        chart->UpdateGraph(Day(), Day(1), 6, false);
        EXPECT_EQ(chart->feverChart()->VerticalOrigin, c.origin) << c.name;
        EXPECT_EQ(LabelAt(chart->feverChart()->verticalAxis(), 92), c.labelAt92) << c.name;
        EXPECT_EQ(chart->reducerChart()->itemLabel()->Suffix, "ml") << c.name << ": the template's suffix";
        engine::Object::Destroy(&chart->object());
        world.engine.StepFrame();
    }
}

}  // namespace
