/*
 * Derives one of five states from pointer, selection and interactable changes and fades the target
 * graphic to that state's colour. Handlers and setters record a flag or setting, then call
 * EvaluateAndTransition, which works the state out afresh and hands it to the virtual
 * DoStateTransition. The resulting state is never stored, so the flags may change in any order.
 * OnEnable enters the widget in the UI system's list, which RefreshAllStates walks, and OnDisable
 * takes it out.
 */
#include "platform/engine/ui/Selectable.h"

#include "platform/engine/Registry.h"
#include "platform/engine/ui/EventSystem.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/Mask.h"
#include "platform/engine/ui/UiSystem.h"

namespace vesko::engine {

// The members are listed by hand, so a new setting must be added here too, or copies would start
// with its default.
Selectable::Selectable(const Selectable& a_other)
    : Component(a_other),
      m_bInteractable(a_other.m_bInteractable),
      m_transition(a_other.m_transition),
      m_targetGraphic(a_other.m_targetGraphic),
      m_normalColor(a_other.m_normalColor),
      m_highlightedColor(a_other.m_highlightedColor),
      m_pressedColor(a_other.m_pressedColor),
      m_selectedColor(a_other.m_selectedColor),
      m_disabledColor(a_other.m_disabledColor),
      m_fColorMultiplier(a_other.m_fColorMultiplier),
      m_fFadeDuration(a_other.m_fFadeDuration) {}

void Selectable::SetInteractable(bool a_b) {
    if (m_bInteractable == a_b) return;
    m_bInteractable = a_b;
    // A widget switched off gives up the selection if it holds it. The flag is already false here,
    // so a tint evaluated during the deselect comes out as Disabled.
    if (!a_b) {
        EventSystem* es = EventSystem::current();
        if (es && es->currentSelectedGameObject() == &object()) es->SetSelectedGameObject(nullptr);
    }
    EvaluateAndTransition();
}

bool Selectable::IsInteractable() const {
    return m_bInteractable && CanvasGroup::AllowsInteraction(object());
}

void Selectable::SetTransition(Transition a_t) {
    if (m_transition == a_t) return;
    m_transition = a_t;
    EvaluateAndTransition();
}

ColorBlock Selectable::colors() const {
    // The order must follow ColorBlock's members: the five colours share a type, so a swapped pair
    // would still compile.
    return {m_normalColor,   m_highlightedColor, m_pressedColor, m_selectedColor,
            m_disabledColor, m_fColorMultiplier, m_fFadeDuration};
}

void Selectable::SetColors(const ColorBlock& a_colors) {
    if (colors() == a_colors) return;
    m_normalColor = a_colors.normalColor;
    m_highlightedColor = a_colors.highlightedColor;
    m_pressedColor = a_colors.pressedColor;
    m_selectedColor = a_colors.selectedColor;
    m_disabledColor = a_colors.disabledColor;
    m_fColorMultiplier = a_colors.colorMultiplier;
    m_fFadeDuration = a_colors.fadeDuration;
    EvaluateAndTransition();
}

void Selectable::SetTargetGraphic(Graphic* a_graphic) {
    m_targetGraphic.Reset(a_graphic);
    EvaluateAndTransition();
}

Selectable::SelectionState Selectable::currentSelectionState() const {
    // The order of the tests is the priority. With the pointer inside, held down and the widget
    // selected, the answer is Pressed; after release it is Selected, not Highlighted.
    if (!IsInteractable()) return SelectionState::Disabled;
    if (m_bPointerDown) return SelectionState::Pressed;
    if (m_bHasSelection) return SelectionState::Selected;
    if (m_bPointerInside) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::Select() {
    EventSystem* es = EventSystem::current();
    // A call made while the event system is already changing the selection is dropped rather than
    // nested.
    if (!es || es->alreadySelecting()) return;
    es->SetSelectedGameObject(&object());
}

void Selectable::RefreshAllStates() {
    UiSystem* ui = UiSystem::Find();
    if (!ui) return;
    // This copies the list, so a transition that enables or disables a widget cannot disturb the
    // loop; each ref is checked because its widget may be gone.
    const auto all = ui->selectables();
    for (const auto& ref : all)
        if (Selectable* s = ref.Get()) s->EvaluateAndTransition();
}

void Selectable::OnPointerDown(PointerEventData& a_data) {
    if (a_data.button != PointerEventData::Button::Left) return;
    if (IsInteractable()) Select();
    // The press is recorded even when the widget is not interactable: it shows as Disabled for
    // now, and as Pressed if it becomes interactable while still held.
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
    // The flag may be stale, since OnDisable leaves it as it was, so the event system is asked who
    // is selected now.
    m_bHasSelection = es && es->currentSelectedGameObject() == &object();
    EvaluateAndTransition();
}

void Selectable::OnDisable() {
    if (UiSystem* ui = UiSystem::Find()) ui->Unregister(this);
    // Cleared so that the widget does not come back pressed or highlighted when it is enabled
    // again.
    m_bPointerDown = m_bPointerInside = false;
    // With a duration of 0 the tint goes back to white at once, so the graphic does not keep a
    // state's colour while the widget is disabled.
    if (Graphic* g = m_targetGraphic.Get(); g && m_transition == Transition::ColorTint)
        g->CrossFadeColor(Color::White(), 0, true, true);
}

void Selectable::EvaluateAndTransition() {
    // Changes made while inactive only set their flags; OnEnable evaluates them all when the
    // widget returns.
    if (!isActiveAndEnabled()) return;
    DoStateTransition(currentSelectionState());
}

void Selectable::DoStateTransition(SelectionState a_state) {
    if (m_transition != Transition::ColorTint) return;
    Graphic* g = m_targetGraphic.Get();
    if (!g) return;
    Color c = m_normalColor;
    switch (a_state) {
        case SelectionState::Normal:
            break;
        case SelectionState::Highlighted:
            c = m_highlightedColor;
            break;
        case SelectionState::Pressed:
            c = m_pressedColor;
            break;
        case SelectionState::Selected:
            c = m_selectedColor;
            break;
        case SelectionState::Disabled:
            c = m_disabledColor;
            break;
    }
    g->CrossFadeColor(c * m_fColorMultiplier, m_fFadeDuration, true, true);
}

void Selectable::DescribeKind(KindBuilder<Selectable>& a_b) {
    // Only settings are named here; the pointer and selection flags are live state and stay out,
    // as in the copy constructor.
    a_b.Field("interactable", &Selectable::m_bInteractable)
        .Field("transition", &Selectable::m_transition)
        .Field("targetGraphic", &Selectable::m_targetGraphic)
        .Field("normalColor", &Selectable::m_normalColor)
        .Field("highlightedColor", &Selectable::m_highlightedColor)
        .Field("pressedColor", &Selectable::m_pressedColor)
        .Field("selectedColor", &Selectable::m_selectedColor)
        .Field("disabledColor", &Selectable::m_disabledColor)
        .Field("colorMultiplier", &Selectable::m_fColorMultiplier)
        .Field("fadeDuration", &Selectable::m_fFadeDuration)
        .Method("Select", &Selectable::Select);
}

}  // namespace vesko::engine
