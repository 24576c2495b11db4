/*
 * Builds one button row per choice and answers with the tapped choice straight away. OnInit lets
 * the shared base set things up, then adds the rows in list order; each row's listener carries its
 * index, which OnRowTap turns back into an item.
 */
#include "framework/ui/pickers/PopupSimplePicker.h"

#include <string_view>

#include "framework/ui/screens/HPopup.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"

namespace vesko {

namespace {

// The first object of that name on or below the root, inactive ones included.
engine::Object* FindNamed(engine::Object& a_root, std::string_view a_strName) {
    // Depth-first: a match deep under the first child wins over one directly under the second.
    if (a_root.name() == a_strName) return &a_root;
    for (size_t i = 0; i < a_root.childCount(); ++i)
        if (engine::Object* found = FindNamed(*a_root.GetChild(i), a_strName)) return found;
    return nullptr;
}

}  // namespace

void PopupSimplePicker::OnInit() {
    InitCommon();
    engine::Ref<PopupSimplePicker> self(this);
    for (size_t i = 0; i < m_listItems.size(); ++i) {
        engine::Object* row = AddRow();
        // When no row can be made, the remaining choices are skipped.
        if (!row) break;
        if (engine::Object* name = FindNamed(*row, "TextName"))
            if (engine::Text* text = name->GetComponent<engine::Text>()) text->SetText(m_listItems[i].Label);
        if (engine::Button* button = row->GetComponent<engine::Button>()) {
            // Clearing first leaves this tap handler as the only one added through onClick.
            button->onClick().RemoveAllListeners();
            button->onClick().AddListener([self, i] {
                if (PopupSimplePicker* s = self.Get()) s->OnRowTap(i);
            });
        }
    }
}

void PopupSimplePicker::OnRowTap(size_t a_nRow) {
    // The index was captured when the rows were built, so it is checked against the list as it is
    // now.
    if (a_nRow < m_listItems.size()) Answer(ResultCode::OK, m_listItems[a_nRow]);
}

VESKO_COMPONENT(PopupSimplePicker, .Base<HDicObject>()
                                       .Field("ViewComponent", &PopupSimplePicker::ViewComponent)
                                       .Field("_PickerObj", &PopupSimplePicker::_PickerObj)
                                       .Method("OnInit", &PopupSimplePicker::OnInit)
                                       .Method("OnBtnClose", &PopupSimplePicker::OnBtnClose)
                                       .Method("OnBtnEscape", &PopupSimplePicker::OnBtnEscape));

}  // namespace vesko
