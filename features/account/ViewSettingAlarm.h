#pragma once

#include <array>
#include <string>

#include "features/account/AccountScreen.h"
#include "framework/ui/pickers/PopupPicker.h"

namespace vesko {

namespace engine {
class Slider;
class Text;
}  // namespace engine

// Reminders and messages: marketing consent, the repeat count, and on Android the reminder volume and
// ringtone, ring and vibrate, push messages and the two permissions reminders depend on (battery
// optimisation exemption, drawing over other apps), read again whenever the application returns from the
// background. Switches save the options at once; the volume is saved on closing, and the push topics are
// refreshed once more then when the push switch ends other than it began. No bag.
class ViewSettingAlarm : public PublishedScript<ViewSettingAlarm, AccountScreen> {
public:
    static constexpr const char* kBatterySettingsIntent =
        "android.settings.IGNORE_BATTERY_OPTIMIZATION_SETTINGS";

    ViewSettingAlarm() = default;
    ViewSettingAlarm(const ViewSettingAlarm& a_other) : PublishedScript(a_other) {}

    void OnInit() override;
    bool OnBtnEscape() override;
    void OnBtnBack();
    void OnApplicationPause(bool a_bPaused) override;

    void OnToggleMarketing(bool a_bOn);
    void OnBtnAlarmCount();
    void SelectAlarmCount(int a_nCount);
    void OnBtnRingtone();
    void OnToggleRing(bool a_bOn);
    void OnToggleVibrate(bool a_bOn);
    void OnTogglePush(bool a_bOn);
    void OnSliderVolume(float a_fValue);
    void OnToggleBattery(bool a_bOn);
    void OnToggleOverlay(bool a_bOn);

    void OnUpdateBatterySaveMode();
    void OnUpdateOverlayMode();
    void UpdateView();

    // A native state answer: 1 granted, 0 not, negative not applicable; anything that is no whole number
    // counts as not applicable (-1).
    static int StateOf(const std::string& a_strAnswer);

    const std::string& ringtoneUri() const { return m_strRingtoneUri; }
    const std::string& ringtoneName() const { return m_strRingtoneName; }

private:
    ToggleButton* Toggle(const char* a_szName) { return ToggleButtons[a_szName]; }
    void WireToggle(const char* a_szName, void (ViewSettingAlarm::*a_method)(bool));
    void ShowMark(const char* a_szMark, bool a_bShow);
    engine::Text* FirstText(const char* a_szButton);
    engine::Slider* slider();
    void ShowSliderFill(bool a_bShow);
    // Answered on the main thread; the row shown and the toggle set for 1 and 0, the row hidden for -1.
    void ApplyState(int a_nState, const char* a_szRow, const char* a_szToggle);

    std::array<std::string, 3> m_arrAlarmCount;
    PopupPicker::ItemList m_ltAlarmCount;
    std::string m_strRingtoneUri;
    std::string m_strRingtoneName;
    bool m_bPushEnableOrigin = true;
    bool m_bInit = false;
    bool m_bStarted = false;
};

}  // namespace vesko
