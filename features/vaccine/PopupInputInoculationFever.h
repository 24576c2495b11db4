#pragma once

#include <string>

#include "app/core/pickers/TempWheelPicker.h"
#include "features/fever/EnteredTemp.h"
#include "features/fever/NotePopup.h"

namespace vesko {

// A short note of a temperature measured after a vaccination (a note record of kind 102): the temperature
// as text with its unit, the time and a memo. No reading, no episode, no warning. An existing note opens
// read-only, its temperature still changeable with the wheels; Modify makes it editable.
class PopupInputInoculationFever : public NotePopup<PopupInputInoculationFever> {
public:
    static constexpr float kMinTempC = 30.0f;
    static constexpr float kReadModeLess = 100.f;
    static constexpr const char* KIND = "102";

    PopupInputInoculationFever() = default;
    PopupInputInoculationFever(const PopupInputInoculationFever& a_other) : NotePopup(a_other) {}

    void OnInit() override;
    void InitView();
    void UpdateView();
    void InputEnable(bool a_bEnabled);
    void OnBtnSave();
    void OnBtnDate();
    void OnBtnTime();
    void OnBtnInputTemp();
    void OnBtnReadNFC();

    // The temperature set here or the note's, without its unit; empty while none.
    const std::string& TempText() const { return m_temp.value(); }
    // The temperature set here or the note's; its unit is shown with it when the text is a number of the
    // user's unit.
    void SetTempText(const std::string& a_strText, bool a_bUserUnit = true);

    TempWheelPicker m_colTempItems;
    EnteredTemp m_temp;

private:
    engine::Task<void> SaveTask();
};

}  // namespace vesko
