#pragma once

#include <optional>
#include <string>
#include <vector>

#include "framework/core/data/HParams.h"
#include "framework/core/dispatch/HRunnable.h"
#include "framework/ui/widgets/HDicObject.h"
#include "platform/engine/Ref.h"

namespace vesko {

class HPopup;
class ToggleButton;

namespace engine {
class NativeKeyboardField;
}

// The popup that asks for one to five lines of text: a title, a message, the input rows with placeholders,
// initial texts and keyboard kinds, an optional check box, OK and Cancel. It answers once through the
// callback in its bag ("Callback") with the texts of every shown row, and then closes itself wherever it
// stands in the popup stack, so a popup the callback opens stays open. The back key closes it without an
// answer.
//
// A row is set up only when it has a non-empty placeholder; a row without one keeps the template's
// placeholder, keyboard kind and text, but what is typed into it is still answered.
class PopupInputText : public HDicObject {
public:
    enum class ResultCode : int { OK = 0, Cancel = 1 };
    // (code, the text of each shown row in row order, the popup's bag with the opener's keys).
    using Callback = HRunnable::FuncT<ResultCode, std::vector<std::string>, const HParams&>;
    // Initial texts per row; none leaves a row as the template has it.
    using InitialTexts = std::vector<std::optional<std::string>>;
    // Keyboard kinds per row, the native-keyboard field's codes: 0 default, 1 ASCII, 2 numbers and
    // punctuation, 3 URL, 4 number pad, 5 phone pad, 6 e-mail.
    using KeyboardTypes = std::vector<int>;

    static constexpr int kMaxRows = 5;
    // The first field is selected this long after the popup set itself up, when the bag asks for it.
    static constexpr double kActivateDelaySeconds = 0.2;

    // The input rows, in order; each holds one native-keyboard field. The template holds kMaxRows.
    std::vector<engine::Ref<engine::Object>> InputGroups;
    engine::Ref<HPopup> ViewComponent;
    HParams Params;
    Callback m_cb;
    std::vector<std::string> m_strInputTexts;
    // The fields that were set up, by row; the other slots are empty.
    std::vector<engine::Ref<engine::NativeKeyboardField>> m_inputFields;
    bool m_bCheckEnable = false;

    PopupInputText() = default;
    // A copy keeps the editor's settings; bag and callback come with the push.
    PopupInputText(const PopupInputText& a_other)
        : HDicObject(a_other), InputGroups(a_other.InputGroups), ViewComponent(a_other.ViewComponent) {}

    void OnInit();
    void OnBtnOK();
    void OnBtnCancel();
    // True: the navigation pops the popup; no answer.
    bool OnBtnEscape() { return true; }
    bool IsAnswered() const { return m_bAnswered; }
    // "InputFieldCount" clamped into 1 .. kMaxRows.
    static int RowCount(int a_nInputFieldCount);

    void Awake() override;
    void Start() override;

private:
    // The text of the first native-keyboard field below each shown row.
    void CollectTexts();
    void Answer(ResultCode a_code);
    engine::NativeKeyboardField* FieldOfRow(size_t a_nRow) const;

    engine::Ref<ToggleButton> m_checkButton;
    bool m_bAnswered = false;
};

}  // namespace vesko
