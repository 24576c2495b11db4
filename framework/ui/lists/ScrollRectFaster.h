#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/UIEvent.h"
#include "platform/engine/ui/EventHandlers.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/ScrollMotion.h"
#include "platform/engine/ui/Scrollbar.h"

namespace vesko {
namespace engine {
template <class T>
class PostLayoutSystem;
}  // namespace engine

// The scroll view under every list and page view: content moved inside a viewport by dragging, with elastic
// edges, inertia, optional scroll bars and a normalized position. A quick vertical flick keeps up to
// maxVelocityMul times the speed a plain scroll view would keep, so that long lists can be crossed in a few
// flicks. The per-frame movement runs after the layout pass, on the unscaled frame time.
class ScrollRectFaster : public engine::Component,
                         public engine::InitializePotentialDragHandler,
                         public engine::BeginDragHandler,
                         public engine::DragHandler,
                         public engine::EndDragHandler,
                         public engine::ScrollHandler {
public:
    enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };
    enum class ScrollbarVisibility { Permanent = 0, AutoHide = 1, AutoHideAndExpandViewport = 2 };
    using ScrollRectEvent = engine::UIEvent<engine::Vec2>;

    // Summed vertical speed, in units per second, at which the kept speed starts to grow beyond a plain
    // scroll view's.
    static constexpr float kFlingSpeedUnit = 8000.f;
    // The factor on the speed kept while dragging: the summed vertical speed in kFlingSpeedUnit, at least 1
    // and at most the maximum.
    static float FlingFactor(float a_fVelocityY, float a_fNewVelocityY, float a_fMaxVelocityMul);

    ScrollRectFaster() = default;
    // A copy takes the settings and the persistent listeners, never the movement.
    ScrollRectFaster(const ScrollRectFaster& a_other);
    ScrollRectFaster& operator=(const ScrollRectFaster&) = delete;

    engine::RectTransform* content() const { return m_Content.Get(); }
    void SetContent(engine::RectTransform* a_content) { m_Content.Reset(a_content); }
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
    engine::RectTransform* viewport() const { return m_Viewport.Get(); }
    void SetViewport(engine::RectTransform* a_viewport) { m_Viewport.Reset(a_viewport); }
    float maxVelocityMul() const { return m_MaxVelocityMul; }
    void SetMaxVelocityMul(float a_f) { m_MaxVelocityMul = a_f; }
    engine::Scrollbar* horizontalScrollbar() const { return m_HorizontalScrollbar.Get(); }
    void SetHorizontalScrollbar(engine::Scrollbar* a_bar);
    engine::Scrollbar* verticalScrollbar() const { return m_VerticalScrollbar.Get(); }
    void SetVerticalScrollbar(engine::Scrollbar* a_bar);
    ScrollbarVisibility horizontalScrollbarVisibility() const { return m_HorizontalScrollbarVisibility; }
    void SetHorizontalScrollbarVisibility(ScrollbarVisibility a_v) { m_HorizontalScrollbarVisibility = a_v; }
    ScrollbarVisibility verticalScrollbarVisibility() const { return m_VerticalScrollbarVisibility; }
    void SetVerticalScrollbarVisibility(ScrollbarVisibility a_v) { m_VerticalScrollbarVisibility = a_v; }
    float horizontalScrollbarSpacing() const { return m_HorizontalScrollbarSpacing; }
    void SetHorizontalScrollbarSpacing(float a_f) { m_HorizontalScrollbarSpacing = a_f; }
    float verticalScrollbarSpacing() const { return m_VerticalScrollbarSpacing; }
    void SetVerticalScrollbarSpacing(float a_f) { m_VerticalScrollbarSpacing = a_f; }
    ScrollRectEvent& onValueChanged() { return m_OnValueChanged; }

    // The current velocity in content units per second; Velocity and Velocity1 are the same value.
    engine::Vec2 velocity() const { return m_motion.velocity(); }
    void SetVelocity(engine::Vec2 a_v) { m_motion.SetVelocity(a_v); }
    engine::Vec2 Velocity() const { return m_motion.velocity(); }
    void SetVelocity1(engine::Vec2 a_v) { m_motion.SetVelocity(a_v); }
    engine::Vec2 Velocity1() const { return m_motion.velocity(); }
    void StopMovement() { m_motion.SetVelocity({}); }
    bool dragging() const { return m_motion.dragging(); }

    // 0 left or bottom, 1 right or top of the scrollable range.
    engine::Vec2 normalizedPosition();
    void SetNormalizedPosition(engine::Vec2 a_v);
    float horizontalNormalizedPosition();
    void SetHorizontalNormalizedPosition(float a_f) { SetNormalizedPosition(a_f, 0); }
    float verticalNormalizedPosition();
    void SetVerticalNormalizedPosition(float a_f) { SetNormalizedPosition(a_f, 1); }

    // The viewport, or the component's own rectangle without one.
    engine::RectTransform* viewRect() const;

    void OnInitializePotentialDrag(engine::PointerEventData& a_data) override;
    void OnBeginDrag(engine::PointerEventData& a_data) override;
    void OnDrag(engine::PointerEventData& a_data) override;
    void OnEndDrag(engine::PointerEventData& a_data) override;
    void OnScroll(engine::PointerEventData& a_data) override;

    void OnEnable() override;
    void OnDisable() override;

    static void DescribeKind(engine::KindBuilder<ScrollRectFaster>& a_b);

protected:
    // The content moves through here while dragged, scrolled by the wheel or carried on, so that a subclass
    // sees those moves; only the enabled axes move.
    virtual void SetContentAnchoredPosition(engine::Vec2 a_position);

private:
    friend class engine::PostLayoutSystem<ScrollRectFaster>;

    void PostLayoutStep();
    void SetNormalizedPosition(float a_f, int a_axis);
    void ListenToScrollbars();

    engine::Ref<engine::RectTransform> m_Content;
    bool m_Horizontal = true;
    bool m_Vertical = true;
    MovementType m_MovementType = MovementType::Elastic;
    float m_Elasticity = 0.1f;
    bool m_Inertia = true;
    float m_DecelerationRate = 0.135f;
    float m_ScrollSensitivity = 1.f;
    engine::Ref<engine::RectTransform> m_Viewport;
    float m_MaxVelocityMul = 3.f;
    engine::Ref<engine::Scrollbar> m_HorizontalScrollbar;
    engine::Ref<engine::Scrollbar> m_VerticalScrollbar;
    ScrollbarVisibility m_HorizontalScrollbarVisibility = ScrollbarVisibility::Permanent;
    ScrollbarVisibility m_VerticalScrollbarVisibility = ScrollbarVisibility::Permanent;
    float m_HorizontalScrollbarSpacing = 0;
    float m_VerticalScrollbarSpacing = 0;
    ScrollRectEvent m_OnValueChanged;

    // Movement, never copied.
    engine::scroll::Motion m_motion;
    engine::scroll::BarListeners m_barListeners;
};

}  // namespace vesko
