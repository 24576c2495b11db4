#pragma once

#include "app/core/hooks/DeviceHooks.h"

namespace vesko {

// What app/core asks of the device layer, answered by the native bridge and the push and analytics wrapper
// (FirebaseManager, while one lives).
class DeviceHooksImpl final : public DeviceHooks {
public:
    engine::Task<std::string> GetLocaleAsync() override;
    bool HasPushComponent() override;
    std::optional<std::string> PushTopicText() override;
    // True when the wrapper answered a topic set.
    engine::Task<bool> InitTopicsAsync(bool a_bForceUpdate) override;
    void LogLoginEvent() override;
    void SetDebugMode(bool a_bDebug) override;
    void CancelAllAlarms(int64_t a_nBabyID) override;
    void CancelAllBabyAlarms() override;
    void RekeyBabyAlarms(int64_t a_nOldBabyID, int64_t a_nNewBabyID, HKeyValueData a_alarmRows) override;
    void SetNativeAppData(const std::string& a_strKey, const std::string& a_strValue) override;
    // NativeManager::GetNativeAppDataAsync.
    engine::Task<std::string> GetNativeAppDataAsync(std::string a_strKey) override;
    // NativeManager::Init.
    void InitNativeBridge() override;
    // The advertising component's banners, when it exists; the outside banner through the bridge.
    void HideAdmobBanner() override;
    void HideExtAdBanner() override;
    void RefreshBanner(bool a_bIgnoreAdmob) override;
    // The native side's quit; where nothing reaches a native side, the engine's own.
    void FinishApp() override;
    // The native pickers on Android with the bridge's switch on; the framework's wheel popups elsewhere.
    void OpenDatePicker(DateTime a_dateDefault, DateCallback a_cb) override;
    void OpenTimePicker(DateTime a_dateDefault, DateCallback a_cb) override;
};

}  // namespace vesko
