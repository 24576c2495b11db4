// The clinic viewer's report pane in the clinic edition, signed in against the loopback server: a report file
// of 2,000 records from its selection to the first drawn rows and chart (target: no frame over 16 ms,
// "longest_frame_ms"), and the capture of a pane of 100 and of 1,000 rows into the desktop folder (reported).
// Frames are stepped back to back and timed one by one; a frame's time includes the world's pause of at most
// one virtual frame while a transfer is on its way, so the figures are upper bounds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "features/home/chart/ChartFeverH.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/widgets/HDicMark.h"
#include "tests/features/clinic/ClinicViewerWorld.h"
#include "tests/support/TempDir.h"

using namespace vesko;

namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* kClinic = "A100";

// A report file as the parents' export writes it: the child and n readings, newest first.
std::string ReportFile(int a_nRecords) {
    nlohmann::ordered_json list = nlohmann::ordered_json::object();
    for (int i = a_nRecords; i > 0; --i) {
        const int minute = i * 2;
        char date[32];
        std::snprintf(date, sizeof date, "2026-12-%02d %02d:%02d:00", 1 + minute / 1440, (minute / 60) % 24,
                      minute % 60);
        const std::string id = std::to_string(i);
        list[id] = {{"_id", id},
                    {"type", i % 10 == 0 ? "2" : "1"},
                    {"date", date},
                    {"data_1", i % 10 == 0 ? "1" : (i % 3 ? "38.4" : "37.2")},
                    {"data_2", i % 10 == 0 ? "5" : "C"},
                    {"data_3", "1"},
                    {"memo", ""},
                    {"group_id", ""}};
    }
    return nlohmann::ordered_json{{"BabyInfo",
                                   {{"name", "Mina"},
                                    {"birthday", "2025-01-15"},
                                    {"gender", "1"},
                                    {"weight", "9.8"},
                                    {"convulsion", "0"},
                                    {"sharedate", "2026-12-10 10:00:00"}}},
                                  {"DataList", list}}
        .dump();
}

std::string ShareData(const std::string& a_strUrl) {
    return nlohmann::json{{"baby_photo_url", ""},
                          {"start_date", "2026-12-01"},
                          {"end_date", "2026-12-03"},
                          {"report_title", "Cold"},
                          {"json_data_url", a_strUrl}}
        .dump();
}

// The clinic edition signed in as "A100", with child 7's reports of the given sizes in its share table.
struct PaneWorld {
    test::TempDir data, desktop;
    test::LoopbackServer loopback;
    test::AppServer server{loopback};
    std::optional<test::ClinicViewerWorld> world;
    double longest = 0;
    bool ok = false;

    explicit PaneWorld(const std::vector<int>& a_sizes) {
        server.AddClinic({kClinic, "clinic-a", "pw-a", "cred-a"});
        server.ScriptClinicLaunch(true);
        server.ScriptClinicStatistics(true);
        std::vector<test::ShareRow> rows;
        for (size_t i = 0; i < a_sizes.size(); ++i) {
            const std::string path = "/r/report" + std::to_string(i) + ".json";
            loopback.Reply(path, test::ScriptedReply{.body = ReportFile(a_sizes[i])});
            rows.push_back(test::ClinicViewerWorld::Share(
                static_cast<int>(i) + 1, kClinic, 7, "Mina", "2025-01-15", 70 + static_cast<int>(i),
                "2026-12-0" + std::to_string(i + 1) + " 10:00:00", ShareData(loopback.Url(path))));
        }
        world.emplace(data.Path(), desktop.Path(), server);
        ok = world->Start() && world->SignIn("clinic-a", "pw-a") && test::ClinicViewerWorld::Seed(rows);
        if (!ok) return;
        viewer().RefreshList01();
        viewer().SelectPatient(7);
        ok = world->Idle() && viewer().reports().Count() == static_cast<int>(a_sizes.size());
    }
    static ViewReportH& viewer() { return test::ClinicViewerWorld::viewer(); }
    void Frame() {
        world->process.StepFrame();
        // The frame itself: with a transfer in flight the process sleeps after it as long as it lasted.
        longest = std::max(longest, world->process.LastFrameMs());
    }
    template <class F>
    bool Until(F a_done, int a_nSeconds = 60) {
        const Clock::time_point end = Clock::now() + std::chrono::seconds(a_nSeconds);
        while (!a_done()) {
            if (Clock::now() > end) return false;
            Frame();
        }
        return true;
    }
    static bool PaneDrawn() {
        ViewReportH& v = viewer();
        if (!v.paneShown() || v.requesting(2) || test::ClinicViewerWorld::Rows(2).empty()) return false;
        ChartFeverH* chart = v.DicMarks["ChartFever"]->object().GetComponent<ChartFeverH>();
        // The chart's picture is drawn on a helper thread: drawn means on the screen.
        return chart && chart->m_bGraphInit && !chart->drawPending();
    }
};

}  // namespace

