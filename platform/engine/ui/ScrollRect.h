#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/UIEvent.h"
#include "platform/engine/ui/EventHandlers.h"
#include "platform/engine/ui/ScrollMotion.h"

namespace vesko::engine {

class RectTransform;
class Scrollbar;
template <class T>
class KindBuilder;
template <class T>
class PostLayoutSystem;

// The standard scroll view: a content rectangle moved inside a viewport by dragging and the wheel, with
// elastic, clamped or unrestricted edges, inertia after a drag, optional scroll bars and a normalized
// position. The per-frame movement runs after the layout pass, on the unscaled frame time.
//
// Subclasses may override the creation hook (Awake) and SetContentAnchoredPosition, through which every move
// of a drag, the wheel, inertia and the elastic return passes.
class ScrollRect : public Component,
                   public InitializePotentialDragHandler,
                   public BeginDragHandler,
                   public DragHandler,
                   public EndDragHandler,
                   public ScrollHandler {
public:
    enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };
    enum class ScrollbarVisibility { Permanent = 0, AutoHide = 1, AutoHideAndExpandViewport = 2 };
    using ScrollRectEvent = UIEvent<Vec2>;

    ScrollRect() = default;
    // A copy takes the settings and the persistent listeners, never the movement.
    ScrollRect(const ScrollRect& a_other);
    ScrollRect& operator=(const ScrollRect&) = delete;

    RectTransform* content() const { return m_Content.Get(); }
    void SetContent(RectTransform* a_content) { m_Content.Reset(a_content); }
    bool horizontal() const { return m_Horizontal; }
    void SetHorizontal(bool a_b) { m_Horizontal = a_b; }
    bool vertical() const { return m_Vertical; }
    void SetVertical(bool a_b) { m_Vertical = a_b; }
    MovementType movementType() const { return m_MovementType; }
    void SetMovementType(MovementType a_type) { m_MovementType = a_type; }
    float elasticity() const { return m_Elasticity; }
    void SetElasticity(float a_f) { m_Elasticity = a_f; }
    bool inertia() const { return m_Inertia; }
    void SetInertia(bool a_b) { m_Inertia = a_b; }
    float decelerationRate() const { return m_DecelerationRate; }
    void SetDecelerationRate(float a_f) { m_DecelerationRate = a_f; }
    float scrollSensitivity() const { return m_ScrollSensitivity; }
    void SetScrollSensitivity(float a_f) { m_ScrollSensitivity = a_f; }
    RectTransform* viewport() const { return m_Viewport.Get(); }
    void SetViewport(RectTransform* a_viewport) { m_Viewport.Reset(a_viewport); }
    Scrollbar* horizontalScrollbar() const { return m_HorizontalScrollbar.Get(); }
    void SetHorizontalScrollbar(Scrollbar* a_bar);
    Scrollbar* verticalScrollbar() const { return m_VerticalScrollbar.Get(); }
    void SetVerticalScrollbar(Scrollbar* a_bar);
    ScrollbarVisibility horizontalScrollbarVisibility() const { return m_HorizontalScrollbarVisibility; }
    void SetHorizontalScrollbarVisibility(ScrollbarVisibility a_v) { m_HorizontalScrollbarVisibility = a_v; }
    ScrollbarVisibility verticalScrollbarVisibility() const { return m_VerticalScrollbarVisibility; }
    void SetVerticalScrollbarVisibility(ScrollbarVisibility a_v) { m_VerticalScrollbarVisibility = a_v; }
    float horizontalScrollbarSpacing() const { return m_HorizontalScrollbarSpacing; }
    void SetHorizontalScrollbarSpacing(float a_f) { m_HorizontalScrollbarSpacing = a_f; }
    float verticalScrollbarSpacing() const { return m_VerticalScrollbarSpacing; }
    void SetVerticalScrollbarSpacing(float a_f) { m_VerticalScrollbarSpacing = a_f; }
    ScrollRectEvent& onValueChanged() { return m_OnValueChanged; }

    // Content units per second.
    Vec2 velocity() const { return m_motion.velocity(); }
    void SetVelocity(Vec2 a_v) { m_motion.SetVelocity(a_v); }
    void StopMovement() { m_motion.SetVelocity({}); }
    bool dragging() const { return m_motion.dragging(); }

    // 0 left or bottom, 1 right or top of the scrollable range.
    Vec2 normalizedPosition();
    void SetNormalizedPosition(Vec2 a_v);
    float horizontalNormalizedPosition();
    void SetHorizontalNormalizedPosition(float a_f) { SetNormalizedPosition(a_f, 0); }
    float verticalNormalizedPosition();
    void SetVerticalNormalizedPosition(float a_f) { SetNormalizedPosition(a_f, 1); }

    // The viewport, or the component's own rectangle without one.
    RectTransform* viewRect() const;

    void OnInitializePotentialDrag(PointerEventData& a_data) override;
    void OnBeginDrag(PointerEventData& a_data) override;
    void OnDrag(PointerEventData& a_data) override;
    void OnEndDrag(PointerEventData& a_data) override;
    void OnScroll(PointerEventData& a_data) override;

    void OnEnable() override;
    void OnDisable() override;

    static void DescribeKind(KindBuilder<ScrollRect>& a_b);

protected:
    // Only the enabled axes move.
    virtual void SetContentAnchoredPosition(Vec2 a_position);

private:
    friend class PostLayoutSystem<ScrollRect>;

    void PostLayoutStep();
    void SetNormalizedPosition(float a_f, int a_axis);
    void ListenToScrollbars();

    Ref<RectTransform> m_Content;
    bool m_Horizontal = true;
    bool m_Vertical = true;
    MovementType m_MovementType = MovementType::Elastic;
    float m_Elasticity = 0.1f;
    bool m_Inertia = true;
    float m_DecelerationRate = 0.135f;
    float m_ScrollSensitivity = 1.f;
    Ref<RectTransform> m_Viewport;
    Ref<Scrollbar> m_HorizontalScrollbar;
    Ref<Scrollbar> m_VerticalScrollbar;
    ScrollbarVisibility m_HorizontalScrollbarVisibility = ScrollbarVisibility::Permanent;
    ScrollbarVisibility m_VerticalScrollbarVisibility = ScrollbarVisibility::Permanent;
    float m_HorizontalScrollbarSpacing = 0;
    float m_VerticalScrollbarSpacing = 0;
    ScrollRectEvent m_OnValueChanged;

    // Movement, never copied.
    scroll::Motion m_motion;
    scroll::BarListeners m_barListeners;
};

}  // namespace vesko::engine
