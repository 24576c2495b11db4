#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/engine/Task.h"

namespace vesko {

// The offline switch. The application controller owns it (as AppManager::OFFLINE_MODE and its counter); the
// server call base sets it when a call gets no reply at all and counts empty replies, clears both again on
// the next well-formed reply, and lets a sync try the network again once the back-off has passed; the online
// test reads it. While SERVER_CHECKING holds (the server announced maintenance) only the controller clears
// it. Any thread may read or write it.
struct OfflineFlags {
    std::atomic<bool> OFFLINE_MODE{false};
    std::atomic<int32_t> OFFLINE_MODE_FAIL_COUNT_CUR{0};
    std::atomic<bool> SERVER_CHECKING{false};
    // The engine time (seconds) from which a sync may try the network again while the switch is on, and how
    // often the switch went on since the last well-formed reply (each time the back-off doubles).
    std::atomic<double> RETRY_AT{0};
    std::atomic<int32_t> RETRY_COUNT{0};
    // Empty replies after which the server call base switches offline mode on.
    static constexpr int32_t OFFLINE_MODE_FAIL_COUNT = 2;
    static constexpr double kRetryFirstSeconds = 5;
    static constexpr double kRetryMaxSeconds = 300;
};

// What the framework needs of the application above it. The application controller installs its
// implementation at start; until then, and in tests that install nothing, a neutral one answers (defaults for
// every setting, no selected child, no locale, its own offline flags). Tests install a fake.
//
// Every operation but Offline is called on the main thread.
class AppHooks {
public:
    virtual ~AppHooks() = default;

    // The settings store. The store builds the full key (mode prefix, then category + "/" when a category is
    // given, then the key) and writes through at once.
    virtual int32_t GetInt(const std::string& a_strKey, int32_t a_nDefaultValue,
                           const std::string& a_strCategory = "") = 0;
    virtual void SetInt(const std::string& a_strKey, int32_t a_nValue,
                        const std::string& a_strCategory = "") = 0;
    virtual float GetFloat(const std::string& a_strKey, float a_fDefaultValue,
                           const std::string& a_strCategory = "") = 0;
    virtual std::string GetString(const std::string& a_strKey, const std::string& a_strDefaultValue,
                                  const std::string& a_strCategory = "") = 0;
    virtual void SetString(const std::string& a_strKey, const std::string& a_strValue,
                           const std::string& a_strCategory = "") = 0;
    // Appends one text to the stored JSON list of that name (category "PlayerPrefList").
    virtual void AddPlayerPrefList(const std::string& a_strListName, const std::string& a_strData) = 0;

    // The selected child's age in years (days since the birthday, fractions included, divided by 365); none
    // when no child is selected, in which case age-dependent text keys stay as they are.
    virtual std::optional<double> SelBabyAge() = 0;

    // The device's locale code as the phone reports it, resuming on the main thread; "" when it is not known.
    virtual engine::Task<std::string> GetLocaleAsync() = 0;

    // The flags must outlive the installation (the controller keeps them for the whole process).
    virtual OfflineFlags& Offline() = 0;

    // The installed hooks, or the neutral ones. Hold the answer for as long as you use it.
    static std::shared_ptr<AppHooks> Get();
    // Installs hooks (none puts the neutral ones back) and answers the ones installed before.
    static std::shared_ptr<AppHooks> Install(std::shared_ptr<AppHooks> a_hooks);
};

// The answers the framework gets when no application is installed.
class NeutralAppHooks final : public AppHooks {
public:
    int32_t GetInt(const std::string&, int32_t a_nDefaultValue, const std::string&) override {
        return a_nDefaultValue;
    }
    void SetInt(const std::string&, int32_t, const std::string&) override {}
    float GetFloat(const std::string&, float a_fDefaultValue, const std::string&) override {
        return a_fDefaultValue;
    }
    std::string GetString(const std::string&, const std::string& a_strDefaultValue,
                          const std::string&) override {
        return a_strDefaultValue;
    }
    void SetString(const std::string&, const std::string&, const std::string&) override {}
    void AddPlayerPrefList(const std::string&, const std::string&) override {}
    std::optional<double> SelBabyAge() override { return std::nullopt; }
    engine::Task<std::string> GetLocaleAsync() override;
    OfflineFlags& Offline() override { return m_offline; }

private:
    OfflineFlags m_offline;
};

}  // namespace vesko
