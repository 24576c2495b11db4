#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "framework/core/data/DateTime.h"
#include "framework/core/data/HKeyValueData.h"
#include "platform/engine/Task.h"

namespace vesko {

// What the application core needs of the device services above it (the native bridge, the push component).
// The application controller installs the device layer's implementation at start; until then, and in tests
// that install nothing, a neutral one answers: the locale "" at once, no push component (and no login
// event), no reminders to cancel, no native side to tell or ask (""), the engine's own quit and the
// framework's wheel pickers. Tests install a recording fake. Every operation is called on the main thread.
class DeviceHooks {
public:
    virtual ~DeviceHooks() = default;

    // The device locale as the native side answers it, resuming on the main thread.
    virtual engine::Task<std::string> GetLocaleAsync() = 0;

    // Whether the push component exists.
    virtual bool HasPushComponent() = 0;
    // The push component's current topic set joined with "," (no blanks): none when the set is still
    // missing, "" when it is empty; none without a push component.
    virtual std::optional<std::string> PushTopicText() = 0;
    // Re-reads the push topics (subscribing or unsubscribing by the push switch) and tells the native side;
    // completes at once without a push component.
    virtual engine::Task<bool> InitTopicsAsync(bool a_bForceUpdate) = 0;

    // Records the push service's standard login event after a successful sign-in; nothing without a push
    // component.
    virtual void LogLoginEvent() = 0;
    // Switches the device layer's debug traces together with the controller's.
    virtual void SetDebugMode(bool a_bDebug) = 0;

    // Cancels every reminder of the child (a child the server reports deleted).
    virtual void CancelAllAlarms(int64_t a_nBabyID) = 0;
    // Cancels every reminder of every child (sign-out).
    virtual void CancelAllBabyAlarms() = 0;
    // A child the server renumbered: its reminders (the reminder rows it had under the old id) set again
    // under the new id, with the kept reminder states and start-popup entries moved along.
    virtual void RekeyBabyAlarms(int64_t a_nOldBabyID, int64_t a_nNewBabyID, HKeyValueData a_alarmRows) = 0;
    // Hands one value to the native side's app data ("is_alram_on", "setup_volume", "is_test", ...).
    virtual void SetNativeAppData(const std::string& a_strKey, const std::string& a_strValue) = 0;
    // One value of the native side's app data ("ad_agree_date"), "" when it has none, resuming on the main
    // thread.
    virtual engine::Task<std::string> GetNativeAppDataAsync(std::string a_strKey) = 0;

    // Starts the native bridge; the controller calls it once at creation.
    virtual void InitNativeBridge() = 0;

    // Finishes the application (the native side's quit, or the engine's own where there is none).
    virtual void FinishApp() = 0;
    using DateCallback = std::function<void(bool a_bOk, DateTime a_date)>;
    // The phone's date and time dialogs, answered once on the main thread as the view stack's entries say.
    virtual void OpenDatePicker(DateTime a_dateDefault, DateCallback a_cb) = 0;
    virtual void OpenTimePicker(DateTime a_dateDefault, DateCallback a_cb) = 0;

    // The banner entries of the advertising component, which the view stack calls (a popup opens, the last
    // popup closes); nothing where there is no advertising component.
    virtual void HideAdmobBanner() {}
    virtual void HideExtAdBanner() {}
    virtual void RefreshBanner(bool) {}

    // The installed hooks, or the neutral ones. Hold the answer for as long as you use it.
    static std::shared_ptr<DeviceHooks> Get();
    // Installs hooks (none puts the neutral ones back) and answers the ones installed before.
    static std::shared_ptr<DeviceHooks> Install(std::shared_ptr<DeviceHooks> a_hooks);
};

class NeutralDeviceHooks final : public DeviceHooks {
public:
    engine::Task<std::string> GetLocaleAsync() override;
    bool HasPushComponent() override { return false; }
    std::optional<std::string> PushTopicText() override { return std::nullopt; }
    engine::Task<bool> InitTopicsAsync(bool a_bForceUpdate) override;
    void LogLoginEvent() override {}
    void SetDebugMode(bool) override {}
    void CancelAllAlarms(int64_t) override {}
    void CancelAllBabyAlarms() override {}
    void RekeyBabyAlarms(int64_t, int64_t, HKeyValueData) override {}
    void SetNativeAppData(const std::string&, const std::string&) override {}
    engine::Task<std::string> GetNativeAppDataAsync(std::string a_strKey) override;
    void InitNativeBridge() override {}
    // The engine's quit and the framework's wheel popups.
    void FinishApp() override;
    void OpenDatePicker(DateTime a_dateDefault, DateCallback a_cb) override;
    void OpenTimePicker(DateTime a_dateDefault, DateCallback a_cb) override;
};

}  // namespace vesko
