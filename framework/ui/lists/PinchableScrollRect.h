#pragma once

#include "platform/engine/Math.h"
#include "platform/engine/ui/ScrollRect.h"

namespace vesko {

// A scroll view whose content zooms with a two-finger pinch or the mouse wheel and pans by dragging (the
// picture viewers). A zoom keeps the point under the fingers or the pointer in place by moving the content's
// pivot there; at the lowest zoom the pivot goes back to the centre, so that a fully zoomed-out picture is
// centred again. Panning is blocked from a pinch's start until every finger is up. The content's scale
// follows the zoom smoothly, once per frame.
class PinchableScrollRect : public engine::ScrollRect {
public:
    // Finger distances below this (in canvas units) cannot start a pinch: the zoom is a ratio of distances.
    static constexpr float kMinPinchDistance = 1.f;

    PinchableScrollRect() = default;
    // A copy takes the settings, never a gesture in progress.
    PinchableScrollRect(const PinchableScrollRect& a_other);

    float MinZoom() const { return _minZoom; }
    void SetMinZoom(float a_f) { _minZoom = a_f; }
    float MaxZoom() const { return _maxZoom; }
    void SetMaxZoom(float a_f) { _maxZoom = a_f; }
    float Zoom() const { return _currentZoom; }
    // Scales the content at once, without the limits.
    void SetZoom(float a_fZoom);
    bool IsPinching() const { return _isPinching; }
    bool IsPanBlocked() const { return blockPan; }

    void Awake() override;
    void Update() override;

    static void DescribeKind(engine::KindBuilder<PinchableScrollRect>& a_b);

protected:
    void SetContentAnchoredPosition(engine::Vec2 a_position) override;

private:
    void OnPinchStart(engine::Vec2 a_p1, engine::Vec2 a_p2);
    void OnPinch(engine::Vec2 a_p1, engine::Vec2 a_p2);
    void OnWheel(float a_fWheel, engine::Vec2 a_vtPointer);
    // The two screen points' distance in the content's own units.
    float Distance(engine::Vec2 a_p1, engine::Vec2 a_p2) const;
    engine::Vec2 PivotAt(engine::Vec2 a_vtLocal) const;
    void SetPivot(engine::Vec2 a_vtPivot);
    void FollowZoom();

    float _minZoom = 1;
    float _maxZoom = 10;
    float _zoomLerpSpeed = 10;
    float _currentZoom = 1;
    bool _isPinching = false;
    float _startPinchDist = 0;
    float _startPinchZoom = 1;
    engine::Vec2 _startPinchCenterPosition{};
    engine::Vec2 _startPinchScreenPosition{};
    float _mouseWheelSensitivity = 1;
    bool blockPan = false;
    engine::Vec2 m_vtStartPivot{.5f, .5f};
};

}  // namespace vesko
