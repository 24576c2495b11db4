/*
 * Drives charts in a rendered world and compares what they report about themselves with the pixels
 * that reach the screen. The tests change series, axes or labels and step a frame so that the
 * chart redraws, then read its list of drawn labels, its redraw count or single pixels; the
 * scrolling test reads the view origin straight after the call instead. Expected positions are
 * worked out by hand from the plot's margins and the view window, so a change to the fixture's
 * numbers shifts the rows and columns used throughout. The last test builds its charts from a
 * template and goes through a saved image.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/engine/media/ImageCodec.h"
#include "platform/engine/media/Texture2D.h"
#include "platform/engine/render/ReadPixels.h"
#include "platform/engine/templates/Templates.h"
#include "platform/engine/ui/EventData.h"
#include "platform/phone/chart/Chart.h"
#include "tests/platform/engine/render/RenderFixture.h"

using namespace vesko::engine;
using vesko::phone::Chart;
using vesko::phone::ChartCategory;
using vesko::phone::ChartHorizontalAxis;
using vesko::phone::ChartItemLabel;
using vesko::phone::ChartPointShape;
using vesko::phone::ChartVerticalAxis;
using vesko::test::RenderWorld;
using Kind = Chart::DrawnLabel::Kind;

namespace {

constexpr Color32 kRed{230, 20, 20, 255};
constexpr Color32 kGreen{20, 200, 40, 255};
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A 400 x 300 screen with one chart over it: plot margins 40 left, 10 right, 10 top, 30 bottom, so the plot
// is x 40 to 390 and y 30 to 290 in screen pixels (y up). "Chart01" is styled as a red line without points,
// "Chart02" as green squares without a line; the window is 0 to 100 by 32 to 42.
struct ChartWorld : RenderWorld {
    // These point into the object tree the constructor builds under the canvas; the tests use them
    // freely but do not delete them.
    Object* chartObject;
    Chart* chart;
    ChartHorizontalAxis* hAxis;
    ChartVerticalAxis* vAxis;
    ChartItemLabel* values;

    ChartWorld() : RenderWorld(400, 300) {
        chartObject = Object::Create("Fever", canvasObject);
        Place(chartObject, {0, 0, 400, 300});
        chart = chartObject->AddComponent<Chart>();
        chart->SetColor({1, 1, 1, 1});
        chart->PlotMargins = {40, 10, 10, 30};
        hAxis = chartObject->AddComponent<ChartHorizontalAxis>();
        vAxis = chartObject->AddComponent<ChartVerticalAxis>();
        values = chartObject->AddComponent<ChartItemLabel>();
        // Grid, axis marks and value labels are switched off so that pixel checks inside the plot
        // meet only the series; a test that needs value labels turns them on itself.
        hAxis->Grid = vAxis->Grid = false;
        hAxis->MarkLength = vAxis->MarkLength = 0;
        values->On = false;
        Style("Chart01", [](ChartCategory& c) {
            c.LineColor = ToColor(kRed);
            c.LineWidth = 3;
            c.PointShape = ChartPointShape::None;
        });
        Style("Chart02", [](ChartCategory& c) {
            c.LineWidth = 0;
            c.PointShape = ChartPointShape::Square;
            c.PointSize = 10;
            c.PointColor = ToColor(kGreen);
        });
        chart->SetHorizontalView(0, 100);
        // Both views take an origin and a size, not an end: 32 and 10 show 32 to 42. With a plot
        // of 350 by 260 pixels, one unit is 3.5 pixels across and 26 pixels up, the scale behind
        // the rows and columns in the tests below.
        chart->SetVerticalView(32, 10);
        // The first drawing happens here, so a test that reads redrawCount starts from a chart
        // with no change waiting.
        te.StepFrame();
    }

    // Adds a style as a child object of the chart, tied to its series by CategoryName rather than
    // by a pointer, so it may be added before the series has any point. The callback runs before
    // Style returns, which is why callers may capture their loop variables by reference.
    template <class F>
    void Style(const char* a_name, F a_set) {
        auto* c = Object::Create(a_name, chartObject)->AddComponent<ChartCategory>();
        c->CategoryName = a_name;
        a_set(*c);
    }

    // Keeps the order of the chart's own list; tests compare whole vectors, so a change in drawing
    // order fails them too.
    std::vector<std::string> Labels(Kind a_kind) const {
        std::vector<std::string> out;
        for (const auto& l : chart->drawnLabels())
            if (l.kind == a_kind) out.push_back(l.text);
        return out;
    }
    // Finds a label by its data value, with a tolerance because a value may come from dividing the
    // window. The result points into the chart's list, so read it before stepping another frame,
    // which may rebuild that list. Null means no such label was drawn.
    const Chart::DrawnLabel* LabelAt(Kind a_kind, double a_dValue) const {
        for (const auto& l : chart->drawnLabels())
            if (l.kind == a_kind && std::fabs(l.value - a_dValue) < 1e-6) return &l;
        return nullptr;
    }
};

}  // namespace

TEST(ChartTest, ABatchOrAFrameOfChangesDrawsOnce) {
    ChartWorld w;
    const int before = w.chart->redrawCount();
    w.chart->BeginBatch();
    // The points run from x 0 to 99.8 and y 35 to 38, all inside the window, so each one would be
    // a visible change. The frame stepped before EndBatch shows that an open batch holds back the
    // drawing itself and not just the calls.
    for (int i = 0; i < 500; ++i) w.chart->AddPoint("Chart01", i / 5.0, 35 + (i % 7) * 0.5);
    EXPECT_TRUE(w.chart->inBatch());
    w.te.StepFrame();
    EXPECT_EQ(w.chart->redrawCount(), before) << "nothing is drawn inside the batch";
    w.chart->EndBatch();
    w.te.StepFrame();
    EXPECT_EQ(w.chart->redrawCount(), before + 1);
    EXPECT_EQ(w.chart->FindCategory("Chart01")->points.size(), 500u);

    for (int i = 0; i < 500; ++i) w.chart->AddPoint("Chart02", i / 5.0, 36);
    w.te.StepFrame();
    EXPECT_EQ(w.chart->redrawCount(), before + 2) << "500 changes outside a batch: one drawing at the render";
    w.te.StepFrames(3);
    EXPECT_EQ(w.chart->redrawCount(), before + 2) << "an unchanged chart is not drawn again";
}

TEST(ChartTest, AxisLabelsTakeTheSuffixAndTheCallersMap) {
    ChartWorld w;
    w.vAxis->SetMainDivisions(10);
    w.vAxis->SetSuffix("°");
    w.te.StepFrame();
    std::vector<std::string> own;
    // Ten divisions of a window 10 high give eleven labels, one at each whole value with both ends
    // included.
    for (int v = 32; v <= 42; ++v) own.push_back(std::to_string(v) + "°");
    EXPECT_EQ(w.Labels(Kind::Vertical), own);

    const std::string limit = "<color=#E03030>Fever(38)</color>";
    // The divisions fall on whole values, so 38.25 has no label of its own to replace: this text
    // has to be drawn as an extra one, while those at 34 and 36 take the place of existing labels.
    w.vAxis->SetLabel(static_cast<float>(38.25), limit);  // set as a float, matched as a double
    w.vAxis->SetLabel(34, "");
    w.vAxis->SetLabel(36, "thirty-six");
    w.te.StepFrame();
    EXPECT_EQ(w.LabelAt(Kind::Vertical, 34), nullptr) << "an empty text hides the own label";
    ASSERT_NE(w.LabelAt(Kind::Vertical, 36), nullptr);
    EXPECT_EQ(w.LabelAt(Kind::Vertical, 36)->text, "thirty-six");
    ASSERT_NE(w.LabelAt(Kind::Vertical, 38.25), nullptr) << "a label between divisions draws at its value";
    EXPECT_EQ(w.LabelAt(Kind::Vertical, 38.25)->text, limit);
    // Half a millionth off must give the same result as the exact value, so that a caller's value
    // that went through a float still matches.
    EXPECT_EQ(w.vAxis->FindLabel(38.25 + 5e-7), w.vAxis->FindLabel(38.25));
    // The tagged label paints its run in its colour, in the margin beside 38.25 (y 192 of the plot).
    int red = 0;
    // 38.25 lies 6.25 units up, 162.5 pixels above the plot's bottom at 30, hence the rows about
    // 192. The columns stay inside the 40 pixel left margin, and the loose colour limits also
    // count the blended edges of the glyphs.
    for (int y = 180; y < 206; ++y)
        for (int x = 0; x < 32; ++x) {
            const Color32 c = w.At(x, y);
            if (c.r > 150 && c.g < 110 && c.b < 110) ++red;
        }
    EXPECT_GT(red, 10) << "the colour tag is read, not drawn as text";

    w.hAxis->SetMainDivisions(4);
    // Four divisions of 0 to 100 label every 25; the caller's two-line text takes the place of "0"
    // and is reported with its line break.
    w.hAxis->SetLabel(0, "12-01\n0:00");
    w.te.StepFrame();
    EXPECT_EQ(w.Labels(Kind::Horizontal), (std::vector<std::string>{"12-01\n0:00", "25", "50", "75", "100"}));
}

TEST(ChartTest, ALabelDrawnAfterItsTextOrSizeChangedLooksAsInAFreshChart) {
    struct Case {
        const char* name;
        std::function<void(ChartWorld&)> change;
    };
    const Case cases[] = {
        {"a new text", [](ChartWorld& w) { w.vAxis->SetLabel(36, "W"); }},
        {"a new colour tag", [](ChartWorld& w) { w.vAxis->SetLabel(36, "<color=#30E030>88</color>"); }},
        {"a new font size",
         [](ChartWorld& w) {
             // The size is assigned straight to a field, so the chart has to be told with
             // MarkDirty; the SetLabel cases need no such call.
             w.vAxis->LabelFontSize = 16;
             w.chart->MarkDirty();
         }},
    };
    auto screen = [](const ChartWorld& a_w) {
        std::vector<Color32> pixels;
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 400; ++x) pixels.push_back(a_w.At(x, y));
        return pixels;
    };
    // The first world draws the old label and then changes it; the second makes the same change
    // before the old label was ever drawn. Equal screens mean nothing of the old text, colour or
    // size is left over. That alone would also hold if the change had no effect, so the screen
    // must differ from the one before it as well.
    for (const auto& c : cases) {
        std::vector<Color32> before, changed, fresh;
        {
            ChartWorld w;
            w.vAxis->SetLabel(36, "<color=#E03030>88</color>");
            w.te.StepFrame();
            before = screen(w);
            c.change(w);
            w.te.StepFrame();
            changed = screen(w);
        }
        {
            ChartWorld w;
            w.vAxis->SetLabel(36, "<color=#E03030>88</color>");
            c.change(w);
            w.te.StepFrame();
            fresh = screen(w);
        }
        EXPECT_NE(changed, before) << c.name << ": the change shows";
        EXPECT_EQ(changed, fresh) << c.name;
    }
}

TEST(ChartTest, ValueLabelsFollowTheSwitchesAndCarryTheSuffix) {
    ChartWorld w;
    w.chart->AddPoint("Chart01", 10, 35);
    w.chart->AddPoint("Chart02", 20, 37.5);
    w.te.StepFrame();
    EXPECT_TRUE(w.Labels(Kind::Value).empty()) << "value labels off";

    w.values->SetSuffix("cc");
    w.values->SetOn(true);
    w.te.StepFrame();
    // Without fixed decimals a whole value shows none and 37.5 shows the one it needs. The labels
    // come series by series.
    EXPECT_EQ(w.Labels(Kind::Value), (std::vector<std::string>{"35cc", "37.5cc"}));
    // The switch of a single series works under the common one: value labels stay on for the
    // chart, and only this series loses its own.
    w.chart->SetValueTextOn("Chart01", false);
    w.te.StepFrame();
    EXPECT_EQ(w.Labels(Kind::Value), std::vector<std::string>{"37.5cc"});
}

TEST(ChartTest, ValueLabelsWithFixedDecimalsAndABackingThatStopsTheLinesUnderThem) {
    ChartWorld w;
    w.values->SetOn(true);
    w.values->SetDecimals(1);
    w.chart->SetValueTextOn("Chart01", false);
    // A line about one label height above a point, so that it runs through the point's value label.
    w.chart->AddPoint("Chart01", -50, 37.5);
    w.chart->AddPoint("Chart01", 150, 37.5);
    w.chart->AddPoint("Chart02", 50, 36.62);
    // This point lies below the window of 32 to 42 and gets no label at first. It comes into view
    // at the end of the test, where -0.01 rounded to one decimal must not keep its sign.
    w.chart->AddPoint("Chart02", 80, -0.01);
    w.te.StepFrame();
    EXPECT_EQ(w.Labels(Kind::Value), std::vector<std::string>{"36.6"}) << "a point below the window has none";
    const Chart::DrawnLabel* label = w.LabelAt(Kind::Value, 36.62);
    ASSERT_NE(label, nullptr);
    const Rect plot = w.chart->PlotRect();
    // 37.5 is 5.5 units up, 143 pixels, so the line runs at screen row 173. The point at 36.62 is
    // about 23 pixels lower, which puts the line through a label standing above it.
    const int row = 30 + static_cast<int>(std::lround(5.5 / 10 * 260));
    // Label boxes are in the chart's coordinates. Taking off the plot's corner and adding 40
    // across or 30 up turns them into screen pixels, whatever origin the chart uses.
    const float bottom = label->box.y - plot.y + 30, top = label->box.yMax() - plot.y + 30;
    ASSERT_TRUE(bottom < row - 2 && top > row + 2) << "the fixture's line crosses the label";
    const Rect across{label->box.x - plot.x + 40, static_cast<float>(row - 2), label->box.width, 5};
    const auto red = [&] {
        int n = 0;
        for (int x = static_cast<int>(across.x); x < static_cast<int>(across.xMax()); ++x)
            for (int y = row - 2; y <= row + 2; ++y) {
                const Color32 c = w.At(x, y);
                // A pixel counts as the line's when its three channels together differ from the
                // line's red by less than 24, so dark text and blended edges do not count.
                n += std::abs(c.r - kRed.r) + std::abs(c.g - kRed.g) + std::abs(c.b - kRed.b) < 24 ? 1 : 0;
            }
        return n;
    };
    EXPECT_GT(red(), 20) << "without a backing the line runs through the text";
    w.values->BackColor = {1, 1, 1, 1};
    w.chart->MarkDirty();
    w.te.StepFrame();
    EXPECT_EQ(red(), 0) << "the backing stops the line at the label";
    EXPECT_PIXEL_NEAR(w.At(static_cast<int>(across.x) - 20, row), kRed, "the line on either side of it");

    // The window now runs from -5 to 45, so both points of the second series are inside it and
    // both have to show a label.
    w.chart->SetVerticalView(-5, 50);
    w.te.StepFrame();
    EXPECT_EQ(w.Labels(Kind::Value), (std::vector<std::string>{"36.6", "0.0"})) << "never -0.0";
}

// Readings every half hour through a feverish night: no value label covers a point or another label, and
// every one lies inside the plot, even at its left and right ends; the ones that find no room are left out.
TEST(ChartTest, CloseReadingsLabelsCoverNoPointNoOtherLabelAndStayInsideThePlot) {
    ChartWorld w;
    w.values->SetOn(true);
    w.values->SetDecimals(1);
    w.values->BackColor = {1, 1, 1, 1};
    const double night[] = {38.4, 38.6, 39.3, 38.9, 38.4, 38.4, 39.1, 38.7, 38.2, 37.9, 38.5, 39.0};
    // Twelve readings over the whole width stand about 32 pixels apart, and the first and last sit
    // exactly on the plot's left and right edges, where a label centred on its point would stick
    // out.
    for (int i = 0; i < 12; ++i) w.chart->AddPoint("Chart02", i * 100.0 / 11, night[i]);
    w.te.StepFrame();
    const Rect plot = w.chart->PlotRect();
    std::vector<Rect> labels;
    for (const auto& l : w.chart->drawnLabels())
        if (l.kind == Kind::Value) labels.push_back(l.box);
    // Leaving a label out is allowed when no room is found, so the checks below would pass with no
    // labels at all; this lower bound prevents that.
    ASSERT_GE(labels.size(), 6u) << "most readings keep their label";
    // The comparisons are strict: boxes that share only an edge do not meet, so labels may be
    // packed side by side.
    const auto meets = [](const Rect& a, const Rect& b) {
        return a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax();
    };
    for (size_t i = 0; i < labels.size(); ++i) {
        const Rect& a = labels[i];
        EXPECT_GE(a.x, plot.x - 0.5f);
        EXPECT_LE(a.xMax(), plot.xMax() + 0.5f);
        EXPECT_GE(a.y, plot.y - 0.5f);
        EXPECT_LE(a.yMax(), plot.yMax() + 0.5f);
        for (size_t j = i + 1; j < labels.size(); ++j) EXPECT_FALSE(meets(a, labels[j])) << i << " and " << j;
        for (int k = 0; k < 12; ++k) {
            // Repeats the chart's mapping from values to the label boxes' coordinates. The box of
            // 10 by 10 around each point is the size of the square mark, and it is tested for all
            // twelve readings, including those whose own label was left out.
            const float x = plot.x + static_cast<float>(k * 100.0 / 11 / 100 * plot.width);
            const float y = plot.y + static_cast<float>((night[k] - 32) / 10 * plot.height);
            EXPECT_FALSE(meets(a, Rect{x - 5, y - 5, 10, 10})) << "label " << i << " covers point " << k;
        }
    }
}

TEST(ChartTest, EndLabelsSitInsideThePlotAtTheRightEndClearOfTheAxisAndOfEachOther) {
    ChartWorld w;
    w.Style("Line02", [](ChartCategory& c) { c.LineColor = ToColor(kGreen); });
    w.Style("Line03", [](ChartCategory& c) { c.LineColor = ToColor(kGreen); });
    // 37.5 and 38 lie 13 pixels apart: the lower name goes under its line, the upper one over it.
    for (const auto& [name, y] : {std::pair{"Chart01", 37.5}, {"Line02", 38.0}, {"Line03", 50.0}}) {
        // Both points lie outside the window of 0 to 100, so the line crosses the whole plot and
        // its name cannot simply be set beside its last point.
        w.chart->AddPoint(name, -50, y);
        w.chart->AddPoint(name, 150, y);
    }
    w.chart->SetEndLabel("Chart01", "Mild(37.5)");
    w.chart->SetEndLabel("Line02", "Fever(38.0)");
    w.chart->SetEndLabel("Line03", "Off the window");
    w.chart->SetEndLabel("Chart02", "No points");
    w.te.StepFrame();
    std::vector<const Chart::DrawnLabel*> ends;
    for (const auto& l : w.chart->drawnLabels())
        if (l.kind == Kind::End) ends.push_back(&l);
    // Four names were set and two remain: the line at 50 is above the window's top of 42, and the
    // second chart series has no points.
    ASSERT_EQ(ends.size(), 2u) << "a series off the window or without points has no name drawn";
    const Rect plot = w.chart->PlotRect();
    const auto overlap = [](const Rect& a, const Rect& b) {
        return a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax();
    };
    for (const Chart::DrawnLabel* e : ends) {
        EXPECT_TRUE(e->box.x >= plot.x && e->box.xMax() <= plot.xMax() && e->box.y >= plot.y &&
                    e->box.yMax() <= plot.yMax())
            << e->text << " inside the plot";
        EXPECT_GT(e->box.x, plot.x + plot.width / 2) << e->text << " at the right end";
        for (const auto& l : w.chart->drawnLabels()) {
            if (l.kind != Kind::Vertical) continue;
            EXPECT_FALSE(overlap(e->box, l.box)) << e->text << " on " << l.text;
        }
    }
    EXPECT_FALSE(overlap(ends[0]->box, ends[1]->box));
    EXPECT_EQ(ends[0]->text, "Mild(37.5)");
    // For an end label, value is taken as its line's height in the same coordinates as the box,
    // unlike axis and value labels, whose value is the data value that LabelAt looks up.
    EXPECT_LE(ends[0]->box.yMax(), ends[0]->value) << "under its line: the next one leaves no room above";
    EXPECT_GE(ends[1]->box.y, ends[1]->value) << "over its line";

    w.chart->SetEndLabel("Chart01", "");
    w.te.StepFrame();
    EXPECT_EQ(std::count_if(w.chart->drawnLabels().begin(), w.chart->drawnLabels().end(),
                            [](const auto& l) { return l.kind == Kind::End; }),
              1)
        << "an empty text draws none";
}

// Limit lines closer together than a name is tall, as a short chart draws them: every name is drawn, inside
// the plot, over no other name and with no labelled line through it, in its dark label colour after a mark of
// its line's colour.
TEST(ChartTest, EndLabelsOfCrowdedLinesNeverMeetAndKeepTheirColourMark) {
    constexpr Color32 kLineColours[] = {
        {90, 169, 230, 255}, {242, 182, 50, 255}, {240, 127, 34, 255}, {229, 57, 53, 255}};
    const Color dark{0.2f, 0.2f, 0.2f, 1};
    struct Case {
        const char* what;
        double origin, size;
        std::vector<double> lines;
    };
    // The gaps are small in pixels: 18 units over 260 pixels put 99.5 and 100.4 only 13 apart, and
    // at 26 pixels a unit 41.7 is about 8 pixels below the top and 32.2 about 5 above the bottom.
    // Some names therefore have to move away from their lines, and near an edge they can move only
    // one way.
    const Case cases[] = {
        {"a short chart in Fahrenheit", 90, 18, {95.9, 99.5, 100.4, 102.2}},
        {"three lines close under the plot's top", 32, 10, {41.7, 41.4, 41.1}},
        {"three lines close over the plot's bottom", 32, 10, {32.2, 32.5, 32.9}},
        {"two lines at one value", 32, 10, {37, 37}},
        {"every line within one name's height", 32, 10, {36.0, 36.3, 36.6, 36.9}},
    };
    const auto meets = [](const Rect& a, const Rect& b) {
        return a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChartWorld w;
        w.chart->SetVerticalView(c.origin, c.size);
        for (size_t i = 0; i < c.lines.size(); ++i) {
            const std::string name = "Line0" + std::to_string(i + 1);
            w.Style(name.c_str(), [&](ChartCategory& a_c) {
                a_c.LineColor = ToColor(kLineColours[i]);
                a_c.PointShape = ChartPointShape::None;
                a_c.LabelColor = dark;
            });
            w.chart->AddPoint(name, -50, c.lines[i]);
            w.chart->AddPoint(name, 150, c.lines[i]);
            // std::to_string writes six decimals, as in "Name1(95.900000)", so these names are
            // also wide.
            w.chart->SetEndLabel(name,
                                 "Name" + std::to_string(i + 1) + "(" + std::to_string(c.lines[i]) + ")");
        }
        w.te.StepFrame();
        const Rect plot = w.chart->PlotRect();
        std::vector<const Chart::DrawnLabel*> ends;
        for (const auto& l : w.chart->drawnLabels())
            if (l.kind == Kind::End) ends.push_back(&l);
        // Unlike value labels, end labels may not be dropped for lack of room. The check ends the
        // test on a mismatch because the loop below pairs the label at index i with line i and its
        // colour.
        ASSERT_EQ(ends.size(), c.lines.size()) << "every name finds room";
        for (size_t i = 0; i < ends.size(); ++i) {
            const Chart::DrawnLabel& e = *ends[i];
            EXPECT_EQ(e.series, "Line0" + std::to_string(i + 1)) << "in the series' order";
            EXPECT_TRUE(e.box.x >= plot.x && e.box.xMax() <= plot.xMax() && e.box.y >= plot.y &&
                        e.box.yMax() <= plot.yMax())
                << e.text << " inside the plot";
            for (size_t j = i + 1; j < ends.size(); ++j)
                EXPECT_FALSE(meets(e.box, ends[j]->box)) << e.text << " over " << ends[j]->text;
            // The list includes the label's own line, so a name must stand wholly above or below
            // every labelled line; touching one with its edge is allowed.
            for (const auto& other : ends)
                EXPECT_FALSE(e.box.y < other->value && other->value < e.box.yMax())
                    << other->series << "'s line runs through " << e.text;
            EXPECT_EQ(e.color, dark) << e.text;
            // The mark is a square half a name tall at the box's left, centred on its height.
            const float side = std::round(e.box.height * 0.5f);
            // The pixel is taken at the mark's centre, away from blended edges: a box 20 high has
            // a mark 10 wide, read 5 pixels in from the left and 10 up.
            EXPECT_PIXEL_NEAR(
                w.At(static_cast<int>(e.box.x + side / 2), static_cast<int>(e.box.y + e.box.height / 2)),
                kLineColours[i], e.text + "'s mark");
        }
    }
}

// Readings at the window's right end, just over and under a limit line: the limit's name keeps clear of their
// marks and value labels, which stay where they would be without it.
TEST(ChartTest, EndLabelsKeepClearOfTheMarksAndValueLabelsAtTheRightEnd) {
    ChartWorld w;
    w.values->SetOn(true);
    w.values->SetDecimals(1);
    w.Style("Line01", [](ChartCategory& c) {
        c.LineColor = ToColor(kGreen);
        c.PointShape = ChartPointShape::None;
    });
    w.chart->AddPoint("Line01", -50, 38);
    w.chart->AddPoint("Line01", 150, 38);
    w.chart->SetValueTextOn("Line01", false);
    // Both readings are 0.4 units from the limit, about 10 pixels above and below its line. Their
    // marks reach 5 pixels from their centres, so little room is left beside the line at the right
    // end.
    w.chart->AddPoint("Chart02", 97, 38.4);
    w.chart->AddPoint("Chart02", 99, 37.6);
    w.te.StepFrame();
    std::vector<Rect> values;
    for (const auto& l : w.chart->drawnLabels())
        if (l.kind == Kind::Value) values.push_back(l.box);
    ASSERT_EQ(values.size(), 2u) << "both readings keep their labels";
    // Taken from a frame without the end label, this is the layout that the name must not disturb.
    const std::vector<Rect> before = values;
    w.chart->SetEndLabel("Line01", "Fever(38.0)");
    w.te.StepFrame();
    const Chart::DrawnLabel* name = nullptr;
    values.clear();
    for (const auto& l : w.chart->drawnLabels()) {
        if (l.kind == Kind::End) name = &l;
        if (l.kind == Kind::Value) values.push_back(l.box);
    }
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(values.size(), before.size());
    // The size check above does not stop the test when it fails, so the loop is bounded by both
    // vectors. Positions are compared exactly, since a value label should not move at all.
    for (size_t i = 0; i < values.size() && i < before.size(); ++i) {
        EXPECT_EQ(values[i].x, before[i].x) << i;
        EXPECT_EQ(values[i].y, before[i].y) << i;
    }
    const auto meets = [](const Rect& a, const Rect& b) {
        return a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax();
    };
    const Rect plot = w.chart->PlotRect();
    for (const Rect& v : values) EXPECT_FALSE(meets(name->box, v)) << "the name over a value label";
    for (const auto& [x, y] : {std::pair{97.0, 38.4}, {99.0, 37.6}}) {
        const float px = plot.x + static_cast<float>(x / 100 * plot.width);
        const float py = plot.y + static_cast<float>((y - 32) / 10 * plot.height);
        EXPECT_FALSE(meets(name->box, Rect{px - 5, py - 5, 10, 10})) << "the name over the mark at " << y;
    }
    EXPECT_TRUE(name->box.y >= plot.y && name->box.yMax() <= plot.yMax());
}

TEST(ChartTest, LinesAndPointsLieWhereTheirValuesSayInsideThePlotOnly) {
    ChartWorld w;
    // A limit line from before the window to after it, and two points, one of them not a number.
    w.chart->BeginBatch();
    // With its ends at -50 and 150 the line has to be cut at both edges of the plot rather than
    // dropped for having no point inside.
    w.chart->AddPoint("Chart01", -50, 37.5);
    w.chart->AddPoint("Chart01", 150, 37.5);
    w.chart->AddPoint("Chart02", 50, 40);
    w.chart->AddPoint("Chart02", kNaN, 35);
    w.chart->AddPoint("Chart02", 30, std::numeric_limits<double>::infinity());
    w.chart->EndBatch();
    w.te.StepFrame();
    const int row = 30 + static_cast<int>(std::lround(5.5 / 10 * 260));  // 37.5 in 32 to 42
    EXPECT_PIXEL_NEAR(w.At(42, row), kRed, "the line at the plot's left edge");
    EXPECT_PIXEL_NEAR(w.At(388, row), kRed, "the line at the plot's right edge");
    EXPECT_PIXEL_NEAR(w.At(20, row), RenderWorld::kBackground, "nothing in the left margin");
    EXPECT_PIXEL_NEAR(w.At(396, row), RenderWorld::kBackground, "nothing in the right margin");
    EXPECT_PIXEL_NEAR(w.At(215, row + 6), RenderWorld::kBackground, "a line three pixels wide");
    // 40 is 8 units up, 208 pixels, so the mark is centred on row 238; x 50 is 175 pixels in, on
    // column 215.
    const int pointRow = 30 + static_cast<int>(std::lround(8.0 / 10 * 260));
    EXPECT_PIXEL_NEAR(w.At(215, pointRow), kGreen, "the point in its category's colour");
    EXPECT_EQ(w.chart->FindCategory("Chart02")->points.size(), 3u) << "points that are no numbers are kept";
    // Counts the changed pixels of the whole plot and of two areas: seven rows about the line and
    // a 15 by 15 square about the mark. The areas do not overlap, at rows 170 to 176 and 231 to
    // 245, so equal counts mean nothing was drawn elsewhere.
    EXPECT_EQ(w.CountDifferent({40, 30, 350, 260}, RenderWorld::kBackground),
              w.CountDifferent({40, row - 3, 350, 7}, RenderWorld::kBackground) +
                  w.CountDifferent({208, pointRow - 7, 15, 15}, RenderWorld::kBackground))
        << "nothing else is drawn: no point for NaN or infinity";

    // Clipped to the right half, the point at x 50 stays, a point at x 10 and the line's left part go.
    w.chart->AddPoint("Chart02", 10, 40);
    // Setting the rectangle and switching clipping on are separate calls. It starts at column 200,
    // between the point at x 10, column 75, and the one at x 50, column 215.
    w.chart->SetRectClipping({200, 0, 200, 300});
    w.chart->SetRectClippingOn(true);
    w.te.StepFrame();
    EXPECT_PIXEL_NEAR(w.At(75, pointRow), RenderWorld::kBackground, "a point outside the clipping rectangle");
    EXPECT_PIXEL_NEAR(w.At(100, row), RenderWorld::kBackground, "the line outside the clipping rectangle");
    EXPECT_PIXEL_NEAR(w.At(215, pointRow), kGreen, "a point inside it");
    w.chart->SetRectClippingOn(false);
    w.te.StepFrame();
    EXPECT_PIXEL_NEAR(w.At(75, pointRow), kGreen, "drawn again without clipping");
}

TEST(ChartTest, OnlyAScrollableChartMovesWithADragAndAutoScrollFollowsNewPoints) {
    ChartWorld w;
    PointerEventData drag;
    // 35 of 350 pixels is a tenth of a window 100 wide. Dragging the content to the left shows
    // later values, so the origin rises by 10.
    drag.delta = {-35, 0};  // a tenth of the plot to the left
    w.chart->OnDrag(drag);
    EXPECT_DOUBLE_EQ(w.chart->HorizontalOrigin, 0) << "user scrolling is off";
    w.chart->SetScrollableHorizontal(true);
    w.chart->OnDrag(drag);
    EXPECT_NEAR(w.chart->HorizontalOrigin, 10, 1e-4);

    w.chart->SetAutoScrollHorizontal(true);
    w.chart->AddPoint("Chart01", 150, 36);
    // The window keeps its size, so 150 at the right edge puts the origin at 150 - 100 = 50. The
    // next point, 120, is already inside 50 to 150 and leaves it there. No frame is needed for the
    // origin to move.
    EXPECT_NEAR(w.chart->HorizontalOrigin, 50, 1e-9) << "the newest point at the right edge";
    w.chart->AddPoint("Chart01", 120, 36);
    EXPECT_NEAR(w.chart->HorizontalOrigin, 50, 1e-9) << "a point inside the window does not scroll";
}

TEST(ChartTest, BadSettingsDrawWhatTheyCanAndLogOncePerCause) {
    ChartWorld w;
    // Has to be in place before the first bad call, because the counts below cover the warnings of
    // this whole test.
    LogCapture log;
    w.chart->AddPoint("", 1, 36);
    w.chart->AddPoint("", 2, 36);
    w.chart->AddPoint("Unstyled", 50, 37);
    w.chart->AddPoint("Unstyled", 60, 37);
    w.vAxis->SetMainDivisions(0);
    w.te.StepFrame();
    // Points added under an empty name make no series, and the two styles from the fixture do not
    // count as series until they have points.
    EXPECT_EQ(w.chart->CategoryNames(), std::vector<std::string>{"Unstyled"})
        << "series are made on first use";
    EXPECT_EQ(log.Count(LogLevel::Warning, "without a name"), 1);
    EXPECT_EQ(log.Count(LogLevel::Warning, "\"Unstyled\""), 1);
    EXPECT_EQ(log.Count(LogLevel::Warning, "without divisions"), 1);
    EXPECT_TRUE(w.Labels(Kind::Vertical).empty());

    // A zero, negative or non-numeric size leaves nothing to scale by, so the chart must leave the
    // entire screen at the background. Three such windows in three frames still log a single
    // warning.
    for (double size : {0.0, -5.0, kNaN}) {
        w.chart->SetHorizontalView(0, size);
        w.te.StepFrame();
        EXPECT_EQ(w.CountDifferent({0, 0, 400, 300}, RenderWorld::kBackground), 0) << size;
    }
    EXPECT_EQ(log.Count(LogLevel::Warning, "empty view window"), 1);
}

TEST(ChartTest, ACopyAtHalfScaleAndAFrameReadBackShowTheLine) {
    ChartWorld w;
    w.chart->AddPoint("Chart01", -50, 37.5);
    w.chart->AddPoint("Chart01", 150, 37.5);
    // What a layout capture does: a copy of the chart under a view, scaled.
    Object* view = Object::Create("View", w.canvasObject);
    RenderWorld::Place(view, {0, 0, 200, 150});
    // No point is added to the copy, so a line on the screen shows that the series' data is copied
    // along with the object.
    Object* copy = Object::Instantiate(*w.chartObject, view);
    copy->SetLocalScale({0.5f, 0.5f, 1});
    RectTransform::Of(*copy)->SetAnchoredPosition({0, 0});
    // With the original off, its pixels cannot pass for the copy's.
    w.chartObject->SetActive(false);
    w.te.StepFrame();
    // The line's row of 173 is halved with the scale, to 86 in whole pixels.
    const int row = (30 + static_cast<int>(std::lround(5.5 / 10 * 260))) / 2;
    EXPECT_PIXEL_NEAR(w.At(100, row), kRed, "the copy draws its points at half scale");

    auto texture = Texture2D::Create(200, 150);
    ASSERT_TRUE(ReadPixels(0, 0, 200, 150, *texture, 0, 0));
    EXPECT_PIXEL_NEAR(ToColor32(texture->GetPixel(100, row)), kRed, "the frame read-back holds the line");
}

TEST(ChartTemplateTest, TwoChartsFromATemplateDrawAndCaptureToPng) {
    RenderWorld w(1080, 1200);
    std::vector<std::string> errors;
    const auto tmpl = Templates::Get(vesko::test::TestEngine::SourceFolder() / "tests/fixtures/charts",
                                     "TwoCharts", &errors);
    ASSERT_TRUE(tmpl) << ::testing::PrintToString(errors);
    Object* root = Templates::Build(*tmpl, w.canvasObject);
    ASSERT_NE(root, nullptr);
    auto* fever = root->FindChild("Fever")->GetComponent<Chart>();
    auto* reducer = root->FindChild("Reducer")->GetComponent<Chart>();
    ASSERT_TRUE(fever && reducer);
    EXPECT_EQ(fever->verticalAxis()->Suffix, "°");
    EXPECT_EQ(reducer->itemLabel()->Suffix, "ml");

    fever->BeginBatch();
    // The chart's window is 1440 wide, so these ends lie outside it on both sides, as a limit
    // line's do.
    fever->AddPoint("Line02", -50, 37.5);
    fever->AddPoint("Line02", 1490, 37.5);
    fever->AddPoint("Chart01", 720, 39);
    fever->EndBatch();
    reducer->BeginBatch();
    reducer->AddPoint("Chart01", 360, 5);
    reducer->EndBatch();
    w.te.StepFrame();
    EXPECT_EQ(fever->FindCategory("Line02")->style.lineWidth, 4) << "the template's style";

    // The screen is saved and decoded again before the checks, so the colours below also pass
    // through the image file.
    const auto png = std::filesystem::path(VESKO_BINARY_DIR) / "chart-two-charts.png";
    ASSERT_TRUE(SaveScreenPng(png));
    const auto shot = ImageCodec::DecodeFile(png);
    ASSERT_TRUE(shot);
    // The fever plot is x 140 to 1050 and y 690 to 1170 of the screen (y up).
    const int lineRow = 600 + 90 + static_cast<int>(std::lround(5.5 / 10 * 480));
    // Each position is the plot's corner plus the value's share of 910 by 480 pixels. The reading
    // at 720 and 39 lands on column 595 and row 1026. The dose at 360 and 5, in a window 20 high,
    // lands on column 368 and row 210 of the lower chart, which has no offset of 600.
    const int pointRow = 600 + 90 + static_cast<int>(std::lround(7.0 / 10 * 480));
    const int pointX = 140 + static_cast<int>(std::lround(720.0 / 1440 * 910));
    const int doseRow = 90 + static_cast<int>(std::lround(5.0 / 20 * 480));
    const int doseX = 140 + static_cast<int>(std::lround(360.0 / 1440 * 910));
    EXPECT_PIXEL_NEAR(ToColor32(shot->GetPixel(300, lineRow)), (Color32{224, 32, 32, 255}), "the limit line");
    EXPECT_PIXEL_NEAR(ToColor32(shot->GetPixel(pointX, pointRow)), (Color32{32, 160, 64, 255}),
                      "the ear reading");
    EXPECT_PIXEL_NEAR(ToColor32(shot->GetPixel(doseX, doseRow)), (Color32{32, 80, 224, 255}), "the dose");
    ASSERT_EQ(reducer->drawnLabels().empty(), false);
    bool doseLabel = false;
    for (const auto& l : reducer->drawnLabels()) doseLabel |= l.kind == Kind::Value && l.text == "5ml";
    EXPECT_TRUE(doseLabel);
}
