#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "app/core/sync/DataSyncManager.h"
#include "bench/support/SmokeRun.h"
#include "features/home/ViewMain.h"
#include "features/report/ViewReportSelectHospital.h"
#include "features/report/ViewReportShare.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/ui/lists/HScrollItem.h"
#include "framework/ui/lists/HScrollRect.h"
#include "framework/ui/lists/ScrollRectFaster.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/popups/PopupAlert.h"
#include "framework/ui/screens/HPopup.h"
#include "framework/ui/widgets/ToggleButton.h"
#include "tests/support/AppServerHospitals.h"
#include "tests/support/app/AppWorld.h"

using namespace vesko;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kReports = 5;
constexpr int kRowsPerReport = 300;

double Ms(Clock::duration a_d) { return std::chrono::duration<double, std::milli>(a_d).count(); }

// The phone edition signed in as member 12 with child 7, on the loopback servers (diary state, file server,
// facility query); frames are stepped back to back and timed one by one. A frame's time includes the world's
// pause of at most one virtual frame (1 ms) while a transfer is on its way, so the figures are upper bounds.
struct ShareWorld {
    test::AppWorld world;
    test::HospitalFake fake;
    double longest = 0;
    bool ok = false;

    ShareWorld() {
        world.SeedLogin({.userNo = 12, .id = "mira", .password = "pw", .credential = "tok", .record = {}});
        world.SeedSetting("TUTORIAL_03_SKIP", 1);
        world.SeedSetting("TUTORIAL_04_SKIP", 1);
        world.server.UseDiaryState();
        if (!world.Start()) return;
        ok = world.StepUntil([&] {
            const AppData& model = AppData::current();
            return model.user.UserNo == 12 && model.dbFever && model.dbFever->IsInit() &&
                   world.TopView() == "ViewMain" && world.TopPopup().empty();
        });
        if (!ok) return;
        const std::string birthday = HString::ToDateTimeToA(HTime::Now().AddDays(-800)).substr(0, 10);
        ok = world.SeedChild({{"_id", "7"},
                              {"name", "Ari"},
                              {"gender", "1"},
                              {"weight", "12.5"},
                              {"convulsion", "0"},
                              {"birthday", birthday}});
        AppData::current().DataCache.UpdateBabyListCache();
        AppData::current().DataCache.SetSelBabyID(7);
        fake.Install(world.server);
    }
    void Frame() {
        world.StepFrame();
        // The frame itself: with a transfer in flight the world sleeps after it as long as it lasted.
        longest = std::max(longest, world.LastFrameMs());
        std::this_thread::yield();
    }
    // The median of frames in which nothing happens but drawing the screen on top.
    double IdleFrameMs() {
        std::vector<double> frames;
        for (int i = 0; i < 31; ++i) {
            world.StepFrame();
            frames.push_back(world.LastFrameMs());
        }
        std::nth_element(frames.begin(), frames.begin() + 15, frames.end());
        return frames[15];
    }
    template <class F>
    bool Until(F a_done, int a_nSeconds = 30) {
        const Clock::time_point end = Clock::now() + std::chrono::seconds(a_nSeconds);
        while (!a_done()) {
            if (Clock::now() > end) return false;
            Frame();
        }
        return true;
    }
    PopupAlert* Alert() {
        Navigation* nav = Navigation::current();
        HPopup* top = nav && nav->GetPopupCount() > 0 ? nav->GetCurPopup() : nullptr;
        return top ? top->GetComponent<PopupAlert>() : nullptr;
    }

