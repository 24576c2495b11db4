/*
 * Opens the detail screen of a two-week report again and again over one filled diary and times
 * each opening up to the chart's captured picture. World builds the engine, the models, the
 * database and Navigation once per run; the benchmark then pushes the view and polls its public
 * fields between frames. The waiting loop steps those frames itself, so it also drives the loading
 * it waits for. Each round pops the view and steps the engine before the next push. World's
 * destructor puts the process-wide models, settings and clock back.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "app/core/settings/DataManager.h"
#include "features/home/chart/ChartFever.h"
#include "features/report/ViewReportDetail.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/ui/lists/HScrollRect.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/screens/TemplateInstance.h"
#include "platform/engine/Object.h"
#include "platform/engine/render/RenderSystem.h"
#include "platform/engine/ui/Camera.h"
#include "tests/support/DispatcherEngine.h"
#include "tests/support/TestEngine.h"

using namespace vesko;

namespace {

using Clock = std::chrono::steady_clock;
// Together with the day span these fix every timestamp: 14 days hold 20160 minutes, so 600 entries
// lie 33.6 minutes apart.
constexpr int kEntries = 600;
constexpr int kDays = 14;
const DateTime kNow(2026, 12, 18, 12, 0, 0);

double Ms(Clock::duration a_d) { return std::chrono::duration<double, std::milli>(a_d).count(); }

// Child 7 with a 14-day report (the 14 days before today) and 600 entries spread over those days: readings
// and reducer doses in turn; drawn on a 1080 x 1920 screen with the packaged view stack.
struct World {
    // Declared first and therefore destroyed last, so the report node is released while the engine
    // still exists.
    test::DispatcherEngine de;
    HKeyValueDataNode::Ptr report;
    bool ok = false;

    World() {
        // The clock is pinned before the models are built, so that code asking HTime sees the same
        // noon the entries are counted back from.
        HTime::SetNow([] { return kNow; });
        DataManager::ResetForTests();
        AppData::ResetForTests();
        engine::Engine& e = de.te().engine();
        e.Extension<engine::RenderSystem>();
        e.screen().width = 1080;
        e.screen().height = 1920;
        e.screen().safeArea = {0, 0, 1080, 1920};
        engine::Object::Create("Main Camera")->AddComponent<engine::Camera>();
        AppData& model = AppData::current();
        model.option.SetUnitTemp(0);
        model.dbFever->OpenDiaryFile(
            "bench.bytes", {de.te().dataFolder(), test::TestEngine::SourceFolder() / "resources" / "assets"});
        // A constructor cannot return the result, so it is kept for the benchmark to check before
        // it times anything. The child is written straight to the database, hence the cache update
        // and the selection only afterwards.
        ok = Fill(*model.dbFever);
        model.DataCache.UpdateBabyListCache();
        model.DataCache.SetSelBabyID(7);
        InstantiateTemplate<Navigation>({"Navigation"}, nullptr);
        de.StepPasses(2);
    }
    ~World() {
        // Workers are drained while the database and the views still exist. Navigation is
        // destroyed and one more frame stepped before the models go, so that whatever the engine
        // still does for the views finds them in place.
        de.DrainWorkers();
        if (Navigation* nav = Navigation::current()) engine::Object::Destroy(&nav->object());
        de.StepFrame();
        AppData::ResetForTests();
        DataManager::ResetForTests();
        HTime::ResetNow();
    }

    bool Fill(DBFever& a_db) {
        if (!a_db.FromBabyDataString(
                R"({"_id":"7","name":"a","birthday":"2024-03-01","weight":"12.5",)"
                R"("gender":"1","is_delete":"0","last_update_de":"2026-12-01 09:00:00"})"))
            return false;
        const DateTime today(kNow.Year(), kNow.Month(), kNow.Day());
        // Midnight 14 days back is 4 December. The report below ends on the 17th, so today itself
        // holds no entries.
        const DateTime first = today.AddDays(-kDays);
        const double step = kDays * 24.0 * 60.0 / kEntries;
        HKeyValueData rows;
        for (int i = 0; i < kEntries; ++i) {
            // The half step centres each entry in its slot and keeps both ends inside the period:
            // the first falls on 4 December at 00:16:48, the last on 17 December at 23:43:12.
            const std::string date = HString::ToDateTimeToA(first.AddMinutes(step * (i + 0.5)));
            auto& row = rows[std::to_string(i + 1)];
            // Even i makes a reading, odd i a dose. Of the 300 readings, the 100 whose i divides
            // by 6 get 39.2 and the other 200 get 37.8.
            const bool reading = i % 2 == 0;
            for (const auto& [k, v] : {std::pair<const char*, std::string>{"_id", std::to_string(i + 1)},
                                       {"baby_id", "7"},
                                       {"app_code", "100"},
                                       {"type", reading ? "1" : "2"},
                                       {"date", date},
                                       {"data_1", reading ? (i % 6 == 0 ? "39.2" : "37.8") : "0"},
                                       {"data_2", reading ? "C" : "5"},
                                       {"data_3", reading ? "" : "1"},
                                       {"data_4", reading ? "0" : "1"},
                                       {"is_modified", "N"},
                                       {"is_delete", "0"},
                                       {"last_update_de", date}})
                row.SetChild(k, v);
            // 600 entries make six batches of 97 and a last one of 18. Without the second
            // condition those 18 would stay in rows and not reach the database.
            if (rows.Count() >= 97 || i + 1 == kEntries) {
                if (!a_db.InsertMultiRowsQuery(*rows.ToKeyValueDataNode(), "md_data")) return false;
                rows = HKeyValueData();
            }
        }
        report = a_db.NewMDDataItem(5);
        // Ten characters keep the day and cut off the time.
        report->SetChild("data_1", HString::ToDateTimeToA(first).substr(0, 10));
        report->SetChild("data_2", HString::ToDateTimeToA(today.AddDays(-1)).substr(0, 10));
        report->SetChild("data_3", "Two weeks");
        return a_db.UpdateMDDataItem(*report);
    }
};

}  // namespace

// Pushing "ViewReportDetail" of a 14-day report with 600 entries until its first page of 50 rows is drawn
// and the chart has become its still picture ("ms_to_picture"; the iteration time is the same moment).
// Target: no frame over 16 ms ("longest_frame_ms").
static void BM_OpenReportDetail(benchmark::State& a_state) {
    World w;
    if (!w.ok) {
        a_state.SkipWithError("filling failed");
        return;
    }
    double longest = 0;
    // Minus one means that no opening has been measured yet. The first opening's longest frame
    // goes to its own counter, so longest covers the second opening onwards.
    double first = -1;
    double toPicture = 0;
    double toPage = 0;
    for (auto _ : a_state) {
        double frame = 0;
        const Clock::time_point start = Clock::now();
        Navigation::current()->PushView("ViewReportDetail",
                                        HParams::Create().SetObject("DataItem", w.report));
        bool paged = false;
        const Clock::time_point end = start + std::chrono::seconds(20);
        while (true) {
            // Looked up anew in each pass, because the view may come into being during one of the
            // stepped frames; until then both pointers are null.
            const ViewReportDetail* v = ViewReportDetail::current();
            const ChartFever* chart = v ? v->m_objChart.Get() : nullptr;
            const bool page =
                v && !v->m_bRequestingList && v->m_scrollRect && v->m_scrollRect->ItemList().size() == 50;
            if (page && !paged) {
                paged = true;
                toPage = Ms(Clock::now() - start);
            }
            if (page && chart && chart->HasCapture(1)) break;
            // The wait gives up after 20 seconds without reporting anything itself; the check
            // after the loop turns that into a skipped run.
            if (Clock::now() > end) break;
            // Only the step is timed, not the polling or the yield that offers worker threads a
            // turn.
            const Clock::time_point f = Clock::now();
            w.de.StepFrame();
            frame = std::max(frame, Ms(Clock::now() - f));
            std::this_thread::yield();
        }
        toPicture = Ms(Clock::now() - start);
        a_state.SetIterationTime(toPicture / 1000.0);
        if (first < 0)
            first = frame;
        else
            longest = std::max(longest, frame);
        const ViewReportDetail* v = ViewReportDetail::current();
        if (!v || !v->m_objChart || !v->m_objChart->HasCapture(1) ||
            v->m_scrollRect->ItemList().size() != 50) {
            a_state.SkipWithError("the first page or the picture never came");
            break;
        }
        a_state.PauseTiming();
        Navigation::current()->PopView(v->ViewComponent.Get());
        // The old view has to be gone before the next push: were it still current, its 50 rows and
        // its picture would end the next wait at once.
        w.de.StepPasses(3);
        a_state.ResumeTiming();
    }
    a_state.counters["longest_frame_ms"] = longest;
    a_state.counters["first_open_longest_frame_ms"] = first;
    // This and the next counter are overwritten in each round, so they show the last opening, not
    // an average.
    a_state.counters["ms_to_first_page"] = toPage;
    a_state.counters["ms_to_picture"] = toPicture;
}
BENCHMARK(BM_OpenReportDetail)->UseManualTime()->Unit(benchmark::kMillisecond);
