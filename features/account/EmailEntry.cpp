/*
 * Joins a typed local part and a chosen domain into the e-mail entry of a form. Init must run
 * first, as it finds the widgets and wires the domain button; until then the getters return empty
 * texts and the setters do nothing. A press opens a picker, whose choice is written to the
 * button's text, or, for the last item, a text popup is opened to type the domain. The button's
 * text is the only place where the chosen domain is kept, so Domain reads it back from there.
 */
#include "features/account/EmailEntry.h"

#include <memory>
#include <utility>
#include <vector>

#include "framework/core/dispatch/HProcManager.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/widgets/HDicMark.h"
#include "platform/engine/Object.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/Text.h"

namespace vesko {

namespace {

// The handle is resolved only when the popup answers, since the text may be gone by then.
// Cancelling, or an answer without texts, leaves the domain as it was.
void AskTypedDomain(engine::Ref<engine::Text> a_domain) {
    Navigation* nav = Navigation::current();
    if (!nav) return;
    nav->PushPopupInputText(
        [a_domain](PopupInputText::ResultCode a_code, std::vector<std::string> a_texts, const HParams&) {
            engine::Text* domain = a_domain.Get();
            // Taken as typed: the address check decides.
            if (domain && a_code == PopupInputText::ResultCode::OK && !a_texts.empty())
                domain->SetText(a_texts[0]);
        },
        "", "", 1, {Language::GetString("direct_input")}, {}, Language::GetString("BTN_OK"),
        Language::GetString("BTN_CANCEL"), {}, false);
}

}  // namespace

// A widget that is not found leaves its handle empty. Without the button Init stops before the
// text lookup and the wiring, but the local part can still be used.
void EmailEntry::Init(HDicObject& a_screen) {
    if (HDicMark* mark = a_screen.DicMarks["InputField_Email"]) m_ifEmail.Reset(mark->inputField());
    engine::Button* button = a_screen.Buttons["BtnEmailCompany"];
    m_btnEmailCompany.Reset(button);
    if (!button) return;
    m_textEmailCompany.Reset(button->object().GetComponentInChildren<engine::Text>(true));
    // Holds "<", so the forms refuse it as no domain chosen.
    if (engine::Text* domain = m_textEmailCompany.Get(); domain && domain->text().empty())
        domain->SetText(Language::GetString("email_domain_choose"));
    // The entry lives as long as its screen.
    engine::Ref<HDicObject> screen(&a_screen);
    // The listener holds a plain pointer to the entry, so the screen's handle is checked before
    // the entry is touched. This works only while the entry lives at least as long as that screen.
    button->onClick().AddListener([this, screen] {
        if (screen.Get()) OnBtnEmailCompany();
    });
}

std::string EmailEntry::LocalPart() const {
    const engine::InputField* field = m_ifEmail.Get();
    return field ? field->text() : std::string();
}

std::string EmailEntry::Domain() const {
    const engine::Text* text = m_textEmailCompany.Get();
    return text ? text->text() : std::string();
}

void EmailEntry::SetLocalPart(const std::string& a_strText) {
    if (engine::InputField* field = m_ifEmail.Get()) field->SetText(a_strText);
}

void EmailEntry::SetDomain(const std::string& a_strText) {
    if (engine::Text* text = m_textEmailCompany.Get()) text->SetText(a_strText);
}

// The list "x,,y" with the current domain "y" gives x as 0, y as 1 and checked, and the direct
// item as 2. Indices come from the number of items so far, so empty pieces leave no gaps.
PopupPicker::ItemList EmailEntry::BuildItems(const std::string& a_strList, const std::string& a_strCurrent,
                                             const std::string& a_strDirectInput) {
    PopupPicker::ItemList items;
    size_t start = 0;
    // The comparison includes the size, so the last piece is handled like the others. An empty
    // list runs once, adds nothing and ends with start one past the size.
    while (start <= a_strList.size()) {
        size_t end = a_strList.find(',', start);
        if (end == std::string::npos) end = a_strList.size();
        std::string piece = a_strList.substr(start, end - start);
        if (!piece.empty()) {
            // Compared before the piece is moved into the item.
            const bool check = piece == a_strCurrent;
            items.push_back(std::make_shared<PopupPicker::PopupPickerItem>(static_cast<int>(items.size()),
                                                                           std::move(piece), check));
        }
        start = end + 1;
    }
    items.push_back(std::make_shared<PopupPicker::PopupPickerItem>(static_cast<int>(items.size()),
                                                                   a_strDirectInput, false));
    return items;
}

// The list is built on the first press, with the language and the domain of that moment, and
// reused on later presses.
void EmailEntry::OnBtnEmailCompany() {
    Navigation* nav = Navigation::current();
    if (!nav) return;
    if (m_ltEmailItems.empty())
        m_ltEmailItems =
            BuildItems(Language::GetString("_list_email"), Domain(), Language::GetString("direct_input"));
    // BuildItems appends the direct item even when the list is empty, so back() exists here and
    // its index marks the choice to type.
    const int directIndex = m_ltEmailItems.back()->Index;
    // The callback takes copies of the handle and the index and not the entry itself, so it does
    // not depend on the entry still being there.
    engine::Ref<engine::Text> domain = m_textEmailCompany;
    nav->PushPopupPicker(
        [domain, directIndex](PopupPicker::ResultCode a_code, const PopupPicker::ItemList& a_checked,
                              const HParams&) {
            if (a_code != PopupPicker::ResultCode::OK || a_checked.empty()) return;
            if (a_checked[0]->Index == directIndex) {
                // After the picker has gone.
                HProcManager::RunNextFrameOnMainThread([domain] { AskTypedDomain(domain); }, 1);
                return;
            }
            if (engine::Text* text = domain.Get()) text->SetText(a_checked[0]->Label);
        },
        m_ltEmailItems, 1, Language::GetString("txt_select"), false, 2);
}

}  // namespace vesko
