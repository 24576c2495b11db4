/*
 * Scrolls a content rectangle by handing input and frame steps to one Motion object, which holds
 * the drag and the speed, while the component holds the settings. Those settings are gathered anew
 * for each call, so a change made by a listener or an override counts from the next step on. Drag,
 * wheel and frame steps get back a target position, or none, and pass it through the virtual
 * SetContentAnchoredPosition. Enabling registers the frame step and the bar listeners, and
 * disabling removes both.
 */
#include "platform/engine/ui/ScrollRect.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/PostLayoutSystem.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Scrollbar.h"

namespace vesko::engine {

// m_motion and m_barListeners are left out and start as defaults, so a copy is at rest and listens
// to no bar until it is enabled. A new setting must be added to this list by hand, or copies get
// its default.
ScrollRect::ScrollRect(const ScrollRect& a_other)
    : Component(a_other),
      m_Content(a_other.m_Content),
      m_Horizontal(a_other.m_Horizontal),
      m_Vertical(a_other.m_Vertical),
      m_MovementType(a_other.m_MovementType),
      m_Elasticity(a_other.m_Elasticity),
      m_Inertia(a_other.m_Inertia),
      m_DecelerationRate(a_other.m_DecelerationRate),
      m_ScrollSensitivity(a_other.m_ScrollSensitivity),
      m_Viewport(a_other.m_Viewport),
      m_HorizontalScrollbar(a_other.m_HorizontalScrollbar),
      m_VerticalScrollbar(a_other.m_VerticalScrollbar),
      m_HorizontalScrollbarVisibility(a_other.m_HorizontalScrollbarVisibility),
      m_VerticalScrollbarVisibility(a_other.m_VerticalScrollbarVisibility),
      m_HorizontalScrollbarSpacing(a_other.m_HorizontalScrollbarSpacing),
      m_VerticalScrollbarSpacing(a_other.m_VerticalScrollbarSpacing),
      m_OnValueChanged(a_other.m_OnValueChanged) {}

RectTransform* ScrollRect::viewRect() const {
    if (RectTransform* v = m_Viewport.Get()) return v;
    return RectTransform::Of(object());
}

// Stop drops the listeners of both bars while the former bar is still referenced, hence it comes
// first and both are attached again. A disabled view only stores the bar; OnEnable attaches it.
void ScrollRect::SetHorizontalScrollbar(Scrollbar* a_bar) {
    m_barListeners.Stop();
    m_HorizontalScrollbar.Reset(a_bar);
    if (isActiveAndEnabled()) ListenToScrollbars();
}

void ScrollRect::SetVerticalScrollbar(Scrollbar* a_bar) {
    m_barListeners.Stop();
    m_VerticalScrollbar.Reset(a_bar);
    if (isActiveAndEnabled()) ListenToScrollbars();
}

void ScrollRect::ListenToScrollbars() {
    // The handler looks the view up through a Ref at each call instead of keeping a bare pointer,
    // and drops the report when there is none.
    Ref<ScrollRect> self(this);
    m_barListeners.Listen(m_HorizontalScrollbar.Get(), m_VerticalScrollbar.Get(),
                          [self](int a_axis, float a_f) {
                              if (ScrollRect* s = self.Get()) s->SetNormalizedPosition(a_f, a_axis);
                          });
}

void ScrollRect::OnEnable() {
    PostLayoutSystem<ScrollRect>::Add(this);
    ListenToScrollbars();
}

void ScrollRect::OnDisable() {
    PostLayoutSystem<ScrollRect>::Remove(this);
    m_barListeners.Stop();
    // Without this a drag or speed cut off here would carry on when the view is enabled again.
    m_motion.Halt();
}

void ScrollRect::SetContentAnchoredPosition(Vec2 a_position) {
    m_motion.MoveContent(scroll::SettingsOf(*this), a_position);
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& a_data) {
    m_motion.InitializePotentialDrag(a_data);
}

void ScrollRect::OnBeginDrag(PointerEventData& a_data) {
    if (isActiveAndEnabled()) m_motion.BeginDrag(scroll::SettingsOf(*this), a_data);
}

void ScrollRect::OnDrag(PointerEventData& a_data) {
    if (!isActiveAndEnabled()) return;
    if (const auto position = m_motion.DragTarget(scroll::SettingsOf(*this), a_data))
        SetContentAnchoredPosition(*position);
}

// Unlike the other drag steps this does not ask whether the view is enabled, so a drag can end in
// either state.
void ScrollRect::OnEndDrag(PointerEventData& a_data) { m_motion.EndDrag(a_data); }

void ScrollRect::OnScroll(PointerEventData& a_data) {
    if (!isActiveAndEnabled()) return;
    if (const auto position = m_motion.WheelTarget(scroll::SettingsOf(*this), a_data))
        SetContentAnchoredPosition(*position);
}

// The order matters: the free movement comes first, then the drag's speed is measured against the
// last report, and Report comes last because it replaces the remembered position that measurement
// needs. Without a content or an engine the bars are not updated either.
void ScrollRect::PostLayoutStep() {
    Engine* e = Engine::current();
    if (!m_Content || !e) return;
    const float dt = static_cast<float>(e->unscaledDeltaTime());
    Vec2 offset{};
    if (const auto position = m_motion.CarryTarget(scroll::SettingsOf(*this), dt, offset))
        SetContentAnchoredPosition(*position);
    if (const auto measured = m_motion.MeasuredVelocity(scroll::SettingsOf(*this), dt))
        m_motion.TrackVelocity(*measured, dt);
    m_motion.Report(*this, offset);
}

float ScrollRect::horizontalNormalizedPosition() {
    return m_motion.NormalizedPosition(scroll::SettingsOf(*this), 0);
}
float ScrollRect::verticalNormalizedPosition() {
    return m_motion.NormalizedPosition(scroll::SettingsOf(*this), 1);
}

Vec2 ScrollRect::normalizedPosition() {
    const float x = horizontalNormalizedPosition();
    return {x, verticalNormalizedPosition()};
}

void ScrollRect::SetNormalizedPosition(Vec2 a_v) {
    SetNormalizedPosition(a_v.x, 0);
    SetNormalizedPosition(a_v.y, 1);
}

// Every normalized setter and the bar handler end here. The motion moves the content itself, so an
// override of SetContentAnchoredPosition does not see these moves.
void ScrollRect::SetNormalizedPosition(float a_f, int a_axis) {
    m_motion.SetNormalizedPosition(scroll::SettingsOf(*this), a_f, a_axis);
}

// The names are strings independent of the members, so renaming a member leaves its registered
// name as it was.
void ScrollRect::DescribeKind(KindBuilder<ScrollRect>& a_b) {
    a_b.Field("content", &ScrollRect::m_Content)
        .Field("horizontal", &ScrollRect::m_Horizontal)
        .Field("vertical", &ScrollRect::m_Vertical)
        .Field("movementType", &ScrollRect::m_MovementType)
        .Field("elasticity", &ScrollRect::m_Elasticity)
        .Field("inertia", &ScrollRect::m_Inertia)
        .Field("decelerationRate", &ScrollRect::m_DecelerationRate)
        .Field("scrollSensitivity", &ScrollRect::m_ScrollSensitivity)
        .Field("viewport", &ScrollRect::m_Viewport)
        .Field("horizontalScrollbar", &ScrollRect::m_HorizontalScrollbar)
        .Field("verticalScrollbar", &ScrollRect::m_VerticalScrollbar)
        .Field("horizontalScrollbarVisibility", &ScrollRect::m_HorizontalScrollbarVisibility)
        .Field("verticalScrollbarVisibility", &ScrollRect::m_VerticalScrollbarVisibility)
        .Field("horizontalScrollbarSpacing", &ScrollRect::m_HorizontalScrollbarSpacing)
        .Field("verticalScrollbarSpacing", &ScrollRect::m_VerticalScrollbarSpacing)
        .Field("onValueChanged", &ScrollRect::m_OnValueChanged)
        .Method("StopMovement", &ScrollRect::StopMovement);
}

}  // namespace vesko::engine
