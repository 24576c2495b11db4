#include "app/device/DeviceHooksImpl.h"

#include "app/core/DataManager.h"
#include "app/device/AdManager.h"
#include "app/device/AlarmManager.h"
#include "app/device/NativeManager.h"

namespace vesko {

namespace {

// Whether a request reaches a native side at all; elsewhere the pickers would only answer "cancelled".
bool NativeRoad() { return DataManager::bIsAndroid() && NativeManager::CallExternFunc; }

}  // namespace

engine::Task<std::string> DeviceHooksImpl::GetLocaleAsync() { return NativeManager::GetLocaleAsync(); }

engine::Task<bool> DeviceHooksImpl::InitTopicsAsync(bool) { co_return false; }

void DeviceHooksImpl::CancelAllAlarms(int64_t a_nBabyID) { AlarmManager::CancelAllAlarms(a_nBabyID); }

void DeviceHooksImpl::CancelAllBabyAlarms() { AlarmManager::CancelAllBabyAlarms(); }

void DeviceHooksImpl::SetNativeAppData(const std::string& a_strKey, const std::string& a_strValue) {
    NativeManager::SetNativeAppData(a_strKey, a_strValue);
}

void DeviceHooksImpl::HideAdmobBanner() {
    if (AdManager* ads = AdManager::current()) ads->HideAdmobBanner();
}

void DeviceHooksImpl::HideExtAdBanner() { NativeManager::HideExtAdBanner(); }

void DeviceHooksImpl::RefreshBanner(bool a_bIgnoreAdmob) {
    if (AdManager* ads = AdManager::current()) ads->RefreshBanner(a_bIgnoreAdmob);
}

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
