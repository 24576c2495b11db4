/*
 * Runs an editable line or block of text: selection gives it focus, each update while selected
 * applies the frame's input, and losing selection, submitting or being disabled ends the editing.
 * Typed characters pass the built-in validation and then the added validators, while text set from
 * code is only cut to the character limit. The stored text is the single source; the label and the
 * placeholder are derived from it in UpdateLabel, which must follow every change. Listeners may
 * move the selection from inside a callback, so the focus flag is changed before others are told.
 */
#include "platform/engine/ui/InputField.h"

#include <algorithm>

#include "platform/engine/Registry.h"
#include "platform/engine/ui/EventSystem.h"
#include "platform/engine/ui/Input.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/TextEditing.h"
#include "platform/engine/ui/Utf8.h"

namespace vesko::engine {

namespace {

bool IsDigit(char32_t c) { return c >= U'0' && c <= U'9'; }
bool IsAsciiLetter(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }

// Returns the character to insert, possibly a replaced one, or 0 to refuse it. The text is the
// content before the insertion.
char32_t Validate(InputField::CharacterValidation a_v, const std::string& a_text, int a_nIndex,
                  char32_t a_c) {
    using V = InputField::CharacterValidation;
    const std::u32string t = DecodeUtf8(a_text);
    switch (a_v) {
        case V::None:
            return a_c;
        case V::Integer:
        case V::Decimal: {
            if (IsDigit(a_c)) return a_c;
            // A minus is taken only at the very start and only once.
            if (a_c == U'-' && a_nIndex == 0 && t.find(U'-') == std::u32string::npos) return a_c;
            // A comma is stored as a point, and one separator is allowed in all: a comma typed
            // after "12" gives "12.", while after "1.2" it is refused.
            if (a_v == V::Decimal && (a_c == U'.' || a_c == U',') &&
                t.find_first_of(U".,") == std::u32string::npos)
                return U'.';
            return 0;
        }
        case V::Alphanumeric:
            return IsDigit(a_c) || IsAsciiLetter(a_c) ? a_c : 0;
        case V::Name:
            // Everything beyond ASCII passes, so accented and non-Latin letters are accepted
            // without a table of letters.
            return IsAsciiLetter(a_c) || a_c > 0x7F || a_c == U' ' || a_c == U'\'' ? a_c : 0;
        case V::EmailAddress: {
            static constexpr std::u32string_view kAllowed = U"!#$%&'*+-/=?^_`{|}~.";
            if (IsDigit(a_c) || IsAsciiLetter(a_c) || kAllowed.find(a_c) != std::u32string_view::npos)
                return a_c;
            if (a_c == U'@' && t.find(U'@') == std::u32string::npos) return a_c;
            return 0;
        }
    }
    return a_c;
}

}  // namespace

// Copies the settings, the text and the event members, but not focus or added validators: a copy
// starts out unfocused with the caret at the end of its text. A new member must be added to this
// list, or copies will get its default.
InputField::InputField(const InputField& a_other)
    : Selectable(a_other),
      UpdateSelectedHandler(a_other),
      m_strText(a_other.m_strText),
      m_nCharacterLimit(a_other.m_nCharacterLimit),
      m_contentType(a_other.m_contentType),
      m_lineType(a_other.m_lineType),
      m_characterValidation(a_other.m_characterValidation),
      m_bReadOnly(a_other.m_bReadOnly),
      m_textComponent(a_other.m_textComponent),
      m_placeholder(a_other.m_placeholder),
      m_onValueChanged(a_other.m_onValueChanged),
      m_onEndEdit(a_other.m_onEndEdit),
      m_nCaret(TextEditing::Length(a_other.m_strText)) {}

Text* InputField::textComponent() const { return m_textComponent.Get(); }

// The new label is filled at once; the former one keeps the text it last showed.
void InputField::SetTextComponent(Text* a_text) {
    m_textComponent.Reset(a_text);
    UpdateLabel();
}

Graphic* InputField::placeholder() const { return m_placeholder.Get(); }

void InputField::SetPlaceholder(Graphic* a_graphic) {
    m_placeholder.Reset(a_graphic);
    UpdateLabel();
}

void InputField::SetTextWithoutNotify(std::string a_text) {
    // A limit of 0 means none. The cut is made on decoded characters, not bytes, so a multi-byte
    // character is not split: limit 3 on four two-byte letters keeps three letters, six bytes.
    if (m_nCharacterLimit > 0) {
        std::u32string t = DecodeUtf8(a_text);
        if (static_cast<int>(t.size()) > m_nCharacterLimit)
            a_text = EncodeUtf8(t.substr(0, m_nCharacterLimit));
    }
    m_strText = std::move(a_text);
    // During editing the caret stays where it was unless the text became too short; without focus
    // it goes to the end.
    m_nCaret = std::min(m_nCaret, TextEditing::Length(m_strText));
    if (!m_bFocused) m_nCaret = TextEditing::Length(m_strText);
    UpdateLabel();
}

void InputField::SetText(std::string a_text) {
    const std::string before = m_strText;
    SetTextWithoutNotify(std::move(a_text));
    // Compared after the cut, so with limit 3 and text "abc", setting "abcd" raises no event.
    if (m_strText != before) m_onValueChanged.Invoke(m_strText);
}

void InputField::SetCharacterLimit(int a_n) {
    m_nCharacterLimit = std::max(0, a_n);
    // Setting the present text again applies the new limit, and listeners hear of it only if
    // something was cut off.
    SetText(m_strText);
}

// Affects masking and later typing; the text already present is not validated again.
void InputField::SetContentType(ContentType a_type) {
    m_contentType = a_type;
    UpdateLabel();
}

InputField::CharacterValidation InputField::characterValidation() const {
    switch (m_contentType) {
        case ContentType::IntegerNumber:
        case ContentType::Pin:
            return CharacterValidation::Integer;
        case ContentType::DecimalNumber:
            return CharacterValidation::Decimal;
        case ContentType::Alphanumeric:
            return CharacterValidation::Alphanumeric;
        case ContentType::Name:
            return CharacterValidation::Name;
        case ContentType::EmailAddress:
            return CharacterValidation::EmailAddress;
        // The stored validation counts only for Custom; the other types imply their own, or none.
        case ContentType::Custom:
            return m_characterValidation;
        default:
            return CharacterValidation::None;
    }
}

int InputField::AddValidator(Validator a_validator) {
    const int id = m_nNextValidator++;
    m_validators.emplace_back(id, std::move(a_validator));
    return id;
}

void InputField::RemoveValidator(int a_id) {
    std::erase_if(m_validators, [a_id](const auto& v) { return v.first == a_id; });
}

// Each validator receives what the one before it returned, so they can replace a character in
// turn, and a 0 from any of them ends the chain.
char32_t InputField::Accept(const std::string& a_text, int a_nIndex, char32_t a_c) const {
    a_c = Validate(characterValidation(), a_text, a_nIndex, a_c);
    const auto chain = m_validators;  // a validator may add or remove validators
    for (const auto& [id, fn] : chain) {
        // A validator that ended the editing (a move to the next field) ends the frame's typing too.
        if (a_c == 0 || !m_bFocused) return 0;
        a_c = fn(a_text, a_nIndex, a_c);
    }
    // Checked once more because the last validator may also have ended the editing.
    return m_bFocused ? a_c : 0;
}

void InputField::ActivateInputField() {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    EventSystem* es = EventSystem::current();
    // Selecting this object calls OnSelect, which enters this method again and does the focusing.
    // The alreadySelecting test keeps that inner call from starting another selection.
    if (es && es->currentSelectedGameObject() != &object() && !es->alreadySelecting()) {
        es->SetSelectedGameObject(&object());  // comes back through OnSelect
        // The inner call has then done the work. If it did not focus the field, the code below
        // does so directly.
        if (m_bFocused) return;
    }
    if (m_bFocused) return;
    m_bFocused = true;
    m_nCaret = TextEditing::Length(m_strText);
    UpdateLabel();
}

void InputField::DeactivateInputField() {
    if (!m_bFocused) return;
    // Cleared before the event, so a listener that deactivates the field again, directly or by
    // changing the selection, returns at the top and the end of editing is told once.
    m_bFocused = false;
    UpdateLabel();
    m_onEndEdit.Invoke(m_strText);
}

void InputField::OnSelect() {
    Selectable::OnSelect();
    ActivateInputField();
}

void InputField::OnDeselect() {
    // Editing ends before the base class handles the deselection, so onEndEdit listeners run
    // first.
    DeactivateInputField();
    Selectable::OnDeselect();
}

void InputField::OnUpdateSelected() {
    if (!m_bFocused || m_bReadOnly) return;
    Input* in = Input::Current();
    if (!in) return;
    // Apply edits the text and caret in place, so a copy is needed to tell whether anything
    // changed. However many characters a frame brings, there is one value event.
    const std::string before = m_strText;
    const auto result = TextEditing::Apply(
        m_strText, m_nCaret, *in, m_lineType == LineType::MultiLineNewline, m_nCharacterLimit,
        [this](const std::string& t, int i, char32_t c) { return Accept(t, i, c); });
    if (m_strText != before) {
        UpdateLabel();
        m_onValueChanged.Invoke(m_strText);
    }
    // Comes after the value event, so listeners get the final text as a change before they get it
    // as the end of editing.
    if (result.submitted) {
        DeactivateInputField();
        EventSystem* es = EventSystem::current();
        // An onEndEdit listener may already have selected the next field; only a selection still
        // on this object is cleared. The OnDeselect that follows finds the focus gone and raises
        // nothing.
        if (es && es->currentSelectedGameObject() == &object()) es->SetSelectedGameObject(nullptr);
    }
}

void InputField::OnEnable() {
    Selectable::OnEnable();
    UpdateLabel();
}

void InputField::OnDisable() {
    // Disabling a field in the middle of editing still raises onEndEdit with the text so far.
    DeactivateInputField();
    Selectable::OnDisable();
}

void InputField::UpdateLabel() {
    if (Text* t = m_textComponent.Get()) {
        const bool masked = m_contentType == ContentType::Password || m_contentType == ContentType::Pin;
        // What is typed shows as typed, and caret positions count in the typed text.
        t->SetSupportRichText(false);
        // Only the label is masked, with one asterisk for each unit that Length counts, so caret
        // positions fit it too; the stored text and the events carry the real characters.
        t->SetText(masked ? std::string(static_cast<size_t>(TextEditing::Length(m_strText)), '*')
                          : m_strText);
    }
    // The placeholder depends on the text alone: it stays visible in a focused field until
    // something is typed.
    if (Graphic* p = m_placeholder.Get()) p->SetEnabled(m_strText.empty());
}

void InputField::DescribeKind(KindBuilder<InputField>& a_b) {
    a_b.Base<Selectable>()
        .Field("text", &InputField::m_strText)
        .Field("characterLimit", &InputField::m_nCharacterLimit)
        .Field("contentType", &InputField::m_contentType)
        .Field("lineType", &InputField::m_lineType)
        .Field("characterValidation", &InputField::m_characterValidation)
        .Field("readOnly", &InputField::m_bReadOnly)
        .Field("textComponent", &InputField::m_textComponent)
        .Field("placeholder", &InputField::m_placeholder)
        .Field("onValueChanged", &InputField::m_onValueChanged)
        .Field("onEndEdit", &InputField::m_onEndEdit)
        .Method("ActivateInputField", &InputField::ActivateInputField)
        .Method("DeactivateInputField", &InputField::DeactivateInputField);
}

}  // namespace vesko::engine
