/*
 * Measures the upload path in two parts: building one request's encrypted fields, and a whole bulk
 * insert with its reply. The first part sends nothing, so its address is only a placeholder. The
 * second runs the API call as a task while the test world steps frames until the answer arrives.
 * Both work on process-wide settings, which are reset at the end.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "app/core/model/AppData.h"
#include "app/core/server/ApiManager.h"
#include "app/core/settings/DataManager.h"
#include "framework/core/data/HKeyValueData.h"
#include "framework/core/net/HApiManager.h"
#include "framework/core/net/HURLRequest.h"
#include "framework/core/text/Config.h"
#include "tests/support/AppServer.h"
#include "tests/support/FakeDeviceHooks.h"
#include "tests/support/NetworkWorld.h"
#include "tests/support/StartTask.h"
#include "tests/support/TestEngine.h"

using namespace vesko;

namespace {

// One diary record as the sync uploads it: about 500 bytes of JSON.
HKeyValueDataNode::Ptr Record(int a_i) {
    HKeyValueData row;
    // Ids are negative and differ per record. For 13 the row gets id -13, type 2, six values of
    // 38.3 and a memo of 250 times the letter n.
    row.SetChild("_id", std::to_string(-a_i));
    row.SetChild("baby_id", "12");
    row.SetChild("type", std::to_string(1 + a_i % 4));
    row.SetChild("date", "2026-12-18 09:30:00");
    for (int d = 1; d <= 6; ++d) row.SetChild("data_" + std::to_string(d), "38." + std::to_string(a_i % 10));
    row.SetChild("memo", std::string(250, static_cast<char>('a' + a_i % 26)));
    row.SetChild("group_id", "20261218093000");
    row.SetChild("is_delete", "0");
    row.SetChild("last_update_de", "2026-12-18 09:30:00");
    return row.ToKeyValueDataNode();
}

}  // namespace

// The fields of a 20-field call with the common fields, each value under the field cipher: target under 100
// us.
static void BM_BuildAndEncryptTwentyFieldRequest(benchmark::State& a_state) {
    test::TestEngine te;
    Config::Init();
    // Fetched once before the loop, so the time covers building and encrypting the fields but not
    // getting the key.
    const std::string key = HApiManager::EncryptKeyText();
    for (auto _ : a_state) {
        HApiManager::Dictionary fields{{"f", "InsertDataList_V2"}};
        // With "f" this makes 17 fields; the common fields are appended to the same list, so they
        // pass through AddArgument too.
        for (int i = 1; i < 17; ++i)
            fields.emplace_back("field_" + std::to_string(i),
                                "value text number " + std::to_string(i * 7919));
        ApiManager::AddCommonFields(fields);
        HURLRequest request("http://127.0.0.1:1/api/", key);
        for (const auto& [name, value] : fields) request.AddArgument(name, value);
        benchmark::DoNotOptimize(request.formWWW.data());
    }
    DataManager::ResetForTests();
}
BENCHMARK(BM_BuildAndEncryptTwentyFieldRequest)->Unit(benchmark::kMicrosecond);

// 500 records (about 250 KB of JSON) to the loopback server, decrypted there, and the reply back: target
// under 150 ms.
static void BM_InsertFiveHundredRecordsRoundTrip(benchmark::State& a_state) {
    test::ScopedDeviceHooks device;
    test::NetworkWorld world;
    DataManager::ResetForTests();
    AppData::ResetForTests();
    // Declaration order matters: the config is destroyed before the server it was made from, and
    // that before the world.
    test::AppServer server(world.server);
    test::ScopedAppServerConfig config(server);
    AppData::current().user.UserNo = 77;
    AppData::current().user.SessionKey = "sess";
    HKeyValueData rows;
    // The key repeats the record's own _id. The set is built once and each pass uploads the same
    // 500 rows.
    for (int i = 1; i <= 500; ++i) rows.SetChild(std::to_string(-i), Record(i));
    a_state.counters["json_bytes"] = static_cast<double>(rows.ToJsonString().size());
    for (auto _ : a_state) {
        auto outcome = test::StartTask(ApiManager::current().InsertMDDataListAsync(rows));
        // The value is read only once the task is done; a timeout or an empty reply ends the run.
        if (!world.StepUntilDone(outcome) || outcome->value.empty()) {
            a_state.SkipWithError("no reply");
            break;
        }
    }
    // Workers finish before the model and settings they may use are reset.
    world.engine.DrainWorkers();
    AppData::ResetForTests();
    DataManager::ResetForTests();
}
BENCHMARK(BM_InsertFiveHundredRecordsRoundTrip)->Unit(benchmark::kMillisecond);
