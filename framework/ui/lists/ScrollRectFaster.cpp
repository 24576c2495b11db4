/*
 * Moves content inside a viewport by asking m_motion for target positions and passing them to the
 * virtual SetContentAnchoredPosition. The requests come from drags, from the wheel and from a step
 * that is registered with the post-layout system while the component is enabled. That step also
 * feeds the measured velocity, scaled by FlingFactor, back into m_motion and ends with its report.
 * Setting a normalized position, by a caller or a scroll bar, goes straight to m_motion and
 * bypasses the virtual method.
 */
#include "framework/ui/lists/ScrollRectFaster.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/PostLayoutSystem.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Scrollbar.h"

namespace vesko {

using engine::PointerEventData;
using engine::Ref;
using engine::Vec2;
using engine::scroll::SettingsOf;

float ScrollRectFaster::FlingFactor(float a_fVelocityY, float a_fNewVelocityY, float a_fMaxVelocityMul) {
    // The signed speeds are added before the absolute value is taken, so opposite directions
    // cancel out. With a maximum of 3, speeds of 6000 and 10000 give 16000 / 8000 = 2; 3000 and
    // 1000 give 0.5, raised to 1; 20000 and 20000 give 5, cut to 3.
    const float k = std::max(std::fabs(a_fVelocityY + a_fNewVelocityY) / kFlingSpeedUnit, 1.f);
    // The cap is applied last, so a maximum below 1 wins over the lower bound of 1.
    return std::min(k, a_fMaxVelocityMul);
}

// m_motion and m_barListeners are left out and start out default-constructed; the copy attaches
// its own bar listeners in OnEnable. A new setting has to be added to this list by hand, or copies
// silently get its default.
ScrollRectFaster::ScrollRectFaster(const ScrollRectFaster& a_other)
    : engine::Component(a_other),
      m_Content(a_other.m_Content),
      m_Horizontal(a_other.m_Horizontal),
      m_Vertical(a_other.m_Vertical),
      m_MovementType(a_other.m_MovementType),
      m_Elasticity(a_other.m_Elasticity),
      m_Inertia(a_other.m_Inertia),
      m_DecelerationRate(a_other.m_DecelerationRate),
      m_ScrollSensitivity(a_other.m_ScrollSensitivity),
      m_Viewport(a_other.m_Viewport),
      m_MaxVelocityMul(a_other.m_MaxVelocityMul),
      m_HorizontalScrollbar(a_other.m_HorizontalScrollbar),
      m_VerticalScrollbar(a_other.m_VerticalScrollbar),
      m_HorizontalScrollbarVisibility(a_other.m_HorizontalScrollbarVisibility),
      m_VerticalScrollbarVisibility(a_other.m_VerticalScrollbarVisibility),
      m_HorizontalScrollbarSpacing(a_other.m_HorizontalScrollbarSpacing),
      m_VerticalScrollbarSpacing(a_other.m_VerticalScrollbarSpacing),
      m_OnValueChanged(a_other.m_OnValueChanged) {}

engine::RectTransform* ScrollRectFaster::viewRect() const {
    // The reference is resolved on each call, so the fallback also applies once a viewport has
    // been destroyed.
    if (engine::RectTransform* v = m_Viewport.Get()) return v;
    return engine::RectTransform::Of(object());
}

void ScrollRectFaster::SetHorizontalScrollbar(engine::Scrollbar* a_bar) {
    // One m_barListeners serves both bars, so listening stops before the reference changes and
    // then restarts for the two together. A disabled component only stores the bar, and OnEnable
    // attaches it.
    m_barListeners.Stop();
    m_HorizontalScrollbar.Reset(a_bar);
    if (isActiveAndEnabled()) ListenToScrollbars();
}

void ScrollRectFaster::SetVerticalScrollbar(engine::Scrollbar* a_bar) {
    m_barListeners.Stop();
    m_VerticalScrollbar.Reset(a_bar);
    if (isActiveAndEnabled()) ListenToScrollbars();
}

void ScrollRectFaster::ListenToScrollbars() {
    // The callback holds a Ref instead of the bare pointer and checks it on each call, because a
    // bar can outlive the scroll view it drives.
    Ref<ScrollRectFaster> self(this);
    m_barListeners.Listen(m_HorizontalScrollbar.Get(), m_VerticalScrollbar.Get(),
                          [self](int a_axis, float a_f) {
                              if (ScrollRectFaster* s = self.Get()) s->SetNormalizedPosition(a_f, a_axis);
                          });
}

void ScrollRectFaster::OnEnable() {
    engine::PostLayoutSystem<ScrollRectFaster>::Add(this);
    ListenToScrollbars();
}

void ScrollRectFaster::OnDisable() {
    // Takes back what OnEnable set up, so that no per-frame step and no bar callback reaches a
    // disabled component.
    engine::PostLayoutSystem<ScrollRectFaster>::Remove(this);
    m_barListeners.Stop();
    m_motion.Halt();
}

void ScrollRectFaster::SetContentAnchoredPosition(Vec2 a_position) {
    m_motion.MoveContent(SettingsOf(*this), a_position);
}

void ScrollRectFaster::OnInitializePotentialDrag(PointerEventData& a_data) {
    m_motion.InitializePotentialDrag(a_data);
}

void ScrollRectFaster::OnBeginDrag(PointerEventData& a_data) {
    if (isActiveAndEnabled()) m_motion.BeginDrag(SettingsOf(*this), a_data);
}

void ScrollRectFaster::OnDrag(PointerEventData& a_data) {
    if (!isActiveAndEnabled()) return;
    // m_motion only works out the target; the move itself happens in the virtual call, so an
    // override that does not pass the position on holds the content still.
    if (const auto position = m_motion.DragTarget(SettingsOf(*this), a_data))
        SetContentAnchoredPosition(*position);
}

// There is no enabled check, unlike in OnBeginDrag and OnDrag, so a drag is also ended when the
// component was disabled while it ran.
void ScrollRectFaster::OnEndDrag(PointerEventData& a_data) { m_motion.EndDrag(a_data); }

void ScrollRectFaster::OnScroll(PointerEventData& a_data) {
    if (!isActiveAndEnabled()) return;
    if (const auto position = m_motion.WheelTarget(SettingsOf(*this), a_data))
        SetContentAnchoredPosition(*position);
}

void ScrollRectFaster::PostLayoutStep() {
    engine::Engine* e = engine::Engine::current();
    if (!m_Content || !e) return;
    const float dt = static_cast<float>(e->unscaledDeltaTime());
    Vec2 offset{};
    // The carry comes first because the offset handed to it goes on to Report at the end of the
    // step.
    if (const auto position = m_motion.CarryTarget(SettingsOf(*this), dt, offset))
        SetContentAnchoredPosition(*position);
    // The fling: a quick vertical drag hands more of its speed to inertia.
    if (const auto measured = m_motion.MeasuredVelocity(SettingsOf(*this), dt))
        m_motion.TrackVelocity(*measured * FlingFactor(m_motion.velocity().y, measured->y, m_MaxVelocityMul),
                               dt);
    m_motion.Report(*this, offset);
}

float ScrollRectFaster::horizontalNormalizedPosition() {
    // Axis 0 is horizontal and axis 1 vertical, here and in SetNormalizedPosition.
    return m_motion.NormalizedPosition(SettingsOf(*this), 0);
}
float ScrollRectFaster::verticalNormalizedPosition() {
    return m_motion.NormalizedPosition(SettingsOf(*this), 1);
}

Vec2 ScrollRectFaster::normalizedPosition() {
    const float x = horizontalNormalizedPosition();
    return {x, verticalNormalizedPosition()};
}

void ScrollRectFaster::SetNormalizedPosition(Vec2 a_v) {
    // The axes are set one after the other through the overload the scroll bars use. Neither the
    // range 0 to 1 nor the enabled axes are checked at this level.
    SetNormalizedPosition(a_v.x, 0);
    SetNormalizedPosition(a_v.y, 1);
}

void ScrollRectFaster::SetNormalizedPosition(float a_f, int a_axis) {
    m_motion.SetNormalizedPosition(SettingsOf(*this), a_f, a_axis);
}

// The fields match the copy constructor's list, so a new setting belongs in both places.
void ScrollRectFaster::DescribeKind(engine::KindBuilder<ScrollRectFaster>& a_b) {
    a_b.Field("content", &ScrollRectFaster::m_Content)
        .Field("horizontal", &ScrollRectFaster::m_Horizontal)
        .Field("vertical", &ScrollRectFaster::m_Vertical)
        .Field("movementType", &ScrollRectFaster::m_MovementType)
        .Field("elasticity", &ScrollRectFaster::m_Elasticity)
        .Field("inertia", &ScrollRectFaster::m_Inertia)
        .Field("decelerationRate", &ScrollRectFaster::m_DecelerationRate)
        .Field("scrollSensitivity", &ScrollRectFaster::m_ScrollSensitivity)
        .Field("viewport", &ScrollRectFaster::m_Viewport)
        .Field("maxVelocityMul", &ScrollRectFaster::m_MaxVelocityMul)
        .Field("horizontalScrollbar", &ScrollRectFaster::m_HorizontalScrollbar)
        .Field("verticalScrollbar", &ScrollRectFaster::m_VerticalScrollbar)
        .Field("horizontalScrollbarVisibility", &ScrollRectFaster::m_HorizontalScrollbarVisibility)
        .Field("verticalScrollbarVisibility", &ScrollRectFaster::m_VerticalScrollbarVisibility)
        .Field("horizontalScrollbarSpacing", &ScrollRectFaster::m_HorizontalScrollbarSpacing)
        .Field("verticalScrollbarSpacing", &ScrollRectFaster::m_VerticalScrollbarSpacing)
        .Field("onValueChanged", &ScrollRectFaster::m_OnValueChanged)
        .Method("StopMovement", &ScrollRectFaster::StopMovement);
}

namespace {

engine::ComponentRegistry& R() { return engine::ComponentRegistry::Instance(); }

// The constant exists for its initializer, which registers both enums during static
// initialization. Because of the &&, the second is registered only if the first call returns true.
[[maybe_unused]] const bool g_bEnums =
    R().RegisterEnum<ScrollRectFaster::MovementType>(
        "ScrollRectFaster.MovementType", {{"Unrestricted", ScrollRectFaster::MovementType::Unrestricted},
                                          {"Elastic", ScrollRectFaster::MovementType::Elastic},
                                          {"Clamped", ScrollRectFaster::MovementType::Clamped}}) &&
    R().RegisterEnum<ScrollRectFaster::ScrollbarVisibility>(
        "ScrollRectFaster.ScrollbarVisibility",
        {{"Permanent", ScrollRectFaster::ScrollbarVisibility::Permanent},
         {"AutoHide", ScrollRectFaster::ScrollbarVisibility::AutoHide},
         {"AutoHideAndExpandViewport", ScrollRectFaster::ScrollbarVisibility::AutoHideAndExpandViewport}});

}  // namespace

VESKO_COMPONENT(ScrollRectFaster);

}  // namespace vesko
