#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Ref.h"
#include "platform/engine/UIEvent.h"
#include "platform/engine/ui/Selectable.h"

namespace vesko::engine {

class Text;

// The engine's text field: typed text goes into it while it has the focus (it is the selected object). Each
// typed character passes the content type's check and then the chain of validators; a validator gets the
// text, the character index and the added character and answers the character to insert, or the null
// character to refuse it. The value-changed event follows every change; end-edit follows losing the focus or
// enter in a field that does not take line feeds.
class InputField : public Selectable, public UpdateSelectedHandler {
public:
    enum class ContentType {
        Standard = 0,
        Autocorrected = 1,
        IntegerNumber = 2,
        DecimalNumber = 3,
        Alphanumeric = 4,
        Name = 5,
        EmailAddress = 6,
        Password = 7,
        Pin = 8,
        Custom = 9
    };
    enum class LineType { SingleLine = 0, MultiLineSubmit = 1, MultiLineNewline = 2 };
    enum class CharacterValidation {
        None = 0,
        Integer = 1,
        Decimal = 2,
        Alphanumeric = 3,
        Name = 4,
        EmailAddress = 5
    };
    using Validator =
        std::function<char32_t(const std::string& a_text, int a_nCharIndex, char32_t a_addedChar)>;

    InputField() = default;
    // A copy takes the settings and the persistent listeners; validators and focus belong to the instance.
    InputField(const InputField& a_other);

    const std::string& text() const { return m_strText; }
    void SetText(std::string a_text);
    void SetTextWithoutNotify(std::string a_text);
    int characterLimit() const { return m_nCharacterLimit; }
    void SetCharacterLimit(int a_n);
    ContentType contentType() const { return m_contentType; }
    void SetContentType(ContentType a_type);
    LineType lineType() const { return m_lineType; }
    void SetLineType(LineType a_type) { m_lineType = a_type; }
    bool multiLine() const { return m_lineType != LineType::SingleLine; }
    CharacterValidation characterValidation() const;
    void SetCharacterValidation(CharacterValidation a_v) { m_characterValidation = a_v; }
    bool readOnly() const { return m_bReadOnly; }
    void SetReadOnly(bool a_b) { m_bReadOnly = a_b; }
    Text* textComponent() const;
    void SetTextComponent(Text* a_text);
    Graphic* placeholder() const;
    void SetPlaceholder(Graphic* a_graphic);
    int caretPosition() const { return m_nCaret; }

    UIEvent<std::string>& onValueChanged() { return m_onValueChanged; }
    UIEvent<std::string>& onEndEdit() { return m_onEndEdit; }

    // The validator chain, run in the order added.
    int AddValidator(Validator a_validator);
    void RemoveValidator(int a_id);
    size_t validatorCount() const { return m_validators.size(); }

    bool isFocused() const { return m_bFocused; }
    // Gives it the focus (selects it).
    void ActivateInputField();
    // Ends editing: the focus goes and end-edit is raised.
    void DeactivateInputField();

    void OnSelect() override;
    void OnDeselect() override;
    void OnUpdateSelected() override;
    void OnEnable() override;
    void OnDisable() override;

    static void DescribeKind(KindBuilder<InputField>& a_b);

private:
    char32_t Accept(const std::string& a_text, int a_nIndex, char32_t a_c) const;
    void UpdateLabel();

    std::string m_strText;
    int m_nCharacterLimit = 0;
    ContentType m_contentType = ContentType::Standard;
    LineType m_lineType = LineType::SingleLine;
    CharacterValidation m_characterValidation = CharacterValidation::None;
    bool m_bReadOnly = false;
    Ref<Text> m_textComponent;
    Ref<Graphic> m_placeholder;
    UIEvent<std::string> m_onValueChanged;
    UIEvent<std::string> m_onEndEdit;
    std::vector<std::pair<int, Validator>> m_validators;
    int m_nNextValidator = 1;
    bool m_bFocused = false;
    int m_nCaret = 0;
};

}  // namespace vesko::engine
