#pragma once

#include <functional>
#include <string>

#include "framework/core/data/DateTime.h"
#include "framework/core/data/HKeyValueDataNode.h"
#include "framework/core/data/HParams.h"
#include "framework/core/dispatch/HRunnable.h"
#include "framework/ui/pickers/PopupDatePicker.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Task.h"

namespace vesko {

class HView;

// What every diary editor of the vaccination screens shares: the bag ("DataItem", "From", "Callback"), one
// write at a time, the timeline closed before a save opened from it and opened anew after, the answers, the
// delete question and the alerts. Held by value in the screen; the screen passes a reference to itself so
// that nothing is touched after it is gone.
class DiaryEditor {
public:
    using Callback = HRunnable::FuncT<HParams>;

    static constexpr const char* kTimeline = "ViewTimeline";

    // Takes the three values; a value of another type reads as missing.
    void Read(const HParams& a_params, const char* a_szWho);

    const HKeyValueDataNode::Ptr& DataItem() const { return m_dataItem; }
    bool FromTimeline() const { return m_bFromTimeline; }
    bool HasCallback() const { return static_cast<bool>(m_cb); }
    bool IsSaving() const { return m_bSaving; }

    // Starts a save or a delete: false (nothing done) while another one runs. A save from the timeline
    // closes every "ViewTimeline" of the stack first (a_bCloseTimeline).
    bool BeginSave(bool a_bCloseTimeline = true);
    // From the timeline, closes every "ViewTimeline" of the stack, once; for a save begun without it that
    // has awaited steps of its own before the record is written.
    void CloseTimeline();
    // Ends a save that failed elsewhere (the writer has shown why), so the parent may try again.
    void EndSave() { m_bSaving = false; }
    // Awaits the write of the record. A failed write shows "COMMON_ERROR_ALERT_ERROR" and ends the save, so
    // the parent may try again; the caller then arms nothing and answers nothing. False also when the owner
    // is gone by then, in which case this helper (part of the owner) is not touched.
    engine::Task<bool> WriteAsync(HKeyValueDataNode::Ptr a_record, engine::Ref<engine::Component> a_owner);
    // The soft delete, with the same rules.
    engine::Task<bool> DeleteAsync(HKeyValueDataNode::Ptr a_record, engine::Ref<engine::Component> a_owner);

    // {UPDATED}; {DELETED, UPDATED}; any bag. Nothing without a callback.
    void AnswerUpdated();
    void AnswerDeleted();
    void Answer(HParams a_result);

    // Closes the screen; once a save closed the timeline a fresh one is pushed, also when the screen is
    // left after a failed write, so the parent never loses the timeline it came from.
    void Close(HView* a_view);

    // "really_delete" under "warning" with "BTN_YES" and "BTN_NO"; the function runs on yes while the owner
    // exists.
    static void ConfirmDelete(engine::Ref<engine::Component> a_owner, std::function<void()> a_onYes);
    // The date or time picker over a_dt; while the owner exists an OK hands the value on, but a date after
    // now is refused ("over_time"). A time of day is taken as picked.
    static void PickDateTime(engine::Ref<engine::Component> a_owner, const DateTime& a_dt,
                             PopupDatePicker::PickerType a_type,
                             std::function<void(const DateTime&)> a_onPicked);
    // A refusal: the text of the key, no title, one button "BTN_OK".
    static void Refuse(const std::string& a_strKey);
    // The same with the literal button text "OK".
    static void RefuseOK(const std::string& a_strKey);
    static void WriteFailed();

private:
    HKeyValueDataNode::Ptr m_dataItem;
    Callback m_cb;
    bool m_bFromTimeline = false;
    bool m_bSaving = false;
    bool m_bTimelineClosed = false;
    bool m_bClosed = false;
};

}  // namespace vesko
