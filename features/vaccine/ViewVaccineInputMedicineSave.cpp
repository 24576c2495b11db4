// The save and delete roads of the post-vaccination medicine entry: the refusals, the dose questions asked
// one by one, the record and the answers.
#include <memory>
#include <optional>
#include <utility>

#include "app/core/diary/DBFever.h"
#include "app/core/diary/DiagnosisQuery.h"
#include "app/core/model/AppData.h"
#include "app/core/model/AppDataFunc.h"
#include "app/core/model/NumberText.h"
#include "app/core/settings/DataManager.h"
#include "app/device/native/AlarmManager.h"
#include "features/fever/DoseQuestions.h"
#include "features/vaccine/ViewVaccineInputMedicine.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/widgets/ToggleButtonSelector.h"
#include "platform/engine/ui/InputField.h"

namespace vesko {

namespace {

constexpr int kReducer = 0;
constexpr int kAntibiotic = 2;
constexpr int kTabletShape = 3;
// The fourth reducer choice has no dose conversion and is refused.
constexpr int kRefusedReducerIndex = 3;

std::string Text(std::string_view a_key) { return Language::GetString(a_key); }

}  // namespace

void ViewVaccineInputMedicine::OnBtnDone() {
    // A second tap while the first save runs would store the dose twice.
    if (m_editor.IsSaving()) return;
    engine::Spawn(SaveAsync());
}

engine::Task<void> ViewVaccineInputMedicine::SaveAsync() {
    if (m_dateEatDateTime >= HTime::Now()) {
        DiaryEditor::Refuse("over_time");
        co_return;
    }
    const int medicine = MedicineIndex();
    if (medicine < 0) {
        // No kind means no record layout to write.
        DiaryEditor::Refuse("null_reducer_type");
        co_return;
    }
    // Held through the questions, so a second Done cannot start a second save.
    if (!m_editor.BeginSave()) co_return;
    const engine::Ref<ViewVaccineInputMedicine> self(this);
    AppData& model = AppData::current();
    AppDataCache& cache = model.DataCache;
    const int index = ReducerIndex();
    const int kind = index + 1;
    float ml = 0;
    if (medicine == kReducer) {
        if (index < 0 || index >= kRefusedReducerIndex) {
            m_editor.EndSave();
            DiaryEditor::Refuse("null_reducer_type");
            co_return;
        }
        const MedicineDoseCheck::Dose dose =
            MedicineDoseCheck::ToMl(kTabletShape, kind, FieldText(m_ifMedicineDose), "");
        if (!dose.refusal.empty()) {
            m_editor.EndSave();
            DiaryEditor::Refuse(dose.refusal);
            co_return;
        }
        ml = dose.ml;
        const bool agreed = co_await DoseQuestions::AskAllAsync(
            DoseQuestions::ForSelectedChild(cache, kind, ml, m_dateEatDateTime, m_dataCur),
            engine::Ref<engine::Component>(this));
        ViewVaccineInputMedicine* v = self.Get();
        if (!v) co_return;
        if (!agreed) {
            v->m_editor.EndSave();
            co_return;
        }
    }

    const bool isNew = !m_dataCur;
    HKeyValueDataNode::Ptr record = isNew ? model.dbFever->NewMDDataItem(2) : m_dataCur;
    if (medicine == kReducer) {
        record->SetChild("data_1", "0");
        record->SetChild("data_2", NumberText::Fixed(ml, 3));
        record->SetChild("data_3", std::to_string(kTabletShape));
        record->SetChild("data_4", std::to_string(kind));
        record->SetChild("data_5", FieldText(m_ifMedicineName));
    } else if (medicine == kAntibiotic) {
        record->SetChild("type", "4");
        record->SetChild("data_1", "2");
    } else {
        record->SetChild("data_1", "1");
    }
    record->SetChild("data_6", "1");
    record->SetChild("memo", FieldText(m_ifMemo));
    record->SetChild("date", HString::ToDateTimeToA(m_dateEatDateTime));
    const bool written = co_await m_editor.WriteAsync(record, engine::Ref<engine::Component>(this));
    ViewVaccineInputMedicine* v = self.Get();
    if (!written || !v) co_return;
    v->m_dataCur = record;
    v->m_editor.AnswerUpdated();
    if (Navigation* nav = Navigation::current()) nav->ShowToast(Text("VIEW_INPUT_VACCINE_TEXT10"), 3.0f);
    // From the timeline the close pushes a fresh one.
    v->Close();
}

void ViewVaccineInputMedicine::OnBtnTrash() {
    if (!m_dataCur || m_editor.IsSaving()) return;
    const engine::Ref<ViewVaccineInputMedicine> self(this);
    DiaryEditor::ConfirmDelete(engine::Ref<engine::Component>(this), [self] {
        if (ViewVaccineInputMedicine* v = self.Get()) engine::Spawn(v->DeleteAsync());
    });
}

engine::Task<void> ViewVaccineInputMedicine::DeleteAsync() {
    if (!m_editor.BeginSave(false)) co_return;
    const int64_t child = AppData::current().DataCache.SelBabyID();
    const std::string date = DiagnosisQuery::Member(*m_dataCur, "date");
    const engine::Ref<ViewVaccineInputMedicine> self(this);
    const bool deleted = co_await m_editor.DeleteAsync(m_dataCur, engine::Ref<engine::Component>(this));
    // Only after the delete: a reminder for a dose still recorded must stay.
    if (deleted && DataManager::GetString("LATEST_ALARM_REDUCER_DATE_" + std::to_string(child)) == date)
        AlarmManager::CancelReducerAlarm(child);
    ViewVaccineInputMedicine* v = self.Get();
    if (!deleted || !v) co_return;
    v->m_editor.AnswerUpdated();
    v->Close();
}

}  // namespace vesko
