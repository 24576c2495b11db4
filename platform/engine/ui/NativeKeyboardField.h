#pragma once

#include <string>

#include "platform/engine/Ref.h"
#include "platform/engine/UIEvent.h"
#include "platform/engine/ui/Selectable.h"

namespace vesko::engine {

class Text;

// The platform's text field that types with the device keyboard: selecting it (by a tap or in code) opens the
// keyboard for it and begins editing; losing the selection or enter ends it. While it edits, typed text goes
// into it. It shows its text in its text component, and its placeholder (in the placeholder component, or in
// the text component when there is none) while the text is empty. The keyboard kind tells the device which
// keyboard to show: 0 default, 1 ASCII, 2 numbers and punctuation, 3 URL, 4 number pad, 5 phone pad, 6
// e-mail.
class NativeKeyboardField : public Selectable, public UpdateSelectedHandler {
public:
    NativeKeyboardField() = default;
    // A copy takes the settings and the persistent listeners, not the editing state.
    NativeKeyboardField(const NativeKeyboardField& a_other);

    const std::string& text() const { return m_strText; }
    void SetText(std::string a_text);
    const std::string& placeholder() const { return m_strPlaceholder; }
    void SetPlaceholder(std::string a_text);
    int keyboardType() const { return m_nKeyboardType; }
    void SetKeyboardType(int a_n);  // outside 0..6: the default keyboard
    int characterLimit() const { return m_nCharacterLimit; }
    void SetCharacterLimit(int a_n) { m_nCharacterLimit = a_n < 0 ? 0 : a_n; }
    Text* textComponent() const;
    void SetTextComponent(Text* a_text);
    Text* placeholderComponent() const;
    void SetPlaceholderComponent(Text* a_text);

    UIEvent<std::string>& onBeginEdit() { return m_onBeginEdit; }
    UIEvent<std::string>& onValueChanged() { return m_onValueChanged; }
    UIEvent<std::string>& onEndEdit() { return m_onEndEdit; }

    bool isEditing() const { return m_bEditing; }
    // Selects it, which opens the keyboard on it.
    void Select() override;
    void EndEdit();

    void OnSelect() override;
    void OnDeselect() override;
    void OnUpdateSelected() override;
    void OnEnable() override;
    void OnDisable() override;

    static void DescribeKind(KindBuilder<NativeKeyboardField>& a_b);

private:
    void BeginEdit();
    void UpdateLabel();

    std::string m_strText;
    std::string m_strPlaceholder;
    int m_nKeyboardType = 0;
    int m_nCharacterLimit = 0;
    Ref<Text> m_textComponent;
    Ref<Text> m_placeholderComponent;
    UIEvent<std::string> m_onBeginEdit;
    UIEvent<std::string> m_onValueChanged;
    UIEvent<std::string> m_onEndEdit;
    bool m_bEditing = false;
    int m_nCaret = 0;
};

}  // namespace vesko::engine
