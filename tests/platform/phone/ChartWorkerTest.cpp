/*
 * Compares charts drawn on a shared helper with the same charts drawn inside the frame, by reading
 * the screen's pixels back. Each test builds a Fever scene, adds points, steps frames and checks
 * the screen against the chart's pending flag, and often its redraw count. With the helper on, a
 * picture needs two steps: a frame that asks for it, and a later frame, after the helper has
 * finished, in which it lands. Settle does the second step, and Held stretches the time between
 * the two so that it can be checked without a race. Every Held ends before Settle is called.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/render/RenderSystem.h"
#include "platform/engine/render/RenderTexture.h"
#include "platform/phone/chart/Chart.h"
#include "platform/phone/chart/ChartWorker.h"
#include "tests/platform/engine/render/RenderFixture.h"

using namespace vesko::engine;
using vesko::phone::Chart;
using vesko::phone::ChartCategory;
using vesko::phone::ChartHorizontalAxis;
using vesko::phone::ChartItemLabel;
using vesko::phone::ChartPointShape;
using vesko::phone::ChartVerticalAxis;
using vesko::phone::ChartWorker;
using vesko::test::RenderWorld;

namespace {

constexpr Color32 kRed{230, 20, 20, 255};
constexpr Color32 kGreen{20, 200, 40, 255};

// A 400 x 300 screen with a chart over it, drawn in the frame or on the helper: a red line with round
// points and value labels on a white backing, green squares with value labels whose suffix is coloured,
// four divisions on each axis, over a window of 0 to 100 by 32 to 42.
struct Fever : RenderWorld {
    Object* frame;
    Object* chartObject;
    Chart* chart;
    ChartHorizontalAxis* hAxis;
    ChartVerticalAxis* vAxis;
    ChartItemLabel* values;

    // Margins of 30 below and 10 above leave 260 of the 300 rows to the plot, so one unit of the
    // vertical window is 26 pixels high. The tests that look at single pixels depend on these
    // numbers.
    explicit Fever(bool a_bOnWorker) : RenderWorld(400, 300) {
        frame = Object::Create("Frame", canvasObject);
        Place(frame, {0, 0, 400, 300});
        chartObject = Object::Create("Fever", frame);
        Place(chartObject, {0, 0, 400, 300});
        chart = chartObject->AddComponent<Chart>();
        chart->SetColor({1, 1, 1, 1});
        chart->PlotMargins = {40, 10, 10, 30};
        hAxis = chartObject->AddComponent<ChartHorizontalAxis>();
        vAxis = chartObject->AddComponent<ChartVerticalAxis>();
        values = chartObject->AddComponent<ChartItemLabel>();
        // Four divisions put a step at every 25 on the horizontal axis and at every 2.5 on the
        // vertical one.
        hAxis->MainDivisions = vAxis->MainDivisions = 4;
        hAxis->LabelFontSize = vAxis->LabelFontSize = 12;
        values->BackColor = {1, 1, 1, 1};
        values->Decimals = 1;
        Style("Chart01", [](ChartCategory& c) {
            c.LineColor = c.PointColor = ToColor(kRed);
            c.LineWidth = 2;
            c.PointSize = 6;
            c.LabelFontSize = 10;
        });
        Style("Chart02", [](ChartCategory& c) {
            c.LineWidth = 0;
            c.PointShape = ChartPointShape::Square;
            c.PointSize = 8;
            c.PointColor = ToColor(kGreen);
            c.LabelFontSize = 10;
        });
        chart->SetHorizontalView(0, 100);
        // The second argument is the window's height, not its upper end: 32 and 10 show 32 to 42.
        chart->SetVerticalView(32, 10);
        chart->SetDrawOnWorker(a_bOnWorker);
    }

    // Adds a category as a child of the chart and lets the caller set its look. The name is also
    // the series name that the fills pass to AddPoint, so the two must stay the same.
    template <class F>
    void Style(const char* a_name, F a_set) {
        auto* c = Object::Create(a_name, chartObject)->AddComponent<ChartCategory>();
        c->CategoryName = a_name;
        a_set(*c);
    }

    // Reads row by row, so pixel (x, y) is at y * 400 + x and the vector has 120,000 entries.
    // Comparing two such vectors compares whole screens.
    std::vector<Color32> Screen() const {
        std::vector<Color32> pixels;
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 400; ++x) pixels.push_back(At(x, y));
        return pixels;
    }
    // Pairs each drawn label with its series. The order is kept, so two pictures with the same
    // labels drawn in another order do not compare equal.
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& l : chart->drawnLabels()) texts.push_back(l.text + "@" + l.series);
        return texts;
    }
    // The frame after the helper has finished: what it drew lands and shows.
    void Settle() {
        // The wait comes first, because a frame stepped while the helper still draws would have
        // nothing finished to land.
        ChartWorker::Shared()->WaitIdle();
        te.StepFrame();
    }
};

// The helper starts nothing while one lives.
struct Held {
    Held() { ChartWorker::Shared()->Hold(); }
    // Releasing in the destructor also covers a failed ASSERT, which returns from the middle of a
    // test. The helper is shared, so it would otherwise stay held for the tests after it.
    ~Held() { ChartWorker::Shared()->Release(); }
};

struct DataSet {
    const char* name;
    // Runs once on the scene drawn in the frame and once on the helper's scene, so it must add the
    // same data each time.
    std::function<void(Fever&)> fill;
};

const DataSet kSets[] = {
    {"no readings", [](Fever&) {}},
    {"one reading", [](Fever& w) { w.chart->AddPoint("Chart01", 50, 38.4); }},
    {"2,000 readings",
     [](Fever& w) {
         w.chart->BeginBatch();
         // The points run from x = 0 to 99.95, inside the window. Every tenth goes to Chart02,
         // where i % 4 can only be 0 or 2, so its values are 38 or 39: i = 10 gives x = 0.5 and y
         // = 39.
         for (int i = 0; i < 2000; ++i) {
             const double y = i % 3 ? 38.4 : 37.2;
             w.chart->AddPoint(i % 10 ? "Chart01" : "Chart02", i / 20.0, i % 10 ? y : 38 + (i % 4) * 0.5);
         }
         w.chart->EndBatch();
     }},
    {"labels with coloured runs",
     [](Fever& w) {
         w.values->SetSuffix("<color=#E03030>°</color>");
         w.vAxis->SetLabel(38.25, "<color=#3050E0>Fever(38)</color>");
         w.hAxis->SetLabel(0, "12-01\n<color=#30A030>0:00</color>");
         w.chart->SetEndLabel("Chart01", "<color=#E03030>Ear</color>");
         for (int i = 0; i < 40; ++i) w.chart->AddPoint(i % 2 ? "Chart01" : "Chart02", i * 2.5, 36 + (i % 5));
     }},
};

}  // namespace

TEST(ChartWorkerTest, APictureDrawnOnTheHelperEqualsTheOneDrawnInTheFrame) {
    for (const DataSet& set : kSets) {
        std::vector<Color32> inFrame;
        std::vector<std::string> inFrameTexts;
        {
            // This scene gives the expected picture and labels. It ends with its block, and only
            // the copies are kept.
            Fever w(false);
            set.fill(w);
            w.te.StepFrame();
            inFrame = w.Screen();
            inFrameTexts = w.Texts();
        }
        Fever w(true);
        // Not even the chart's white backing may show before the helper's picture lands.
        const std::vector<Color32> blank(400 * 300, RenderWorld::kBackground);
        set.fill(w);
        w.te.StepFrame();
        EXPECT_TRUE(w.Screen() == blank) << set.name << ": nothing shows before the helper's picture lands";
        EXPECT_EQ(w.chart->redrawCount(), 0) << set.name;
        EXPECT_TRUE(w.chart->drawPending()) << set.name;
        w.Settle();
        EXPECT_FALSE(w.chart->drawPending()) << set.name;
        EXPECT_EQ(w.chart->redrawCount(), 1) << set.name;
        // Guards the next check: two blank screens would also be equal. It holds for the set
        // without readings because the axes are drawn.
        EXPECT_TRUE(w.Screen() != blank) << set.name << ": the axes at least";
        EXPECT_TRUE(w.Screen() == inFrame) << set.name << ": pixel for pixel";
        EXPECT_EQ(w.Texts(), inFrameTexts) << set.name;
    }
}

TEST(ChartWorkerTest, AChangeWhileADrawingIsOnItsWayShowsTheNewerDataNeverTheOlder) {
    const auto older = [](Fever& w) { w.chart->AddPoint("Chart01", 30, 36); };
    const auto newer = [](Fever& w) { w.chart->AddPoint("Chart01", 70, 40); };
    std::vector<Color32> olderPicture, newerPicture;
    {
        Fever w(false);
        older(w);
        w.te.StepFrame();
        olderPicture = w.Screen();
        newer(w);
        w.te.StepFrame();
        newerPicture = w.Screen();
    }
    // If both pictures were the same, the checks below could not tell older data from newer, so
    // the test stops here.
    ASSERT_TRUE(olderPicture != newerPicture);

    // The older drawing is done but not landed when the data changes.
    {
        Fever w(true);
        older(w);
        w.te.StepFrame();
        // Waits without stepping a frame, so the older drawing is finished but has had no frame to
        // land in.
        ChartWorker::Shared()->WaitIdle();
        newer(w);
        w.te.StepFrame();
        EXPECT_TRUE(w.Screen() != olderPicture) << "the drawing of the older data never shows";
        EXPECT_TRUE(w.chart->drawPending());
        w.Settle();
        EXPECT_TRUE(w.Screen() == newerPicture);
        EXPECT_FALSE(w.chart->drawPending());
        // Two drawings were asked for, but the count rises only for one that lands.
        EXPECT_EQ(w.chart->redrawCount(), 1) << "only the newer picture landed";
    }
    // Shown data changes: the older picture stays on the screen until the newer one lands.
    {
        Fever w(true);
        older(w);
        w.te.StepFrame();
        w.Settle();
        ASSERT_TRUE(w.Screen() == olderPicture);
        {
            Held held;
            newer(w);
            w.te.StepFrames(3);
            EXPECT_TRUE(w.Screen() == olderPicture) << "no blank chart while the newer is drawn";
            EXPECT_TRUE(w.chart->drawPending());
        }
        w.Settle();
        EXPECT_TRUE(w.Screen() == newerPicture);
    }
}

TEST(ChartWorkerTest, ACaptureDrawsAtOnceAndAHiddenChartAwaitsNone) {
    Fever w(true);
    // Both points lie outside the window of 0 to 100, so only the line between them crosses the
    // plot, level at 37, with no point or label near the tested pixel.
    w.chart->AddPoint("Chart01", -50, 37);
    w.chart->AddPoint("Chart01", 150, 37);
    // The value 37 is (37 - 32) / 10 of the 260 plot rows, which is 130, and the 30 rows of the
    // bottom margin come on top.
    const int row = 30 + 130;  // 37 lies half way up the plot, 30 to 290 from the bottom
    {
        Held held;
        w.te.StepFrame();
        EXPECT_PIXEL_NEAR(w.At(200, row), RenderWorld::kBackground, "the screen waits for the helper");
        auto target = RenderTexture::Create(400, 300);
        ASSERT_TRUE(target);
        // The helper is still held, so the chart can be in the target only if this call draws it
        // itself.
        ASSERT_TRUE(w.rs.RenderView(*RectTransform::Of(*w.frame), *target, {1, 1, 1, 1}));
        EXPECT_PIXEL_NEAR(target->GetPixel(200, row), kRed, "an off-screen render draws the chart now");
        // Makes the next frame draw the screen again. Without it the frame could leave the old
        // pixels standing, and the check below would prove nothing.
        w.rs.NoteChanged();
        w.te.StepFrame();
        EXPECT_PIXEL_NEAR(w.At(200, row), RenderWorld::kBackground,
                          "the capture's picture is not the screen's");
    }
    w.Settle();
    EXPECT_PIXEL_NEAR(w.At(200, row), kRed, "the helper's picture");

    w.chart->AddPoint("Chart02", 50, 40);
    EXPECT_TRUE(w.chart->drawPending()) << "changed, and no screen drawn since";
    w.chartObject->SetActive(false);
    w.te.StepFrame();
    EXPECT_FALSE(w.chart->drawPending()) << "a chart the screen left out awaits no picture";
}

TEST(ChartWorkerTest, ShownDataChangingDrawsNoScreenUntilItsPictureLands) {
    const auto older = [](Fever& w) { w.chart->AddPoint("Chart01", 30, 36); };
    const auto newer = [](Fever& w) { w.chart->AddPoint("Chart01", 70, 40); };
    // Narrows the chart from 400 to 300 while its frame keeps its size, so the chart's place
    // changes along with its data.
    const auto resize = [](Fever& w) { w.Place(w.chartObject, {0, 0, 300, 300}); };
    struct Case {
        const char* name;
        bool resized;
    };
    for (const Case& c : {Case{"in place", false}, Case{"resized in the same frame", true}}) {
        std::vector<Color32> expected;
        {
            Fever w(false);
            older(w);
            newer(w);
            if (c.resized) resize(w);
            w.te.StepFrame();
            expected = w.Screen();
        }
        Fever w(true);
        older(w);
        w.te.StepFrame();
        w.Settle();
        const std::vector<Color32> olderPicture = w.Screen();
        // Taken after the older picture has landed, so a later rise can come only from the change
        // made below.
        const uint64_t drawn = w.rs.framesDrawn();
        {
            Held held;
            newer(w);
            if (c.resized) resize(w);
            w.te.StepFrame();
            // New data alone gives the screen nothing new to show until its picture lands, so no
            // frame is drawn. A new size must show at once, even with the newer picture still to
            // come.
            if (c.resized)
                EXPECT_GT(w.rs.framesDrawn(), drawn) << c.name << ": the chart's new place is drawn";
            else {
                EXPECT_EQ(w.rs.framesDrawn(), drawn)
                    << c.name << ": the screen already shows the old picture";
                EXPECT_TRUE(w.Screen() == olderPicture) << c.name;
            }
            EXPECT_TRUE(w.chart->drawPending()) << c.name;
        }
        w.Settle();
        EXPECT_FALSE(w.chart->drawPending()) << c.name;
        EXPECT_TRUE(w.Screen() == expected) << c.name << ": the newer data, pixel for pixel";
    }
}
