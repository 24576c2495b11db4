#include "platform/engine/ui/Selectable.h"

#include "platform/engine/ui/EventSystem.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/Mask.h"
#include "platform/engine/ui/UiSystem.h"

namespace vesko::engine {

void Selectable::SetInteractable(bool a_b) {
    if (m_bInteractable == a_b) return;
    m_bInteractable = a_b;
    if (!a_b) {
        EventSystem* es = EventSystem::current();
        if (es && es->currentSelectedGameObject() == &object()) es->SetSelectedGameObject(nullptr);
    }
    EvaluateAndTransition();
}

bool Selectable::IsInteractable() const { return m_bInteractable && CanvasGroup::AllowsInteraction(object()); }

void Selectable::SetTransition(Transition a_t) {
    if (m_transition == a_t) return;
    m_transition = a_t;
    EvaluateAndTransition();
}

void Selectable::SetColors(const ColorBlock& a_colors) {
    if (m_colors == a_colors) return;
    m_colors = a_colors;
    EvaluateAndTransition();
}

void Selectable::SetTargetGraphic(Graphic* a_graphic) {
    m_targetGraphic.Reset(a_graphic);
    EvaluateAndTransition();
}

Selectable::SelectionState Selectable::currentSelectionState() const {
    if (!IsInteractable()) return SelectionState::Disabled;
    if (m_bPointerDown) return SelectionState::Pressed;
    if (m_bHasSelection) return SelectionState::Selected;
    if (m_bPointerInside) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::Select() {
    EventSystem* es = EventSystem::current();
    if (!es || es->alreadySelecting()) return;
    es->SetSelectedGameObject(&object());
}

void Selectable::RefreshAllStates() {
    UiSystem* ui = UiSystem::Find();
    if (!ui) return;
    const auto all = ui->selectables();
    for (const auto& ref : all)
        if (Selectable* s = ref.Get()) s->EvaluateAndTransition();
}

void Selectable::OnPointerDown(PointerEventData& a_data) {
    if (a_data.button != PointerEventData::Button::Left) return;
    if (IsInteractable()) Select();
    m_bPointerDown = true;
    EvaluateAndTransition();
}

void Selectable::OnPointerUp(PointerEventData& a_data) {
    if (a_data.button != PointerEventData::Button::Left) return;
    m_bPointerDown = false;
    EvaluateAndTransition();
}

void Selectable::OnPointerEnter(PointerEventData&) {
    m_bPointerInside = true;
    EvaluateAndTransition();
}

void Selectable::OnPointerExit(PointerEventData&) {
    m_bPointerInside = false;
    EvaluateAndTransition();
}

void Selectable::OnSelect() {
    m_bHasSelection = true;
    EvaluateAndTransition();
}

void Selectable::OnDeselect() {
    m_bHasSelection = false;
    EvaluateAndTransition();
}

void Selectable::Awake() {
    if (!m_targetGraphic) m_targetGraphic.Reset(object().GetComponent<Graphic>());
}

void Selectable::OnEnable() {
    if (UiSystem* ui = UiSystem::Current()) ui->Register(this);
    EventSystem* es = EventSystem::current();
    m_bHasSelection = es && es->currentSelectedGameObject() == &object();
    EvaluateAndTransition();
}

void Selectable::OnDisable() {
    if (UiSystem* ui = UiSystem::Find()) ui->Unregister(this);
    m_bPointerDown = m_bPointerInside = false;
    if (Graphic* g = m_targetGraphic.Get(); g && m_transition == Transition::ColorTint)
        g->CrossFadeColor(Color::White(), 0, true, true);
}

void Selectable::RemapReferences(const CloneMap& a_map) { m_targetGraphic.Remap(a_map); }

void Selectable::EvaluateAndTransition() {
    if (!isActiveAndEnabled()) return;
    DoStateTransition(currentSelectionState());
}

void Selectable::DoStateTransition(SelectionState a_state) {
    if (m_transition != Transition::ColorTint) return;
    Graphic* g = m_targetGraphic.Get();
    if (!g) return;
    Color c = m_colors.normalColor;
    switch (a_state) {
        case SelectionState::Normal:
            break;
        case SelectionState::Highlighted:
            c = m_colors.highlightedColor;
            break;
        case SelectionState::Pressed:
            c = m_colors.pressedColor;
            break;
        case SelectionState::Selected:
            c = m_colors.selectedColor;
            break;
        case SelectionState::Disabled:
            c = m_colors.disabledColor;
            break;
    }
    g->CrossFadeColor(c * m_colors.colorMultiplier, m_colors.fadeDuration, true, true);
}

}  // namespace vesko::engine
