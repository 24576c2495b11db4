/*
 * Turns Enter and Tab in a text field into a submit, using a character validator that is
 * registered only while the component is enabled. Awake must find the field first, since OnEnable
 * attaches the validator to it. On either key the validator optionally schedules the focus move,
 * then raises onSubmit and refuses the character.
 */
#include "framework/ui/widgets/HInputFieldExt.h"

#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/InputField.h"

namespace vesko {

using engine::InputField;

// Copies the settings only. The field reference, validator id and pending flag start fresh,
// because the registered validator captures the original's this pointer.
HInputFieldExt::HInputFieldExt(const HInputFieldExt& a_other)
    : HGameObject(a_other),
      onSubmit(a_other.onSubmit),
      MoveNextInputField(a_other.MoveNextInputField),
      NextInputField(a_other.NextInputField) {}

void HInputFieldExt::Awake() {
    HGameObject::Awake();
    inputField.Reset(object().GetComponent<InputField>());
    // Enter must reach the validator instead of ending the edit.
    if (MoveNextInputField && inputField) inputField->SetLineType(InputField::LineType::MultiLineNewline);
}

void HInputFieldExt::OnEnable() {
    InputField* field = inputField.Get();
    // A nonzero id means a validator is already registered; a second one would submit twice per
    // key.
    if (!field || m_nValidator) return;
    m_nValidator = field->AddValidator([this](const std::string& a_text, int a_nIndex, char32_t a_c) {
        return OnCheckForEnter(a_text, a_nIndex, a_c);
    });
}

void HInputFieldExt::OnDisable() {
    if (InputField* field = inputField.Get(); field && m_nValidator) field->RemoveValidator(m_nValidator);
    // Zero lets the next OnEnable register again.
    m_nValidator = 0;
    // The deactivation ended a pending move's frame task; a later Enter may move again.
    m_bOnNextInputField = false;
}

char32_t HInputFieldExt::OnCheckForEnter(const std::string&, int, char32_t a_addedChar) {
    if (a_addedChar != U'\t' && a_addedChar != U'\n') return a_addedChar;
    InputField* field = inputField.Get();
    if (MoveNextInputField && NextInputField) {
        if (field) field->DeactivateInputField();
        // The move is a frame task, which needs an active object, so its start waits for that. The
        // submit below does not wait for the move.
        WaitUntil([this] { return object().activeInHierarchy(); },
                  [this] { StartFrameTask(OnNextInputField()); });
    }
    onSubmit.Invoke(field ? field->text() : std::string());
    // The null character tells the field to insert nothing.
    return U'\0';
}

engine::FrameTask HInputFieldExt::OnNextInputField() {
    // A second Enter within the quarter second finds the flag set and starts no second move.
    if (m_bOnNextInputField) co_return;
    m_bOnNextInputField = true;
    co_await engine::Seconds{kNextFieldDelay};
    // Looked up after the delay, so a field destroyed meanwhile is skipped.
    if (InputField* next = NextInputField.Get()) next->ActivateInputField();
    m_bOnNextInputField = false;
}

VESKO_COMPONENT(HInputFieldExt, .Base<HGameObject>()
                                    .Field("onSubmit", &HInputFieldExt::onSubmit)
                                    .Field("MoveNextInputField", &HInputFieldExt::MoveNextInputField)
                                    .Field("NextInputField", &HInputFieldExt::NextInputField));

}  // namespace vesko
