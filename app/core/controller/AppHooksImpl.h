#pragma once

#include "framework/core/AppHooks.h"

namespace vesko {

// The application's answers to the framework core: each member forwards to the class that owns it, and a
// member whose owner is not built yet answers as the neutral hooks do. Owned here: the settings store
// (DataManager), the device locale (the device hooks) and the offline flags (AppManager).
class AppHooksImpl final : public AppHooks {
public:
    int32_t GetInt(const std::string& a_strKey, int32_t a_nDefaultValue,
                   const std::string& a_strCategory) override;
    void SetInt(const std::string& a_strKey, int32_t a_nValue, const std::string& a_strCategory) override;
    float GetFloat(const std::string& a_strKey, float a_fDefaultValue,
                   const std::string& a_strCategory) override;
    std::string GetString(const std::string& a_strKey, const std::string& a_strDefaultValue,
                          const std::string& a_strCategory) override;
    void SetString(const std::string& a_strKey, const std::string& a_strValue,
                   const std::string& a_strCategory) override;
    void AddPlayerPrefList(const std::string& a_strListName, const std::string& a_strData) override;
    // None while the model is not built or no child is selected.
    std::optional<double> SelBabyAge() override;
    engine::Task<std::string> GetLocaleAsync() override;
    // The controller's flags (AppManager::OFFLINE_MODE), which live for the whole process.
    OfflineFlags& Offline() override;
};

}  // namespace vesko
