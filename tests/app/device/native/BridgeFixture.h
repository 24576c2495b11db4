#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/core/model/AppData.h"
#include "app/core/settings/DataManager.h"
#include "app/device/native/NativeManager.h"
#include "framework/core/data/HTime.h"
#include "framework/core/text/Config.h"
#include "framework/core/text/Language.h"
#include "platform/engine/Platform.h"
#include "platform/engine/Task.h"
#include "tests/support/DispatcherEngine.h"
#include "tests/support/ScriptedNativeSide.h"

namespace vesko::test {

// Reminder rows kept in memory, each change taking as many frames as the test says (by call number, 0
// when not given) and failing when the test says; every change is logged in order as "insert <id> <date>"
// or "delete <id>", at the moment it completes.
class FakeAlarmRows final : public AlarmRowStore {
public:
    engine::Task<bool> InsertAsync(HKeyValueData a_row) override {
        const int call = m_nCalls++;
        co_await Frames(call);
        const std::string id = a_row["alarm_id"].Value();
        if (failing.count(call)) co_return false;
        rows[id] = a_row.ToJsonString();
        log.push_back("insert " + id + " " + a_row["date"].Value());
        co_return true;
    }
    engine::Task<bool> DeleteAsync(int64_t a_nAlarmID) override {
        const int call = m_nCalls++;
        co_await Frames(call);
        if (failing.count(call)) co_return false;
        rows.erase(std::to_string(a_nAlarmID));
        log.push_back("delete " + std::to_string(a_nAlarmID));
        co_return true;
    }

    std::map<int, int> delayFrames;  // call number -> frames
    std::set<int> failing;           // call numbers that fail
    std::map<std::string, std::string> rows;
    std::vector<std::string> log;

private:
    engine::Task<void> Frames(int a_nCall) {
        auto it = delayFrames.find(a_nCall);
        for (int i = 0; it != delayFrames.end() && i < it->second; ++i) co_await engine::NextFrame{};
    }
    int m_nCalls = 0;
};

// The bridge on a dispatcher engine whose Android side is the scriptable peer, with a fixed clock, reminder
// rows in memory and every static of the bridge and the settings store starting anew. The phone edition
// reports Android; OffAndroid() makes the platform another one.
class BridgeFixture : public ::testing::Test {
protected:
    BridgeFixture() {
        DataManager::ResetForTests();
        Language::ResetForTests();
        Config::Init();
        NativeManager::ResetForTests();
        engine::Platform::SetOperatingSystemOverride("Linux 6.1.0 x86_64");
        DataManager::CheckOS();
        HTime::SetNow([this] { return m_now; });
        side = ScriptedNativeSide::Install(de.te().engine());
        rows = std::make_shared<FakeAlarmRows>();
        NativeManager::SetAlarmRowStore(rows);
    }
    ~BridgeFixture() override {
        de.DrainWorkers();
        NativeManager::ResetForTests();
        HTime::ResetNow();
        engine::Platform::SetOperatingSystemOverride(std::nullopt);
        DataManager::ResetForTests();
        Language::ResetForTests();
    }

    void OffAndroid() {
        engine::Platform::SetOperatingSystemOverride("Windows 10");
        DataManager::CheckOS();
        ASSERT_FALSE(DataManager::bIsAndroid());
    }
    void StepPasses(int a_n) { de.StepPasses(a_n); }
    template <class T>
    T Await(engine::Task<T> a_task) {
        return de.Await(std::move(a_task));
    }
    void AwaitAlarms() {
        auto done = std::make_shared<bool>(false);
        engine::Spawn(NativeManager::WaitAlarmQueueAsync(), [done] { *done = true; });
        ASSERT_TRUE(de.StepUntil([&] { return *done; }));
    }
    // The texts of the side's calls to a_func, none shown as "<none>".
    std::vector<std::string> Texts(const std::string& a_func) const {
        std::vector<std::string> texts;
        for (const auto& arg : side->ArgsOf(a_func)) texts.push_back(arg.value_or("<none>"));
        return texts;
    }

    DateTime m_now{2026, 12, 18, 10, 15, 42};
    DispatcherEngine de;
    std::shared_ptr<ScriptedNativeSide> side;
    std::shared_ptr<FakeAlarmRows> rows;
};

}  // namespace vesko::test
