/*
 * Measures a download of diary records from a loopback server and an upload of local ones, each
 * driven frame by frame until a completion callback fires. Both benchmarks build one SyncWorld
 * before the loop, so its setup stays outside the figures, and reset the local diary in paused
 * time before each pass. The sync calls are handed to engine::Spawn and report through a shared
 * optional, which StepUntil polls.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "app/core/settings/DataManager.h"
#include "app/core/sync/DataSyncManager.h"
#include "bench/support/PacedSteps.h"
#include "framework/core/data/HString.h"
#include "framework/ui/navigation/Navigation.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"
#include "tests/support/AppServer.h"
#include "tests/support/FakeDeviceHooks.h"
#include "tests/support/NetworkWorld.h"
#include "tests/support/TestEngine.h"

using namespace vesko;

namespace {

using Clock = std::chrono::steady_clock;

// Member 77 signed in with a diary, child 1000 selected, on the loopback server's diary state, with the view
// stack's loading popup.
struct SyncWorld {
    test::ScopedDeviceHooks device;
    test::NetworkWorld world;
    // Filled in the constructor body, after the singletons are reset, because the server needs the
    // one in world and the config needs the server. Destruction runs the other way: config,
    // server, then world.
    std::optional<test::AppServer> server;
    std::optional<test::ScopedAppServerConfig> config;

    SyncWorld() {
        DataManager::ResetForTests();
        AppData::ResetForTests();
        DataSyncManager::ResetForTests();
        server.emplace(world.server);
        config.emplace(*server);
        server->UseDiaryState();
        AppData& data = AppData::current();
        // The same 77 and 1000 key the server's records and the diary, so they must change
        // together.
        data.user.UserNo = 77;
        data.user.SessionKey = "sess";
        data.dbFever->Init(
            77, {world.engine.te().dataFolder(), test::TestEngine::SourceFolder() / "resources" / "assets"});
        data.DataCache.SetSelBabyID(1000);
        Navigation* nav = engine::Object::Create("Navigation")->AddComponent<Navigation>();
        nav->_PopupLoading.path = "Popup/PopupLoading";
        // The governor would slow the frames, and each frame is virtual time the reply time-out counts.
        nav->UseFlexibleFrameRate = false;
        // At 1000 frames a second one frame is 1 ms of virtual time, so many frames fit in before
        // a reply times out.
        nav->DefaultFrameRate = nav->MaxFrameRate = 1000;
        world.engine.StepPasses(2);
        engine::Engine::current()->SetTargetFrameRate(1000);
    }
    ~SyncWorld() {
        // Workers finish first, since a job still running could touch the singletons that the next
        // lines reset.
        world.engine.DrainWorkers();
        DataSyncManager::ResetForTests();
        AppData::ResetForTests();
        DataManager::ResetForTests();
    }
    static DBFever& diary() { return *AppData::current().dbFever; }

    // Runs the step frame by frame, giving the workers and the server time between frames.
    template <class Done>
    double StepUntil(const Done& a_done) {
        return bench::LongestPacedFrameUntil(world.engine, a_done);
    }
};

test::AppServer::Row Reading(int a_i, const std::string& a_strBaby) {
    // The id doubles as an offset in seconds from 08:00:00: 10001 gives 10:46:41, and -1 from the
    // upload gives 07:59:59, so the stamps are distinct and follow the ids.
    const std::string stamp = HString::ToDateTimeToA(DateTime(2026, 12, 18, 8, 0, 0).AddSeconds(a_i));
    return {
        {"_id", std::to_string(a_i)}, {"baby_id", a_strBaby}, {"type", "1"},      {"date", stamp},
        {"data_1", "38.5"},           {"data_2", "C"},        {"memo", "a note"}, {"last_update_de", stamp}};
}

}  // namespace

// 2,000 records (20 statements) downloaded with the loading popup showing every row: the total, and the
// longest frame (target: none over 16 ms on the headless host).
static void BM_DownloadTwoThousandRecordsWithThePopup(benchmark::State& a_state) {
    SyncWorld w;
    for (int i = 1; i <= 2000; ++i) w.server->AddDiaryRecord(77, Reading(10000 + i, "1000"));
    double longest = 0;
    for (auto _ : a_state) {
        a_state.PauseTiming();
        SyncWorld::diary().DeleteQuery("1=1", "md_data");
        SyncWorld::diary().SetString("LATEST_DATA_DATE_1000", "");
        a_state.ResumeTiming();
        // Empty means still running, false means failed. The callback shares ownership, so a late
        // call after an early break still writes to live memory.
        auto done = std::make_shared<std::optional<bool>>();
        engine::Spawn(DataSyncManager::current().GetFeverDataAsync(),
                      std::function<void(bool)>([done](bool a_bOk) { *done = a_bOk; }));
        const double frame = w.StepUntil([&] { return done->has_value(); });
        // The negative result is tested first, so the optional is not dereferenced when the wait
        // ended without an answer.
        if (frame < 0 || !**done) {
            a_state.SkipWithError("the download did not end well");
            break;
        }
        longest = std::max(longest, frame);
    }
    a_state.counters["longest_frame_ms"] = longest;
}
BENCHMARK(BM_DownloadTwoThousandRecordsWithThePopup)->Unit(benchmark::kMillisecond);

// 500 local records of a child the server knows, uploaded in one call and renumbered with the server's ids.
static void BM_UploadFiveHundredRecords(benchmark::State& a_state) {
    SyncWorld w;
    for (auto _ : a_state) {
        a_state.PauseTiming();
        SyncWorld::diary().DeleteQuery("1=1", "md_data");
        HKeyValueDataNode::Ptr rows = HKeyValueDataNode::Create();
        for (int i = 1; i <= 500; ++i) {
            test::AppServer::Row row = Reading(-i, "1000");
            row["is_modified"] = "Y";
            HKeyValueDataNode::Ptr node = HKeyValueDataNode::Create();
            for (const auto& [name, value] : row) node->SetChild(name, value);
            rows->SetChild(std::to_string(i), node);
            // Five batches of 100 cover the 500 rows exactly. A total that is not a multiple of
            // 100 would leave its last rows uninserted, as nothing is flushed after the loop.
            if (rows->Count() == 100) {
                SyncWorld::diary().InsertMultiRowsQuery(*rows, "md_data");
                rows = HKeyValueDataNode::Create();
            }
        }
        a_state.ResumeTiming();
        auto done = std::make_shared<std::optional<bool>>();
        engine::Spawn(
            DataSyncManager::current().TrySyncFeverDataAsync([done](bool a_bOk) { *done = a_bOk; }));
        if (w.StepUntil([&] { return done->has_value(); }) < 0 || !**done) {
            a_state.SkipWithError("the upload did not end well");
            break;
        }
    }
}
BENCHMARK(BM_UploadFiveHundredRecords)->Unit(benchmark::kMillisecond);