// Selecting a report whose file holds 2,000 records until its first rows and its chart are drawn, the report
// switched between two such files (each read from the loopback server once, then from the disk cache).
static void BM_ReportFileToFirstRowsAndChart(benchmark::State& a_state) {
    PaneWorld w({2000, 2000});
    if (!w.ok) {
        a_state.SkipWithError("the viewer did not open");
        return;
    }
    int next = 0;
    for (auto _ : a_state) {
        PaneWorld::viewer().SelectReport(PaneWorld::viewer().reports()[next]);
        next = 1 - next;
        w.Frame();
        if (!w.Until([] { return PaneWorld::PaneDrawn(); })) {
            a_state.SkipWithError("the pane was not drawn");
            return;
        }
    }
    a_state.counters["longest_frame_ms"] = w.longest;
}
BENCHMARK(BM_ReportFileToFirstRowsAndChart)->Unit(benchmark::kMillisecond)->Iterations(6)->UseRealTime();

// The capture of a pane of n built rows: the off-screen render at half size, the JPEG and its file, until the
// toast. "written" is 0 when the pane is taller than a texture holds at that scale (16384 pixels, about 190
// rows), which the viewer answers with its failure toast.
static void BM_CaptureOfABuiltPane(benchmark::State& a_state) {
    const int rows = static_cast<int>(a_state.range(0));
    PaneWorld w({rows});
    if (!w.ok) {
        a_state.SkipWithError("the viewer did not open");
        return;
    }
    PaneWorld::viewer().SelectReport(PaneWorld::viewer().reports()[0]);
    bool built = w.Until([] { return PaneWorld::PaneDrawn(); });
    while (built && !PaneWorld::viewer().atEnd(2)) {
        PaneWorld::viewer().NextPage(2);
        built = w.world->Idle();
    }
    if (!built || static_cast<int>(test::ClinicViewerWorld::Rows(2).size()) != rows) {
        a_state.SkipWithError("the pane did not reach its rows");
        return;
    }
    w.longest = 0;
    bool written = false;
    for (auto _ : a_state) {
        const std::string before = PaneWorld::viewer().lastCapturePath();
        std::error_code ec;
        if (!before.empty()) std::filesystem::remove(before, ec);
        PaneWorld::viewer().OnBtnCapture();
        // Until the screen has settled after the popup's close: the frames that finish the close count too.
        if (!w.Until([] {
                const Navigation* nav = Navigation::current();
                return !PaneWorld::viewer().capturing() && (!nav || !nav->IsViewChangeFrameLocked());
            })) {
            a_state.SkipWithError("the capture did not end");
            return;
        }
        written = std::filesystem::exists(PaneWorld::viewer().lastCapturePath());
    }
    a_state.counters["written"] = written ? 1 : 0;
    a_state.counters["longest_frame_ms"] = w.longest;
}
BENCHMARK(BM_CaptureOfABuiltPane)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
