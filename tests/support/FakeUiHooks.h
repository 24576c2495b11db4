/*
 * Replaces the user-interface hooks with an in-memory double that a test drives through public
 * members. Calls arriving through UiHooks are turned into counters, lists and map entries, while
 * queries are answered from members the test fills in. Picker requests are the one two-step path:
 * opening one queues its callback, and AnswerPicker later takes it off the queue and runs it.
 */
#pragma once

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "framework/ui/UiHooks.h"
#include "platform/engine/Ref.h"

namespace vesko::test {

// User-interface hooks for tests: every call is recorded (album saves too), the flags are the test's to set,
// the native date and time dialogs wait until the test answers them, settings land in maps ("category/key",
// or "key" without a category) and the server lists live in memory.
class FakeUiHooks : public UiHooks {
public:
    struct Statistic {
        std::string name;
        std::string category;
        int32_t amount;
        bool operator==(const Statistic&) const = default;
    };
    // One dialog waiting for its answer; bTime is true for a time dialog and false for a date
    // dialog.
    struct PickerRequest {
        bool bTime = false;
        DateTime dateDefault;
        DateCallback cb;
    };

    void ReportStatistics(const std::string& a_strName, const std::string& a_strCategory,
                          int32_t a_nAmount) override {
        statistics.push_back({a_strName, a_strCategory, a_nAmount});
    }
    void PlayButtonSound(engine::Button* a_button) override;
    bool IsAppDebugMode() override { return debugMode; }
    bool IsAppManagerInit() override { return appManagerInit; }
    bool IsAppManagerHInit() override { return appManagerHInit; }
    void HideAdmobBanner() override { ++admobHides; }
    void HideExtAdBanner() override { ++extBannerHides; }
    void RefreshBanner(bool a_bIgnoreAdmob) override { bannerRefreshes.push_back(a_bIgnoreAdmob); }
    void FinishApp() override { ++finishApps; }
    // Date and time dialogs share one queue, so AnswerPicker follows the order of opening whatever
    // the kind.
    void OpenDatePicker(DateTime a_dateDefault, DateCallback a_cb) override {
        pickers.push_back({false, a_dateDefault, std::move(a_cb)});
    }
    void OpenTimePicker(DateTime a_dateDefault, DateCallback a_cb) override {
        pickers.push_back({true, a_dateDefault, std::move(a_cb)});
    }
    PlatformFlags Platform() override { return platform; }
    // Writing the same key and category again replaces the earlier value, so the map shows the
    // last write and not the number of writes.
    void SetBool(const std::string& a_strKey, bool a_bValue, const std::string& a_strCategory) override {
        bools[FullKey(a_strKey, a_strCategory)] = a_bValue;
    }
    void SetDateTime(const std::string& a_strKey, DateTime a_value,
                     const std::string& a_strCategory) override {
        dateTimes[FullKey(a_strKey, a_strCategory)] = a_value;
    }
    HKeyValueData ServerCache(const std::string& a_strName) override { return serverCache.Get(a_strName); }
    struct AlbumSave {
        std::shared_ptr<engine::Texture2D> texture;
        std::string fileName;
        float width = 0;
        float height = 0;
    };
    // The sizes are stored as passed and nothing is resized; the shared pointer keeps the texture
    // alive for the test to inspect.
    void SaveTextureToAlbum(std::shared_ptr<engine::Texture2D> a_texture, const std::string& a_strFileName,
                            float a_fResizeWidth, float a_fResizeHeight) override {
        albumSaves.push_back({std::move(a_texture), a_strFileName, a_fResizeWidth, a_fResizeHeight});
    }

    // Answers the oldest open dialog; false when none is open.
    bool AnswerPicker(bool a_bOk, DateTime a_picked);

    // Key "sound" in category "option" becomes "option/sound", and with an empty category it stays
    // "sound". Tests can call it to look up bools and dateTimes.
    static std::string FullKey(const std::string& a_strKey, const std::string& a_strCategory) {
        return a_strCategory.empty() ? a_strKey : a_strCategory + "/" + a_strKey;
    }

    std::vector<Statistic> statistics;
    std::vector<engine::Ref<engine::Button>> buttonSounds;
    int buttonSoundCount = 0;
    bool debugMode = false;
    bool appManagerInit = false;
    bool appManagerHInit = false;
    int admobHides = 0;
    int extBannerHides = 0;
    std::vector<bool> bannerRefreshes;
    int finishApps = 0;
    std::vector<PickerRequest> pickers;
    PlatformFlags platform{true, false, false};
    std::map<std::string, bool> bools;
    std::map<std::string, DateTime> dateTimes;
    ServerListCache serverCache;
    std::vector<AlbumSave> albumSaves;
};

// Installs a FakeUiHooks for its lifetime and puts the previous hooks back afterwards.
class ScopedUiHooks {
public:
    ScopedUiHooks();
    ~ScopedUiHooks();
    // Not copyable, since each copy would reinstall the previous hooks when destroyed.
    ScopedUiHooks(const ScopedUiHooks&) = delete;
    ScopedUiHooks& operator=(const ScopedUiHooks&) = delete;
    FakeUiHooks& fake() { return *m_fake; }

private:
    // Must stay declared before m_previous: members are initialised in declaration order, and
    // m_previous is initialised by installing m_fake.
    std::shared_ptr<FakeUiHooks> m_fake;
    std::shared_ptr<UiHooks> m_previous;
};

}  // namespace vesko::test
