#pragma once

#include "framework/ui/UiHooks.h"

namespace vesko {

// The application's answers to the user-interface framework: each member forwards to the class that owns
// it, and a member whose owner is not built yet answers as the neutral hooks do. Owned here: the usage
// statistics (ApiManager), the platform flags, the button sound and the flag and date-time settings
// (DataManager), the server lists (AppData), the album (AppManager), quitting and the phone's pickers (the
// device hooks). The clinic edition's core derives its own answers from these.
class UiHooksImpl : public UiHooks {
public:
    // The server client's statistics queue.
    void ReportStatistics(const std::string& a_strName, const std::string& a_strCategory,
                          int32_t a_nAmount) override;
    void PlayButtonSound(engine::Button* a_button) override;
    // The controller's debug switch and start flag.
    bool IsAppDebugMode() override;
    bool IsAppManagerInit() override;
    bool IsAppManagerHInit() override;
    // Through the device hooks: the advertising component once the device layer is installed.
    void HideAdmobBanner() override;
    void HideExtAdBanner() override;
    void RefreshBanner(bool a_bIgnoreAdmob) override;
    // Through the device hooks: the native bridge once the device layer is installed.
    void FinishApp() override;
    void OpenDatePicker(DateTime a_dateDefault, DateCallback a_cb) override;
    void OpenTimePicker(DateTime a_dateDefault, DateCallback a_cb) override;
    PlatformFlags Platform() override;
    void SetBool(const std::string& a_strKey, bool a_bValue, const std::string& a_strCategory) override;
    void SetDateTime(const std::string& a_strKey, DateTime a_value,
                     const std::string& a_strCategory) override;
    HKeyValueData ServerCache(const std::string& a_strName) override;
    // The phone controller's album; the clinic edition has none (logged).
    void SaveTextureToAlbum(std::shared_ptr<engine::Texture2D> a_texture, const std::string& a_strFileName,
                            float a_fResizeWidth, float a_fResizeHeight) override;

protected:
    NeutralUiHooks m_neutral;
};

}  // namespace vesko
