// The OK and delete roads of the medicine entry screen: the pre-checks, the dose checks and their questions,
// the record, the reducer reminder, a changed weight, the save and the assessment that may follow.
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
#include "features/fever/DiagnosisManager.h"
#include "features/fever/DoseQuestions.h"
#include "features/fever/MedicineDoseCheck.h"
#include "features/fever/ViewInputMedicine.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/dispatch/HProcManager.h"
#include "framework/core/text/Language.h"
#include "framework/core/text/Locale.h"
#include "framework/ui/navigation/Navigation.h"
#include "platform/engine/Log.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/Text.h"

namespace vesko {

namespace {

constexpr int kReducer = 0;
// Index 1, the other medicine, has no constant and takes the final else branch of the save.
constexpr int kAntibiotic = 2;
constexpr double kResultDelay = 0.1;

std::string Text(std::string_view a_key) { return Language::GetString(a_key); }

void ErrorAlert() {
    if (Navigation* nav = Navigation::current())
        nav->PushPopupAlert(Text("COMMON_ERROR_ALERT_ERROR"), {}, "", Text("BTN_OK"));
}

}  // namespace

void ViewInputMedicine::OnBtnOK() {
    Navigation* nav = Navigation::current();
    if (!nav) return;
    // Applies to the final date and time together, and a time equal to the present moment is
    // refused too.
    if (m_dateEatDateTime >= HTime::Now()) {
        ShowAlert("over_time");
        return;
    }
    const int kind = ReducerKind();
    // Kinds 2 and 3 need a confirmation below 6 kg, judged by the weight on screen; exactly 6.0 kg
    // passes without one. Only the OK answer goes on to the save, any other leaves the entry open
    // and unsaved.
    if ((kind == 2 || kind == 3) && WeightKg() < 6.0f) {
        const engine::Ref<ViewInputMedicine> self(this);
        nav->PushPopupAlert(
            Text(Locale::current() == "kr" ? "under_6kg_reducer" : "under_6kg_reducer_2"),
            [self](PopupAlert::ResultCode a_code, const HParams&) {
                ViewInputMedicine* v = self.Get();
                if (v && a_code == PopupAlert::ResultCode::OK) v->OnProcessDone();
            },
            "", Text("yes"), Text("no"));
        return;
    }
    OnProcessDone();
}

void ViewInputMedicine::OnProcessDone() { engine::Spawn(ProcessDoneAsync()); }

// Works in a fixed order: refusals, questions, the record, the reminder, the weight, then the
// assessment. The screen can disappear during each co_await, so self is tested before its members
// are used again.
engine::Task<void> ViewInputMedicine::ProcessDoneAsync() {
    const engine::Ref<ViewInputMedicine> self(this);
    AppData& model = AppData::current();
    AppDataCache& cache = model.DataCache;
    // A shared pointer of its own keeps the diary alive while this coroutine is suspended.
    const std::shared_ptr<DBFever> diary = model.dbFever;
    const int medicine = MedicineIndex();
    const int shape = ShapeCode();
    const int kind = ReducerKind();
    float ml = 0;

    if (medicine < 0) {
        // No kind means no record layout to write: refused like a reducer without its kind.
        ShowAlert("null_reducer_type");
        co_return;
    }
    if (medicine == kReducer) {
        const MedicineDoseCheck::Dose dose =
            MedicineDoseCheck::ToMl(shape, kind, FieldText(m_ifMedicineDose), model.option.UnitDoseStr());
        // An empty refusal means the dose was accepted; otherwise it is the text key of the alert.
        // The ml value is needed first because the questions below are asked about it.
        if (!dose.refusal.empty()) {
            ShowAlert(dose.refusal);
            co_return;
        }
        ml = dose.ml;

        if (!co_await DoseQuestions::AskAllAsync(
                DoseQuestions::ForSelectedChild(cache, kind, ml, m_dateEatDateTime, m_dataCur),
                engine::Ref<engine::Component>(this)))
            co_return;
    }

    ViewInputMedicine* v = self.Get();
    if (!v) co_return;
    const bool isNew = !m_dataCur;
    // A new item starts as type 2, the type OnInit expects for a reducer or another medicine; an
    // antibiotic changes it to 4 below. An edit writes into the record it was opened with.
    HKeyValueDataNode::Ptr record = isNew ? diary->NewMDDataItem(2) : m_dataCur;
    const std::string date = HString::ToDateTimeToA(m_dateEatDateTime);
    if (medicine == kReducer) {
        record->SetChild("data_1", "0");
        // Stored in ml whatever unit was typed, so the form and kind saved beside it are needed to
        // show the amount again.
        record->SetChild("data_2", HString::ToFtoa(ml));
        record->SetChild("data_3", std::to_string(shape));
        record->SetChild("data_4", std::to_string(kind));
        record->SetChild("data_5", FieldText(m_ifMedicineName));
    } else if (medicine == kAntibiotic) {
        record->SetChild("type", "4");
        record->SetChild("data_1", "2");
    } else {
        record->SetChild("data_1", "1");
    }
    record->SetChild("memo", FieldText(m_ifMemo));
    record->SetChild("date", date);

    // The record goes first: a failed write leaves the reminder, the child and the parent's belief as they
    // were.
    if (!co_await diary->UpdateMDDataItemAsync(record)) {
        engine::Log::Warning("ViewInputMedicine: the record was not saved");
        if (self.Get()) ErrorAlert();
        co_return;
    }
    if (!(v = self.Get())) co_return;
    // From here on the entry counts as existing, so another save from this screen updates this
    // record and does not add a second one.
    m_dataCur = record;

    HKeyValueDataNode::Ptr child = cache.SelBabyData();
    // The reminder is due two hours after the dose and is set only if that moment is still ahead.
    // A dose at 14:00 saved at 15:30 gets one for 16:00; saved at 16:10 it gets none.
    if (medicine == kReducer && child && HTime::Now() < m_dateEatDateTime.AddHours(2)) {
        AlarmManager::SetReducerAlarm(m_dateEatDateTime.AddHours(2), cache.SelBabyID(),
                                      DiagnosisQuery::Member(*child, "name"), m_dateEatDateTime);
        child->SetChild("sensing_gaps", "2");
        cache.ApplySelBabyDataToDB();
    }
    child = cache.SelBabyData();
    const std::string weight = m_textWeight ? m_textWeight->text() : "";
    // Compares the displayed texts, so an untouched weight is not sent through a pound-to-kg
    // conversion and back into the record. Its update date also stays old, which keeps the stale
    // warning in force until the weight really changes.
    if (child && weight != m_strWeightOrigin) {
        child->SetChild("weight", m_nUnitWeight == 1 ? AppDataFunc::WeightConvertor::Create()
                                                           .SetLB(HString::ToAtof(weight))
                                                           .GetWeightStrF2(0, false)
                                                     : weight);
        child->SetChild("last_update_weight", HString::ToDateTimeToA(HTime::Now()));
        cache.ApplySelBabyDataToDB();
    }

    // An assessment needs a fever reading from the last hour. Without one the entry is finished
    // here, and Finish also informs the opener, which has not been called yet.
    HKeyValueData readings =
        cache.GetFeverListCache("TMP", HTime::Now().AddHours(-1), "order by date desc", true);
    const HKeyValueDataNode::Ptr newest = readings[0];
    if (!newest) {
        Finish(false);
        co_return;
    }
    // An open timeline is removed now and pushed again once the assessment answers, in place of
    // the callback that other openers get.
    const bool fromTimeline = Params.GetString("From").value_or("") == "Timeline";
    if (fromTimeline)
        if (Navigation* nav = Navigation::current()) nav->PopView("ViewTimeline");
    const int pos = HString::ToAtoi(DiagnosisQuery::Member(*newest, "data_4"), 0);
    DiagnosisManager::current().SendDiagnosis(
        pos, HTime::Now(),
        [self, fromTimeline](bool a_bOk, HKeyValueDataNode::Ptr a_result) {
            ViewInputMedicine* v = self.Get();
            // Handled before the test of v, so the timeline removed earlier comes back even if
            // this screen has closed in the meantime.
            if (fromTimeline) {
                if (Navigation* nav = Navigation::current()) nav->PushView("ViewTimeline");
            } else if (v) {
                v->ProcCallback();
            }
            if (!v) return;
            if (a_bOk && a_result) {
                v->RunOnMainThread(
                    [self, a_result] {
                        ViewInputMedicine* s = self.Get();
                        if (!s) return;
                        if (Navigation* nav = Navigation::current())
                            nav->PushView("ViewResult", HParams::Create().Set("DataItem", a_result));
                        s->Close();
                    },
                    kResultDelay);
                return;
            }
            // When opened from the timeline, the callback has not run yet and Finish has to make
            // it; otherwise it ran just above and must not run twice.
            v->Finish(!fromTimeline);
        },
        "");
}

// The argument says whether the opener has already been told. The screen closes when the alert is
// answered, whatever the answer is.
void ViewInputMedicine::Finish(bool a_bCalledBack) {
    if (!a_bCalledBack) ProcCallback();
    Navigation* nav = Navigation::current();
    if (!nav) return;
    const engine::Ref<ViewInputMedicine> self(this);
    nav->PushPopupAlert(
        Text("TEXT_SAVED"),
        [self](PopupAlert::ResultCode, const HParams&) {
            if (ViewInputMedicine* v = self.Get()) v->Close();
        },
        "", Text("BTN_OK"));
}

void ViewInputMedicine::OnBtnTrash() {
    Navigation* nav = Navigation::current();
    // A new entry has no record to delete, so nothing is asked.
    if (!nav || !m_dataCur) return;
    const engine::Ref<ViewInputMedicine> self(this);
    nav->PushPopupAlert(
        Text("really_delete"),
        [self](PopupAlert::ResultCode a_code, const HParams&) {
            ViewInputMedicine* v = self.Get();
            if (!v || a_code != PopupAlert::ResultCode::OK) return;
            engine::Spawn(v->DeleteAsync());
        },
        Text("warning"), Text("BTN_YES"), Text("BTN_NO"));
}

engine::Task<void> ViewInputMedicine::DeleteAsync() {
    const engine::Ref<ViewInputMedicine> self(this);
    AppData& model = AppData::current();
    const HKeyValueDataNode::Ptr record = m_dataCur;
    const int64_t babyID = model.DataCache.SelBabyID();
    // The record, child and date are copied before the delete suspends, as the screen may close or
    // another child be selected meanwhile. The date also tells whether the latest reminder belongs
    // to this dose; a reminder for another dose stays.
    const std::string date = DiagnosisQuery::Member(*record, "date");
    if (!co_await model.dbFever->DeleteMDDataItemAsync(record)) {
        engine::Log::Warning("ViewInputMedicine: the record was not deleted");
        if (self.Get()) ErrorAlert();
        co_return;
    }
    // Only after the delete: a reminder for a dose still recorded must stay.
    if (DataManager::GetString("LATEST_ALARM_REDUCER_DATE_" + std::to_string(babyID)) == date)
        AlarmManager::CancelReducerAlarm(babyID);
    // Tested only at this point, so the reminder is cancelled even when the screen closed during
    // the delete.
    ViewInputMedicine* v = self.Get();
    if (!v) co_return;
    // Calls the opener directly and not through ProcCallback, because a deletion has to be marked
    // with DELETED as well.
    if (const auto* cb = Params.TryGet<HRunnable::FuncT<HParams>>("Callback"))
        if (*cb) (*cb)(HParams::Create().SetBool("UPDATED", true).SetBool("DELETED", true));
    Close();
}

}  // namespace vesko
