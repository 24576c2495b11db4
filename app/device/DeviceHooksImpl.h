#pragma once

#include "app/core/DeviceHooks.h"

namespace vesko {

// What app/core asks of the device layer, answered by the native bridge. No push component exists yet, so
// the push entries answer as the neutral hooks do.
class DeviceHooksImpl final : public DeviceHooks {
public:
    engine::Task<std::string> GetLocaleAsync() override;
    bool HasPushComponent() override { return false; }
    std::optional<std::string> PushTopicText() override { return std::nullopt; }
    engine::Task<bool> InitTopicsAsync(bool a_bForceUpdate) override;
    void CancelAllAlarms(int64_t a_nBabyID) override;
    void CancelAllBabyAlarms() override;
    void SetNativeAppData(const std::string& a_strKey, const std::string& a_strValue) override;
    // NativeManager::GetNativeAppDataAsync.
    engine::Task<std::string> GetNativeAppDataAsync(std::string a_strKey) override;
    // NativeManager::Init.
    void InitNativeBridge() override;
    // The native side's quit; where nothing reaches a native side, the engine's own.
    void FinishApp() override;
    // The native pickers on Android with the bridge's switch on; the framework's wheel popups elsewhere.
    void OpenDatePicker(DateTime a_dateDefault, DateCallback a_cb) override;
    void OpenTimePicker(DateTime a_dateDefault, DateCallback a_cb) override;
};

}  // namespace vesko
