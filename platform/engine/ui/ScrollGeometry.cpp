/*
 * Works out scroll positions and speeds from plain values, keeping no state between calls. Bounds
 * are fitted to the view before the offset is taken, so that small content rests at its pivot; the
 * remaining functions give the elastic pull, the spring and the inertia, one axis at a time.
 */
#include "platform/engine/ui/ScrollGeometry.h"

#include <algorithm>
#include <cmath>

namespace vesko::engine::scroll {

Bounds FitToView(const Bounds& a_content, const Bounds& a_view, Vec2 a_pivot) {
    Vec2 size = a_content.size();
    Vec2 centre = a_content.center();
    const Vec2 excess = a_view.size() - size;
    for (int axis = 0; axis < 2; ++axis) {
        if (At(excess, axis) > 0) {
            // Keeps the pivot's side in place while the size grows. With a view of 0 to 100 and
            // content of 0 to 60, pivot 0 moves the centre from 30 to 50 and gives 0 to 100; pivot
            // 1 gives -40 to 60.
            At(centre, axis) -= At(excess, axis) * (At(a_pivot, axis) - 0.5f);
            At(size, axis) = At(a_view.size(), axis);
        }
    }
    return {centre - size * 0.5f, centre + size * 0.5f};
}

Vec2 OffsetOutside(const Bounds& a_content, const Bounds& a_view, Vec2 a_delta, bool a_bHorizontal,
                   bool a_bVertical) {
    Vec2 offset{};
    const Vec2 min = a_content.min + a_delta;
    const Vec2 max = a_content.max + a_delta;
    if (a_bHorizontal) {
        const float minOffset = a_view.min.x - min.x;
        const float maxOffset = a_view.max.x - max.x;
        // The result is the move that closes the gap: content starting at 5 in a view starting at
        // 0 gives -5. If both sides had gaps, the left one would win here and the top one below.
        if (minOffset < -0.001f)
            offset.x = minOffset;
        else if (maxOffset > 0.001f)
            offset.x = maxOffset;
    }
    if (a_bVertical) {
        const float minOffset = a_view.min.y - min.y;
        const float maxOffset = a_view.max.y - max.y;
        if (maxOffset > 0.001f)
            offset.y = maxOffset;
        else if (minOffset < -0.001f)
            offset.y = minOffset;
    }
    return offset;
}

float RubberDelta(float a_fOverStretching, float a_fViewSize) {
    if (a_fViewSize <= 0) return 0;
    // Approaches the view size without reaching it: in a view of 100, a pull of 100 shows about
    // 35.5.
    const float shown = (1 - (1 / ((std::fabs(a_fOverStretching) * 0.55f / a_fViewSize) + 1))) * a_fViewSize;
    return a_fOverStretching < 0 ? -shown : shown;
}

float SmoothDamp(float a_fCurrent, float a_fTarget, float& a_fVelocity, float a_fSmoothTime,
                 float a_fDeltaTime) {
    const float smoothTime = std::max(0.0001f, a_fSmoothTime);
    const float omega = 2.f / smoothTime;
    const float x = omega * a_fDeltaTime;
    // A rational approximation of e to the power of -x.
    const float exp = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = a_fCurrent - a_fTarget;
    const float temp = (a_fVelocity + omega * change) * a_fDeltaTime;
    a_fVelocity = (a_fVelocity - omega * temp) * exp;
    float output = a_fTarget + (change + temp) * exp;
    // Once the step would reach beyond the target, it lands there and the speed is dropped, or the
    // spring would swing back.
    if ((a_fTarget - a_fCurrent > 0.f) == (output > a_fTarget)) {
        output = a_fTarget;
        a_fVelocity = 0;
    }
    return output;
}

float Decelerate(float a_fVelocity, float a_fDecelerationRate, float a_fDeltaTime, float a_fStopSpeed) {
    // The power makes the decay independent of the frame rate: two half-second steps keep as much
    // as one full second.
    const float v = a_fVelocity * std::pow(a_fDecelerationRate, a_fDeltaTime);
    return std::fabs(v) < a_fStopSpeed ? 0.f : v;
}

float TrackVelocity(float a_fVelocity, float a_fMeasured, float a_fDeltaTime) {
    // Frames longer than a tenth of a second would otherwise overshoot the measured speed.
    const float t = std::min(1.f, a_fDeltaTime * 10.f);
    return a_fVelocity + (a_fMeasured - a_fVelocity) * t;
}

}  // namespace vesko::engine::scroll
