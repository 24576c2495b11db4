#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/ui/EventHandlers.h"
#include "platform/engine/ui/UiTypes.h"

namespace vesko::engine {

class Graphic;
template <class T>
class KindBuilder;

// The tints of a selectable's target graphic per state.
struct ColorBlock {
    Color normalColor{1, 1, 1, 1};
    Color highlightedColor{245 / 255.f, 245 / 255.f, 245 / 255.f, 1};
    Color pressedColor{200 / 255.f, 200 / 255.f, 200 / 255.f, 1};
    Color selectedColor{245 / 255.f, 245 / 255.f, 245 / 255.f, 1};
    Color disabledColor{200 / 255.f, 200 / 255.f, 200 / 255.f, 128 / 255.f};
    float colorMultiplier = 1;
    float fadeDuration = 0.1f;
    bool operator==(const ColorBlock&) const = default;
};

// Base of the widgets a user presses: buttons, text fields, scroll bars, sliders. It follows the pointer and
// the selection into a state (normal, highlighted, pressed, selected, disabled) and tints its target graphic
// by it. A press selects it in the event system. The interactable flag is its own switch; whether it can be
// used also depends on the canvas groups above it.
class Selectable : public Component,
                   public PointerDownHandler,
                   public PointerUpHandler,
                   public PointerEnterHandler,
                   public PointerExitHandler,
                   public SelectHandler,
                   public DeselectHandler {
public:
    enum class Transition { None = 0, ColorTint = 1, SpriteSwap = 2, Animation = 3 };
    enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

    Selectable() = default;
    // A copy takes the settings, not the pointer and selection state.
    Selectable(const Selectable& a_other);

    bool interactable() const { return m_bInteractable; }
    void SetInteractable(bool a_b);
    // Its own switch and the canvas groups above it.
    bool IsInteractable() const;
    Transition transition() const { return m_transition; }
    void SetTransition(Transition a_t);
    ColorBlock colors() const;
    void SetColors(const ColorBlock& a_colors);
    Graphic* targetGraphic() const { return m_targetGraphic.Get(); }
    void SetTargetGraphic(Graphic* a_graphic);
    SelectionState currentSelectionState() const;
    bool IsPressed() const { return isActiveAndEnabled() && IsInteractable() && m_bPointerDown; }

    static void DescribeKind(KindBuilder<Selectable>& a_b);

    // Makes it the event system's selected object.
    virtual void Select();
    // Tints every selectable again (after a canvas group changed).
    static void RefreshAllStates();

    void OnPointerDown(PointerEventData& a_data) override;
    void OnPointerUp(PointerEventData& a_data) override;
    void OnPointerEnter(PointerEventData& a_data) override;
    void OnPointerExit(PointerEventData& a_data) override;
    void OnSelect() override;
    void OnDeselect() override;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

protected:
    void EvaluateAndTransition();
    virtual void DoStateTransition(SelectionState a_state);

private:
    bool m_bInteractable = true;
    Transition m_transition = Transition::ColorTint;
    Ref<Graphic> m_targetGraphic;
    Color m_normalColor{1, 1, 1, 1};
    Color m_highlightedColor{245 / 255.f, 245 / 255.f, 245 / 255.f, 1};
    Color m_pressedColor{200 / 255.f, 200 / 255.f, 200 / 255.f, 1};
    Color m_selectedColor{245 / 255.f, 245 / 255.f, 245 / 255.f, 1};
    Color m_disabledColor{200 / 255.f, 200 / 255.f, 200 / 255.f, 128 / 255.f};
    float m_fColorMultiplier = 1;
    float m_fFadeDuration = 0.1f;
    bool m_bPointerDown = false;
    bool m_bPointerInside = false;
    bool m_bHasSelection = false;
};

}  // namespace vesko::engine
