#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/engine/FrameTask.h"

namespace vesko {

// The check of the two phone settings that reminders depend on (battery optimisation, drawing over other
// apps), shared by the temperature screens: a setting found off is offered once between them, and after a
// question has been shown ("InputTempOptionChecked") neither is asked again. A frame task of the screen
// that runs it, so it stops with the screen.
class PhoneSettingsCheck {
public:
    static constexpr const char* OPTION_CHECKED_KEY = "InputTempOptionChecked";
    static constexpr float kOverlayDelay = 0.5f;

    struct Hooks {
        // A bridge answer as a number; none ends the check.
        std::function<std::optional<int>(const std::string&)> read = ReadAsInteger;
        // A setting was found off, before any question (whether asked before or not).
        std::function<void()> onSettingOff;
    };

    // Any text that is no integer counts as 0.
    static std::optional<int> ReadAsInteger(const std::string& a_strValue);

    // Reads the flag once, asks the battery state (negative ends, 1 goes on, anything else is off), then
    // half a second later the overlay permission (negative or 1 ends, anything else is off). An off setting
    // asks its question unless the flag was set at the start; a question stores the flag. Yes opens the
    // setting; no shows "alarm_setting_alert_no_toast" one dispatcher cycle later.
    static engine::FrameTask Run(Hooks a_hooks);
};

}  // namespace vesko
