/*
 * Answers the app core's device requests by passing them on to the native bridge and the alarm,
 * push and advertising managers. The class keeps no state: a request that needs a live push or
 * advertising component looks it up through current() on each call, and gets an empty answer or
 * does nothing when there is none. Quit and picker requests fall back to NeutralDeviceHooks when
 * the native side does not take them.
 */
#include "app/device/DeviceHooksImpl.h"

#include <utility>

#include "app/core/settings/DataManager.h"
#include "app/device/ads/AdManager.h"
#include "app/device/native/AlarmManager.h"
#include "app/device/native/NativeManager.h"
#include "app/device/push/FirebaseManager.h"

namespace vesko {

namespace {

// Whether a request reaches a native side at all; elsewhere the pickers would only answer "cancelled".
bool NativeRoad() { return DataManager::bIsAndroid() && NativeManager::CallExternFunc; }

}  // namespace

engine::Task<std::string> DeviceHooksImpl::GetLocaleAsync() { return NativeManager::GetLocaleAsync(); }

bool DeviceHooksImpl::HasPushComponent() { return FirebaseManager::current() != nullptr; }

std::optional<std::string> DeviceHooksImpl::PushTopicText() {
    FirebaseManager* manager = FirebaseManager::current();
    // An empty optional can mean no component or a component without a text; HasPushComponent
    // tells the two apart.
    return manager ? manager->TopicText() : std::nullopt;
}

engine::Task<bool> DeviceHooksImpl::InitTopicsAsync(bool a_bForceUpdate) {
    FirebaseManager* manager = FirebaseManager::current();
    if (!manager) co_return false;
    const std::optional<HKeyValueData> topics = co_await manager->InitTopics(a_bForceUpdate);
    // Only the presence of a set counts, so an empty topic set still gives true.
    co_return topics.has_value();
}

void DeviceHooksImpl::LogLoginEvent() { FirebaseManager::LogLoginEvent(); }

// The flag is static, so it can be set before a push component exists and outlasts one that goes
// away.
void DeviceHooksImpl::SetDebugMode(bool a_bDebug) { FirebaseManager::DEBUG_MODE = a_bDebug; }

engine::Task<std::string> DeviceHooksImpl::GetNativeAppDataAsync(std::string a_strKey) {
    return NativeManager::GetNativeAppDataAsync(std::move(a_strKey));
}

void DeviceHooksImpl::CancelAllAlarms(int64_t a_nBabyID) { AlarmManager::CancelAllAlarms(a_nBabyID); }

void DeviceHooksImpl::CancelAllBabyAlarms() { AlarmManager::CancelAllBabyAlarms(); }

void DeviceHooksImpl::RekeyBabyAlarms(int64_t a_nOldBabyID, int64_t a_nNewBabyID, HKeyValueData a_alarmRows) {
    AlarmManager::RekeyBabyAlarms(a_nOldBabyID, a_nNewBabyID, std::move(a_alarmRows));
}

void DeviceHooksImpl::SetNativeAppData(const std::string& a_strKey, const std::string& a_strValue) {
    NativeManager::SetNativeAppData(a_strKey, a_strValue);
}

void DeviceHooksImpl::InitNativeBridge() { NativeManager::Init(); }
void DeviceHooksImpl::HideAdmobBanner() {
    if (AdManager* ads = AdManager::current()) ads->HideAdmobBanner();
}

void DeviceHooksImpl::HideExtAdBanner() { NativeManager::HideExtAdBanner(); }

void DeviceHooksImpl::RefreshBanner(bool a_bIgnoreAdmob) {
    if (AdManager* ads = AdManager::current()) ads->RefreshBanner(a_bIgnoreAdmob);
}

void DeviceHooksImpl::FinishApp() {
    // The native call runs first and its result decides: only false leads to the fallback quit.
    if (!NativeManager::FinishApp()) NeutralDeviceHooks().FinishApp();
}

void DeviceHooksImpl::OpenDatePicker(DateTime a_dateDefault, DateCallback a_cb) {
    // The callback is moved into exactly one picker. Returning here keeps the moved-from callback
    // away from the native call below.
    if (!NativeRoad()) return NeutralDeviceHooks().OpenDatePicker(a_dateDefault, std::move(a_cb));
    NativeManager::OpenDatePicker(a_dateDefault, std::move(a_cb));
}

void DeviceHooksImpl::OpenTimePicker(DateTime a_dateDefault, DateCallback a_cb) {
    if (!NativeRoad()) return NeutralDeviceHooks().OpenTimePicker(a_dateDefault, std::move(a_cb));
    NativeManager::OpenTimePicker(a_dateDefault, std::move(a_cb));
}

}  // namespace vesko
