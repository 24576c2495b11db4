/*
 * Walks through two phone settings in a frame task, battery first and overlay second, asking the
 * user about one that is off. Native answers and the user's reply arrive by callback, each through
 * a shared value that the task polls with Until. The task goes on to the overlay only when the
 * battery setting is on or its question has been answered in this run.
 */
#include "features/fever/PhoneSettingsCheck.h"

#include <memory>
#include <utility>

#include "app/core/settings/DataManager.h"
#include "app/device/native/NativeManager.h"
#include "framework/core/data/HString.h"
#include "framework/core/dispatch/HProcManager.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/popups/PopupAlert.h"

namespace vesko {

namespace {

using Code = PopupAlert::ResultCode;

// The alert one dispatcher cycle later, so that it comes over whatever the answer's close leaves on top.
void RefusedNextCycle() {
    HProcManager::RunNextFrameOnMainThread([] {
        if (Navigation* nav = Navigation::current())
            nav->PushPopupAlert(Language::GetString("alarm_setting_alert_no_toast"), {}, "",
                                Language::GetString("BTN_OK"));
    });
}

// The question; the flag set answers true once the user has answered (at once without a navigation).
std::shared_ptr<bool> Ask(const char* a_szKey, std::function<void()> a_onYes) {
    auto answered = std::make_shared<bool>(false);
    // Stored when the question is put, not when it is answered, so a run started while the alert
    // is still open already counts as asked.
    DataManager::SetBool(PhoneSettingsCheck::OPTION_CHECKED_KEY, true);
    Navigation* nav = Navigation::current();
    if (!nav) {
        *answered = true;
        return answered;
    }
    nav->PushPopupAlert(
        Language::GetString(a_szKey),
        [answered, a_onYes = std::move(a_onYes)](Code a_code, const HParams&) {
            *answered = true;
            if (a_code == Code::OK)
                a_onYes();
            else
                RefusedNextCycle();
        },
        "", Language::GetString("BTN_YES"), Language::GetString("BTN_NO"));
    return answered;
}

}  // namespace

std::optional<int> PhoneSettingsCheck::ReadAsInteger(const std::string& a_strValue) {
    return HString::ToAtoi(a_strValue, 0);
}

engine::FrameTask PhoneSettingsCheck::Run(Hooks a_hooks) {
    // Read before Ask can set it. Read later, the battery question of this same run would suppress
    // the overlay question.
    const bool asked = DataManager::GetBool(OPTION_CHECKED_KEY, false);

    // Shared with the callback, so an answer that comes after the task has stopped still has a
    // place to go. The optional tells no answer yet from an answer with empty text.
    auto battery = std::make_shared<std::optional<std::string>>();
    NativeManager::GetBatterySaveMode(
        [battery](std::string a_strValue) { *battery = std::move(a_strValue); });
    // Named: the compiler destroys a temporary awaiter of a co_await twice.
    engine::Until batteryAnswered{[battery] { return battery->has_value(); }};
    co_await batteryAnswered;
    const std::optional<int> mode = a_hooks.read(**battery);
    if (!mode || *mode < 0) co_return;
    // With the default reader a text such as "abc" becomes 0, which is neither negative nor 1 and
    // so counts as off.
    if (*mode != 1) {
        if (a_hooks.onSettingOff) a_hooks.onSettingOff();
        // Ends the whole check: the overlay setting is not read in this run.
        if (asked) co_return;
        const std::shared_ptr<bool> answered =
            Ask("battery_setting_alert_msg", [] { NativeManager::RequestBatterySaveMode(); });
        engine::Until goOn{[answered] { return *answered; }};
        co_await goOn;
    }
    co_await engine::Seconds{kOverlayDelay};

    auto overlay = std::make_shared<std::optional<std::string>>();
    NativeManager::GetSystemAlertWindowSetting(
        [overlay](std::string a_strValue) { *overlay = std::move(a_strValue); });
    engine::Until overlayAnswered{[overlay] { return overlay->has_value(); }};
    co_await overlayAnswered;
    const std::optional<int> setting = a_hooks.read(**overlay);
    if (!setting || *setting < 0 || *setting == 1) co_return;
    if (a_hooks.onSettingOff) a_hooks.onSettingOff();
    if (asked) co_return;
    Ask("system_alert_setting_msg", [] { NativeManager::OpenSystemAlertWindowSetting(); });
}

}  // namespace vesko
