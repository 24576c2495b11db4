#pragma once

#include "platform/engine/Math.h"

namespace vesko::engine {

// The geometry every scroll view shares: bounds of the content within the view, the elastic overshoot and the
// spring back.
namespace scroll {

inline float& At(Vec2& a_v, int a_axis) { return a_axis == 0 ? a_v.x : a_v.y; }
inline float At(const Vec2& a_v, int a_axis) { return a_axis == 0 ? a_v.x : a_v.y; }

struct Bounds {
    Vec2 min{}, max{};
    Vec2 size() const { return max - min; }
    Vec2 center() const { return (min + max) * 0.5f; }
    bool operator==(const Bounds&) const = default;
};

// Content smaller than the view counts as the view's size, placed by its pivot, so that it rests at its
// pivot's side rather than anywhere inside the view.
Bounds FitToView(const Bounds& a_content, const Bounds& a_view, Vec2 a_pivot);

// How far the content, moved by a_delta, lies outside the view on the axes that scroll (0 where it does not).
Vec2 OffsetOutside(const Bounds& a_content, const Bounds& a_view, Vec2 a_delta, bool a_bHorizontal,
                   bool a_bVertical);

// The overshoot shown for a pull of a_fOverStretching beyond the edge: it grows ever slower with the pull.
float RubberDelta(float a_fOverStretching, float a_fViewSize);

// A critically damped spring from the current value towards the target over about a_fSmoothTime seconds;
// a_fVelocity carries the spring's speed from frame to frame. Never passes the target.
float SmoothDamp(float a_fCurrent, float a_fTarget, float& a_fVelocity, float a_fSmoothTime,
                 float a_fDeltaTime);

// Inertia: the speed after a_fDeltaTime of running free, keeping a_fDecelerationRate of it per second; below
// a_fStopSpeed it stops.
float Decelerate(float a_fVelocity, float a_fDecelerationRate, float a_fDeltaTime, float a_fStopSpeed = 1.f);

// The speed a drag hands to inertia: each frame's measured speed blended in at ten per second, so that one
// jerky frame does not decide a flick.
float TrackVelocity(float a_fVelocity, float a_fMeasured, float a_fDeltaTime);

}  // namespace scroll
}  // namespace vesko::engine
