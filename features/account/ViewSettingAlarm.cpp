/*
 * Shows the reminder and message options as switches, a slider and a repeat count picker, and
 * writes the choices into the shared option data. On Android the battery and overlay switches
 * mirror system permissions: the answers come through native callbacks, StateOf turns the text
 * into a number, and ApplyState sets the row and the switch. The same reads run again when the
 * application resumes. On other platforms OnInit hides those rows along with the volume, ring,
 * vibrate, push and ringtone controls. The state reads do nothing until OnInit has set m_bInit.
 */
#include "features/account/ViewSettingAlarm.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <optional>

#include "app/core/controller/AppManager.h"
#include "app/core/model/AppData.h"
#include "app/core/settings/DataManager.h"
#include "app/device/native/NativeManager.h"
#include "app/device/push/FirebaseManager.h"
#include "framework/core/data/HString.h"
#include "framework/core/dispatch/HProcManager.h"
#include "framework/core/resources/HUtil.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/widgets/HDicMark.h"
#include "framework/ui/widgets/ToggleButton.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Scrollbar.h"
#include "platform/engine/ui/Text.h"

namespace vesko {

namespace {

constexpr const char* kMarketingAgreed = "MARKETING_AGREE_YN";

void Toast(const char* a_szKey) {
    if (Navigation* nav = Navigation::current())
        nav->ShowToast(Language::GetString(a_szKey), 3.0f, UIToast::TOAST_POS::POS_BOTTOM);
}

void RefreshTopics() {
    FirebaseManager* push = FirebaseManager::current();
    if (!push) return;
    engine::Spawn(push->InitTopics(true), std::function<void(std::optional<HKeyValueData>)>([](auto) {}));
}

}  // namespace

// The whole text must be one number within int range: "1" gives 1 and "0" gives 0, while an empty
// text, "1x" and a number too large for int give -1. from_chars skips no leading blank, so " 1"
// gives -1 too.
int ViewSettingAlarm::StateOf(const std::string& a_strAnswer) {
    int value = 0;
    const char* end = a_strAnswer.data() + a_strAnswer.size();
    const auto [ptr, ec] = std::from_chars(a_strAnswer.data(), end, value);
    return ec == std::errc() && ptr == end && !a_strAnswer.empty() ? value : -1;
}

void ViewSettingAlarm::WireToggle(const char* a_szName, void (ViewSettingAlarm::*a_method)(bool)) {
    ToggleButton* toggle = Toggle(a_szName);
    if (!toggle) return;
    engine::Ref<ViewSettingAlarm> self(this);
    toggle->OnToggleChanged.AddListener([self, a_method](bool a_bOn, ToggleButton*) {
        if (ViewSettingAlarm* s = self.Get()) (s->*a_method)(a_bOn);
    });
}

void ViewSettingAlarm::ShowMark(const char* a_szMark, bool a_bShow) {
    if (HDicMark* mark = DicMarks[a_szMark]) mark->object().SetActive(a_bShow);
}

engine::Text* ViewSettingAlarm::FirstText(const char* a_szButton) {
    engine::Button* button = Buttons[a_szButton];
    return button ? button->object().GetComponentInChildren<engine::Text>(true) : nullptr;
}

engine::Slider* ViewSettingAlarm::slider() {
    HDicMark* mark = DicMarks["SliderVolume"];
    return mark ? mark->object().GetComponent<engine::Slider>() : nullptr;
}

// Hides only the fill and the handle; the slider object itself stays active, so its other parts
// remain visible while ringing is off.
void ViewSettingAlarm::ShowSliderFill(bool a_bShow) {
    engine::Slider* volume = slider();
    if (!volume) return;
    if (engine::RectTransform* fill = volume->fillRect()) fill->object().SetActive(a_bShow);
    if (engine::RectTransform* handle = volume->handleRect()) handle->object().SetActive(a_bShow);
}

void ViewSettingAlarm::OnInit() {
    if (m_bStarted) return;
    m_bStarted = true;
    TakeBag();
    InitDicObject();
    InitToggleButtons();
    OptionData& option = AppData::current().option;
    Wire("BtnBack", &ViewSettingAlarm::OnBtnBack);
    // Set before the handler is attached, so that showing the stored consent cannot start the
    // consent request in OnToggleMarketing.
    if (ToggleButton* marketing = Toggle("ToggleMarketing"))
        marketing->SetOn(DataManager::GetBool(kMarketingAgreed, false));
    WireToggle("ToggleMarketing", &ViewSettingAlarm::OnToggleMarketing);

    // The option holds a position from 0 and the text keys count from 1, so a stored 0 shows cnt_1
    // and a stored 2 shows cnt_3. Any other value leaves the button blank.
    for (size_t i = 0; i < m_arrAlarmCount.size(); ++i)
        m_arrAlarmCount[i] = Language::GetString("cnt_" + std::to_string(i + 1));
    Wire("BtnAlarmCount", &ViewSettingAlarm::OnBtnAlarmCount);
    const int count = option.AlarmCount();
    if (engine::Text* text = FirstText("BtnAlarmCount"))
        text->SetText(count >= 0 && count < 3 ? m_arrAlarmCount[static_cast<size_t>(count)] : "");

    m_bPushEnableOrigin = option.PushEnable();
    engine::Ref<ViewSettingAlarm> self(this);
    if (DataManager::bIsAndroid()) {
        if (engine::Slider* volume = slider()) {
            // Set without a notification and before the listener is attached, so the stored volume
            // is not written back into the option as if the user had moved the slider.
            volume->SetValueWithoutNotify(option.AlarmVolume());
            volume->onValueChanged().AddListener([self](float a_fValue) {
                if (ViewSettingAlarm* s = self.Get()) s->OnSliderVolume(a_fValue);
            });
        }
        Wire("BtnRingtone", &ViewSettingAlarm::OnBtnRingtone);
        // These three switches take their stored values before their handlers are attached below;
        // otherwise opening the screen could save options or queue a topic refresh.
        if (ToggleButton* push = Toggle("TogglePush")) push->SetOn(option.PushEnable());
        if (ToggleButton* ring = Toggle("ToggleRing")) ring->SetOn(option.RingEnable());
        if (ToggleButton* vibrate = Toggle("ToggleVibrate")) vibrate->SetOn(option.VibrateEnable());
        WireToggle("ToggleRing", &ViewSettingAlarm::OnToggleRing);
        WireToggle("ToggleVibrate", &ViewSettingAlarm::OnToggleVibrate);
        WireToggle("TogglePush", &ViewSettingAlarm::OnTogglePush);
        // The permission rows stay hidden until the native side has answered; ApplyState then
        // shows them for 1 or 0.
        ShowMark("TextBaterry", false);
        ShowMark("TextOverlay", false);
        WireToggle("ToggleBattery", &ViewSettingAlarm::OnToggleBattery);
        WireToggle("ToggleOverlay", &ViewSettingAlarm::OnToggleOverlay);
        NativeManager::GetNativeAppData("RINGTONE_URI", [self](HValue a_value) {
            if (ViewSettingAlarm* s = self.Get()) s->m_strRingtoneUri = a_value.ToString();
        });
        // Blank until the name arrives; an empty name then becomes the select_sound prompt.
        if (engine::Text* text = FirstText("BtnRingtone")) text->SetText("");
        NativeManager::GetNativeAppData("RINGTONE_NAME", [self](HValue a_value) {
            ViewSettingAlarm* s = self.Get();
            if (!s) return;
            s->m_strRingtoneName = a_value.ToString();
            if (engine::Text* text = s->FirstText("BtnRingtone"))
                text->SetText(s->m_strRingtoneName.empty() ? Language::GetString("select_sound")
                                                           : s->m_strRingtoneName);
        });
        // Must be true before the two calls below, which return at once otherwise.
        m_bInit = true;
        OnUpdateBatterySaveMode();
        OnUpdateOverlayMode();
    } else {
        for (const char* mark : {"TextBaterry", "TextAreaBaterry", "TextOverlay", "TextAreaOverlay"})
            ShowMark(mark, false);
        // Switching off the parent takes everything under it along, not just the control itself. A
        // control or parent that does not exist is passed over.
        auto hideParent = [](engine::Object* a_object) {
            if (engine::Object* parent = a_object ? a_object->parent() : nullptr) parent->SetActive(false);
        };
        for (const char* toggle : {"TogglePush", "ToggleRing", "ToggleVibrate"})
            if (ToggleButton* t = Toggle(toggle)) hideParent(&t->object());
        if (HDicMark* mark = DicMarks["SliderVolume"]) hideParent(&mark->object());
        if (engine::Button* button = Buttons["BtnRingtone"]) hideParent(&button->object());
        m_bInit = true;
    }
    UpdateView();
}

bool ViewSettingAlarm::OnBtnEscape() {
    OnBtnBack();
    return false;
}

void ViewSettingAlarm::OnBtnBack() {
    OptionData& option = AppData::current().option;
    // The option expects 0 to 1 whatever a stored text held.
    option.SetAlarmVolume(std::clamp(option.AlarmVolume(), 0.f, 1.f));
    // Stores the volume as well, since OnSliderVolume sets it in the option without calling
    // SaveData at each step of a drag.
    option.SaveData();
    // Switching push off and on again ends where it began and needs no refresh here. RefreshTopics
    // is a free function, so it can run after this screen is gone.
    if (option.PushEnable() != m_bPushEnableOrigin) HProcManager::RunNextFrameOnMainThread(RefreshTopics, 1);
    AccountScreen::OnBtnBack();
}

void ViewSettingAlarm::OnApplicationPause(bool a_bPaused) {
    AccountScreen::OnApplicationPause(a_bPaused);
    // Only a return to the foreground on Android goes on from here, and only once OnInit has set
    // the switches up.
    if (a_bPaused || !m_bInit || !DataManager::bIsAndroid()) return;
    // Back from a system settings page, maybe with a permission changed there.
    OnUpdateBatterySaveMode();
    OnUpdateOverlayMode();
}

// The switch position is ignored: CheckAdAgree runs the consent step, and on a change the switch
// is set from the stored answer, whichever way the user tapped.
void ViewSettingAlarm::OnToggleMarketing(bool) {
    AppManager* app = AppManager::current();
    if (!app) return;
    engine::Ref<ViewSettingAlarm> self(this);
    app->CheckAdAgree(
        [self](bool a_bChanged) {
            ViewSettingAlarm* s = self.Get();
            if (!s) return;
            if (!a_bChanged) return Toast("COMMON_ERROR_ALERT_1001");
            if (ToggleButton* toggle = s->Toggle("ToggleMarketing"))
                toggle->SetOn(DataManager::GetBool(kMarketingAgreed, false));
        },
        true);
}

void ViewSettingAlarm::OnBtnAlarmCount() {
    Navigation* nav = Navigation::current();
    if (!nav) return;
    // Built at the first opening and kept; Index is the position in m_arrAlarmCount, which
    // SelectAlarmCount takes as its argument.
    if (m_ltAlarmCount.empty()) {
        const int current = AppData::current().option.AlarmCount();
        for (size_t i = 0; i < m_arrAlarmCount.size(); ++i)
            m_ltAlarmCount.push_back(std::make_shared<PopupPicker::PopupPickerItem>(
                static_cast<int>(i), m_arrAlarmCount[i], static_cast<int>(i) == current));
    }
    engine::Ref<ViewSettingAlarm> self(this);
    nav->PushPopupPicker(
        [self](PopupPicker::ResultCode a_code, const PopupPicker::ItemList& a_checked, const HParams&) {
            if (a_code != PopupPicker::ResultCode::OK || a_checked.empty()) return;
            if (ViewSettingAlarm* s = self.Get()) s->SelectAlarmCount(a_checked[0]->Index);
        },
        m_ltAlarmCount, 1, Language::GetString("txt_select"), false, 2);
}

void ViewSettingAlarm::SelectAlarmCount(int a_nCount) {
    // Valid values are 0 to 2, the positions of the three texts. Anything else is dropped before
    // the array is read or the option changed.
    if (a_nCount < 0 || a_nCount >= static_cast<int>(m_arrAlarmCount.size())) return;
    if (engine::Text* text = FirstText("BtnAlarmCount"))
        text->SetText(m_arrAlarmCount[static_cast<size_t>(a_nCount)]);
    OptionData& option = AppData::current().option;
    option.SetAlarmCount(a_nCount);
    option.SaveData();
    UpdateView();
}

void ViewSettingAlarm::OnBtnRingtone() {
    engine::Ref<ViewSettingAlarm> self(this);
    NativeManager::RunRingtonePicker(
        m_strRingtoneUri,
        [self](std::string a_strAnswer) {
            ViewSettingAlarm* s = self.Get();
            if (!s) return;
            const std::string uri = HString::ParsingXml(a_strAnswer, "uri").Str();
            const std::string name = HString::ParsingXml(a_strAnswer, "name").Str();
            // Nothing chosen (the picker cancelled) keeps the ringtone shown.
            if (uri.empty() && name.empty()) return;
            // Both are replaced together once either is present, so the name shown is not left
            // over from an earlier ringtone.
            s->m_strRingtoneUri = uri;
            s->m_strRingtoneName = name;
            if (engine::Text* text = s->FirstText("BtnRingtone")) text->SetText(name);
        },
        Language::GetString("select_sound"));
}

void ViewSettingAlarm::OnToggleRing(bool a_bOn) {
    OptionData& option = AppData::current().option;
    option.SetRingEnable(a_bOn);
    option.SaveData();
    ShowSliderFill(a_bOn);
}

void ViewSettingAlarm::OnToggleVibrate(bool a_bOn) {
    OptionData& option = AppData::current().option;
    option.SetVibrateEnable(a_bOn);
    option.SaveData();
}

void ViewSettingAlarm::OnTogglePush(bool a_bOn) {
    OptionData& option = AppData::current().option;
    // The topics are refreshed through the push service, so without a connection the change is
    // refused: the switch goes back to the stored value and a message says so.
    if (!HUtil::IsConnectedInternet()) {
        if (ToggleButton* toggle = Toggle("TogglePush")) toggle->SetOn(option.PushEnable());
        return Toast("MODIFY_OPTION_PUSH");
    }
    if (option.PushEnable() == a_bOn) return;
    option.SetPushEnable(a_bOn);
    HProcManager::RunNextFrameOnMainThread(RefreshTopics, 0);
}

void ViewSettingAlarm::OnSliderVolume(float a_fValue) { AppData::current().option.SetAlarmVolume(a_fValue); }

void ViewSettingAlarm::OnToggleBattery(bool a_bOn) {
    // Switching on asks for the current state first. 1 means the exemption is already there and
    // nothing is left to ask; 0 leads to the question; a negative answer goes to
    // OnUpdateBatterySaveMode, which hides the row if the state is -1. Switching off opens the
    // system's page, and the result is read when the application returns.
    if (a_bOn) {
        engine::Ref<ViewSettingAlarm> self(this);
        NativeManager::GetBatterySaveMode([self](std::string a_strAnswer) {
            ViewSettingAlarm* s = self.Get();
            if (!s) return;
            const int state = StateOf(a_strAnswer);
            if (state < 0) return s->OnUpdateBatterySaveMode();
            if (state == 1) return;
            Navigation* nav = Navigation::current();
            if (!nav) return;
            nav->PushPopupAlert(
                Language::GetString("battery_setting_alert_msg"),
                [self](PopupAlert::ResultCode a_code, const HParams&) {
                    if (a_code == PopupAlert::ResultCode::OK) return NativeManager::RequestBatterySaveMode();
                    // Any answer but OK reads the real state again, so the switch, already moved
                    // by the tap, returns to what the system reports.
                    if (ViewSettingAlarm* screen = self.Get()) screen->OnUpdateBatterySaveMode();
                },
                "", Language::GetString("BTN_YES"), Language::GetString("BTN_NO"));
        });
    } else {
        NativeManager::StartIntent(kBatterySettingsIntent, "");
    }
    UpdateView();
}

// Either direction opens the same system setting, because the switch cannot change the permission
// itself; OnApplicationPause reads the outcome on return.
void ViewSettingAlarm::OnToggleOverlay(bool) {
    NativeManager::OpenSystemAlertWindowSetting();
    UpdateView();
}

// A number such as 2 changes neither row nor switch. UpdateView follows in every case, because the
// text areas it shows depend on the switch positions.
void ViewSettingAlarm::ApplyState(int a_nState, const char* a_szRow, const char* a_szToggle) {
    if (a_nState == 1 || a_nState == 0) {
        ShowMark(a_szRow, true);
        if (ToggleButton* toggle = Toggle(a_szToggle)) toggle->SetOn(a_nState == 1);
    } else if (a_nState == -1) {
        ShowMark(a_szRow, false);
    }
    UpdateView();
}

void ViewSettingAlarm::OnUpdateBatterySaveMode() {
    if (!m_bInit) return;
    engine::Ref<ViewSettingAlarm> self(this);
    NativeManager::GetBatterySaveMode([self](std::string a_strAnswer) {
        if (ViewSettingAlarm* s = self.Get())
            s->ApplyState(StateOf(a_strAnswer), "TextBaterry", "ToggleBattery");
    });
}

void ViewSettingAlarm::OnUpdateOverlayMode() {
    if (!m_bInit) return;
    engine::Ref<ViewSettingAlarm> self(this);
    NativeManager::GetSystemAlertWindowSetting([self](std::string a_strAnswer) {
        if (ViewSettingAlarm* s = self.Get())
            s->ApplyState(StateOf(a_strAnswer), "TextOverlay", "ToggleOverlay");
    });
}

void ViewSettingAlarm::UpdateView() {
    const OptionData& option = AppData::current().option;
    engine::Log::Info("AlarmCount = " + std::to_string(option.AlarmCount()));
    const ToggleButton* battery = Toggle("ToggleBattery");
    const ToggleButton* overlay = Toggle("ToggleOverlay");
    if (DataManager::bIsAndroid()) {
        // The extra text area is shown while its permission switch is off. With the switch on, or
        // absent from the layout, the area is hidden.
        ShowMark("TextAreaBaterry", battery && !battery->On());
        ShowMark("TextAreaOverlay", overlay && !overlay->On());
        ShowSliderFill(option.RingEnable());
    }
}

VESKO_COMPONENT(ViewSettingAlarm, .Base<HDicObject>()
                                      .Field("ViewComponent", &ViewSettingAlarm::ViewComponent)
                                      .Method("OnInit", &ViewSettingAlarm::OnInit)
                                      .Method("OnBtnBack", &ViewSettingAlarm::OnBtnBack)
                                      .Method("OnBtnEscape", &ViewSettingAlarm::OnBtnEscape));

}  // namespace vesko
