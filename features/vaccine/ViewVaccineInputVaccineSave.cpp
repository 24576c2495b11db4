// The save and delete roads of the dose record: the checks in their order, the record, the post-dose
// reminders and the answers.
#include <string>
#include <utility>

#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "app/device/native/AlarmManager.h"
#include "app/device/push/FirebaseManager.h"
#include "features/vaccine/ViewVaccineInputVaccine.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/widgets/ToggleButtonSelector.h"

namespace vesko {

namespace {

std::string Day(const DateTime& a_dt) { return HString::ToDateTimeToA(a_dt).substr(0, 10); }

std::string ChildName(AppDataCache& a_cache) {
    const HKeyValueDataNode::Ptr child = a_cache.SelBabyData();
    const HKeyValueDataNode* name = child ? child->FindChild("name") : nullptr;
    return name ? name->Value() : "";
}

void Toast(std::string_view a_strKey) {
    if (Navigation* nav = Navigation::current()) nav->ShowToast(Language::GetString(a_strKey), 3.0f);
}

}  // namespace

void ViewVaccineInputVaccine::OnBtnDone() {
    const char* refusal = nullptr;
    if (m_nViewType == 0 && (!m_tgroupFirst || m_tgroupFirst->SelectedIndex() != 1))
        refusal = "VIEW_INPUT_VACCINE_TEXT04";
    else if (ChosenVaccineID().empty())
        refusal = "VIEW_INPUT_VACCINE_TEXT09";
    else if (ChosenPlaceID().empty())
        refusal = "VIEW_INPUT_VACCINE_TEXT08";
    else if (m_dateVaccineDate >= HTime::Now())
        refusal = "over_time";
    else if (m_dateVaccineDate < m_dateMin)
        refusal = "VIEW_INPUT_VACCINE_TEXT12";
    if (refusal) {
        DiaryEditor::Refuse(refusal);
        return;
    }
    engine::Spawn(SaveAsync());
}

engine::Task<void> ViewVaccineInputVaccine::SaveAsync() {
    AppData& model = AppData::current();
    // A second Done while the write runs would answer and reopen the timeline twice.
    if (!model.dbFever || !m_editor.BeginSave()) co_return;
    const engine::Ref<ViewVaccineInputVaccine> self(this);
    if (!m_dataCur) {
        m_dataCur = model.dbFever->NewMDDataItem(104);
        FirebaseManager::LogEvent(m_nViewType == 0 ? "V_Finish1st" : "V_Finish2nd");
    }
    const std::string vaccineID = ChosenVaccineID();
    const std::string order = std::to_string(m_nViewType + 1);
    const DateTime date = m_dateVaccineDate;
    m_dataCur->SetChild("data_1", Day(date));
    m_dataCur->SetChild("data_2", vaccineID);
    m_dataCur->SetChild("data_3", order);
    m_dataCur->SetChild("data_4", ChosenPlaceID());
    m_dataCur->SetChild("date", HString::ToDateTimeToA(date));
    // A failed write arms nothing and answers nothing: the parent sees the error and may try again.
    if (!co_await m_editor.WriteAsync(m_dataCur, engine::Ref<engine::Component>(this))) co_return;
    if (!self.Get()) co_return;

    // A vaccine id that is no integer is stored as it is and armed as 0, as the reminders take a number.
    AppDataCache& cache = model.DataCache;
    AlarmManager::SetCovidVaccineAlarm(date, cache.SelBabyID(), ChildName(cache),
                                       HString::ToAtoi(vaccineID, 0), m_nViewType + 1);
    m_editor.AnswerUpdated();
    Toast("VIEW_INPUT_VACCINE_TEXT10");
    const bool fromTimeline = m_editor.FromTimeline();
    // The answer after the close may outlive this screen: the editor's callback is copied first.
    DiaryEditor editor = m_editor;
    Close();
    if (!fromTimeline) editor.Answer(HParams::Create().SetInt("PAGEINDEX", 12));
}

void ViewVaccineInputVaccine::OnBtnTrash() {
    if (!m_dataCur || m_editor.IsSaving()) return;
    const engine::Ref<ViewVaccineInputVaccine> self(this);
    DiaryEditor::ConfirmDelete(engine::Ref<engine::Component>(this), [self] {
        if (ViewVaccineInputVaccine* v = self.Get()) engine::Spawn(v->DeleteAsync());
    });
}

engine::Task<void> ViewVaccineInputVaccine::DeleteAsync() {
    if (!m_dataCur || !m_editor.BeginSave(false)) co_return;
    const engine::Ref<ViewVaccineInputVaccine> self(this);
    if (!co_await m_editor.DeleteAsync(m_dataCur, engine::Ref<engine::Component>(this))) co_return;
    if (!self.Get()) co_return;
    // All seven days go, whichever dose was deleted: the reminders are kept per child, not per dose.
    AlarmManager::CancelCovidVaccineAlarm(AppData::current().DataCache.SelBabyID());
    m_editor.AnswerDeleted();
    Toast("TEXT_DELETED");
    Close();
}

}  // namespace vesko
