/*
 * Paints graphics in the colour of the selected index and sends that index down a tree of child
 * selectors. Start and outside callers both go through Select, which checks the range, records the
 * index, paints and then visits the children; UpdateItem repeats just the painting.
 */
#include "framework/ui/widgets/HColorSelector.h"

#include "framework/ui/widgets/HSpriteSelector.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"

namespace vesko {

void HColorSelector::Start() {
    DefaultTargets();
    if (DefaultIndex >= 0) Select(DefaultIndex);
}

void HColorSelector::DefaultTargets() {
    // Targets that are already set win, which also makes repeated calls harmless: the own image
    // and text are added once.
    if (!TargetGraphic.empty()) return;
    if (engine::Image* image = object().GetComponent<engine::Image>()) TargetGraphic.emplace_back(image);
    if (engine::Text* text = object().GetComponent<engine::Text>()) TargetGraphic.emplace_back(text);
}

void HColorSelector::Select(int a_nIndex) {
    if (a_nIndex < 0 || a_nIndex >= static_cast<int>(SourceColors.size())) return;
    if (m_bSelecting) {
        // A child list that leads back here would otherwise recurse without end.
        if (!m_bLoopLogged)
            engine::Log::Warning("HColorSelector: the child selectors of \"" + object().Path() +
                                 "\" lead back to it; the selection stops there");
        m_bLoopLogged = true;
        return;
    }
    // Stays set while the children run, so a child that calls back into this selector, directly or
    // through others, meets the check above.
    m_bSelecting = true;
    // DefaultIndex follows the selection so that a Start that comes later repeats it and does not
    // go back to the template's value. With a default of 0 and Select(2) before the start, Start
    // selects 2.
    DefaultIndex = _SelectedIndex = a_nIndex;
    Paint(SourceColors[static_cast<size_t>(a_nIndex)]);
    for (const auto& ref : ChildColorSelector)
        if (HColorSelector* child = ref.Get()) child->Select(a_nIndex);
    for (const auto& ref : ChildSpriteSelector)
        if (HSpriteSelector* child = ref.Get()) child->Select(a_nIndex);
    m_bSelecting = false;
}

void HColorSelector::UpdateItem() {
    // Before the first selection the index is -1, and the colour list may have shrunk since, so
    // the range is checked again.
    if (_SelectedIndex < 0 || _SelectedIndex >= static_cast<int>(SourceColors.size())) return;
    Paint(SourceColors[static_cast<size_t>(_SelectedIndex)]);
}

void HColorSelector::Paint(engine::Color a_color) {
    DefaultTargets();
    for (const auto& ref : TargetGraphic)
        if (engine::Graphic* g = ref.Get()) g->SetColor(a_color);
}

VESKO_COMPONENT(HColorSelector, .Field("TargetGraphic", &HColorSelector::TargetGraphic)
                                    .Field("SourceColors", &HColorSelector::SourceColors)
                                    .Field("ColorStringName", &HColorSelector::ColorStringName)
                                    .Field("DefaultIndex", &HColorSelector::DefaultIndex)
                                    .Field("ChildColorSelector", &HColorSelector::ChildColorSelector)
                                    .Field("ChildSpriteSelector", &HColorSelector::ChildSpriteSelector)
                                    .Method("Select", &HColorSelector::Select)
                                    .Method("UpdateItem", &HColorSelector::UpdateItem));

}  // namespace vesko
