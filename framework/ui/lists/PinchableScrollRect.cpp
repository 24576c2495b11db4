/*
 * Adds two-finger and mouse-wheel zoom to a scroll view. Each Update turns the input into a
 * target, _currentZoom, and a pivot under the fingers or pointer; FollowZoom then eases the
 * content's scale towards that target. Because scaling happens about the pivot, the point being
 * zoomed stays in place. While a pinch runs, and until all fingers are lifted, blockPan keeps the
 * base class from moving the content.
 */
#include "framework/ui/lists/PinchableScrollRect.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/engine/Engine.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/Input.h"
#include "platform/engine/ui/RectTransform.h"

namespace vesko {

using engine::Vec2;
using engine::Vec3;

// Settings and the current zoom are copied, but the state of a running pinch is not.
PinchableScrollRect::PinchableScrollRect(const PinchableScrollRect& a_other)
    : engine::ScrollRect(a_other),
      _minZoom(a_other._minZoom),
      _maxZoom(a_other._maxZoom),
      _zoomLerpSpeed(a_other._zoomLerpSpeed),
      _currentZoom(a_other._currentZoom),
      _mouseWheelSensitivity(a_other._mouseWheelSensitivity) {}

void PinchableScrollRect::Awake() {
    engine::ScrollRect::Awake();
    if (engine::Input* input = engine::Input::Current()) input->SetMultiTouchEnabled(true);
}

// Sets target and scale together, so FollowZoom has nothing left to ease and the change is
// immediate. The value is not clamped to the zoom limits.
void PinchableScrollRect::SetZoom(float a_fZoom) {
    _currentZoom = a_fZoom;
    if (engine::RectTransform* c = content()) c->SetLocalScale({a_fZoom, a_fZoom, 1});
}

void PinchableScrollRect::Update() {
    engine::Input* input = engine::Input::Current();
    if (!input) return;
    if (input->touchCount() == 2) {
        const Vec2 p1 = input->GetTouch(0).position, p2 = input->GetTouch(1).position;
        if (!_isPinching) OnPinchStart(p1, p2);
        if (_isPinching) OnPinch(p1, p2);
    } else {
        _isPinching = false;
        // Lifting one finger of two ends the pinch but keeps panning blocked, so the remaining
        // finger does not drag the content.
        if (input->touchCount() == 0) blockPan = false;
    }
    const float wheel = input->mouseScrollDelta();
    if (std::fabs(wheel) > std::numeric_limits<float>::denorm_min()) OnWheel(wheel, input->mousePosition());
    FollowZoom();
}

void PinchableScrollRect::OnPinchStart(Vec2 a_p1, Vec2 a_p2) {
    engine::RectTransform* c = content();
    if (!c) return;
    // Two fingers are down either way; only the zoom waits for a distance it can be a ratio of.
    blockPan = true;
    // Distance measures in the content's own units, which shrink on screen as it is scaled;
    // multiplying by the scale makes the result independent of the current zoom.
    const float distance = Distance(a_p1, a_p2) * c->localScale().x;
    // Fingers too close together leave _isPinching false, so the start is tried again on the next
    // frame. The negated test also turns away NaN.
    if (!(distance >= kMinPinchDistance)) return;
    _isPinching = true;
    _startPinchDist = distance;
    _startPinchZoom = _currentZoom;
    _startPinchScreenPosition = (a_p1 + a_p2) * 0.5f;
    Vec2 local{};
    c->ScreenPointToLocalPoint(_startPinchScreenPosition, local);
    _startPinchCenterPosition = local;
    m_vtStartPivot = PivotAt(local);
    SetPivot(m_vtStartPivot);
}

void PinchableScrollRect::OnPinch(Vec2 a_p1, Vec2 a_p2) {
    engine::RectTransform* c = content();
    if (!c || _startPinchDist <= 0) return;
    // The ratio is taken against the start of the pinch, not the last frame, so errors do not add
    // up: from 200 to 300 units at a starting zoom of 1.5 gives 300 / 200 * 1.5 = 2.25.
    const float z = Distance(a_p1, a_p2) * c->localScale().x / _startPinchDist * _startPinchZoom;
    // std::clamp needs its lower bound to be no greater than its upper one; the max keeps that
    // true even if _maxZoom is set below _minZoom.
    _currentZoom = std::clamp(z, _minZoom, std::max(_minZoom, _maxZoom));
    // Uses the unclamped value: at or below the minimum the content turns about its centre, and
    // spreading the fingers again brings the starting pivot back.
    SetPivot(z > _minZoom ? m_vtStartPivot : Vec2{.5f, .5f});
}

void PinchableScrollRect::OnWheel(float a_fWheel, Vec2 a_vtPointer) {
    engine::RectTransform* c = content();
    if (!c) return;
    // Steps are proportional to the zoom: at zoom 2, a wheel delta of 1 with sensitivity 0.1 gives
    // 2.2.
    const float z = _currentZoom * (1 + a_fWheel * _mouseWheelSensitivity);
    _currentZoom = std::clamp(z, _minZoom, std::max(_minZoom, _maxZoom));
    _startPinchScreenPosition = a_vtPointer;
    Vec2 local{};
    c->ScreenPointToLocalPoint(a_vtPointer, local);
    _startPinchCenterPosition = local;
    SetPivot(z > _minZoom ? PivotAt(local) : Vec2{.5f, .5f});
}

void PinchableScrollRect::FollowZoom() {
    engine::RectTransform* c = content();
    engine::Engine* e = engine::Engine::current();
    if (!c || !e) return;
    const Vec3 scale = c->localScale();
    if (std::fabs(scale.x - _currentZoom) <= 0.001f) return;
    // Capped at 1, so a long frame lands on the target instead of overshooting. At speed 10 and
    // 0.02 s, t is 0.2, and a scale of 1 heading for 2 becomes 1.2.
    const float t = std::clamp(_zoomLerpSpeed * static_cast<float>(e->deltaTime()), 0.f, 1.f);
    const Vec3 target{_currentZoom, _currentZoom, _currentZoom};
    c->SetLocalScale(scale + (target - scale) * t);
}

float PinchableScrollRect::Distance(Vec2 a_p1, Vec2 a_p2) const {
    engine::RectTransform* c = content();
    if (!c) return 0;
    Vec2 l1{}, l2{};
    c->ScreenPointToLocalPoint(a_p1, l1);
    c->ScreenPointToLocalPoint(a_p2, l2);
    return std::hypot(l1.x - l2.x, l1.y - l2.y);
}

Vec2 PinchableScrollRect::PivotAt(Vec2 a_vtLocal) const {
    engine::RectTransform* c = content();
    if (!c) return {.5f, .5f};
    const Vec2 p = c->pivot(), s = c->size();
    // A content without extent has no point to turn about but its pivot.
    if (s.x == 0 || s.y == 0) return p;
    // Local points are measured from the pivot, so this is the old pivot plus the offset as a
    // fraction of the size: pivot 0.5, width 1000 and x = 250 give 0.75. A point outside the
    // content gives a value outside 0 to 1.
    return {(p.x * s.x + a_vtLocal.x) / s.x, (p.y * s.y + a_vtLocal.y) / s.y};
}

void PinchableScrollRect::SetPivot(Vec2 a_vtPivot) {
    engine::RectTransform* c = content();
    if (!c) return;
    const Vec2 s = c->size();
    const Vec2 d = c->pivot() - a_vtPivot;
    if (d == Vec2{}) return;
    c->SetPivot(a_vtPivot);
    const float scale = c->localScale().x;
    // Changing the pivot alone would make the content jump, so its position moves by the same
    // distance. From pivot 0.5 to 0.75 with width 1000 and scale 2, d.x is -0.25 and the position
    // moves by +500.
    c->SetLocalPosition(c->localPosition() - Vec3{d.x * s.x, d.y * s.y, 0} * scale);
}

void PinchableScrollRect::SetContentAnchoredPosition(Vec2 a_position) {
    if (_isPinching || blockPan) return;
    engine::ScrollRect::SetContentAnchoredPosition(a_position);
}

// _currentZoom is not registered here, although the copy constructor carries it over.
void PinchableScrollRect::DescribeKind(engine::KindBuilder<PinchableScrollRect>& a_b) {
    a_b.Base<engine::ScrollRect>()
        .Field("_minZoom", &PinchableScrollRect::_minZoom)
        .Field("_maxZoom", &PinchableScrollRect::_maxZoom)
        .Field("_zoomLerpSpeed", &PinchableScrollRect::_zoomLerpSpeed)
        .Field("_mouseWheelSensitivity", &PinchableScrollRect::_mouseWheelSensitivity);
}

VESKO_COMPONENT(PinchableScrollRect);

}  // namespace vesko