    // Five reports of three days each, 300 readings in every one, all known to the server already.
    bool SeedReports() {
        DBFever& db = *AppData::current().dbFever;
        const DateTime today = HTime::Now();
        const DateTime midnight(today.Year(), today.Month(), today.Day());
        int id = 10000;
        for (int r = 0; r < kReports; ++r) {
            const DateTime first = midnight.AddDays(-3.0 * (r + 1));
            HKeyValueData rows;
            for (int i = 0; i < kRowsPerReport; ++i) {
                const std::string date = HString::ToDateTimeToA(first.AddMinutes(12.0 * i + 1));
                auto& row = rows[std::to_string(++id)];
                for (const auto& [k, v] : {std::pair<const char*, std::string>{"_id", std::to_string(id)},
                                           {"baby_id", "7"},
                                           {"app_code", "100"},
                                           {"type", "1"},
                                           {"date", date},
                                           {"data_1", i % 5 == 0 ? "38.9" : "37.3"},
                                           {"data_2", "C"},
                                           {"is_modified", "N"},
                                           {"is_delete", "0"},
                                           {"last_update_de", date}})
                    row.SetChild(k, v);
                if (rows.Count() >= 97 || i + 1 == kRowsPerReport) {
                    if (!db.InsertMultiRowsQuery(*rows.ToKeyValueDataNode(), "md_data")) return false;
                    rows = HKeyValueData();
                }
            }
            HKeyValueDataNode::Ptr report = db.NewMDDataItem(5);
            report->SetChild("data_1", HString::ToDateTimeToA(first).substr(0, 10));
            report->SetChild("data_2", HString::ToDateTimeToA(first.AddDays(2)).substr(0, 10));
            report->SetChild("data_3", "Report " + std::to_string(r + 1));
            if (!db.UpdateMDDataItem(*report)) return false;
        }
        // The reports go up once here, so that the timed confirmations send only what they change.
        bool synced = false;
        engine::Spawn(DataSyncManager::current().TrySyncFeverDataAsync([&](bool) { synced = true; }));
        return Until([&] { return synced; });
    }
};

}  // namespace

// Confirming five newly ticked reports of 300 rows each for one clinic: five exports, five uploads to the
// loopback file server, five saves and the diary upload, from "BtnOK" to the final alert (the iteration
// time). Target: no frame over 16 ms ("longest_frame_ms").
static void BM_ConfirmFiveNewlyTickedReports(benchmark::State& a_state) {
    ShareWorld w;
    if (!w.ok || !w.SeedReports()) {
        a_state.SkipWithError("the world could not be set up");
        return;
    }
    int clinic = 0;
    double longest = 0, idle = 0, loading = 0;
    for (auto _ : a_state) {
        ++clinic;
        HKeyValueDataNode::Ptr row = HKeyValueDataNode::CreateFromJsonString("{}");
        row->SetChild("hpid", "B" + std::to_string(clinic));
        row->SetChild("dutyName", "Bench clinic " + std::to_string(clinic));
        Navigation::current()->PushView("ViewReportShare", HParams::Create().SetObject("DataItem", row));
        const bool built = w.Until([] {
            const ViewReportShare* s = ViewReportShare::current();
            return s && s->m_dataCur.Count() == kReports && s->m_scrollRect &&
                   static_cast<int>(s->m_scrollRect->ItemList().size()) == kReports;
        });
        ViewReportShare* share = ViewReportShare::current();
        if (!built || !share) {
            a_state.SkipWithError("the share screen was not built");
            return;
        }
        for (int i = 0; i < share->m_dataCur.Count(); ++i)
            if (ToggleButton* tick = ViewReportShare::TickOf(*share->m_dataCur[i])) tick->OnBtnOn();
        // The ticks are drawn before the confirmation, as a user's taps on them are, each in a frame of its
        // own; drawn with the loading indicator's first frame they made that frame a whole redraw that no
        // confirmation in the application has.
        w.Frame();
        w.longest = 0;
        const Clock::time_point start = Clock::now();
        share->OnBtnOK();
        if (!w.Until([&] { return w.Alert() != nullptr && !share->Confirming(); }, 60)) {
            a_state.SkipWithError("no final alert");
            return;
        }
        a_state.SetIterationTime(Ms(Clock::now() - start) / 1000.0);
        longest = std::max(longest, w.longest);
        idle = w.IdleFrameMs();
        // The same screen under the loading indicator alone: what drawing it costs a frame here.
        Navigation::current()->ShowPopupLoading("", 10.0f);
        loading = w.IdleFrameMs();
        Navigation::current()->HidePopupLoading();
        w.Alert()->OnBtnOK();
        w.Until([] { return ViewReportShare::current() == nullptr; });
    }
    a_state.counters["longest_frame_ms"] = longest;
    a_state.counters["idle_frame_ms"] = idle;
    a_state.counters["loading_frame_ms"] = loading;
    a_state.counters["uploads"] =
        static_cast<double>(w.world.server.RequestsTo(test::AppServer::kFilePath).size());
}
BENCHMARK(BM_ConfirmFiveNewlyTickedReports)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(vesko::bench::FixedCount(5, 1));

