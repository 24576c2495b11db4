// 1,000 form POSTs to the loopback server: through HURLRequest (one multi handle moved on once per frame,
// frame tasks on the dispatcher, the result handed back through an awaitable) and through a bare libcurl easy
// handle in the same binary. The difference per request is HURLRequest's overhead. The engine runs on the
// real clock with frames stepped back to back (no frame pacing), so a request costs its round trip plus the
// polling of the frames it waits for.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "bench/support/SmokeRun.h"
#include "framework/core/dispatch/HProcManager.h"
#include "framework/core/net/HURLRequest.h"
#include "framework/core/net/HttpTransfer.h"
#include "platform/engine/HeadlessHost.h"
#include "tests/support/FakeAppHooks.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/NetworkWorld.h"
#include "tests/support/StartTask.h"
#include "tests/support/TempDir.h"

using namespace vesko;

namespace {

constexpr int kRequests = 1000;

const std::vector<std::pair<std::string, std::string>>& Fields() {
    static const std::vector<std::pair<std::string, std::string>> fields = {
        {"f", "baby_temperature_list"},  {"api_ver", "3"},      {"app_ver", "2.4.1"},
        {"session", "0123456789abcdef"}, {"baby_id", "123456"}, {"from", "2024-05-01 00:00:00"}};
    return fields;
}

// A content type cpp-httplib does not compress, so that the server's compression (brotli costs it about half
// a millisecond a reply) does not hide the client's own cost.
test::ScriptedReply Reply() {
    test::ScriptedReply reply{200, "<response>{\"rc\":\"1\",\"list\":[]}</response>"};
    reply.contentType = "application/octet-stream";
    return reply;
}

struct World {
    test::ScopedAppHooks hooks;
    test::ScopedReachability reachability;
    test::TempDir data;
    std::unique_ptr<engine::Engine> engine;
    std::unique_ptr<engine::HeadlessHost> host;
    test::LoopbackServer server{test::LoopbackServer::Options{.keepAlive = true}};

    World() {
        HProcManager::ResetForTests();
        engine::EngineOptions options;
        options.dataFolder = data.Path();
        engine = std::make_unique<engine::Engine>(std::move(options));
        host = std::make_unique<engine::HeadlessHost>(*engine, nullptr);
        HProcManager::Init();
        host->StepFrame();
        server.Reply("/api", Reply());
    }
    ~World() {
        host.reset();
        engine.reset();
        HProcManager::ResetForTests();
    }
};

void BM_HURLRequestFormPost(benchmark::State& state) {
    World world;
    const std::string url = world.server.Url("/api");
    const std::string key = state.range(0) ? "field-key" : "";
    int64_t frames = 0;
    for (auto _ : state) {
        HURLRequest request(url, key);
        for (const auto& [name, value] : Fields()) request.AddArgument(name, value);
        auto result = test::StartTask(request.RequestAsync());
        while (!result->done) {
            world.host->StepFrame();
            ++frames;
        }
        if (result->value.empty() || result->value[0] != '<') state.SkipWithError(result->value.c_str());
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["frames/request"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
    std::set<int> ports;
    for (const auto& r : world.server.Requests()) ports.insert(r.remotePort);
    state.counters["connections"] = static_cast<double>(ports.size());
}
BENCHMARK(BM_HURLRequestFormPost)
    ->ArgName("encrypted")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(bench::FixedCount(kRequests))
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// All requests in flight at once on the one multi handle.
void BM_HURLRequestFormPostConcurrent(benchmark::State& state) {
    World world;
    const std::string url = world.server.Url("/api");
    for (auto _ : state) {
        std::vector<std::unique_ptr<HURLRequest>> requests;
        std::vector<std::shared_ptr<test::TaskOutcome<std::string>>> results;
        for (int i = 0; i < state.range(0); ++i) {
            requests.push_back(std::make_unique<HURLRequest>(url));
            for (const auto& [name, value] : Fields()) requests.back()->AddArgument(name, value);
            results.push_back(test::StartTask(requests.back()->RequestAsync()));
        }
        for (size_t done = 0; done < results.size();) {
            world.host->StepFrame();
            done = 0;
            for (const auto& r : results) done += r->done;
        }
        for (const auto& r : results)
            if (r->value.empty() || r->value[0] != '<') state.SkipWithError(r->value.c_str());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_HURLRequestFormPostConcurrent)
    ->ArgName("in_flight")
    ->Arg(8)
    ->Iterations(bench::FixedCount(kRequests / 8))
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

size_t Discard(char*, size_t a_size, size_t a_count, void* a_body) {
    static_cast<std::string*>(a_body)->append(a_size * a_count, ' ');
    return a_size * a_count;
}

void BM_RawCurlFormPost(benchmark::State& state) {
    test::LoopbackServer server{test::LoopbackServer::Options{.keepAlive = true}};
    server.Reply("/api", Reply());
    const std::string url = server.Url("/api");
    CURL* curl = curl_easy_init();
    std::string body;
    for (auto _ : state) {
        std::string form;
        for (const auto& [name, value] : Fields()) {
            char* escaped = curl_easy_escape(curl, value.c_str(), static_cast<int>(value.size()));
            form += (form.empty() ? "" : "&") + name + "=" + escaped;
            curl_free(escaped);
        }
        body.clear();
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        if (state.range(0)) curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, form.c_str());
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Discard);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
        if (curl_easy_perform(curl) != CURLE_OK || body.empty()) state.SkipWithError("request failed");
    }
    curl_easy_cleanup(curl);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RawCurlFormPost)
    ->ArgName("accept_encoding")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(bench::FixedCount(kRequests))
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

}  // namespace
