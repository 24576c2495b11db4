/*
 * Puts the warnings about a medicine dose to the user as yes/no popups and reports whether all
 * were accepted. ForSelectedChild gathers the child's data and the dose into an entry,
 * MedicineDoseCheck derives the questions from it, and AskAllAsync shows them one after another,
 * waiting for each answer.
 */
#include "features/fever/DoseQuestions.h"

#include <memory>
#include <optional>
#include <utility>

#include "app/core/diary/DiagnosisQuery.h"
#include "app/core/model/AppData.h"
#include "app/core/model/AppDataCache.h"
#include "app/core/model/NumberText.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/Navigation.h"

namespace vesko::DoseQuestions {

namespace {

// Days from the birthday to now; none without a readable birthday, which passes the infant questions.
std::optional<int> AgeDays(const HKeyValueDataNode::Ptr& a_child) {
    if (!a_child) return std::nullopt;
    const std::optional<DateTime> born =
        HString::TryParseDateTime(DiagnosisQuery::Member(*a_child, "birthday"));
    if (!born) return std::nullopt;
    // Whole days; a part day is dropped.
    return static_cast<int>((HTime::Now().ToLocalMilliseconds() - born->ToLocalMilliseconds()) / 86400000);
}

// Shared between the popup's callback and the waiting coroutine, so a callback that fires after
// the coroutine has given up still writes to live memory.
struct Answer {
    bool done = false;
    bool yes = false;
};

engine::Task<bool> AskAsync(std::string a_strMessage, engine::Ref<engine::Component> a_owner) {
    auto answer = std::make_shared<Answer>();
    Navigation* nav = Navigation::current();
    // A question that cannot be shown counts as answered with no, so the dose is not waved through
    // unasked.
    if (!nav ||
        !nav->PushPopupAlert(
            a_strMessage,
            [answer](PopupAlert::ResultCode a_code, const HParams&) {
                answer->done = true;
                answer->yes = a_code == PopupAlert::ResultCode::OK;
            },
            Language::GetString("warning"), Language::GetString("BTN_YES"), Language::GetString("BTN_NO")))
        co_return false;
    while (!answer->done) {
        co_await engine::NextFrame{};
        // The owner may be destroyed while the popup is open; the wait then ends as a no instead
        // of going on for a screen that is gone.
        if (!a_owner.Get()) co_return false;
    }
    co_return answer->yes;
}

}  // namespace

MedicineDoseCheck::Entry ForSelectedChild(AppDataCache& a_cache, int a_nKind, float a_fMl,
                                          const DateTime& a_doseTime,
                                          const HKeyValueDataNode::Ptr& a_edited) {
    const HKeyValueDataNode::Ptr child = a_cache.SelBabyData();
    MedicineDoseCheck::Entry entry;
    entry.overAge12 = a_cache.SelBabyAge() >= 12.0;
    entry.kind = a_nKind;
    entry.ml = a_fMl;
    entry.doseTime = a_doseTime;
    entry.now = HTime::Now();
    entry.editedID = a_edited ? DiagnosisQuery::Member(*a_edited, "_id") : "";
    // Without a selected child the weight is 0 and the age is none.
    entry.weightKg = child ? HString::ToAtof(DiagnosisQuery::Member(*child, "weight")) : 0.f;
    entry.ageDays = AgeDays(child);
    return entry;
}

// Gives an empty set when the model has no such list.
HKeyValueData MaxRows(AppData& a_model) {
    HKeyValueData rows;
    if (HKeyValueDataNode* list = a_model.Data["MAIN"].FindChild("REDUCER_A_LIST"))
        rows = list->ToKeyValueData();
    return rows;
}

std::string Wording(const MedicineDoseCheck::Question& a_question) {
    std::string text = Language::GetString(a_question.key);
    // The allowance is shown with one decimal, so 7.5 replaces "[n]" as "7.5".
    if (a_question.allowance) HString::ReplaceAll(text, "[n]", NumberText::Fixed(*a_question.allowance, 1));
    return text;
}

// The first no ends the series and the remaining questions are not shown. With no questions at all
// the result is true.
engine::Task<bool> AskAllAsync(MedicineDoseCheck::Entry a_entry, engine::Ref<engine::Component> a_owner) {
    AppData& model = AppData::current();
    for (const MedicineDoseCheck::Question& q :
         MedicineDoseCheck::Questions(a_entry, model.DataCache, MaxRows(model)))
        if (!co_await AskAsync(Wording(q), a_owner)) co_return false;
    co_return true;
}

}  // namespace vesko::DoseQuestions
