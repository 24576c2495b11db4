/*
 * Builds one tappable row per choice in the bag and turns the first tap, close or back key into a
 * single answer. Awake hooks the back key; OnInit reads the bag, shows the heading and adds the
 * rows. Every way out ends in Answer, which calls the opener's callback and then closes the popup.
 */
#include "framework/ui/PopupSimplePicker.h"

#include <utility>

#include "framework/ui/ClosePopup.h"
#include "framework/ui/HPopup.h"
#include "framework/ui/PickerRows.h"
#include "framework/ui/PopupBag.h"
#include "framework/ui/PopupScript.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"

namespace vesko {

namespace {
constexpr const char* kWho = "PopupSimplePicker";
}

void PopupSimplePicker::Awake() {
    HDicObject::Awake();
    popup_script::InstallBackKey(*this);
}

void PopupSimplePicker::Start() { OnInit(); }

void PopupSimplePicker::ReadBag() {
    if (HPopup* popup = ViewComponent.Get()) Params = popup->Params;
    const Callback* cb = popup_bag::Read<Callback>(Params, "Callback", kWho);
    // Without a callback m_cb stays empty, and Answer then only closes the popup.
    m_cb = cb ? *cb : Callback();
}

void PopupSimplePicker::OnInit() {
    m_bInit = true;
    ReadBag();
    const picker_rows::Heading heading = picker_rows::ShowHeading(*this, Params, kWho);
    m_textTitle.Reset(heading.title);
    m_textContents.Reset(heading.contents);
    m_transLayoutList.Reset(heading.layoutList);
    popup_script::Wire(*this, "BtnClose", &PopupSimplePicker::OnBtnClose);

    const Items* items = popup_bag::Read<Items>(Params, "ListItems", kWho);
    m_listItems = items ? *items : Items();

    engine::Ref<PopupSimplePicker> self(this);
    for (size_t i = 0; i < m_listItems.size(); ++i) {
        engine::Object* row = picker_rows::AddRow(_PickerObj.Get(), m_transLayoutList.Get());
        // Each pass uses the same template and layout list, so the first null row ends the loop.
        if (!row) break;
        if (engine::Object* name = picker_rows::FindNamed(*row, "TextName"))
            if (engine::Text* text = name->GetComponent<engine::Text>()) text->SetText(m_listItems[i].Label);
        if (engine::Button* button = row->GetComponent<engine::Button>()) {
            // Drops listeners already on the row's button, so that a tap runs only OnRowTap.
            button->onClick().RemoveAllListeners();
            // The row keeps its index, not its item, so m_listItems must keep its order while the
            // rows exist.
            button->onClick().AddListener([self, i] {
                if (PopupSimplePicker* s = self.Get()) s->OnRowTap(i);
            });
        }
    }
}

void PopupSimplePicker::OnRowTap(size_t a_nRow) {
    if (a_nRow < m_listItems.size()) Answer(ResultCode::OK, m_listItems[a_nRow]);
}

void PopupSimplePicker::OnBtnClose() { Answer(ResultCode::Cancel, std::nullopt); }

bool PopupSimplePicker::OnBtnEscape() {
    OnBtnClose();
    return false;
}

void PopupSimplePicker::Answer(ResultCode a_code, std::optional<PopupPickerItem> a_item) {
    if (m_bAnswered || IsDestroyed()) return;
    // Set before the callback runs, so a close or back key triggered from inside it cannot answer
    // again.
    m_bAnswered = true;
    // The back key may come before the first frame has read the bag.
    if (!m_bInit) ReadBag();
    // Held locally because the callback may destroy this script, and the container is still needed
    // for closing.
    engine::Ref<HPopup> popup = ViewComponent;
    // Runs a copy of the callback while the popup is still open; the copy outlives m_cb if the
    // script goes away meanwhile.
    if (Callback cb = m_cb) cb(a_code, std::move(a_item), Params);
    ClosePopup(popup.Get());
}

VESKO_COMPONENT(PopupSimplePicker, .Base<HDicObject>()
                                       .Field("ViewComponent", &PopupSimplePicker::ViewComponent)
                                       .Field("_PickerObj", &PopupSimplePicker::_PickerObj)
                                       .Method("OnInit", &PopupSimplePicker::OnInit)
                                       .Method("OnBtnClose", &PopupSimplePicker::OnBtnClose)
                                       .Method("OnBtnEscape", &PopupSimplePicker::OnBtnEscape));

}  // namespace vesko
