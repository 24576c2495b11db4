/*
 * Lets the user choose one of several toggle rows and confirm it. OnInit builds the rows from the
 * bag, and each toggle reports to OnRowToggled, which corrects all toggles and stores the chosen
 * item in m_selPickerItem. OK, close and the back key all end in Answer, which calls the opener's
 * callback once and closes the popup.
 */
#include "framework/ui/PopupSimplePicker2.h"

#include <utility>

#include "framework/ui/ClosePopup.h"
#include "framework/ui/HPopup.h"
#include "framework/ui/PickerRows.h"
#include "framework/ui/PopupBag.h"
#include "framework/ui/PopupScript.h"
#include "framework/ui/ToggleButton.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"

namespace vesko {

namespace {
constexpr const char* kWho = "PopupSimplePicker2";
}

void PopupSimplePicker2::Awake() {
    HDicObject::Awake();
    popup_script::InstallBackKey(*this);
}

void PopupSimplePicker2::Start() { OnInit(); }

void PopupSimplePicker2::ReadBag() {
    if (HPopup* popup = ViewComponent.Get()) Params = popup->Params;
    const Callback* cb = popup_bag::Read<Callback>(Params, "Callback", kWho);
    // An absent callback leaves m_cb empty; the popup can still be closed, but nobody is told the
    // result.
    m_cb = cb ? *cb : Callback();
}

void PopupSimplePicker2::OnInit() {
    m_bInit = true;
    ReadBag();
    const picker_rows::Heading heading = picker_rows::ShowHeading(*this, Params, kWho);
    m_textTitle.Reset(heading.title);
    m_textContents.Reset(heading.contents);
    m_transLayoutList.Reset(heading.layoutList);
    popup_script::Wire(*this, "BtnOK", &PopupSimplePicker2::OnBtnOK);
    popup_script::Wire(*this, "BtnClose", &PopupSimplePicker2::OnBtnClose);

    const Items* items = popup_bag::Read<Items>(Params, "ListItems", kWho);
    m_listItems = items ? *items : Items();

    engine::Ref<PopupSimplePicker2> self(this);
    for (size_t i = 0; i < m_listItems.size(); ++i) {
        engine::Object* row = picker_rows::AddRow(_PickerObj.Get(), m_transLayoutList.Get());
        if (!row) break;
        ToggleButton* toggle = row->GetComponentInChildren<ToggleButton>(true);
        // Stored even when null, so that an index into m_ltToggleButtons is also an index into
        // m_listItems.
        m_ltToggleButtons.emplace_back(toggle);
        for (engine::Text* text : row->GetComponentsInChildren<engine::Text>(true))
            text->SetText(m_listItems[i].Label);
        // A row without a toggle still shows its label but cannot be chosen.
        if (toggle)
            toggle->OnToggleChanged.AddListener([self, i](bool, ToggleButton*) {
                if (PopupSimplePicker2* s = self.Get()) s->OnRowToggled(i);
            });
    }
}

void PopupSimplePicker2::OnRowToggled(size_t a_nRow) {
    if (a_nRow >= m_listItems.size()) return;
    // Writes all toggles, the tapped one too: a second tap on the chosen row switches it off, and
    // this switches it on again. With three rows and a tap on row 1 they become off, on, off.
    for (size_t i = 0; i < m_ltToggleButtons.size(); ++i)
        if (ToggleButton* toggle = m_ltToggleButtons[i].Get()) toggle->SetOn(i == a_nRow);
    // A copy of the item, extra keys included, which OnBtnOK later hands on.
    m_selPickerItem = m_listItems[a_nRow];
}

void PopupSimplePicker2::OnBtnOK() {
    if (m_selPickerItem)
        Answer(ResultCode::OK, m_selPickerItem);
    else
        Answer(ResultCode::Cancel, std::nullopt);
}

void PopupSimplePicker2::OnBtnClose() { Answer(ResultCode::Cancel, std::nullopt); }

bool PopupSimplePicker2::OnBtnEscape() {
    OnBtnClose();
    return false;
}

void PopupSimplePicker2::Answer(ResultCode a_code, std::optional<PopupPickerItem> a_item) {
    if (m_bAnswered || IsDestroyed()) return;
    // Marked before the callback, so that a close it triggers ends at the check above.
    m_bAnswered = true;
    // The back key may come before the first frame has read the bag.
    if (!m_bInit) ReadBag();
    // Taken first because the callback may destroy the script, and ClosePopup needs the container
    // afterwards.
    engine::Ref<HPopup> popup = ViewComponent;
    // The opener hears the answer before the popup closes, through a copy of m_cb that stays alive
    // for the whole call.
    if (Callback cb = m_cb) cb(a_code, std::move(a_item), Params);
    ClosePopup(popup.Get());
}

VESKO_COMPONENT(PopupSimplePicker2, .Base<HDicObject>()
                                        .Field("ViewComponent", &PopupSimplePicker2::ViewComponent)
                                        .Field("_PickerObj", &PopupSimplePicker2::_PickerObj)
                                        .Method("OnInit", &PopupSimplePicker2::OnInit)
                                        .Method("OnBtnOK", &PopupSimplePicker2::OnBtnOK)
                                        .Method("OnBtnClose", &PopupSimplePicker2::OnBtnClose)
                                        .Method("OnBtnEscape", &PopupSimplePicker2::OnBtnEscape));

}  // namespace vesko
