/*
 * Carries the save, delete and close steps of a diary record editor, leaving the form to the
 * component that owns it. A save is claimed with BeginSave, the awaited write or delete reports
 * its own failure, and the caller can then answer the opener and close. The saving flag is given
 * back only on failure, so a successful save keeps the editor locked. A timeline view popped
 * before the save is pushed again by Close.
 */
#include "features/vaccine/DiaryEditor.h"

#include <utility>

#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "framework/core/data/HTime.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/screens/HView.h"
#include "platform/engine/Log.h"

namespace vesko {

namespace {

std::string Text(std::string_view a_strKey) { return Language::GetString(a_strKey); }

void Alert(const std::string& a_strMessage, const std::string& a_strButton) {
    if (Navigation* nav = Navigation::current()) nav->PushPopupAlert2(a_strMessage, {}, "", a_strButton);
}

}  // namespace

// Each entry is optional, and one that is missing or of another type leaves its member as it was.
// Only a DataItem of the wrong type is logged.
void DiaryEditor::Read(const HParams& a_params, const char* a_szWho) {
    if (const HKeyValueDataNode::Ptr* item = a_params.TryGet<HKeyValueDataNode::Ptr>("DataItem"))
        m_dataItem = *item;
    else if (a_params.ContainKey("DataItem"))
        engine::Log::Warning(std::string(a_szWho) + ": DataItem is no diary record");
    if (const Callback* cb = a_params.TryGet<Callback>("Callback")) m_cb = *cb;
    if (const std::string* from = a_params.TryGet<std::string>("From")) m_bFromTimeline = *from == "Timeline";
}

// False means a save is already under way and the caller must stop, which keeps a double tap from
// writing twice.
bool DiaryEditor::BeginSave(bool a_bCloseTimeline) {
    if (m_bSaving) return false;
    m_bSaving = true;
    if (a_bCloseTimeline) CloseTimeline();
    return true;
}

void DiaryEditor::CloseTimeline() {
    if (!m_bFromTimeline || m_bTimelineClosed) return;
    if (Navigation* nav = Navigation::current()) nav->PopView(kTimeline);
    // Stops a second pop and tells Close to bring the timeline back.
    m_bTimelineClosed = true;
}

engine::Task<bool> DiaryEditor::WriteAsync(HKeyValueDataNode::Ptr a_record,
                                           engine::Ref<engine::Component> a_owner) {
    // The local pointer keeps the diary alive during the wait. Having no diary counts as a failed
    // write.
    const std::shared_ptr<DBFever> diary = AppData::current().dbFever;
    const bool ok = diary && co_await diary->UpdateMDDataItemAsync(std::move(a_record));
    // With the owner gone no member may be touched. The result is false even if the write
    // succeeded, so callers should read false as "stop here", not as "not saved".
    if (!a_owner.Get()) co_return false;
    if (!ok) {
        // Unlocks the editor so the user can try again. The failure message is shown here, so the
        // caller has none to add.
        m_bSaving = false;
        engine::Log::Warning("DiaryEditor: the record was not saved");
        WriteFailed();
    }
    co_return ok;
}

engine::Task<bool> DiaryEditor::DeleteAsync(HKeyValueDataNode::Ptr a_record,
                                            engine::Ref<engine::Component> a_owner) {
    const std::shared_ptr<DBFever> diary = AppData::current().dbFever;
    // A missing record is treated as a failed deletion and gets the same message.
    const bool ok = diary && a_record && co_await diary->DeleteMDDataItemAsync(std::move(a_record));
    if (!a_owner.Get()) co_return false;
    if (!ok) {
        m_bSaving = false;
        engine::Log::Warning("DiaryEditor: the record was not deleted");
        WriteFailed();
    }
    co_return ok;
}

void DiaryEditor::AnswerUpdated() { Answer(HParams::Create().SetBool("UPDATED", true)); }

void DiaryEditor::AnswerDeleted() {
    // Both marks are set, so an opener that looks only at "UPDATED" reacts to a deletion too.
    Answer(HParams::Create().SetBool("DELETED", true).SetBool("UPDATED", true));
}

void DiaryEditor::Answer(HParams a_result) {
    if (m_cb) m_cb(std::move(a_result));
}

// Works once; later calls do nothing. The editor is popped before the timeline is pushed, so the
// timeline is not placed above an editor still on the stack.
void DiaryEditor::Close(HView* a_view) {
    if (m_bClosed) return;
    m_bClosed = true;
    Navigation* nav = Navigation::current();
    if (!nav) return;
    if (a_view) nav->PopView(a_view);
    if (m_bTimelineClosed) nav->PushView(kTimeline);
}

void DiaryEditor::ConfirmDelete(engine::Ref<engine::Component> a_owner, std::function<void()> a_onYes) {
    Navigation* nav = Navigation::current();
    if (!nav) return;
    nav->PushPopupAlert2(
        Text("really_delete"),
        [a_owner, a_onYes = std::move(a_onYes)](PopupAlert2::ResultCode a_code, const HParams&) {
            // The owner is checked first, because a_onYes may use it. Any answer other than OK
            // drops the request.
            if (a_owner.Get() && a_code == PopupAlert2::ResultCode::OK) a_onYes();
        },
        Text("warning"), Text("BTN_YES"), Text("BTN_NO"));
}

void DiaryEditor::Refuse(const std::string& a_strKey) { Alert(Text(a_strKey), Text("BTN_OK")); }

void DiaryEditor::PickDateTime(engine::Ref<engine::Component> a_owner, const DateTime& a_dt,
                               PopupDatePicker::PickerType a_type,
                               std::function<void(const DateTime&)> a_onPicked) {
    Navigation* nav = Navigation::current();
    if (!nav) return;
    // Only the DATE picker refuses the future: at 10:00 on 5 March, a pick on 6 March is refused.
    // Other picker types pass their value on unchecked, so their callers must test it.
    const bool refuseFuture = a_type == PopupDatePicker::PickerType::DATE;
    nav->PushPopupDatePicker(
        a_dt,
        [a_owner, refuseFuture, onPicked = std::move(a_onPicked)](PopupDatePicker::ResultCode a_code,
                                                                  DateTime a_picked) {
            if (!a_owner.Get() || a_code != PopupDatePicker::ResultCode::OK) return;
            // A refused pick does not reach onPicked, so the caller's value stays as it was.
            if (refuseFuture && a_picked > HTime::Now()) {
                Refuse("over_time");
                return;
            }
            onPicked(a_picked);
        },
        a_type, "OK", "Cancel", "", true);
}

// Differs from Refuse in its button, which is the fixed text "OK" and not the translated one.
void DiaryEditor::RefuseOK(const std::string& a_strKey) { Alert(Text(a_strKey), "OK"); }

void DiaryEditor::WriteFailed() { Refuse("COMMON_ERROR_ALERT_ERROR"); }

}  // namespace vesko
