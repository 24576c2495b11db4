/*
 * Measures the fever chart from the diary to the finished picture: reading its two lists, filling
 * the chart, redrawing it in a frame and capturing it as a sprite. Each benchmark builds its own
 * World, which pins the clock, fills the diary through Fill and Row and places the packaged chart
 * on a rendering canvas. The data is laid out so that the 7-day window holds known numbers of
 * readings and doses, and the benchmarks check their results against these. UpdateGraph has to run
 * before there is anything to redraw or capture.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/core/diary/DBFever.h"
#include "app/core/diary/DiagnosisQuery.h"
#include "app/core/model/AppData.h"
#include "app/core/settings/DataManager.h"
#include "features/home/chart/ChartFever.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/resources/HUtil.h"
#include "platform/engine/Object.h"
#include "platform/engine/render/RenderSystem.h"
#include "platform/engine/templates/Templates.h"
#include "platform/engine/ui/Camera.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/CanvasScaler.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/phone/chart/Chart.h"
#include "tests/support/DispatcherEngine.h"
#include "tests/support/TestEngine.h"

using namespace vesko;

namespace {

constexpr int kRecords = 20000;
constexpr int kReadings = 700;
constexpr int kDoses = 100;
const DateTime kNow(2026, 12, 18, 12, 0, 0);
// The chart screen's 7-day tab on that day.
const DateTime kTo(2026, 12, 19);
// Must stay below kTo: constants of one file are initialised in the order they are declared. The
// window runs from 12 December 00:00 to 19 December 00:00.
const DateTime kFrom = kTo.AddDays(-7);

// Adds a row with the shared columns to the batch and returns its node, through which the caller
// overwrites the data columns. All six are blanked first, so every row of a batch has the same
// columns whatever its type.
HKeyValueDataNode::Ptr Row(HKeyValueData& a_rows, int a_nId, int a_nType, const DateTime& a_date) {
    auto& row = a_rows[std::to_string(a_nId)];
    const std::string date = HString::ToDateTimeToA(a_date);
    row.SetChild("_id", std::to_string(a_nId));
    row.SetChild("baby_id", "7");
    row.SetChild("app_code", "100");
    row.SetChild("type", std::to_string(a_nType));
    row.SetChild("date", date);
    for (const char* column : {"data_1", "data_2", "data_3", "data_4", "data_5", "data_6"})
        row.SetChild(column, "");
    row.SetChild("is_modified", "N");
    row.SetChild("is_delete", "0");
    row.SetChild("last_update_de", date);
    return a_rows.GetChild(std::to_string(a_nId));
}

// Child 7 with 20,000 records: 700 readings (ear and armpit in turn) and 100 doses inside the 7-day window,
// and the rest of the four kinds every 10 minutes before it.
bool Fill(DBFever& a_db) {
    if (!a_db.FromBabyDataString(R"({"_id":"7","name":"a","birthday":"2024-03-01 00:00:00","weight":"12.5",)"
                                 R"("is_delete":"0","last_update_de":"2026-12-01 09:00:00"})"))
        return false;
    HKeyValueData rows;
    for (int i = 0; i < kRecords; ++i) {
        if (i < kReadings) {
            // The 7 days have 10,080 minutes, and 700 steps of 14.4 fill them exactly: the first
            // reading falls on kFrom itself, the last at 23:45:36 on the 18th, still before kTo.
            auto row = Row(rows, i + 1, 1, kFrom.AddMinutes(i * 14.4));
            row->SetChild("data_1", i % 7 == 0 ? "39.4" : "37.8");
            row->SetChild("data_2", i % 5 == 0 ? "F" : "C");
            // Comes after the Celsius value and replaces it, so a Fahrenheit row never keeps a
            // Celsius number: i = 7 stays at 39.4 C, but i = 35, divisible by both 7 and 5, ends
            // as 101.2 F.
            if (i % 5 == 0) row->SetChild("data_1", "101.2");
            row->SetChild("data_4", std::to_string(i % 2));
        } else if (i < kReadings + kDoses) {
            const int n = i - kReadings;
            // The offsets run from 50 to 10,029.2 minutes, so all 100 doses lie inside the window.
            auto row = Row(rows, i + 1, 2, kFrom.AddMinutes(50 + n * 100.8));
            row->SetChild("data_1", "0");
            row->SetChild("data_2", "2.5");
            row->SetChild("data_3", "1");
            row->SetChild("data_4", std::to_string(1 + n % 3));
        } else {
            const int type = 1 + i % 4;
            // The first of these, i = 800, lies 10 minutes before kFrom and the rest go further
            // back, so none of them can add to the window's counts.
            auto row = Row(rows, i + 1, type, kFrom.AddMinutes(-10.0 * (i - kReadings - kDoses + 1)));
            row->SetChild("data_1", type == 2 ? "0" : "38.1");
            row->SetChild("data_2", type == 2 ? "3" : "C");
            row->SetChild("data_4", "1");
        }
        // The second condition flushes the last batch, which is smaller than 97 rows.
        if (rows.Count() >= 97 || i + 1 == kRecords) {
            if (!a_db.InsertMultiRowsQuery(*rows.ToKeyValueDataNode(), "md_data")) return false;
            rows = HKeyValueData();
        }
    }
    return true;
}

// The model with the filled diary and the packaged chart on a 1080 x 1920 screen that renders.
struct World {
    test::DispatcherEngine de;
    ChartFever* chart = nullptr;
    bool ok = false;
    // The height is a parameter because the capture benchmark needs a lower chart than the
    // default.
    explicit World(float a_fChartHeight = 1300) {
        HTime::SetNow([] { return kNow; });
        DataManager::ResetForTests();
        AppData::ResetForTests();
        AppData& model = AppData::current();
        model.option.SetUnitTemp(0);
        model.dbFever->OpenDiaryFile(
            "bench.bytes", {de.te().dataFolder(), test::TestEngine::SourceFolder() / "resources" / "assets"});
        ok = Fill(*model.dbFever);
        model.DataCache.UpdateBabyListCache();
        model.DataCache.SetSelBabyID(7);

        engine::Engine& e = de.te().engine();
        // Asking for the extension is what switches rendering on; without it a stepped frame would
        // draw nothing to measure or capture.
        e.Extension<engine::RenderSystem>();
        e.screen().width = 1080;
        e.screen().height = 1920;
        e.screen().safeArea = {0, 0, 1080, 1920};
        engine::Object::Create("Main Camera")->AddComponent<engine::Camera>();
        engine::Object* canvas = engine::Object::Create("ChartCanvas");
        canvas->AddComponent<engine::Canvas>();
        auto* scaler = canvas->AddComponent<engine::CanvasScaler>();
        scaler->SetUiScaleMode(engine::CanvasScaler::ScaleMode::ScaleWithScreenSize);
        // The reference equals the screen size, so the canvas scale is 1 and a chart of 1080 x 700
        // units covers as many pixels.
        scaler->SetReferenceResolution({1080, 1920});
        auto tmpl = engine::Templates::Get(test::TestEngine::SourceFolder() / "resources" / "templates",
                                           "Chart/ChartFever", nullptr);
        // A missing template or component leaves chart null, which clears ok, so the benchmarks
        // stop before they use it.
        engine::Object* root = tmpl ? engine::Templates::Build(*tmpl, canvas) : nullptr;
        if (root) engine::RectTransform::Of(*root)->SetSizeDelta({1080, a_fChartHeight});
        chart = root ? root->GetComponent<ChartFever>() : nullptr;
        ok = ok && chart;
        // Gives the new objects one frame to start before a benchmark calls UpdateGraph.
        de.StepFrame();
    }
    ~World() {
        // The workers finish before the model they may still use is reset. The engine, a member,
        // is destroyed only after this body.
        de.DrainWorkers();
        AppData::ResetForTests();
        DataManager::ResetForTests();
        HTime::ResetNow();
    }
};

}  // namespace

// The two list reads of the chart screen's 7-day window (forced, on the main thread) from the
// 20,000-record diary.
static void BM_ChartListRead(benchmark::State& a_state) {
    World w;
    if (!w.ok) return a_state.SkipWithError("set-up failed");
    AppDataCache& cache = AppData::current().DataCache;
    const std::string window = DiagnosisQuery::Between(kFrom, kTo);
    for (auto _ : a_state) {
        HKeyValueData readings = cache.GetFeverListCache("TMP_GRAPH", window, "order by date desc", true);
        HKeyValueData doses =
            cache.GetReducerListCache("TMP_GRAPH", "data_1='0' and " + window, "order by date desc", true);
        // The first reading lies exactly on kFrom, so the count of 700 holds only if the window
        // includes its lower bound.
        if (readings.Count() != kReadings || doses.Count() != kDoses) a_state.SkipWithError("wrong window");
    }
}
BENCHMARK(BM_ChartListRead)->Unit(benchmark::kMillisecond);

// UpdateGraph of the 7-day window: argument 0 reads the lists itself (read and draw), 1 is given them (the
// draw alone). Target: under 8 ms with the read.
static void BM_UpdateGraph(benchmark::State& a_state) {
    World w;
    if (!w.ok) return a_state.SkipWithError("set-up failed");
    AppDataCache& cache = AppData::current().DataCache;
    const std::string window = DiagnosisQuery::Between(kFrom, kTo);
    // Read for both arguments, outside the timed loop; with argument 0 the chart does not receive
    // them.
    HKeyValueData readings = cache.GetFeverListCache("BENCH", window, "order by date desc", true);
    HKeyValueData doses =
        cache.GetReducerListCache("BENCH", "data_1='0' and " + window, "order by date desc", true);
    const bool given = a_state.range(0) == 1;
    for (auto _ : a_state) {
        if (given)
            w.chart->UpdateGraph(kFrom, kTo, 7, false, readings, doses);
        else
            w.chart->UpdateGraph(kFrom, kTo, 7, false);
    }
    // The readings are spread over two categories, so the check is on the sum of their points. It
    // runs once, after the loop, on the last draw.
    if (w.chart->feverChart()->FindCategory("Chart01")->points.size() +
            w.chart->feverChart()->FindCategory("Chart02")->points.size() !=
        kReadings)
        a_state.SkipWithError("wrong points");
}
BENCHMARK(BM_UpdateGraph)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The one redraw of both charts that a draw causes, in the next frame's render.
static void BM_ChartRedrawFrame(benchmark::State& a_state) {
    World w;
    if (!w.ok) return a_state.SkipWithError("set-up failed");
    for (auto _ : a_state) {
        a_state.PauseTiming();
        // Each pass needs a fresh update, since it is the changed chart that makes the next frame
        // redraw; the update itself is not timed.
        w.chart->UpdateGraph(kFrom, kTo, 7, false);
        a_state.ResumeTiming();
        w.de.StepFrame();
    }
}
BENCHMARK(BM_ChartRedrawFrame)->Unit(benchmark::kMillisecond);

// The still picture of a 1080 x 700 chart: the screen read-back of its rect and the sprite made of it.
static void BM_StillPictureCapture(benchmark::State& a_state) {
    World w(700);
    if (!w.ok) return a_state.SkipWithError("set-up failed");
    w.chart->UpdateGraph(kFrom, kTo, 7, false);
    // The chart has to be on the screen before the loop, as the capture reads pixels back and
    // draws nothing itself.
    w.de.StepFrame();
    w.de.StepFrame();
    auto* rt = engine::RectTransform::Of(w.chart->object());
    auto* scaler = w.chart->object().GetComponentInParent<engine::CanvasScaler>();
    for (auto _ : a_state) {
        const HUtil::Texture texture = HUtil::CaptureRectTransform(rt, scaler);
        engine::SpriteHandle sprite = HUtil::Texture2DToSprite(texture);
        // At scale 1 the picture must have exactly the size of the chart's rect.
        if (!sprite || sprite->width != 1080 || sprite->height != 700) a_state.SkipWithError("no picture");
        benchmark::DoNotOptimize(sprite);
    }
}
BENCHMARK(BM_StillPictureCapture)->Unit(benchmark::kMillisecond);
