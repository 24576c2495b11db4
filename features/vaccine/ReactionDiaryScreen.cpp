/*
 * Runs a reaction record screen from opening to closing: the widgets are wired and the record is
 * read, the pickers change the entered time, and Done or trash starts a coroutine that writes or
 * deletes the record. OpenCommon has to come first, because the other methods use the editor,
 * widget pointers and photo list it sets up. m_dataCur decides whether a save changes an existing
 * record or creates one, and the editor's saving flag keeps a save and a delete from overlapping.
 * Callbacks and coroutines hold a Ref and ask it for the screen again, since the screen may be
 * gone when they resume.
 */
#include "features/vaccine/ReactionDiaryScreen.h"

#include <optional>

#include "app/core/diary/DBFever.h"
#include "app/core/diary/DiagnosisQuery.h"
#include "app/core/model/AppData.h"
#include "app/core/model/ScreenText.h"
#include "features/vaccine/ReactionRecord.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/text/Language.h"
#include "framework/ui/lists/HScrollRect.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/widgets/HDicMark.h"
#include "framework/ui/widgets/ToggleButton.h"
#include "framework/ui/widgets/ToggleButtonSelector.h"
#include "platform/engine/Log.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"

namespace vesko {

void ReactionDiaryScreen::OpenCommon(const char* a_szWho, float a_fScrollFactor) {
    TakeBag();
    InitDicObject();
    InitToggleButtons();
    // The entered time starts at the present moment, also when a record is read below; nothing in
    // this method takes over a stored time.
    m_dateInput = HTime::Now();
    m_editor.Read(Params, a_szWho);
    m_dataCur = m_editor.DataItem();

    const engine::Ref<ReactionDiaryScreen> self(this);
    // The listener outlives this call, so it copies self and a_fn rather than referring to them. A
    // missing button yields null, which is why the button members may be null after opening.
    const auto wire = [&](const char* a_szName, void (ReactionDiaryScreen::*a_fn)()) -> engine::Button* {
        engine::Button* button = Buttons[a_szName];
        if (button)
            button->onClick().AddListener([self, a_fn] {
                if (ReactionDiaryScreen* v = self.Get()) (v->*a_fn)();
            });
        return button;
    };
    wire("BtnBack", &ReactionDiaryScreen::OnBtnBack);
    m_btnTrash = wire("BtnTrash", &ReactionDiaryScreen::OnBtnTrash);
    m_btnInputDate = wire("BtnInputDate", &ReactionDiaryScreen::OnBtnInputDate);
    m_btnInputTime = wire("BtnInputTime", &ReactionDiaryScreen::OnBtnInputTime);
    wire("BtnAddFile", &ReactionDiaryScreen::OnBtnAddFile);
    wire("BtnDone", &ReactionDiaryScreen::OnBtnDone);
    m_textInputDate = Texts["TextInputDate"];
    m_textInputTime = Texts["TextInputTime"];
    m_tbselType01 = Group("ToggleGroup1");

    HDicMark* scrollMark = DicMarks["ScrollRect"];
    // Without a "ScrollRect" mark the list is bound with a null scroll rect.
    m_photos.Bind(*this, DicMarks["FileList"],
                  scrollMark ? scrollMark->object().GetComponent<HScrollRect>() : nullptr, a_fScrollFactor);
    m_photos.OnChanged = [self] {
        if (ReactionDiaryScreen* v = self.Get()) v->UpdateView();
    };
}

// Null when the mark or its selector is missing; ChosenNumbers and TurnOn both accept that.
ToggleButtonSelector* ReactionDiaryScreen::Group(const char* a_szName) {
    HDicMark* mark = DicMarks[a_szName];
    return mark ? mark->object().GetComponent<ToggleButtonSelector>() : nullptr;
}

void ReactionDiaryScreen::ShowDateTime() {
    // Shows the first ten characters of the same text that SaveAsync stores whole under "date".
    if (m_textInputDate) m_textInputDate->SetText(HString::ToDateTimeToA(m_dateInput).substr(0, 10));
    if (m_textInputTime) m_textInputTime->SetText(ScreenText::AmPmTime(m_dateInput));
}

// Toggles that are off, gone, or not named prefix plus number are passed over: with BtnSelTG1-1
// and BtnSelTG1-5 on and BtnSelTG1-2 off, the result is {1, 5}.
std::vector<int> ReactionDiaryScreen::ChosenNumbers(const ToggleButtonSelector* a_group,
                                                    const char* a_szPrefix) const {
    std::vector<int> numbers;
    if (!a_group) return numbers;
    for (const engine::Ref<ToggleButton>& ref : a_group->ToggleButtons) {
        const ToggleButton* toggle = ref.Get();
        if (!toggle || !toggle->On()) continue;
        if (const std::optional<int> n = reaction_record::Number(toggle->object().name(), a_szPrefix))
            numbers.push_back(*n);
    }
    return numbers;
}

void ReactionDiaryScreen::TurnOn(ToggleButtonSelector* a_group, const std::string& a_strName) {
    if (!a_group) return;
    for (size_t i = 0; i < a_group->ToggleButtons.size(); ++i) {
        ToggleButton* toggle = a_group->ToggleButtons[i].Get();
        if (!toggle || toggle->object().name() != a_strName) continue;
        // In a multi-select group the toggle is switched by itself and the others keep their
        // state; otherwise the choice goes through the group, which takes the index and not the
        // toggle.
        if (a_group->MultiSelect)
            toggle->SetButtonOn(true);
        else
            a_group->Select(static_cast<int>(i), true);
        return;
    }
    // Reached only when the group exists but no toggle in it has the name; a null group returns
    // earlier without a warning.
    engine::Log::Warning("ReactionDiaryScreen: the record names no toggle " + a_strName);
}

void ReactionDiaryScreen::OnBtnInputDate() { Pick(PopupDatePicker::PickerType::DATE); }

void ReactionDiaryScreen::OnBtnInputTime() { Pick(PopupDatePicker::PickerType::TIME); }

// Date and time share m_dateInput: the picker starts from it and its answer replaces the whole
// value, after which UpdateView refreshes the page.
void ReactionDiaryScreen::Pick(PopupDatePicker::PickerType a_type) {
    const engine::Ref<ReactionDiaryScreen> self(this);
    DiaryEditor::PickDateTime(engine::Ref<engine::Component>(this), m_dateInput, a_type,
                              [self](const DateTime& a_dt) {
                                  if (ReactionDiaryScreen* v = self.Get()) {
                                      v->m_dateInput = a_dt;
                                      v->UpdateView();
                                  }
                              });
}

// The parameters are taken by value because the coroutine goes on after its caller has returned.
engine::Task<void> ReactionDiaryScreen::SaveAsync(int a_nType,
                                                  std::vector<std::pair<std::string, std::string>> a_fields,
                                                  std::string a_strPhotoField, std::string a_strNext) {
    // Held from here on: a second Done during the uploads would write a second record and send the photos
    // again.
    if (!m_editor.BeginSave(false)) co_return;
    const engine::Ref<ReactionDiaryScreen> self(this);
    auto uploading = m_photos.UploadAsync();
    const std::optional<PhotoAttachmentList::Addresses> photos = co_await std::move(uploading);
    // Ends before a record is created or changed; the members used below need the screen to be
    // alive still.
    if (!photos || !self.Get()) co_return;
    m_editor.CloseTimeline();
    const std::shared_ptr<DBFever> diary = AppData::current().dbFever;
    // An existing record is changed in place. A new one comes from the diary, and without a diary
    // there is none.
    HKeyValueDataNode::Ptr record = m_dataCur ? m_dataCur : (diary ? diary->NewMDDataItem(a_nType) : nullptr);
    if (!record) {
        // Gives the flag back so that Done can be pressed again after the failure message.
        m_editor.EndSave();
        DiaryEditor::WriteFailed();
        co_return;
    }
    for (auto& [name, value] : a_fields) record->SetChild(name, std::move(value));
    // Photos and date are set after a_fields, so they win over an entry of the same name there.
    record->SetChild(a_strPhotoField, photos->Joined());
    record->SetChild("date", HString::ToDateTimeToA(m_dateInput));
    auto writing = m_editor.WriteAsync(record, engine::Ref<engine::Component>(this));
    const bool written = co_await std::move(writing);
    // The screen may have been destroyed during the write, so from here on it is reached only
    // through v.
    ReactionDiaryScreen* v = self.Get();
    if (!written || !v) co_return;
    // A newly created record becomes the current one, so a later save or delete would act on it
    // and not on another new row.
    v->m_dataCur = record;
    v->m_editor.AnswerUpdated();
    Navigation* nav = Navigation::current();
    if (nav) nav->ShowToast(Language::GetString("VIEW_INPUT_VACCINE_TEXT10"), 3.0f);
    if (nav && !v->m_editor.FromTimeline()) nav->PushView(a_strNext);
    // From the timeline the close pushes a fresh one.
    v->Close();
    // The record is kept without those photos; the parent learns why they are missing.
    if (photos->failed > 0) DiaryEditor::Refuse("ATT_FILE_UPLOAD_FAILED");
}

void ReactionDiaryScreen::OnBtnTrash() {
    // An entry that was never saved has nothing to delete, and a running save must finish first.
    if (!m_dataCur || m_editor.IsSaving()) return;
    const engine::Ref<ReactionDiaryScreen> self(this);
    DiaryEditor::ConfirmDelete(engine::Ref<engine::Component>(this), [self] {
        if (ReactionDiaryScreen* v = self.Get()) engine::Spawn(v->DeleteAsync());
    });
}

engine::Task<void> ReactionDiaryScreen::DeleteAsync() {
    // Checked again because time passes while the confirmation is open. The record is tested
    // first, so the saving flag is not taken when there is nothing to delete.
    if (!m_dataCur || !m_editor.BeginSave(false)) co_return;
    const engine::Ref<ReactionDiaryScreen> self(this);
    auto deleting = m_editor.DeleteAsync(m_dataCur, engine::Ref<engine::Component>(this));
    const bool deleted = co_await std::move(deleting);
    ReactionDiaryScreen* v = self.Get();
    // A failed delete leaves the screen open with its record.
    if (!deleted || !v) co_return;
    v->m_editor.AnswerUpdated();
    v->Close();
}

void ReactionDiaryScreen::OnBtnBack() { Close(); }

void ReactionDiaryScreen::Close() { m_editor.Close(ViewComponent.Get()); }

}  // namespace vesko
