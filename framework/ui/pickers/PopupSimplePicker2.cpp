/*
 * Builds radio rows whose taps only record a choice, which the OK button then answers. OnInit
 * fills the rows and their toggles, OnRowToggled keeps a single one on and stores its item, and
 * OnBtnOK reads that stored item.
 */
#include "framework/ui/pickers/PopupSimplePicker2.h"

#include "framework/ui/popups/PopupScript.h"
#include "framework/ui/screens/HPopup.h"
#include "framework/ui/widgets/ToggleButton.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/Text.h"

namespace vesko {

void PopupSimplePicker2::OnInit() {
    InitCommon();
    popup_script::Wire(*this, "BtnOK", &PopupSimplePicker2::OnBtnOK);

    engine::Ref<PopupSimplePicker2> self(this);
    for (size_t i = 0; i < m_listItems.size(); ++i) {
        engine::Object* row = AddRow();
        if (!row) break;
        ToggleButton* toggle = row->GetComponentInChildren<ToggleButton>(true);
        // Stored even when null, so that position i here always matches m_listItems[i];
        // OnRowToggled relies on this and skips the nulls.
        m_ltToggleButtons.emplace_back(toggle);
        for (engine::Text* text : row->GetComponentsInChildren<engine::Text>(true))
            text->SetText(m_listItems[i].Label);
        if (toggle)
            toggle->OnToggleChanged.AddListener([self, i](bool, ToggleButton*) {
                if (PopupSimplePicker2* s = self.Get()) s->OnRowToggled(i);
            });
    }
}

// The toggle's new state is ignored: tapping row 2 while it is on would switch it off, but the
// loop sets it on again, so a choice once made can be moved but not undone.
void PopupSimplePicker2::OnRowToggled(size_t a_nRow) {
    if (a_nRow >= m_listItems.size()) return;
    for (size_t i = 0; i < m_ltToggleButtons.size(); ++i)
        if (ToggleButton* toggle = m_ltToggleButtons[i].Get()) toggle->SetOn(i == a_nRow);
    m_selPickerItem = m_listItems[a_nRow];
}

void PopupSimplePicker2::OnBtnOK() {
    // m_selPickerItem stays empty until a row is toggled, so OK without a choice is answered as
    // Cancel.
    if (m_selPickerItem)
        Answer(ResultCode::OK, m_selPickerItem);
    else
        Answer(ResultCode::Cancel, std::nullopt);
}

VESKO_COMPONENT(PopupSimplePicker2, .Base<HDicObject>()
                                        .Field("ViewComponent", &PopupSimplePicker2::ViewComponent)
                                        .Field("_PickerObj", &PopupSimplePicker2::_PickerObj)
                                        .Method("OnInit", &PopupSimplePicker2::OnInit)
                                        .Method("OnBtnOK", &PopupSimplePicker2::OnBtnOK)
                                        .Method("OnBtnClose", &PopupSimplePicker2::OnBtnClose)
                                        .Method("OnBtnEscape", &PopupSimplePicker2::OnBtnEscape));

}  // namespace vesko
