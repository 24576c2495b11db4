#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/AppHooks.h"

namespace vesko::test {

// Application hooks for tests: settings in memory (keyed "category/key", or "key" without a category), a
// selected child's age the test sets, a device locale that answers at once or when the test releases it, and
// offline flags of its own.
class FakeAppHooks : public AppHooks {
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
    std::optional<double> SelBabyAge() override { return age; }
    engine::Task<std::string> GetLocaleAsync() override;
    OfflineFlags& Offline() override { return offline; }

    static std::string FullKey(const std::string& a_strKey, const std::string& a_strCategory);

    std::map<std::string, int32_t> ints;
    std::map<std::string, float> floats;
    std::map<std::string, std::string> strings;
    std::map<std::string, std::vector<std::string>> lists;
    std::optional<double> age;
    std::string locale;
    bool holdLocale = false;  // while set, GetLocaleAsync waits (checking once per frame)
    int localeRequests = 0;
    OfflineFlags offline;
};

// Installs a FakeAppHooks for its lifetime and puts the previous hooks back afterwards.
class ScopedAppHooks {
public:
    ScopedAppHooks();
    ~ScopedAppHooks();
    ScopedAppHooks(const ScopedAppHooks&) = delete;
    ScopedAppHooks& operator=(const ScopedAppHooks&) = delete;
    FakeAppHooks& fake() { return *m_fake; }

private:
    std::shared_ptr<FakeAppHooks> m_fake;
    std::shared_ptr<AppHooks> m_previous;
};

}  // namespace vesko::test
