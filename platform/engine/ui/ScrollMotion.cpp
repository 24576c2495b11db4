/*
 * Works out where scroll content should go under drags, the wheel, inertia and scrollbars. The
 * methods that return a target leave the content where it is; MoveContent applies a position and
 * refreshes the cached bounds. BeginDrag records the starting point that DragTarget measures from,
 * and the velocity kept between frames feeds CarryTarget. RememberReport stores the state that
 * MeasuredVelocity and ChangedSinceReport compare with, so it has to run after them in a frame.
 */
#include "platform/engine/ui/ScrollMotion.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/EventData.h"
#include "platform/engine/ui/LayoutRebuilder.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Scrollbar.h"
#include "platform/engine/ui/UiSystem.h"

namespace vesko::engine::scroll {

namespace {

bool IsLeft(const PointerEventData& a_data) { return a_data.button == PointerEventData::Button::Left; }

}  // namespace

// Carries the content's world corners into the view's own space and takes their extremes, so
// rotated content gets its enclosing box. Without content or view the bounds are zero.
Bounds Motion::ContentBoundsInView(const Settings& a_s) const {
    if (!a_s.content || !a_s.view) return {};
    Vec3 corners[4];
    a_s.content->GetWorldCorners(corners);
    const Affine2 toView = a_s.view->LocalToWorld().Inverse();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    // Starts inside out, so that the first corner sets both ends.
    Bounds b{{kInf, kInf}, {-kInf, -kInf}};
    for (const auto& c : corners) {
        const Vec3 p = toView.Apply(c);
        b.min = {std::min(b.min.x, p.x), std::min(b.min.y, p.y)};
        b.max = {std::max(b.max.x, p.x), std::max(b.max.y, p.y)};
    }
    return b;
}

void Motion::UpdateBounds(const Settings& a_s) {
    if (!a_s.view) return;
    const Rect r = a_s.view->rect();
    m_viewBounds = {{r.x, r.y}, {r.xMax(), r.yMax()}};
    m_contentBounds = ContentBoundsInView(a_s);
    // The pivot comes from the content, so without content the bounds stay zero and unfitted.
    if (!a_s.content) return;
    m_contentBounds = FitToView(m_contentBounds, m_viewBounds, a_s.content->pivot());
}

// Reads the cached bounds, so UpdateBounds must have run since the content last moved. a_delta
// counts from the content's present place, not from the drag's start.
Vec2 Motion::Offset(const Settings& a_s, Vec2 a_delta) const {
    if (a_s.movement == Movement::Unrestricted) return {};
    return OffsetOutside(m_contentBounds, m_viewBounds, a_delta, a_s.horizontal, a_s.vertical);
}

void Motion::MoveContent(const Settings& a_s, Vec2 a_position) {
    if (!a_s.content) return;
    const Vec2 current = a_s.content->anchoredPosition();
    // An axis that does not scroll keeps its coordinate here, whatever the target says, so the
    // target methods need not filter it.
    if (!a_s.horizontal) a_position.x = current.x;
    if (!a_s.vertical) a_position.y = current.y;
    if (a_position == current) return;
    a_s.content->SetAnchoredPosition(a_position);
    UpdateBounds(a_s);
}

void Motion::InitializePotentialDrag(const PointerEventData& a_data) {
    if (!IsLeft(a_data)) return;
    // Ends a running glide before the drag proper begins; an elastic spring back can still run
    // until BeginDrag.
    m_velocity = {};
}

void Motion::BeginDrag(const Settings& a_s, const PointerEventData& a_data) {
    if (!IsLeft(a_data) || !a_s.content || !a_s.view) return;
    UpdateBounds(a_s);
    m_pointerStartLocalCursor = {};
    a_s.view->ScreenPointToLocalPoint(a_data.position, m_pointerStartLocalCursor);
    // Later targets are measured from this fixed start instead of from frame to frame, so rounding
    // and clamping do not build up during the drag.
    m_contentStartPosition = a_s.content->anchoredPosition();
    m_bDragging = true;
}

std::optional<Vec2> Motion::DragTarget(const Settings& a_s, const PointerEventData& a_data) {
    if (!m_bDragging || !IsLeft(a_data) || !a_s.content) return std::nullopt;
    Vec2 cursor{};
    if (!a_s.view || !a_s.view->ScreenPointToLocalPoint(a_data.position, cursor)) return std::nullopt;
    UpdateBounds(a_s);
    Vec2 position = m_contentStartPosition + (cursor - m_pointerStartLocalCursor);
    // The position counts from the drag's start but the bounds describe the content as it is now,
    // so the offset is asked for the difference between the two.
    const Vec2 offset = Offset(a_s, position - a_s.content->anchoredPosition());
    position = position + offset;
    if (a_s.movement == Movement::Elastic) {
        // Adding the offset has put the content at the edge; this gives back the damped part of
        // the pull. With a view 100 wide and an offset of -100, RubberDelta is about -35.5, so the
        // content shows 35.5 beyond the edge.
        if (offset.x != 0) position.x -= RubberDelta(offset.x, m_viewBounds.size().x);
        if (offset.y != 0) position.y -= RubberDelta(offset.y, m_viewBounds.size().y);
    }
    return position;
}

void Motion::EndDrag(const PointerEventData& a_data) {
    if (!IsLeft(a_data)) return;
    // The velocity is kept, for CarryTarget to glide on with.
    m_bDragging = false;
}

std::optional<Vec2> Motion::WheelTarget(const Settings& a_s, const PointerEventData& a_data) {
    if (!a_s.content) return std::nullopt;
    UpdateBounds(a_s);
    // The wheel turned away from the user is positive, and shows what lies above.
    Vec2 delta{a_data.scrollDelta.x, -a_data.scrollDelta.y};
    if (a_s.vertical && !a_s.horizontal) {
        // With one scrolling axis the stronger wheel direction drives it: a scrollDelta of (3, 1)
        // becomes (3, -1) after the flip and then (0, 3).
        if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
        delta.x = 0;
    }
    if (a_s.horizontal && !a_s.vertical) {
        if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
        delta.y = 0;
    }
    Vec2 position = a_s.content->anchoredPosition() + delta * a_s.scrollSensitivity;
    // Elastic content may be wheeled past the edge, as CarryTarget springs it back.
    if (a_s.movement == Movement::Clamped)
        position = position + Offset(a_s, position - a_s.content->anchoredPosition());
    return position;
}

std::optional<Vec2> Motion::CarryTarget(const Settings& a_s, float a_fDeltaTime, Vec2& a_offset) {
    a_offset = {};
    if (!a_s.content) return std::nullopt;
    UpdateBounds(a_s);
    a_offset = Offset(a_s, {});
    // a_offset is already filled in at this point, so the caller gets the overshoot during a drag
    // or at rest too, though there is no target.
    if (m_bDragging || (a_offset == Vec2{} && m_velocity == Vec2{})) return std::nullopt;
    const Vec2 current = a_s.content->anchoredPosition();
    Vec2 position = current;
    for (int axis = 0; axis < 2; ++axis) {
        // The axes are decided separately: one can spring back while the other glides.
        if (a_s.movement == Movement::Elastic && At(a_offset, axis) != 0) {
            float speed = At(m_velocity, axis);
            // The spring's target is the edge, which is the present coordinate plus the offset.
            // Its speed starts from the one left by the drag and is stored for the next frame.
            At(position, axis) = SmoothDamp(At(current, axis), At(current, axis) + At(a_offset, axis), speed,
                                            a_s.elasticity, a_fDeltaTime);
            At(m_velocity, axis) = speed;
        } else if (a_s.inertia) {
            // The speed decays before it is used: 100 at a rate of 0.25 over half a second falls
            // to 50 and moves the content by 25.
            At(m_velocity, axis) = Decelerate(At(m_velocity, axis), a_s.decelerationRate, a_fDeltaTime);
            At(position, axis) += At(m_velocity, axis) * a_fDeltaTime;
        } else {
            At(m_velocity, axis) = 0;
        }
    }
    if (a_s.movement == Movement::Clamped) {
        // Replaces the offset taken before the step by the correction the step itself needed.
        a_offset = Offset(a_s, position - current);
        position = position + a_offset;
    }
    return position;
}

std::optional<Vec2> Motion::MeasuredVelocity(const Settings& a_s, float a_fDeltaTime) const {
    // The comparison is written so that a NaN time is refused along with zero and negative ones,
    // ahead of the division.
    if (!m_bDragging || !a_s.inertia || !(a_fDeltaTime > 0) || !a_s.content) return std::nullopt;
    return (a_s.content->anchoredPosition() - m_prevPosition) * (1.f / a_fDeltaTime);
}

void Motion::TrackVelocity(Vec2 a_measured, float a_fDeltaTime) {
    for (int axis = 0; axis < 2; ++axis)
        At(m_velocity, axis) =
            scroll::TrackVelocity(At(m_velocity, axis), At(a_measured, axis), a_fDeltaTime);
}

// Compares exactly and against the cached bounds, which it does not refresh.
bool Motion::ChangedSinceReport(const Settings& a_s) const {
    const Vec2 position = a_s.content ? a_s.content->anchoredPosition() : Vec2{};
    return m_viewBounds != m_prevViewBounds || m_contentBounds != m_prevContentBounds ||
           position != m_prevPosition;
}

void Motion::RememberReport(const Settings& a_s) {
    m_prevPosition = a_s.content ? a_s.content->anchoredPosition() : Vec2{};
    m_prevViewBounds = m_viewBounds;
    m_prevContentBounds = m_contentBounds;
}

void Motion::UpdateScrollbars(const Settings& a_s, Vec2 a_offset) {
    const Vec2 contentSize = m_contentBounds.size();
    const Vec2 viewSize = m_viewBounds.size();
    if (Scrollbar* h = a_s.horizontalBar) {
        // The handle shows the visible share and shrinks with the overshoot: a view of 100 over
        // content of 400 gives 0.25, and 0.2 when 20 lies outside. Content without width fills the
        // bar.
        h->SetSize(contentSize.x > 0 ? Clamp01((viewSize.x - std::fabs(a_offset.x)) / contentSize.x) : 1);
        h->SetValueWithoutNotify(NormalizedPosition(a_s, 0));
    }
    if (Scrollbar* v = a_s.verticalBar) {
        v->SetSize(contentSize.y > 0 ? Clamp01((viewSize.y - std::fabs(a_offset.y)) / contentSize.y) : 1);
        v->SetValueWithoutNotify(NormalizedPosition(a_s, 1));
    }
}

void Motion::UpdateScrollbarVisibility(const Settings& a_s) const {
    auto apply = [](Scrollbar* a_bar, bool a_bPermanent, bool a_bAxisOn, bool a_bNeeded) {
        if (!a_bar) return;
        // The bars do not take room from the viewport: expanding acts as hiding.
        const bool show = a_bPermanent ? a_bAxisOn : a_bNeeded;
        // Switches the object on a real change alone. The small margin in the calls below keeps
        // rounding from showing a bar for content that just fits.
        if (a_bar->object().activeSelf() != show) a_bar->object().SetActive(show);
    };
    apply(a_s.horizontalBar, a_s.horizontalBarPermanent, a_s.horizontal,
          m_contentBounds.size().x > m_viewBounds.size().x + 0.01f);
    apply(a_s.verticalBar, a_s.verticalBarPermanent, a_s.vertical,
          m_contentBounds.size().y > m_viewBounds.size().y + 0.01f);
}

float Motion::NormalizedPosition(const Settings& a_s, int a_axis) {
    UpdateBounds(a_s);
    const float contentSize = At(m_contentBounds.size(), a_axis), viewSize = At(m_viewBounds.size(), a_axis);
    // Nothing is hidden, and the division below would have no positive divisor. The answer is then
    // one end or the other, depending on whether the content starts before the view.
    if (contentSize <= viewSize)
        return At(m_viewBounds.min, a_axis) > At(m_contentBounds.min, a_axis) ? 1.f : 0.f;
    // A view of 0 to 100 with content of -75 to 225 gives 75 / 200 = 0.375. Overshoot gives values
    // below 0 or above 1.
    return (At(m_viewBounds.min, a_axis) - At(m_contentBounds.min, a_axis)) / (contentSize - viewSize);
}

void Motion::SetNormalizedPosition(const Settings& a_s, float a_f, int a_axis) {
    if (!a_s.content) return;
    // A layout still queued would move the content right after.
    if (auto* ui = UiSystem::Find(); ui && ui->layout().queuedCount() > 0 && !ui->layout().rebuilding())
        Canvas::ForceUpdateCanvases();
    UpdateBounds(a_s);
    const float hidden = At(m_contentBounds.size(), a_axis) - At(m_viewBounds.size(), a_axis);
    // The inverse of NormalizedPosition: with 200 hidden and a view starting at 0, 0.375 asks for
    // a content start of -75. At 0 the lower edges meet, at 1 the upper ones.
    const float contentMin = At(m_viewBounds.min, a_axis) - a_f * hidden;
    Vec3 local = a_s.content->localPosition();
    float& coordinate = a_axis == 0 ? local.x : local.y;
    const float target = coordinate + contentMin - At(m_contentBounds.min, a_axis);
    if (std::fabs(coordinate - target) > 0.01f) {
        coordinate = target;
        a_s.content->SetLocalPosition(local);
        // Left-over speed would carry the content away from the place just set.
        At(m_velocity, a_axis) = 0;
        UpdateBounds(a_s);
    }
}

void BarListeners::Listen(Scrollbar* a_horizontal, Scrollbar* a_vertical, const Handler& a_handler) {
    // Dropping the earlier listeners first keeps a repeated call from handling one change twice.
    // The handler is copied into each listener, which passes 0 for the horizontal axis and 1 for
    // the vertical.
    Stop();
    if (a_horizontal) {
        m_horizontal.Reset(a_horizontal);
        m_nHorizontal =
            a_horizontal->onValueChanged().AddListener([a_handler](float a_f) { a_handler(0, a_f); });
    }
    if (a_vertical) {
        m_vertical.Reset(a_vertical);
        m_nVertical = a_vertical->onValueChanged().AddListener([a_handler](float a_f) { a_handler(1, a_f); });
    }
}

void BarListeners::Stop() {
    // Removal needs both the bar and the stored id, so they are cleared afterwards. A bar that is
    // not set is skipped, which lets Listen call this at first use.
    if (Scrollbar* h = m_horizontal.Get()) h->onValueChanged().RemoveListener(m_nHorizontal);
    if (Scrollbar* v = m_vertical.Get()) v->onValueChanged().RemoveListener(m_nVertical);
    m_horizontal.Reset();
    m_vertical.Reset();
    m_nHorizontal = m_nVertical = 0;
}

}  // namespace vesko::engine::scroll
