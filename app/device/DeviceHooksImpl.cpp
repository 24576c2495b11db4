#include "app/device/DeviceHooksImpl.h"

#include <utility>

#include "app/core/DataManager.h"
#include "app/device/AlarmManager.h"
#include "app/device/NativeManager.h"

namespace vesko {

namespace {

// Whether a request reaches a native side at all; elsewhere the pickers would only answer "cancelled".
bool NativeRoad() { return DataManager::bIsAndroid() && NativeManager::CallExternFunc; }

}  // namespace

engine::Task<std::string> DeviceHooksImpl::GetLocaleAsync() { return NativeManager::GetLocaleAsync(); }

engine::Task<bool> DeviceHooksImpl::InitTopicsAsync(bool) { co_return false; }

engine::Task<std::string> DeviceHooksImpl::GetNativeAppDataAsync(std::string a_strKey) {
    return NativeManager::GetNativeAppDataAsync(std::move(a_strKey));
}

void DeviceHooksImpl::CancelAllAlarms(int64_t a_nBabyID) { AlarmManager::CancelAllAlarms(a_nBabyID); }

void DeviceHooksImpl::CancelAllBabyAlarms() { AlarmManager::CancelAllBabyAlarms(); }

void DeviceHooksImpl::SetNativeAppData(const std::string& a_strKey, const std::string& a_strValue) {
    NativeManager::SetNativeAppData(a_strKey, a_strValue);
}

void DeviceHooksImpl::InitNativeBridge() { NativeManager::Init(); }

void DeviceHooksImpl::FinishApp() {
    if (!NativeManager::FinishApp()) NeutralDeviceHooks().FinishApp();
}

void DeviceHooksImpl::OpenDatePicker(DateTime a_dateDefault, DateCallback a_cb) {
    if (!NativeRoad()) return NeutralDeviceHooks().OpenDatePicker(a_dateDefault, std::move(a_cb));
    NativeManager::OpenDatePicker(a_dateDefault, std::move(a_cb));
}

void DeviceHooksImpl::OpenTimePicker(DateTime a_dateDefault, DateCallback a_cb) {
    if (!NativeRoad()) return NeutralDeviceHooks().OpenTimePicker(a_dateDefault, std::move(a_cb));
    NativeManager::OpenTimePicker(a_dateDefault, std::move(a_cb));
}

}  // namespace vesko
