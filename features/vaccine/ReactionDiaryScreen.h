#pragma once

#include <string>
#include <utility>
#include <vector>

#include "features/vaccine/DiaryEditor.h"
#include "features/vaccine/PhotoAttachmentList.h"
#include "framework/core/data/DateTime.h"
#include "framework/core/data/HKeyValueDataNode.h"
#include "framework/ui/pickers/PopupDatePicker.h"
#include "framework/ui/screens/ScreenScript.h"
#include "platform/engine/Task.h"

namespace vesko {

class ToggleButtonSelector;
namespace engine {
class Button;
class Text;
}  // namespace engine

// What the two reaction diaries share: the editor bag ("DataItem", "From", "Callback"), the entered time
// with its date picker (a future date refused) and time picker (unchecked), the photos, the save that
// uploads new photos before the record is written, and the delete (the record only; photos already on the
// server stay). A save holds the editor's saving flag from the first upload on, so a second Done does
// nothing.
class ReactionDiaryScreen : public ScreenScript<HView> {
public:
    HKeyValueDataNode::Ptr m_dataCur;
    DateTime m_dateInput;
    PhotoAttachmentList m_photos;

    bool OnBtnEscape() override {
        OnBtnBack();
        return false;
    }
    virtual void UpdateView() = 0;

    void OnAddFileItem(engine::SpriteHandle a_sprPhoto, std::string a_strFilePath, bool a_bScrollTo) {
        m_photos.OnAddFileItem(std::move(a_sprPhoto), std::move(a_strFilePath), a_bScrollTo);
    }
    void ProcCallback(HParams a_param) { m_editor.Answer(std::move(a_param)); }
    void OnBtnInputDate();
    void OnBtnInputTime();
    void OnBtnTrash();
    void OnBtnAddFile() { m_photos.OnBtnAddFile(); }
    void OnBtnBack();
    virtual void OnBtnDone() = 0;

    bool IsSaving() const { return m_editor.IsSaving(); }
    ToggleButtonSelector* Group1() const { return m_tbselType01; }

protected:
    ReactionDiaryScreen() = default;
    ReactionDiaryScreen(const ReactionDiaryScreen& a_other) : ScreenScript(a_other) {}

    // Takes the bag, indexes the widgets, reads "DataItem", wires the buttons and binds the photo list.
    void OpenCommon(const char* a_szWho, float a_fScrollFactor);
    ToggleButtonSelector* Group(const char* a_szName);
    void ShowDateTime();
    // The numbers of the group's toggles that are on, in group order.
    std::vector<int> ChosenNumbers(const ToggleButtonSelector* a_group, const char* a_szPrefix) const;
    // Turns on the group's toggle of that name (a radio group selects it); a name outside the group turns
    // nothing on.
    static void TurnOn(ToggleButtonSelector* a_group, const std::string& a_strName);

    // Uploads the new photos, writes the fields and the photo field into the record (a new row of the type
    // when there is none), answers {UPDATED}, shows the toast and opens a_szNext (or, from the timeline, a
    // fresh timeline). Photos without an address are told once after the save.
    engine::Task<void> SaveAsync(int a_nType, std::vector<std::pair<std::string, std::string>> a_fields,
                                 std::string a_strPhotoField, std::string a_strNext);
    engine::Task<void> DeleteAsync();
    void Close();

    DiaryEditor m_editor;
    ToggleButtonSelector* m_tbselType01 = nullptr;
    engine::Button* m_btnTrash = nullptr;
    engine::Button* m_btnInputDate = nullptr;
    engine::Button* m_btnInputTime = nullptr;
    engine::Text* m_textInputDate = nullptr;
    engine::Text* m_textInputTime = nullptr;

private:
    void Pick(PopupDatePicker::PickerType a_type);
};

}  // namespace vesko
