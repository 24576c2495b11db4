// The save of the post-vaccination temperature entry and the warnings after it.
#include <optional>
#include <string>

#include "app/core/diary/DiagnosisQuery.h"
#include "app/core/model/AppData.h"
#include "app/core/model/AppDataFunc.h"
#include "app/core/server/ApiManager.h"
#include "app/core/settings/DataManager.h"
#include "app/device/push/FirebaseManager.h"
#include "features/fever/FeverManager.h"
#include "features/fever/ViewInputTempText.h"
#include "features/vaccine/ViewVaccineInputInoculationFever.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/text/Config.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/popups/PopupAlert2.h"
#include "platform/engine/SystemOpener.h"

namespace vesko {

namespace {

constexpr engine::Color kWarningButton{0xF7 / 255.f, 0xC2 / 255.f, 0x50 / 255.f, 1.f};

// The event name also serves as a prefix: ShowWarning appends "Dismiss" or "Report" to it for the
// answer. The members point at string literals, so a copy stays valid however long the popup is
// open.
struct Warning {
    const char* textKey;
    const char* event;
    const char* statistic;
};

constexpr Warning kTwoDays{"VIEW_INPUT_INOCULATION_FEVER_TEXT03", "V_FeverAfterVaccine2Days_PopUp",
                           "INOCULATION_FEVER_ALLERGY_TYPE01"};
constexpr Warning kFever{"VIEW_INPUT_INOCULATION_FEVER_TEXT04", "V_FeverAfterVaccine_PopUp",
                         "INOCULATION_FEVER_ALLERGY_TYPE02"};

// False without a selected child, and for any stored value other than 1.
bool ChildConvulsion() {
    const HKeyValueDataNode::Ptr child = AppData::current().DataCache.SelBabyData();
    return child && HString::ToAtoi(DiagnosisQuery::Member(*child, "convulsion"), 0) == 1;
}

}  // namespace

// Every refusal comes before BeginSave, so a rejected entry leaves no save open and the user can
// correct it and tap again.
void ViewVaccineInputInoculationFever::OnBtnDone() {
    // A second tap while the first save runs would record the reading twice.
    if (m_editor.IsSaving()) return;
    const int unit = AppData::current().option.UnitTemp() == 1 ? 1 : 0;
    const std::optional<float> value = m_temp.Recordable(unit);
    if (!value) {
        DiaryEditor::Refuse("null_fever");
        return;
    }
    // InputTemp gets the value as entered in the user's unit; this Celsius copy only feeds Saved,
    // whose thresholds are in Celsius.
    const float tempC = AppDataFunc::TempConvertor::Create().Set(*value, unit).C;
    if (m_dateCheckDateTime > HTime::Now()) {
        DiaryEditor::Refuse("over_time");
        return;
    }
    // From here on a failure has to reach EndSave, otherwise IsSaving stays true and every later
    // tap on Done returns at the first check.
    if (!m_editor.BeginSave()) return;
    const int pos = MeasurePos();
    // Remembered before the outcome is known, so the chosen position is kept even if the save
    // fails.
    DataManager::SetInt(ViewInputTempText::LAST_PART_KEY, pos);
    // The answer may arrive after the screen is gone, hence the reference tested in the callback.
    // tempC is captured by value, so the warning judges the reading that was sent.
    const engine::Ref<ViewVaccineInputInoculationFever> self(this);
    FeverManager::current().InputTemp(
        *value, pos, m_dateFeverDateTime, m_dateCheckDateTime, m_strInputFrom, ChildConvulsion(), m_dataCur,
        [self, tempC](bool a_bOk, HKeyValueDataNode::Ptr) {
            ViewVaccineInputInoculationFever* v = self.Get();
            if (!v) return;
            // The service has shown why; the entered values stay for another try.
            if (!a_bOk) {
                v->m_editor.EndSave();
                return;
            }
            v->Saved(tempC);
        },
        ViewInputTempText::GroupID(HTime::Now()), "1", false, false);
}

void ViewVaccineInputInoculationFever::Saved(float a_fTempC) {
    // Fever length in days, with 86,400,000 ms to a day. A start on Monday 08:00 and a reading on
    // Wednesday 08:00 give 172,800,000 / 86,400,000 = 2.0, which already counts as long; a minute
    // less does not.
    const double feverDays = static_cast<double>(m_dateCheckDateTime.ToLocalMilliseconds() -
                                                 m_dateFeverDateTime.ToLocalMilliseconds()) /
                             86400000.0;
    if (a_fTempC > kFeverC && feverDays >= kLongFeverDays) {
        ShowWarning(true);
        CloseOnly();
        return;
    }
    // Has to come after the two-day check: 39.0 on the third day meets this condition too and
    // would get the milder text.
    if (a_fTempC >= kFeverC) {
        ShowWarning(false);
        CloseOnly();
        return;
    }
    // Only readings below 38.5 °C get this far.
    if (!m_editor.FromTimeline()) {
        m_editor.AnswerUpdated();
        if (Navigation* nav = Navigation::current()) nav->PushView(QNA_VIEW);
    }
    // From the timeline the close pushes a fresh one.
    Close();
}

// Static, and the button handler holds a copy of the warning instead of the screen, because Saved
// closes the screen right after this call while the popup is still up.
void ViewVaccineInputInoculationFever::ShowWarning(bool a_bTwoDays) {
    const Warning& warning = a_bTwoDays ? kTwoDays : kFever;
    // Logged before the navigation check, so the event counts even when no popup can be shown.
    FirebaseManager::LogEvent(warning.event);
    Navigation* nav = Navigation::current();
    if (!nav) return;
    std::string message = Language::GetString(warning.textKey);
    message = ViewInputTempText::WithTemperatures(message, AppData::current().option.UnitTemp(), kFeverC);
    nav->PushPopupAlert2V(
        message, {Language::GetString("VIEW_INPUT_INOCULATION_FEVER_TEXT05")},
        [warning](PopupAlert2::ResultCode a_code, const HParams&) {
            // Closing the first warning logs "V_FeverAfterVaccine_PopUpDismiss", its button
            // "V_FeverAfterVaccine_PopUpReport". The statistic is sent for the button alone, and
            // other result codes do nothing.
            if (a_code == PopupAlert2::ResultCode::Close) {
                FirebaseManager::LogEvent(std::string(warning.event) + "Dismiss");
            } else if (a_code == PopupAlert2::ResultCode::BtnV01) {
                engine::OpenURL(Config::GetString("URL_KDCL"));
                FirebaseManager::LogEvent(std::string(warning.event) + "Report");
                ApiManager::current().ReportStatistics(warning.statistic, "ACTION", 1);
            }
        },
        "", {kWarningButton}, {engine::Color::White()}, 1.0f, false, engine::TextAnchor::MiddleCenter, true);
}

}  // namespace vesko
