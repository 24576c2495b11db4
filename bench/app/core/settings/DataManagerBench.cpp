/*
 * Times six consecutive settings writes per pass on a test engine that is created once, outside
 * the timed loop, and outlives the final reset of the store.
 */
#include <benchmark/benchmark.h>

#include "app/core/settings/DataManager.h"
#include "tests/support/TestEngine.h"

using namespace vesko;

// The settings a login stores, one durable write each: the target is under 5 ms for all six.
static void BM_LoginSettingsWrites(benchmark::State& a_state) {
    test::TestEngine te;
    DataManager::shared();
    int n = 0;
    for (auto _ : a_state) {
        ++n;
        DataManager::SetEncryptedString("LAST_LOGIN_ID", "mina@example.com");
        // The counter changes the password and the device number on each pass and flips the login
        // type 1, 0, 1, while the other three values stay the same.
        DataManager::SetEncryptedString("LAST_LOGIN_PW", "pw-" + std::to_string(n));
        DataManager::SetEncryptedString("LATEST_RESPONSE_LOGIN",
                                        R"({"rc":"1","UserNo":"77","Email":"mina@example.com"})");
        DataManager::SetInt("LAST_LOGIN_TYPE", n % 2);
        DataManager::SetBool("AUTO_LOGIN", true);
        DataManager::SetDeviceNo(n);
    }
    DataManager::ResetForTests();
}
BENCHMARK(BM_LoginSettingsWrites)->Unit(benchmark::kMillisecond);
