/*
 * Ties reusable list rows to reports and opens the report editor for them. Bind stores the report
 * in the row's own parameters, and RecordOf takes it from there, so a button handler needs only
 * the row and no index. The editor receives its record under the same key.
 */
#include "features/report/ReportRows.h"

#include "framework/core/data/HParams.h"
#include "framework/core/dispatch/HRunnable.h"
#include "framework/ui/navigation/Navigation.h"
#include "platform/engine/Object.h"
#include "platform/engine/ui/Text.h"

namespace vesko {

HKeyValueDataNode::Ptr ReportRows::Bind(HScrollItem* a_row, int a_nIndex, HKeyValueData& a_reports) {
    if (!a_row || a_nIndex < 0 || a_nIndex >= a_reports.Count()) return nullptr;
    HKeyValueDataNode::Ptr report = a_reports[a_nIndex];
    if (report) a_row->Params.SetObject(kRecordKey, report);
    return report;
}

HKeyValueDataNode::Ptr ReportRows::RecordOf(const HScrollItem* a_row) {
    if (!a_row) return nullptr;
    // A row not yet bound has no such parameter and gives a null pointer here, which becomes an
    // empty result.
    const auto* record = a_row->Params.TryGet<HKeyValueDataNode::Ptr>(kRecordKey);
    return record ? *record : nullptr;
}

engine::Button* ReportRows::Button(HScrollItem& a_row, const char* a_szName) {
    for (engine::Button* b : a_row.object().GetComponentsInChildren<engine::Button>(true))
        if (b->object().name() == a_szName) return b;
    return nullptr;
}

// Writes to the first text named "Text1" and stops; a row without one stays as it is.
void ReportRows::SetText(HScrollItem& a_row, const std::string& a_strText) {
    for (engine::Text* t : a_row.object().GetComponentsInChildren<engine::Text>(true))
        if (t->object().name() == "Text1") {
            t->SetText(a_strText);
            return;
        }
}

void ReportRows::OpenEditor(const HKeyValueDataNode::Ptr& a_report, std::function<void()> a_onUpdated) {
    Navigation* nav = Navigation::current();
    if (!nav) return;
    HParams params = HParams::Create();
    // The key is left out for a new report, since the editor takes a missing record as the sign to
    // create one.
    if (a_report) params.SetObject(kRecordKey, a_report);
    params.Set("Callback", HRunnable::FuncT<HParams>([onUpdated = std::move(a_onUpdated)](HParams a_answer) {
                   // Cancelling the editor sends no answer, so the list is reloaded only after a
                   // successful save.
                   if (onUpdated && a_answer.GetBool("UPDATED")) onUpdated();
               }));
    nav->PushPopup("PopupReport", params);
}

}  // namespace vesko
