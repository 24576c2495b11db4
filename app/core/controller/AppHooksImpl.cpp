/*
 * Passes the framework's questions on to the application classes that hold the answers, keeping no
 * state of its own. Settings calls go straight to DataManager with key, default and category
 * unchanged, while locale, offline flags and child age are looked up at the moment of the call.
 */
#include "app/core/controller/AppHooksImpl.h"

#include "app/core/controller/AppManager.h"
#include "app/core/hooks/DeviceHooks.h"
#include "app/core/model/AppData.h"
#include "app/core/settings/DataManager.h"

namespace vesko {

int32_t AppHooksImpl::GetInt(const std::string& a_strKey, int32_t a_nDefaultValue,
                             const std::string& a_strCategory) {
    return DataManager::GetInt(a_strKey, a_nDefaultValue, a_strCategory);
}

void AppHooksImpl::SetInt(const std::string& a_strKey, int32_t a_nValue, const std::string& a_strCategory) {
    DataManager::SetInt(a_strKey, a_nValue, a_strCategory);
}

float AppHooksImpl::GetFloat(const std::string& a_strKey, float a_fDefaultValue,
                             const std::string& a_strCategory) {
    return DataManager::GetFloat(a_strKey, a_fDefaultValue, a_strCategory);
}

std::string AppHooksImpl::GetString(const std::string& a_strKey, const std::string& a_strDefaultValue,
                                    const std::string& a_strCategory) {
    return DataManager::GetString(a_strKey, a_strDefaultValue, a_strCategory);
}

void AppHooksImpl::SetString(const std::string& a_strKey, const std::string& a_strValue,
                             const std::string& a_strCategory) {
    DataManager::SetString(a_strKey, a_strValue, a_strCategory);
}

void AppHooksImpl::AddPlayerPrefList(const std::string& a_strListName, const std::string& a_strData) {
    DataManager::AddPlayerPrefList(a_strListName, a_strData);
}

engine::Task<std::string> AppHooksImpl::GetLocaleAsync() {
    // The local pointer keeps these hooks alive across the wait, even when others are installed
    // meanwhile.
    std::shared_ptr<DeviceHooks> device = DeviceHooks::Get();
    co_return co_await device->GetLocaleAsync();
}

// Hands out the static object itself, so a change made through the reference is seen at once
// through AppManager::OFFLINE_MODE, which refers to a member of it.
OfflineFlags& AppHooksImpl::Offline() { return AppManager::s_offlineFlags; }

std::optional<double> AppHooksImpl::SelBabyAge() {
    AppData* data = AppData::existing();
    // Checked before the age is read, so that "no child" stays distinct from an age of 0.
    if (!data || !data->DataCache.SelBabyData()) return std::nullopt;
    return data->DataCache.SelBabyAge();
}

}  // namespace vesko
