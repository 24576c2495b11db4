#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "platform/engine/Ref.h"

namespace vesko::engine {
class Button;
class Object;
class Text;
}  // namespace vesko::engine

namespace vesko::phone {

// What the Android side shows over the application when a reminder fires: a banner at the top that goes
// by itself, and an alarm card that stays until its button is pressed (one at a time, the others waiting).
// Both live on one canvas of their own, kept across scene loads and sorted above every popup and the toast.
class ReminderOverlay {
public:
    // The toast's canvas sorts at 1,000,000,000 and popups count up from 10,000 in steps of 5.
    static constexpr int32_t kSortingOrder = 1'100'000'000;
    static constexpr double kBannerSeconds = 5.0;

    ReminderOverlay() = default;
    ~ReminderOverlay();
    ReminderOverlay(const ReminderOverlay&) = delete;
    ReminderOverlay& operator=(const ReminderOverlay&) = delete;

    // a_dNow is the engine's time in seconds; a newer banner replaces the one shown.
    void ShowBanner(const std::string& a_strTitle, const std::string& a_strMessage, double a_dNow);
    void ShowAlarm(const std::string& a_strTitle, const std::string& a_strMessage,
                   const std::string& a_strButton);
    // Hides a banner whose time is up.
    void Tick(double a_dNow);
    // Closes the alarm shown; the next waiting one follows.
    void Dismiss();
    // Plays a packaged sound on the overlay ("Sounds/button").
    void PlaySound(const std::string& a_strResource);

    bool bannerShown() const;
    bool alarmShown() const;
    size_t alarmsWaiting() const { return m_alarms.size(); }
    // Title and message of the banner or alarm card, "" when not shown.
    std::string bannerText() const;
    std::string alarmText() const;
    engine::Button* dismissButton() const { return m_btnDismiss.Get(); }
    engine::Object* root() const { return m_root.Get(); }

private:
    struct Alarm {
        std::string title, message, button;
    };
    bool Build();
    void ShowFirstAlarm();

    engine::Ref<engine::Object> m_root;
    engine::Ref<engine::Object> m_banner;
    engine::Ref<engine::Text> m_bannerTitle;
    engine::Ref<engine::Text> m_bannerMessage;
    engine::Ref<engine::Object> m_alarm;
    engine::Ref<engine::Text> m_alarmTitle;
    engine::Ref<engine::Text> m_alarmMessage;
    engine::Ref<engine::Text> m_alarmButton;
    engine::Ref<engine::Button> m_btnDismiss;
    double m_dBannerUntil = 0;
    std::deque<Alarm> m_alarms;  // the first is the one shown
};

}  // namespace vesko::phone
