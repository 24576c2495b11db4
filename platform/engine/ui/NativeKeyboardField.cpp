/*
 * Ties a text, its caret and an editing flag to the selection, the device keyboard and two label
 * components. Being selected leads to BeginEdit, which opens the keyboard for this object; while
 * editing, OnUpdateSelected passes the current input to TextEditing; losing the selection,
 * submitting, disabling or calling EndEdit closes it again. Changes made by typing or SetText
 * refresh the labels before the value event, so its listeners find the labels up to date.
 */
#include "platform/engine/ui/NativeKeyboardField.h"

#include "platform/engine/Registry.h"
#include "platform/engine/ui/EventSystem.h"
#include "platform/engine/ui/Input.h"
#include "platform/engine/ui/NativeKeyboard.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/TextEditing.h"
#include "platform/engine/ui/UiSystem.h"

namespace vesko::engine {

// A member missing from this list keeps its default in the copy. The caret may stay 0, since
// BeginEdit moves it to the end of the text before typing uses it.
NativeKeyboardField::NativeKeyboardField(const NativeKeyboardField& a_other)
    : Selectable(a_other),
      UpdateSelectedHandler(a_other),
      m_strText(a_other.m_strText),
      m_strPlaceholder(a_other.m_strPlaceholder),
      m_nKeyboardType(a_other.m_nKeyboardType),
      m_nCharacterLimit(a_other.m_nCharacterLimit),
      m_textComponent(a_other.m_textComponent),
      m_placeholderComponent(a_other.m_placeholderComponent),
      m_onBeginEdit(a_other.m_onBeginEdit),
      m_onValueChanged(a_other.m_onValueChanged),
      m_onEndEdit(a_other.m_onEndEdit) {}

Text* NativeKeyboardField::textComponent() const { return m_textComponent.Get(); }

void NativeKeyboardField::SetTextComponent(Text* a_text) {
    m_textComponent.Reset(a_text);
    UpdateLabel();
}

Text* NativeKeyboardField::placeholderComponent() const { return m_placeholderComponent.Get(); }

void NativeKeyboardField::SetPlaceholderComponent(Text* a_text) {
    m_placeholderComponent.Reset(a_text);
    UpdateLabel();
}

void NativeKeyboardField::SetText(std::string a_text) {
    // Writing back the same text from a value listener stops here instead of raising the event
    // again.
    if (m_strText == a_text) return;
    m_strText = std::move(a_text);
    m_nCaret = TextEditing::Length(m_strText);
    UpdateLabel();
    m_onValueChanged.Invoke(m_strText);
}

void NativeKeyboardField::SetPlaceholder(std::string a_text) {
    m_strPlaceholder = std::move(a_text);
    UpdateLabel();
}

void NativeKeyboardField::SetKeyboardType(int a_n) { m_nKeyboardType = a_n >= 0 && a_n <= 6 ? a_n : 0; }

void NativeKeyboardField::Select() {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    EventSystem* es = EventSystem::current();
    // EndEdit called from code leaves the field selected, so selecting it once more has to resume
    // editing directly.
    if (es && es->currentSelectedGameObject() == &object()) {
        BeginEdit();
        return;
    }
    Selectable::Select();
}

void NativeKeyboardField::BeginEdit() {
    if (m_bEditing) return;
    // Set before the keyboard opens and the listeners run, so that a nested call returns at the
    // guard above.
    m_bEditing = true;
    m_nCaret = TextEditing::Length(m_strText);
    if (UiSystem* ui = UiSystem::Current()) ui->keyboard().Open(&object());
    m_onBeginEdit.Invoke(m_strText);
}

void NativeKeyboardField::EndEdit() {
    if (!m_bEditing) return;
    // Cleared first, so that a deselection caused by a listener does not raise the end event a
    // second time.
    m_bEditing = false;
    if (UiSystem* ui = UiSystem::Find()) ui->keyboard().Close(&object());
    m_onEndEdit.Invoke(m_strText);
}

void NativeKeyboardField::OnSelect() {
    Selectable::OnSelect();
    if (isActiveAndEnabled() && IsInteractable()) BeginEdit();
}

void NativeKeyboardField::OnDeselect() {
    EndEdit();
    Selectable::OnDeselect();
}

void NativeKeyboardField::OnUpdateSelected() {
    if (!m_bEditing) return;
    Input* in = Input::Current();
    if (!in) return;
    // Apply edits the text in place. Comparing with the old content keeps a mere caret move from
    // raising a value event.
    const std::string before = m_strText;
    const auto result = TextEditing::Apply(m_strText, m_nCaret, *in, false, m_nCharacterLimit, {});
    if (m_strText != before) {
        UpdateLabel();
        m_onValueChanged.Invoke(m_strText);
    }
    if (result.submitted) {
        EndEdit();
        EventSystem* es = EventSystem::current();
        // An end listener may already have selected another field, and that selection must stay.
        if (es && es->currentSelectedGameObject() == &object()) es->SetSelectedGameObject(nullptr);
    }
}

void NativeKeyboardField::OnEnable() {
    Selectable::OnEnable();
    UpdateLabel();
}

void NativeKeyboardField::OnDisable() {
    // Disabling counts as an end of editing: the keyboard closes and the end listeners get the
    // text as it stands.
    EndEdit();
    Selectable::OnDisable();
}

void NativeKeyboardField::UpdateLabel() {
    const bool empty = m_strText.empty();
    Text* label = m_textComponent.Get();
    Text* placeholder = m_placeholderComponent.Get();
    // What is typed shows as typed, and caret positions count in the typed text.
    if (label) label->SetSupportRichText(false);
    if (placeholder) {
        // With its own component the placeholder is switched on and off by emptiness, and the
        // label takes the text even when empty.
        placeholder->SetText(m_strPlaceholder);
        placeholder->SetEnabled(empty);
        if (label) label->SetText(m_strText);
    } else if (label) {
        // One component serves both: with the placeholder "Name", an empty text shows "Name" and
        // the text "A" shows "A".
        label->SetText(empty ? m_strPlaceholder : m_strText);
    }
}

void NativeKeyboardField::DescribeKind(KindBuilder<NativeKeyboardField>& a_b) {
    a_b.Base<Selectable>()
        .Field("text", &NativeKeyboardField::m_strText)
        .Field("placeholder", &NativeKeyboardField::m_strPlaceholder)
        .Field("keyboardType", &NativeKeyboardField::m_nKeyboardType)
        .Field("characterLimit", &NativeKeyboardField::m_nCharacterLimit)
        .Field("textComponent", &NativeKeyboardField::m_textComponent)
        .Field("placeholderComponent", &NativeKeyboardField::m_placeholderComponent)
        .Field("onBeginEdit", &NativeKeyboardField::m_onBeginEdit)
        .Field("onValueChanged", &NativeKeyboardField::m_onValueChanged)
        .Field("onEndEdit", &NativeKeyboardField::m_onEndEdit)
        .Method("Select", &NativeKeyboardField::Select)
        .Method("EndEdit", &NativeKeyboardField::EndEdit);
}

}  // namespace vesko::engine
