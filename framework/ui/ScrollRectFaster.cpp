/*
 * Scrolls a content rectangle inside a view by drag, wheel, scrollbar or code, and multiplies the
 * speed of fast vertical flicks. Enabled views join a system that calls PostLayoutStep after each
 * frame's layout. The input handlers move the content at once; the step does what needs time:
 * springing back, gliding, measuring the drag speed, refreshing the bars and raising the
 * value-changed event. Both bounds are kept in the view's local space and are valid only after
 * UpdateBounds, which therefore precedes each calculation on them.
 */
#include "framework/ui/ScrollRectFaster.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/ScrollGeometry.h"
#include "platform/engine/ui/Scrollbar.h"
#include "platform/engine/ui/UiSystem.h"

namespace vesko {

using engine::PointerEventData;
using engine::Ref;
using engine::Vec2;

namespace {

using engine::scroll::At;
using engine::scroll::Decelerate;
using engine::scroll::RubberDelta;
using engine::scroll::SmoothDamp;
using engine::scroll::TrackVelocity;

bool IsLeft(const PointerEventData& a_data) { return a_data.button == PointerEventData::Button::Left; }

}  // namespace

// Runs every enabled scroll view's per-frame step after the layout pass of the frame.
class ScrollRectFasterSystem {
public:
    explicit ScrollRectFasterSystem(engine::Engine& a_engine) : m_engine(a_engine) {
        // The hook captures this, so it must not outlive the system; the destructor removes it.
        m_nHook = m_engine.AddPhaseHook(engine::FramePhase::PostLayout, [this] { Run(); });
    }
    ~ScrollRectFasterSystem() { m_engine.RemovePhaseHook(m_nHook); }
    // A copy would carry the same hook number and remove it a second time.
    ScrollRectFasterSystem(const ScrollRectFasterSystem&) = delete;
    ScrollRectFasterSystem& operator=(const ScrollRectFasterSystem&) = delete;

    void Add(ScrollRectFaster* a_view) { m_views.emplace_back(a_view); }
    void Remove(ScrollRectFaster* a_view) {
        // Also sweeps out entries whose view no longer exists.
        std::erase_if(m_views, [a_view](const Ref<ScrollRectFaster>& r) { return !r || r.Get() == a_view; });
    }

private:
    void Run() {
        // Value-changed listeners may enable or disable scroll views.
        const std::vector<Ref<ScrollRectFaster>> views = m_views;
        // The state is checked again for each view because a listener of an earlier one may have
        // disabled or destroyed it. A view added during the loop gets its first step in the next
        // frame.
        for (const auto& ref : views)
            if (ScrollRectFaster* v = ref.Get(); v && v->isActiveAndEnabled()) v->PostLayoutStep();
    }

