/*
 * Fires the onClick listeners for a left click or a direct Press, provided the button is enabled
 * and interactable.
 */
#include "platform/engine/ui/Button.h"

#include "platform/engine/Registry.h"

namespace vesko::engine {

void Button::Press() {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    m_onClick.Invoke();
}

void Button::OnPointerClick(PointerEventData& a_data) {
    if (a_data.button != PointerEventData::Button::Left) return;
    Press();
}

void Button::DescribeKind(KindBuilder<Button>& a_b) {
    // Templates find the field and method by these strings, so renaming one breaks files that use
    // it.
    a_b.Base<Selectable>().Field("onClick", &Button::m_onClick).Method("Press", &Button::Press);
}

}  // namespace vesko::engine
