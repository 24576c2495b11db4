#pragma once

#include <string>

#include "framework/ui/pickers/PopupPicker.h"
#include "platform/engine/Ref.h"

namespace vesko {

namespace engine {
class Button;
class InputField;
class Text;
}  // namespace engine
class HDicObject;

// The e-mail entry of the account forms: the local part typed into "InputField_Email", the domain chosen on
// "BtnEmailCompany" from the "_list_email" list (its text split at ",") or typed after its last item,
// "direct_input". The address is always local part + "@" + the domain button's text. The entry holds only
// weak handles, so its callbacks outlive nothing. Main thread only.
class EmailEntry {
public:
    // Looks the widgets up in the screen's index and wires the domain button.
    void Init(HDicObject& a_screen);

    std::string LocalPart() const;
    std::string Domain() const;
    void SetLocalPart(const std::string& a_strText);
    void SetDomain(const std::string& a_strText);
    std::string Address() const { return LocalPart() + "@" + Domain(); }

    // The domain button: the item list on the first press (kept for the life of the entry), the picker.
    void OnBtnEmailCompany();
    const PopupPicker::ItemList& items() const { return m_ltEmailItems; }

    // Items of the list text, one per non-empty piece, each checked when it equals a_strCurrent, then
    // a_strDirectInput with the index of the piece count.
    static PopupPicker::ItemList BuildItems(const std::string& a_strList, const std::string& a_strCurrent,
                                            const std::string& a_strDirectInput);

private:
    engine::Ref<engine::InputField> m_ifEmail;
    engine::Ref<engine::Button> m_btnEmailCompany;
    engine::Ref<engine::Text> m_textEmailCompany;
    PopupPicker::ItemList m_ltEmailItems;
};

}  // namespace vesko