// The clinic choice over 500 clinics: opened, then scrolled to the bottom page after page (50 rows each)
// until the server's empty page ends the list; the iteration time is the whole walk. Target: no frame over
// 16 ms ("longest_frame_ms").
static void BM_ClinicListOfFiveHundredPaged(benchmark::State& a_state) {
    ShareWorld w;
    if (!w.ok) {
        a_state.SkipWithError("the world could not be set up");
        return;
    }
    std::vector<test::AppServer::Row> rows = test::HospitalFake::NumberedRows(500);
    for (auto& r : rows) r["flagReport"] = "Y";
    w.fake.SetRows(rows);
    // A user's main screen is up and still for a while before the first tap, and the navigation loads the
    // headers' fonts in those frames; the world above pushes the screen the frame the main screen settles.
    if (!w.Until([] { return Navigation::current() && Navigation::current()->FontsLoadedAhead(); })) {
        a_state.SkipWithError("the headers' fonts were not loaded ahead");
        return;
    }
    double longest = 0, idle = 0, back = 0;
    for (auto _ : a_state) {
        w.longest = 0;
        const Clock::time_point start = Clock::now();
        Navigation::current()->PushView("ViewReportSelectHospital", HParams::Create());
        const auto settled = [] {
            const ViewReportSelectHospital* c = ViewReportSelectHospital::current();
            return c && c->m_dataListCur && !c->m_bRequestingList && c->m_scrollRect &&
                   !c->m_scrollRect->IsListUpdating();
        };
        bool ended = false;
        while (w.Until(settled)) {
            ViewReportSelectHospital* c = ViewReportSelectHospital::current();
            if (c->m_dataListCur->Params().GetBool("ListEnd")) {
                ended = true;
                break;
            }
            // Where a user is when the next page is asked for: at the bottom, the rows above out of sight.
            c->m_scrollRect->scrollRect->SetVerticalNormalizedPosition(0);
            c->m_scrollRect->UpdateScrollItemsVisible();
            w.Frame();
            c->OnScrollBottom();
            w.Frame();
        }
        a_state.SetIterationTime(Ms(Clock::now() - start) / 1000.0);
        longest = std::max(longest, w.longest);
        ViewReportSelectHospital* c = ViewReportSelectHospital::current();
        if (!ended || !c || c->m_scrollRect->ItemList().size() != 500) {
            a_state.SkipWithError("the list did not reach its 500 rows");
            return;
        }
        idle = w.IdleFrameMs();
        // Back to the main screen: not in the iteration time, but a user feels it.
        w.longest = 0;
        c->OnBtnBack();
        w.Until([] { return ViewReportSelectHospital::current() == nullptr; });
        w.Frame();  // and the one after, as what the screen held is freed
        back = std::max(back, w.longest);
    }
    a_state.counters["longest_frame_ms"] = longest;
    a_state.counters["idle_frame_ms"] = idle;
    a_state.counters["longest_back_frame_ms"] = back;
}
BENCHMARK(BM_ClinicListOfFiveHundredPaged)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(vesko::bench::FixedCount(5, 1));
