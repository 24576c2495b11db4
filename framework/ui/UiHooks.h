#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "framework/core/data/DateTime.h"
#include "framework/core/data/HKeyValueData.h"
#include "platform/engine/media/Texture2D.h"

namespace vesko {

namespace engine {
class Button;
}

// The running platform as the settings store tells it. The phone edition speaks to the Android side of the
// native bridge on every system but Windows; no build of this application runs as iOS.
struct PlatformFlags {
    bool bIsAndroid = false;
    bool bIsIOS = false;
    bool bIsWindows = false;
};

// The settings store's rule over the system's name: Android unless the name says Windows.
PlatformFlags CheckOS(std::string_view a_strOperatingSystem);

// What the user-interface framework needs of the application above it: the usage statistic, the default
// button sound, the controller's debug switch and start flags, the advertising banners, quitting, the
// phone's own date and time dialogs, the platform flags, the settings the stock popups write, the named
// cache of server lists and the photo album. The application controller installs its implementation at start;
// until then, and in tests that install nothing, a neutral one answers. Tests install a recording fake.
//
// Every operation is called on the main thread. Texts and integers of the settings store go through AppHooks.
class UiHooks {
public:
    using DateCallback = std::function<void(bool a_bOk, DateTime a_date)>;

    virtual ~UiHooks() = default;

    // Adds the amount to today's counter of the pair; returns at once, failures stay with the application.
    virtual void ReportStatistics(const std::string& a_strName, const std::string& a_strCategory,
                                  int32_t a_nAmount) = 0;
    // The default button sound on audio source 1 without loop, when the sound manager exists.
    virtual void PlayButtonSound(engine::Button* a_button) = 0;
    // The application controller's debug switch.
    virtual bool IsAppDebugMode() = 0;

    // Set at the end of the phone controller's own start, and of the clinic controller's.
    virtual bool IsAppManagerInit() = 0;
    virtual bool IsAppManagerHInit() = 0;

    // The advertising manager's own banner (nothing without a manager) and the external network's banner.
    virtual void HideAdmobBanner() = 0;
    virtual void HideExtAdBanner() = 0;
    // Starts a banner refresh; nothing without a manager.
    virtual void RefreshBanner(bool a_bIgnoreAdmob) = 0;

    // Asks the native side to finish the application.
    virtual void FinishApp() = 0;

    // The phone's own dialogs, preset to the default; each answers once, later, on the main thread: the
    // picked day with the default's time of day (date) or the default's day and seconds with the picked hour
    // and minute (time) and true, or false and the default when the user cancels.
    virtual void OpenDatePicker(DateTime a_dateDefault, DateCallback a_cb) = 0;
    virtual void OpenTimePicker(DateTime a_dateDefault, DateCallback a_cb) = 0;

    virtual PlatformFlags Platform() = 0;

    // Stored at once under the store's full key: a flag as the integer 1 or 0, a date-time as
    // "yyyy-MM-dd HH:mm:ss".
    virtual void SetBool(const std::string& a_strKey, bool a_bValue,
                         const std::string& a_strCategory = "") = 0;
    virtual void SetDateTime(const std::string& a_strKey, DateTime a_value,
                             const std::string& a_strCategory = "") = 0;

    // The tree kept under the name; the first read of a name keeps and answers a new empty tree. Copies share
    // their root, so what the caller adds stays in the cache.
    virtual HKeyValueData ServerCache(const std::string& a_strName) = 0;

    // Saves the picture into the phone's photo album, first shrunk to fit the limits (0: none); an empty
    // name is made from now. Nothing is reported back.
    virtual void SaveTextureToAlbum(std::shared_ptr<engine::Texture2D> a_texture,
                                    const std::string& a_strFileName, float a_fResizeWidth,
                                    float a_fResizeHeight) = 0;

    // The installed hooks, or the neutral ones. Hold the answer for as long as you use it.
    static std::shared_ptr<UiHooks> Get();
    // Installs hooks (none puts the neutral ones back) and answers the ones installed before.
    static std::shared_ptr<UiHooks> Install(std::shared_ptr<UiHooks> a_hooks);
};

// A named cache of trees, as the application's data model keeps its server lists.
class ServerListCache {
public:
    HKeyValueData Get(const std::string& a_strName);

private:
    std::mutex m_lock;
    std::map<std::string, HKeyValueData, std::less<>> m_trees;
};

// The answers the framework gets when no application is installed: nothing is reported or played, no
// controller has started, banners do nothing, quitting asks the engine to quit, the phone's date and time
// dialogs are played by the navigation's wheel popup (or answer "cancelled" at the dispatcher's next pass
// when there is no navigation to show it), the platform follows the system's name, settings are dropped,
// the server lists live in memory and there is no album to save to (logged).
class NeutralUiHooks final : public UiHooks {
public:
    void ReportStatistics(const std::string&, const std::string&, int32_t) override {}
    void PlayButtonSound(engine::Button*) override {}
    bool IsAppDebugMode() override { return false; }
    bool IsAppManagerInit() override { return false; }
    bool IsAppManagerHInit() override { return false; }
    void HideAdmobBanner() override {}
    void HideExtAdBanner() override {}
    void RefreshBanner(bool) override {}
    void FinishApp() override;
    void OpenDatePicker(DateTime a_dateDefault, DateCallback a_cb) override;
    void OpenTimePicker(DateTime a_dateDefault, DateCallback a_cb) override;
    PlatformFlags Platform() override;
    void SetBool(const std::string&, bool, const std::string&) override {}
    void SetDateTime(const std::string&, DateTime, const std::string&) override {}
    HKeyValueData ServerCache(const std::string& a_strName) override { return m_serverCache.Get(a_strName); }
    void SaveTextureToAlbum(std::shared_ptr<engine::Texture2D>, const std::string&, float, float) override;

private:
    ServerListCache m_serverCache;
};

}  // namespace vesko
