/*
 * Repaints a whole row of tabs for one chosen index: images and texts below each button get the
 * chosen or the off colours, inactive ones included, and the chosen button stops taking presses.
 */
#include "framework/ui/widgets/TabButtons.h"

#include "platform/engine/Object.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"

namespace vesko::tab_buttons {

void Select(const std::vector<engine::Ref<engine::Button>>& a_tabs, int a_nSelected) {
    for (size_t i = 0; i < a_tabs.size(); ++i) {
        engine::Button* button = a_tabs[i].Get();
        if (!button) continue;
        // An index that matches no tab, such as -1, leaves every tab in the off look and
        // pressable.
        const bool selected = static_cast<int>(i) == a_nSelected;
        for (engine::Image* image : button->object().GetComponentsInChildren<engine::Image>(true))
            image->SetColor(selected ? engine::Color::White() : kOffFill);
        for (engine::Text* text : button->object().GetComponentsInChildren<engine::Text>(true))
            text->SetColor(selected ? engine::Color::Black() : kOffText);
        button->SetInteractable(!selected);
    }
}

}  // namespace vesko::tab_buttons
