#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/core/hooks/DeviceHooks.h"

namespace vesko::test {

// Device hooks for tests: a locale that answers at once or when the test releases it, and a push component
// that exists when the test says so, with the topics it holds (none: still missing) and those a topic
// refresh leaves. Every refresh is recorded with its force flag, every reminder cancel and re-keying with its
// child, every native app-data value with its key and every debug switch; login events and the cancels of
// every child's reminders are counted.
class FakeDeviceHooks : public DeviceHooks {
public:
    engine::Task<std::string> GetLocaleAsync() override;
    bool HasPushComponent() override { return pushComponent; }
    std::optional<std::string> PushTopicText() override;
    engine::Task<bool> InitTopicsAsync(bool a_bForceUpdate) override;
    void LogLoginEvent() override { ++loginEvents; }
    void SetDebugMode(bool a_bDebug) override { debugModes.push_back(a_bDebug); }
    void CancelAllAlarms(int64_t a_nBabyID) override { cancelAllAlarmsCalls.push_back(a_nBabyID); }
    void CancelAllBabyAlarms() override { ++cancelAllBabyAlarmsCalls; }
    void RekeyBabyAlarms(int64_t a_nOldBabyID, int64_t a_nNewBabyID, HKeyValueData a_alarmRows) override {
        rekeyCalls.push_back({a_nOldBabyID, a_nNewBabyID, a_alarmRows.Count()});
    }
    void SetNativeAppData(const std::string& a_strKey, const std::string& a_strValue) override {
        nativeAppData.emplace_back(a_strKey, a_strValue);
    }
    // nativeAppDataAnswers' value for the key ("" when absent) at once; each key asked is recorded.
    engine::Task<std::string> GetNativeAppDataAsync(std::string a_strKey) override;
    void InitNativeBridge() override { ++initNativeBridgeCalls; }
    void FinishApp() override { ++finishAppCalls; }
    // Recorded with their defaults; answered at once with pickerAnswer when it is set, else never.
    void OpenDatePicker(DateTime a_dateDefault, DateCallback a_cb) override;
    void OpenTimePicker(DateTime a_dateDefault, DateCallback a_cb) override;

    std::string locale = "kr";
    bool holdLocale = false;  // while set, GetLocaleAsync waits (checking once per frame)
    int localeRequests = 0;
    bool pushComponent = false;
    std::optional<std::vector<std::string>> topics;
    std::vector<std::string> topicsAfterInit;
    std::vector<bool> initTopicCalls;
    std::vector<int64_t> cancelAllAlarmsCalls;  // the child of each call, in order
    int cancelAllBabyAlarmsCalls = 0;
    struct Rekey {
        int64_t from;
        int64_t to;
        int rows;  // reminder rows handed over
        bool operator==(const Rekey&) const = default;
    };
    std::vector<Rekey> rekeyCalls;
    std::vector<std::pair<std::string, std::string>> nativeAppData;  // key and value of each call, in order
    std::map<std::string, std::string> nativeAppDataAnswers;
    std::vector<std::string> nativeAppDataRequests;
    int finishAppCalls = 0;
    int initNativeBridgeCalls = 0;
    int loginEvents = 0;
    std::vector<bool> debugModes;                        // each switch of the debug traces, in order
    std::vector<std::pair<char, DateTime>> pickerCalls;  // 'D' date or 'T' time, with the default
    std::optional<std::pair<bool, DateTime>> pickerAnswer;
};

// Installs a FakeDeviceHooks for its lifetime and puts the previous hooks back afterwards.
class ScopedDeviceHooks {
public:
    ScopedDeviceHooks();
    ~ScopedDeviceHooks();
    ScopedDeviceHooks(const ScopedDeviceHooks&) = delete;
    ScopedDeviceHooks& operator=(const ScopedDeviceHooks&) = delete;
    FakeDeviceHooks& fake() { return *m_fake; }

private:
    std::shared_ptr<FakeDeviceHooks> m_fake;
    std::shared_ptr<DeviceHooks> m_previous;
};

}  // namespace vesko::test
