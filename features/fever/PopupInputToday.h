#pragma once

#include <string>

#include "features/fever/NotePopup.h"
#include "framework/ui/pickers/PopupPicker.h"

namespace vesko {

// The daily note: a kind from "arrMemoText" (item 0 never offered), a free text and the time it refers to,
// written as a note record of kind 4. It shows an existing note read-only, with a modify mode and a delete.
// Its time picker takes any time; the save refuses a future one.
class PopupInputToday : public NotePopup<PopupInputToday> {
public:
    PopupInputToday() = default;
    PopupInputToday(const PopupInputToday& a_other) : NotePopup(a_other) {}

    void OnInit() override;
    void InitView();
    void UpdateView();
    void InputEnable(bool a_bEnabled);
    void OnBtnSave();
    void OnBtnDate();
    void OnBtnTime();
    void OnBtnWhat();

    int m_nSelMemoType = -1;
    PopupPicker::ItemList m_ltPickerItems;

private:
    engine::Task<void> SaveTask();
};

}  // namespace vesko