    engine::Engine& m_engine;
    int m_nHook = 0;
    std::vector<Ref<ScrollRectFaster>> m_views;
};

// Takes the sum of the tracked and the newly measured vertical speed in units of kFlingSpeedUnit,
// at least 1, then applies the cap. A sum of 3 units gives 3, or 2 with a cap of 2; half a unit
// gives 1. Speeds in opposite directions cancel out, so reversing a drag gets little or no boost.
float ScrollRectFaster::FlingFactor(float a_fVelocityY, float a_fNewVelocityY, float a_fMaxVelocityMul) {
    const float k = std::max(std::fabs(a_fVelocityY + a_fNewVelocityY) / kFlingSpeedUnit, 1.f);
    return std::min(k, a_fMaxVelocityMul);
}

// Copies the settings and the value-changed listeners. Speed, drag state, previous bounds and
// scrollbar listener numbers are left out because they belong to the running original; the copy
// attaches to its bars in its own OnEnable.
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

// Without an explicit viewport the view is the rectangle of the component's own object.
engine::RectTransform* ScrollRectFaster::viewRect() const {
    if (engine::RectTransform* v = m_Viewport.Get()) return v;
    return engine::RectTransform::Of(object());
}

void ScrollRectFaster::SetHorizontalScrollbar(engine::Scrollbar* a_bar) {
    // Detach from the old bar before it is replaced. A disabled view does not attach to the new
    // one here; OnEnable does that later.
    StopListeningToScrollbars();
    m_HorizontalScrollbar.Reset(a_bar);
    if (isActiveAndEnabled()) ListenToScrollbars();
}

void ScrollRectFaster::SetVerticalScrollbar(engine::Scrollbar* a_bar) {
    StopListeningToScrollbars();
    m_VerticalScrollbar.Reset(a_bar);
    if (isActiveAndEnabled()) ListenToScrollbars();
}

void ScrollRectFaster::ListenToScrollbars() {
    // Makes a repeated call harmless: without it each bar would gain a second listener and the
    // first number would be lost.
    StopListeningToScrollbars();
    Ref<ScrollRectFaster> self(this);
    if (engine::Scrollbar* h = m_HorizontalScrollbar.Get()) {
        // Remembers the bar actually listened to, since m_HorizontalScrollbar may name another one
        // by the time the listener is removed.
        m_listenedHorizontal.Reset(h);
        m_nHorizontalListener = h->onValueChanged().AddListener([self](float a_f) {
            if (ScrollRectFaster* s = self.Get()) s->SetHorizontalNormalizedPosition(a_f);
        });
    }
    if (engine::Scrollbar* v = m_VerticalScrollbar.Get()) {
        m_listenedVertical.Reset(v);
        m_nVerticalListener = v->onValueChanged().AddListener([self](float a_f) {
            if (ScrollRectFaster* s = self.Get()) s->SetVerticalNormalizedPosition(a_f);
        });
    }
}

void ScrollRectFaster::StopListeningToScrollbars() {
    if (engine::Scrollbar* h = m_listenedHorizontal.Get())
        h->onValueChanged().RemoveListener(m_nHorizontalListener);
    if (engine::Scrollbar* v = m_listenedVertical.Get())
        v->onValueChanged().RemoveListener(m_nVerticalListener);
    m_listenedHorizontal.Reset();
    m_listenedVertical.Reset();
    m_nHorizontalListener = m_nVerticalListener = 0;
}

void ScrollRectFaster::OnEnable() {
    if (engine::Engine* e = engine::Engine::current()) e->Extension<ScrollRectFasterSystem>().Add(this);
    ListenToScrollbars();
}

// Undoes OnEnable and also ends a running drag and glide, so a view enabled again starts without
// leftover speed and ignores OnDrag until a new OnBeginDrag.
void ScrollRectFaster::OnDisable() {
    if (engine::Engine* e = engine::Engine::current())
        if (auto* system = e->FindExtension<ScrollRectFasterSystem>()) system->Remove(this);
    StopListeningToScrollbars();
    m_bDragging = false;
    m_velocity = {};
}

// Carries the content's four world corners into the view's local space and returns the box around
// them, which also covers rotated or scaled content. Without content or view the result is an
// empty box.
ScrollRectFaster::Bounds ScrollRectFaster::ContentBoundsInView() const {
    engine::RectTransform* content = m_Content.Get();
    engine::RectTransform* view = viewRect();
    if (!content || !view) return {};
    engine::Vec3 corners[4];
    content->GetWorldCorners(corners);
    const engine::Affine2 toView = view->LocalToWorld().Inverse();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    // Starts inside out, so that the first corner replaces all four limits.
    Bounds b{{kInf, kInf}, {-kInf, -kInf}};
    for (const auto& c : corners) {
        const engine::Vec3 p = toView.Apply(c);
        b.min = {std::min(b.min.x, p.x), std::min(b.min.y, p.y)};
        b.max = {std::max(b.max.x, p.x), std::max(b.max.y, p.y)};
    }
    return b;
}

// Recomputes both boxes from the current transforms. Without a view the old values stay.
void ScrollRectFaster::UpdateBounds() {
    engine::RectTransform* view = viewRect();
    if (!view) return;
    const engine::Rect r = view->rect();
    m_viewBounds = {{r.x, r.y}, {r.xMax(), r.yMax()}};
    m_contentBounds = ContentBoundsInView();
    engine::RectTransform* content = m_Content.Get();
    if (!content) return;
    // From here on m_contentBounds is the fitted box, not the raw one; offsets, bar sizes and
    // normalized positions all rest on it.
    m_contentBounds = engine::scroll::FitToView(m_contentBounds, m_viewBounds, content->pivot());
}

// Returns the correction to add to a move of a_delta so that the content respects the view's
// edges. Unrestricted always yields zero, which also switches off the rubber band and the spring
// for that mode.
Vec2 ScrollRectFaster::CalculateOffset(Vec2 a_delta) const {
    if (m_MovementType == MovementType::Unrestricted) return {};
    return engine::scroll::OffsetOutside(m_contentBounds, m_viewBounds, a_delta, m_Horizontal, m_Vertical);
}

void ScrollRectFaster::SetContentAnchoredPosition(Vec2 a_position) {
    engine::RectTransform* content = m_Content.Get();
    if (!content) return;
    const Vec2 current = content->anchoredPosition();
    // An axis that may not scroll keeps its coordinate, whatever the caller worked out for it.
    if (!m_Horizontal) a_position.x = current.x;
    if (!m_Vertical) a_position.y = current.y;
    // An unchanged position skips both the write and the recomputing of the bounds.
    if (a_position == current) return;
    content->SetAnchoredPosition(a_position);
    UpdateBounds();
}

void ScrollRectFaster::OnInitializePotentialDrag(PointerEventData& a_data) {
    if (!IsLeft(a_data)) return;
    // Pressing on a gliding view stops it, even if no drag follows.
    m_velocity = {};
}

void ScrollRectFaster::OnBeginDrag(PointerEventData& a_data) {
    if (!IsLeft(a_data) || !isActiveAndEnabled() || !m_Content) return;
    engine::RectTransform* view = viewRect();
    if (!view) return;
    UpdateBounds();
    // Drag origin: OnDrag measures from this cursor point and content position, not from the
    // previous event, so rounding or edge corrections do not add up.
    m_pointerStartLocalCursor = {};
    view->ScreenPointToLocalPoint(a_data.position, m_pointerStartLocalCursor);
    m_contentStartPosition = m_Content->anchoredPosition();
    m_bDragging = true;
}

void ScrollRectFaster::OnDrag(PointerEventData& a_data) {
    if (!m_bDragging || !IsLeft(a_data) || !isActiveAndEnabled() || !m_Content) return;
    engine::RectTransform* view = viewRect();
    Vec2 cursor{};
    if (!view || !view->ScreenPointToLocalPoint(a_data.position, cursor)) return;
    UpdateBounds();
    // With the content starting at y 100 and the cursor moved from 10 to 40, the wanted y is 100 +
    // 30 = 130.
    Vec2 position = m_contentStartPosition + (cursor - m_pointerStartLocalCursor);
    const Vec2 offset = CalculateOffset(position - m_Content->anchoredPosition());
    // This puts the content on the limit. Clamped stops there; Elastic goes on to subtract a
    // RubberDelta that depends on the excess and the view's size.
    position = position + offset;
    if (m_MovementType == MovementType::Elastic) {
        if (offset.x != 0) position.x -= RubberDelta(offset.x, m_viewBounds.size().x);
        if (offset.y != 0) position.y -= RubberDelta(offset.y, m_viewBounds.size().y);
    }
    SetContentAnchoredPosition(position);
}

void ScrollRectFaster::OnEndDrag(PointerEventData& a_data) {
    if (!IsLeft(a_data)) return;
    // m_velocity is left alone: it holds the speed tracked during the drag, and PostLayoutStep
    // turns it into the glide.
    m_bDragging = false;
}

void ScrollRectFaster::OnScroll(PointerEventData& a_data) {
    if (!isActiveAndEnabled() || !m_Content) return;
    UpdateBounds();
    // The wheel turned away from the user is positive, and shows what lies above.
    Vec2 delta{a_data.scrollDelta.x, -a_data.scrollDelta.y};
    // A view with a single axis follows the stronger wheel direction. A scrollDelta of (3, 1)
    // becomes (3, -1) above; 3 outweighs 1, so a vertical view moves by 3 times the sensitivity.
    if (m_Vertical && !m_Horizontal) {
        if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
        delta.x = 0;
    }
    if (m_Horizontal && !m_Vertical) {
        if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
        delta.y = 0;
    }
    Vec2 position = m_Content->anchoredPosition() + delta * m_ScrollSensitivity;
    // Only Clamped stops at the edge here. Elastic may overshoot, and PostLayoutStep pulls it
    // back.
    if (m_MovementType == MovementType::Clamped)
        position = position + CalculateOffset(position - m_Content->anchoredPosition());
    SetContentAnchoredPosition(position);
}

// One frame of motion: spring or glide while no drag runs, speed tracking while one does, then the
// bars and the event if anything differs from the last recorded state.
void ScrollRectFaster::PostLayoutStep() {
    engine::RectTransform* content = m_Content.Get();
    engine::Engine* e = engine::Engine::current();
    if (!content || !e) return;
    UpdateBounds();
    const float dt = static_cast<float>(e->unscaledDeltaTime());
    // A zero move asks how far the content is out of place right now.
    Vec2 offset = CalculateOffset({});
    if (!m_bDragging && (offset != Vec2{} || m_velocity != Vec2{})) {
        const Vec2 current = content->anchoredPosition();
        Vec2 position = current;
        for (int axis = 0; axis < 2; ++axis) {
            // Decided per axis, so one axis can spring back while the other still glides. Without
            // spring or inertia the axis stops at once.
            if (m_MovementType == MovementType::Elastic && At(offset, axis) != 0) {
                float speed = At(m_velocity, axis);
                At(position, axis) = SmoothDamp(At(current, axis), At(current, axis) + At(offset, axis),
                                                speed, m_Elasticity, dt);
                // SmoothDamp updates the speed it is given; kept in m_velocity, it carries the
                // spring's motion into the next frame.
                At(m_velocity, axis) = speed;
            } else if (m_Inertia) {
                At(m_velocity, axis) = Decelerate(At(m_velocity, axis), m_DecelerationRate, dt);
                At(position, axis) += At(m_velocity, axis) * dt;
            } else {
                At(m_velocity, axis) = 0;
            }
        }
        if (m_MovementType == MovementType::Clamped) {
            // Measured again for the moved position, so that a glide ends at the edge within this
            // frame; the scrollbars below get this newer offset.
            offset = CalculateOffset(position - current);
            position = position + offset;
        }
        SetContentAnchoredPosition(position);
    }
    // A frame without time tells nothing about the speed (and would divide by zero).
    if (m_bDragging && m_Inertia && dt > 0) {
        // Position change per second: 20 units in 0.02 s make 1000. m_prevPosition is the last
        // recorded position, and as each change is recorded below, an unmoved content yields zero.
        const Vec2 newVelocity = (content->anchoredPosition() - m_prevPosition) * (1.f / dt);
        // The factor comes from the vertical speed alone but scales both axes. The boosted result
        // is fed into m_velocity, so earlier boosts count towards the next factor.
        const float k = FlingFactor(m_velocity.y, newVelocity.y, m_MaxVelocityMul);
        for (int axis = 0; axis < 2; ++axis)
            At(m_velocity, axis) = TrackVelocity(At(m_velocity, axis), At(newVelocity, axis) * k, dt);
    }
    // Compares states instead of trusting the code above, so moves made by layout, the wheel or a
    // setter are reported too.
    if (m_viewBounds != m_prevViewBounds || m_contentBounds != m_prevContentBounds ||
        content->anchoredPosition() != m_prevPosition) {
        UpdateScrollbars(offset);
        m_OnValueChanged.Invoke(normalizedPosition());
        // Recorded after the listeners have run, so a move they make through SetNormalizedPosition
        // does not by itself raise the event again in the next frame.
        UpdatePrevData();
    }
    // Runs in every step, since a bar's mode or an axis switch can change without any movement.
    UpdateScrollbarVisibility();
}

void ScrollRectFaster::UpdatePrevData() {
    engine::RectTransform* content = m_Content.Get();
    m_prevPosition = content ? content->anchoredPosition() : Vec2{};
    m_prevViewBounds = m_viewBounds;
    m_prevContentBounds = m_contentBounds;
}

void ScrollRectFaster::UpdateScrollbars(Vec2 a_offset) {
    const Vec2 contentSize = m_contentBounds.size();
    const Vec2 viewSize = m_viewBounds.size();
    if (engine::Scrollbar* h = m_HorizontalScrollbar.Get()) {
        // The handle covers the visible share of the content: a view of 250 over 1000 gives 0.25,
        // and an overshoot of 50 shrinks it to 0.2. Content without width fills the bar.
        h->SetSize(contentSize.x > 0 ? engine::Clamp01((viewSize.x - std::fabs(a_offset.x)) / contentSize.x)
                                     : 1);
        // Notifying would call back into SetHorizontalNormalizedPosition, which can move the
        // content and end its glide.
        h->SetValueWithoutNotify(horizontalNormalizedPosition());
    }
    if (engine::Scrollbar* v = m_VerticalScrollbar.Get()) {
        v->SetSize(contentSize.y > 0 ? engine::Clamp01((viewSize.y - std::fabs(a_offset.y)) / contentSize.y)
                                     : 1);
        v->SetValueWithoutNotify(verticalNormalizedPosition());
    }
}

void ScrollRectFaster::UpdateScrollbarVisibility() {
    auto apply = [](engine::Scrollbar* a_bar, ScrollbarVisibility a_mode, bool a_bAxisOn, bool a_bNeeded) {
        if (!a_bar) return;
        // The bars do not take room from the viewport here: expanding acts as hiding.
        const bool show = a_mode == ScrollbarVisibility::Permanent ? a_bAxisOn : a_bNeeded;
        // Touches the object only on a real change, so the per-frame call does not switch it
        // needlessly.
        if (a_bar->object().activeSelf() != show) a_bar->object().SetActive(show);
    };
    // The margin of 0.01 keeps rounding from showing a bar for content that just fits.
    apply(m_HorizontalScrollbar.Get(), m_HorizontalScrollbarVisibility, m_Horizontal,
          m_contentBounds.size().x > m_viewBounds.size().x + 0.01f);
    apply(m_VerticalScrollbar.Get(), m_VerticalScrollbarVisibility, m_Vertical,
          m_contentBounds.size().y > m_viewBounds.size().y + 0.01f);
}

// Answers 0 with the left edges aligned and 1 with the right edges aligned. A view from 0 to 100
// over content from -50 to 250 gives 50 / (300 - 100) = 0.25. Overshoot falls outside 0 to 1.
float ScrollRectFaster::horizontalNormalizedPosition() {
    UpdateBounds();
    const float contentSize = m_contentBounds.size().x, viewSize = m_viewBounds.size().x;
    // Nothing to scroll: only 0 or 1 is returned, and the division by a zero or negative
    // difference is avoided.
    if (contentSize <= viewSize) return m_viewBounds.min.x > m_contentBounds.min.x ? 1.f : 0.f;
    return (m_viewBounds.min.x - m_contentBounds.min.x) / (contentSize - viewSize);
}

// Same measure along y, counted from the bottom: 0 with the lower edges aligned, 1 with the upper
// ones.
float ScrollRectFaster::verticalNormalizedPosition() {
    UpdateBounds();
    const float contentSize = m_contentBounds.size().y, viewSize = m_viewBounds.size().y;
    if (contentSize <= viewSize) return m_viewBounds.min.y > m_contentBounds.min.y ? 1.f : 0.f;
    return (m_viewBounds.min.y - m_contentBounds.min.y) / (contentSize - viewSize);
}

Vec2 ScrollRectFaster::normalizedPosition() {
    const float x = horizontalNormalizedPosition();
    return {x, verticalNormalizedPosition()};
}

void ScrollRectFaster::SetNormalizedPosition(Vec2 a_v) {
    // One axis at a time; the second call refreshes the bounds and so starts from the result of
    // the first.
    SetNormalizedPosition(a_v.x, 0);
    SetNormalizedPosition(a_v.y, 1);
}

// The inverse of the two getters for axis 0 (x) or 1 (y); a_f is not limited to 0 to 1. A queued
// layout is carried out first, except during a rebuild, which must not be entered again.
void ScrollRectFaster::SetNormalizedPosition(float a_f, int a_axis) {
    engine::RectTransform* content = m_Content.Get();
    if (!content) return;
    // A layout still queued would move the content right after.
    if (auto* ui = engine::UiSystem::Find();
        ui && ui->layout().queuedCount() > 0 && !ui->layout().rebuilding())
        engine::Canvas::ForceUpdateCanvases();
    UpdateBounds();
    const float hidden = At(m_contentBounds.size(), a_axis) - At(m_viewBounds.size(), a_axis);
    // Where the content's lower edge has to lie: with the view starting at 0, 200 units hidden and
    // a_f 0.25, that is -50.
    const float contentMin = At(m_viewBounds.min, a_axis) - a_f * hidden;
    engine::Vec3 local = content->localPosition();
    float& coordinate = a_axis == 0 ? local.x : local.y;
    // Shifts the local coordinate by the distance between the wanted and the present edge, so the
    // pivot and anchors need not be known.
    const float target = coordinate + contentMin - At(m_contentBounds.min, a_axis);
    // Smaller differences are ignored, which also leaves the current speed untouched.
    if (std::fabs(coordinate - target) > 0.01f) {
        coordinate = target;
        content->SetLocalPosition(local);
        // A position that was set ends the glide on this axis, which would otherwise carry the
        // content away from it.
        At(m_velocity, a_axis) = 0;
        UpdateBounds();
    }
}

// The names are given as strings, so renaming a member leaves them as they are; changing a string
// changes the name the registry knows.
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

// Exists only for its initializer, which registers the enums at program start. Because of the &&,
// the second registration runs only if the first returns true.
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
