/*
 * Checks how a fever chart replaces its two live charts with a still picture of itself, and when
 * it must not. UpdateGraph draws the live charts and, when its fourth argument is true, starts a
 * wait of kCaptureDelayFrames frames, after which the picture is stored by label state and shown.
 * The tests move time on by stepping engine frames, so a picture's arrival can be pinned to an
 * exact frame. Those that use the shared chart worker hold it while they look at the pending
 * state, then release it to let the work finish.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "features/home/chart/ChartFever.h"
#include "platform/engine/Log.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/phone/chart/Chart.h"
#include "platform/phone/chart/ChartWorker.h"
#include "tests/features/home/chart/ChartFixture.h"

using namespace vesko;

namespace {

class ChartFeverCaptureTest : public test::ChartFixture {
protected:
    // One reading inside the window the tests draw, at 4:00 on Day(), so that the pictures have a
    // point in them.
    ChartFeverCaptureTest() { AddReading(At(Day().AddHours(4)), "38.6", 0); }

    // Not the opposite of ChartsHidden: with one chart active and the other not, both helpers
    // answer false, so a half-done swap fails either check.
    static bool ChartsShown(const ChartFever& a_chart) {
        return a_chart.feverChart()->object().activeSelf() && a_chart.reducerChart()->object().activeSelf();
    }
    static bool ChartsHidden(const ChartFever& a_chart) {
        return !a_chart.feverChart()->object().activeSelf() && !a_chart.reducerChart()->object().activeSelf();
    }
    // The picture on the component's own image, or an empty handle when the image is missing or
    // disabled. The empty handle is static because the function returns a reference, which must
    // outlive the call.
    static const engine::SpriteHandle& Shown(ChartFever& a_chart) {
        static const engine::SpriteHandle none;
        engine::Image* image = a_chart.object().GetComponent<engine::Image>();
        return image && image->enabled() ? image->sprite() : none;
    }
};

TEST_F(ChartFeverCaptureTest, TheStillPictureReplacesTheChartsTenFramesAfterTheDraw) {
    ChartFever* chart = MakeChart();
    ASSERT_NE(chart, nullptr);
    chart->UpdateGraph(Day(), Day(1), 6, true);
    EXPECT_TRUE(ChartsShown(*chart)) << "the live charts are drawn first";
    EXPECT_EQ(Shown(*chart), nullptr);
    // Stops one frame short of the delay, so the single step after it is the frame that must take
    // the picture. Together they pin the exact frame, not just an upper limit.
    world.engine.te().StepFrames(ChartFever::kCaptureDelayFrames - 1);
    EXPECT_EQ(chart->captureCount(), 0);
    EXPECT_TRUE(ChartsShown(*chart));
    world.engine.StepFrame();
    EXPECT_EQ(chart->captureCount(), 1);
    // The index is the label state: 1 holds the picture with value labels on, 0 the one with them
    // off. Just the state that was drawn gets a picture.
    ASSERT_TRUE(chart->HasCapture(1)) << "taken with value labels on";
    EXPECT_FALSE(chart->HasCapture(0));
    EXPECT_EQ(Shown(*chart), chart->m_sprChartCapture[1]);
    EXPECT_EQ(Shown(*chart)->width, 1080) << "the component's whole rect";
    EXPECT_EQ(Shown(*chart)->height, 1300);
    EXPECT_TRUE(ChartsHidden(*chart));
    // The backdrop is the image on the parent of the fever chart, not on the chart itself, so
    // hiding the two charts does not hide it and it has to be switched off separately.
    const engine::Image* backdrop = chart->feverChart()->object().parent()->GetComponent<engine::Image>();
    ASSERT_NE(backdrop, nullptr);
    EXPECT_FALSE(backdrop->enabled()) << "the charts' backdrop would cover the picture";
    chart->UpdateGraph(Day(), Day(1), 6, false);
    EXPECT_TRUE(backdrop->enabled()) << "and is back under the live charts";
}

TEST_F(ChartFeverCaptureTest, ChartsDrawnOffTheFrameAreTakenOnceTheirPicturesShow) {
    ChartFever* chart = MakeChart();
    ASSERT_NE(chart, nullptr);
    // From here the charts are drawn by the shared worker, so the frame count alone no longer
    // tells when there is something to take.
    chart->SetDrawOnWorker(true);
    {
        // Keeps the worker from running jobs while the block lasts. The destructor lets it go at
        // the closing brace, before WaitIdle is called.
        struct Held {
            Held() { phone::ChartWorker::Shared()->Hold(); }
            ~Held() { phone::ChartWorker::Shared()->Release(); }
        } held;
        chart->UpdateGraph(Day(), Day(1), 6, true);
        // Well past the usual delay, so a capture that counted frames without looking at the
        // pending draw would show up here.
        world.engine.te().StepFrames(ChartFever::kCaptureDelayFrames + 5);
        EXPECT_TRUE(chart->drawPending());
        EXPECT_EQ(chart->captureCount(), 0) << "no picture of charts not yet on the screen";
        EXPECT_TRUE(ChartsShown(*chart));
    }
    phone::ChartWorker::Shared()->WaitIdle();
    world.engine.te().StepFrames(2);
    EXPECT_FALSE(chart->drawPending());
    ASSERT_EQ(chart->captureCount(), 1);
    ASSERT_TRUE(chart->m_sprChartCapture[1]->pixels);
    // A copy of the pixels, since the chart that owns the picture is destroyed on the next line.
    const std::vector<uint8_t> taken = chart->m_sprChartCapture[1]->pixels->rgba;
    engine::Object::Destroy(&chart->object());
    world.engine.StepFrame();
    // The picture holds the charts as drawn in the frame.
    ChartFever* inFrame = MakeChart();
    ASSERT_NE(inFrame, nullptr);
    inFrame->UpdateGraph(Day(), Day(1), 6, true);
    world.engine.te().StepFrames(ChartFever::kCaptureDelayFrames);
    ASSERT_EQ(inFrame->captureCount(), 1);
    ASSERT_TRUE(inFrame->m_sprChartCapture[1]->pixels);
    // Same window, same reading and same label state, so the two pictures must match byte for byte
    // whichever way the charts were drawn.
    EXPECT_TRUE(inFrame->m_sprChartCapture[1]->pixels->rgba == taken);
}

TEST_F(ChartFeverCaptureTest, EachLabelStateIsTakenOnceAndThenSwappedAtOnce) {
    ChartFever* chart = MakeChart();
    ASSERT_NE(chart, nullptr);
    chart->UpdateGraph(Day(), Day(1), 6, true);
    world.engine.te().StepFrames(ChartFever::kCaptureDelayFrames);
    ASSERT_EQ(chart->captureCount(), 1);

    // There is no picture for index 0 yet, so this switch has to go back to the live charts and
    // wait the full delay again.
    chart->SetItemLabelOn(false);
    EXPECT_FALSE(chart->feverChart()->itemLabel()->On);
    EXPECT_FALSE(chart->reducerChart()->itemLabel()->On);
    EXPECT_TRUE(ChartsShown(*chart)) << "the other state is drawn live to be taken";
    world.engine.te().StepFrames(ChartFever::kCaptureDelayFrames);
    EXPECT_EQ(chart->captureCount(), 2);
    ASSERT_TRUE(chart->HasCapture(0));
    EXPECT_EQ(Shown(*chart), chart->m_sprChartCapture[0]);

    struct Case {
        bool on;
        int index;
    };
    // Both pictures exist now. No frame is stepped between the switch and the checks, so the swap
    // has to happen inside SetItemLabelOn itself.
    for (const Case c : {Case{true, 1}, Case{false, 0}, Case{true, 1}}) {
        chart->SetItemLabelOn(c.on);
        EXPECT_EQ(Shown(*chart), chart->m_sprChartCapture[static_cast<size_t>(c.index)]) << c.on;
        EXPECT_TRUE(ChartsHidden(*chart)) << c.on;
        EXPECT_FALSE(chart->IsCapturing()) << c.on;
    }
    // Waits out another full delay, because a capture wrongly started by one of the swaps would
    // land only now.
    world.engine.te().StepFrames(ChartFever::kCaptureDelayFrames);
    EXPECT_EQ(chart->captureCount(), 2) << "no new picture";
}

TEST_F(ChartFeverCaptureTest, ALabelSwitchBeforeTheFirstDrawOrToTheSameStateDoesNothing) {
    ChartFever* chart = MakeChart();
    ASSERT_NE(chart, nullptr);
    // Before the first UpdateGraph the call is dropped altogether: the label state stays on and
    // the charts stay hidden.
    chart->SetItemLabelOn(false);
    EXPECT_TRUE(chart->GetItemLabelOn());
    EXPECT_TRUE(chart->feverChart()->itemLabel()->On);
    EXPECT_TRUE(ChartsHidden(*chart));

    chart->UpdateGraph(Day(), Day(1), 6, true);
    world.engine.te().StepFrames(ChartFever::kCaptureDelayFrames);
    ASSERT_EQ(chart->captureCount(), 1);
    // Labels are on already, so nothing may restart. A restart would bring the live charts back
    // and start a second capture.
    chart->SetItemLabelOn(true);
    EXPECT_FALSE(chart->IsCapturing());
    EXPECT_TRUE(ChartsHidden(*chart)) << "the picture stays";

    // Without the still picture a switch only changes the labels of the live charts.
    ChartFever* live = MakeChart();
    ASSERT_NE(live, nullptr);
    live->UpdateGraph(Day(), Day(1), 6, false);
    live->SetItemLabelOn(false);
    EXPECT_FALSE(live->feverChart()->itemLabel()->On);
    EXPECT_FALSE(live->IsCapturing());
    EXPECT_TRUE(ChartsShown(*live));
}

TEST_F(ChartFeverCaptureTest, APictureStillBeingTakenBelongsToTheStateThatAskedLast) {
    struct Case {
        const char* name;
        bool labelsOff;   // switch the labels off meanwhile
        bool redrawLive;  // draw again without the picture meanwhile
        // Pictures taken by the end of the case, followed by the expected HasCapture(0),
        // HasCapture(1) and ChartsShown.
        int captures;
        bool index0, index1, shown;
    };
    // In the first case the switch drops the labels-on picture and starts a wait for index 0, so
    // one picture is taken. In the second the live redraw cancels the wait, so none is.
    const Case cases[] = {
        {"labels switched off", true, false, 1, true, false, false},
        {"drawn again live", false, true, 0, false, false, true},
    };
    for (const Case& c : cases) {
        ChartFever* chart = MakeChart();
        ASSERT_NE(chart, nullptr);
        chart->UpdateGraph(Day(), Day(1), 6, true);
        // Three of the ten frames, so the first picture is still on its way when the case
        // interferes.
        world.engine.te().StepFrames(3);
        if (c.labelsOff) chart->SetItemLabelOn(false);
        if (c.redrawLive) chart->UpdateGraph(Day(), Day(1), 6, false);
        // A full delay counted from the change. With the three frames before it that makes 13
        // since the first draw, enough for the first request to have landed too if it had not been
        // dropped.
        world.engine.te().StepFrames(ChartFever::kCaptureDelayFrames);
        EXPECT_EQ(chart->captureCount(), c.captures) << c.name;
        EXPECT_EQ(chart->HasCapture(0), c.index0) << c.name;
        EXPECT_EQ(chart->HasCapture(1), c.index1) << c.name;
        EXPECT_EQ(ChartsShown(*chart), c.shown) << c.name;
        engine::Object::Destroy(&chart->object());
        world.engine.StepFrame();
    }
}

TEST_F(ChartFeverCaptureTest, APictureThatCannotBeTakenLeavesTheLiveCharts) {
    ChartFever* chart = MakeChart();
    ASSERT_NE(chart, nullptr);
    // Moves the component so far sideways that taking its rect fails, which the log line checked
    // below confirms.
    engine::RectTransform::Of(chart->object())->SetAnchoredPosition({5000, 0});
    engine::LogCapture log;
    chart->UpdateGraph(Day(), Day(1), 6, true);
    world.engine.te().StepFrames(ChartFever::kCaptureDelayFrames + 2);
    EXPECT_GE(log.Count("CaptureRectTransform"), 1);
    EXPECT_EQ(chart->captureCount(), 0);
    EXPECT_FALSE(chart->HasCapture(1));
    EXPECT_TRUE(ChartsShown(*chart));
    EXPECT_EQ(Shown(*chart), nullptr) << "no empty picture over the charts";
}

TEST_F(ChartFeverCaptureTest, AComponentDestroyedWithinTheTenFramesTakesNothing) {
    ChartFever* chart = MakeChart();
    ASSERT_NE(chart, nullptr);
    chart->UpdateGraph(Day(), Day(1), 6, true);
    world.engine.te().StepFrames(4);
    // Listens from just before the destruction, so that even a failed attempt to capture the
    // destroyed component would be counted.
    engine::LogCapture log;
    engine::Object::Destroy(&chart->object());
    world.engine.te().StepFrames(ChartFever::kCaptureDelayFrames * 2);
    EXPECT_EQ(log.Count("CaptureRectTransform"), 0);
    EXPECT_EQ(m_canvas->FindChild("ChartFever"), nullptr);
}

}  // namespace

// Taken in two steps, the picture lands once the helper has made it, holds the pixels the one-step read-back
// takes of the same charts, and one asked for again meanwhile replaces the one on its way.
TEST_F(ChartFeverCaptureTest, APictureMadeOnTheHelperHoldsTheFramesPixelsAndTheLastStateAsked) {
    // The reference picture, read back in one step with the labels on.
    ChartFever* inFrame = MakeChart();
    ASSERT_NE(inFrame, nullptr);
    inFrame->UpdateGraph(Day(), Day(1), 6, true);
    world.engine.te().StepFrames(ChartFever::kCaptureDelayFrames);
    ASSERT_EQ(inFrame->captureCount(), 1);
    const std::vector<uint8_t> taken = inFrame->m_sprChartCapture[1]->pixels->rgba;
    engine::Object::Destroy(&inFrame->object());
    world.engine.StepFrame();

    struct Case {
        const char* name;
        bool labelsOffMeanwhile;
        int index;
    };
    for (const Case& c : {Case{"as asked", false, 1}, Case{"labels switched off meanwhile", true, 0}}) {
        ChartFever* chart = MakeChart();
        ASSERT_NE(chart, nullptr);
        // Just the making of the picture goes to the worker here; the charts are still drawn in
        // the frame.
        chart->SetCaptureOnWorker(true);
        {
            struct Held {
                Held() { phone::ChartWorker::Shared()->Hold(); }
                ~Held() { phone::ChartWorker::Shared()->Release(); }
            } held;
            chart->UpdateGraph(Day(), Day(1), 6, true);
            // The delay is over but the worker is held, so the capture has to stay open with the
            // live charts on the screen.
            world.engine.te().StepFrames(ChartFever::kCaptureDelayFrames + 3);
            EXPECT_EQ(chart->captureCount(), 0) << c.name << ": not before the helper has made it";
            EXPECT_TRUE(chart->IsCapturing()) << c.name;
            EXPECT_TRUE(ChartsShown(*chart)) << c.name;
            // Asked while the first picture is waiting in the held worker. That picture must be
            // discarded when it is done, not stored under index 1.
            if (c.labelsOffMeanwhile) chart->SetItemLabelOn(false);
        }
        // How many frames the worker needs is not fixed, so this steps until a picture is stored
        // and no other is on its way.
        ASSERT_TRUE(world.engine.StepUntil([&] {
            return chart->captureCount() > 0 && !chart->IsCapturing();
        })) << c.name;
        EXPECT_EQ(chart->captureCount(), 1) << c.name;
        ASSERT_TRUE(chart->HasCapture(c.index)) << c.name;
        // 1 - index is the other label state: 0 when 1 was asked for, and 1 when 0 was.
        EXPECT_FALSE(chart->HasCapture(1 - c.index)) << c.name;
        EXPECT_EQ(Shown(*chart), chart->m_sprChartCapture[static_cast<size_t>(c.index)]) << c.name;
        EXPECT_TRUE(ChartsHidden(*chart)) << c.name;
        // The reference has its labels on, so it can be compared just with the case that keeps
        // them on.
        if (!c.labelsOffMeanwhile) {
            EXPECT_TRUE(chart->m_sprChartCapture[1]->pixels->rgba == taken) << c.name;
        }
        engine::Object::Destroy(&chart->object());
        world.engine.StepFrame();
    }
}
