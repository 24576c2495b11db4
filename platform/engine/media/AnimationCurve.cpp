/*
 * Builds keyframed curves and reads values from them by cubic Hermite interpolation. Every key
 * goes in through AddKey, which keeps the list sorted by time, without NaN times or equal ones.
 * Evaluate relies on that order for its binary search and on the distinct times for its division.
 */
#include "platform/engine/media/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace vesko::engine {

AnimationCurve::AnimationCurve(std::vector<Keyframe> a_keys) {
    for (const Keyframe& k : a_keys) AddKey(k);
}

AnimationCurve AnimationCurve::Linear(float a_fTimeStart, float a_fValueStart, float a_fTimeEnd,
                                      float a_fValueEnd) {
    if (a_fTimeStart == a_fTimeEnd) return AnimationCurve({Keyframe{a_fTimeStart, a_fValueStart, 0, 0}});
    // With the chord's slope as both inner tangents the cubic is a straight line: (0, 0) to (2, 4)
    // gets slope 2 and gives 2 at time 1.
    const float slope = (a_fValueEnd - a_fValueStart) / (a_fTimeEnd - a_fTimeStart);
    return AnimationCurve(
        {Keyframe{a_fTimeStart, a_fValueStart, 0, slope}, Keyframe{a_fTimeEnd, a_fValueEnd, slope, 0}});
}

AnimationCurve AnimationCurve::EaseInOut(float a_fTimeStart, float a_fValueStart, float a_fTimeEnd,
                                         float a_fValueEnd) {
    if (a_fTimeStart == a_fTimeEnd) return AnimationCurve({Keyframe{a_fTimeStart, a_fValueStart, 0, 0}});
    return AnimationCurve(
        {Keyframe{a_fTimeStart, a_fValueStart, 0, 0}, Keyframe{a_fTimeEnd, a_fValueEnd, 0, 0}});
}

AnimationCurve AnimationCurve::Constant(float a_fTimeStart, float a_fTimeEnd, float a_fValue) {
    return Linear(a_fTimeStart, a_fValue, a_fTimeEnd, a_fValue);
}

int AnimationCurve::AddKey(Keyframe a_key) {
    // A NaN compares false with everything and would break the order that the searches need.
    if (std::isnan(a_key.time)) return -1;
    auto it = std::lower_bound(m_keys.begin(), m_keys.end(), a_key.time,
                               [](const Keyframe& k, float t) { return k.time < t; });
    if (it != m_keys.end() && it->time == a_key.time) return -1;
    const auto index = it - m_keys.begin();
    m_keys.insert(it, a_key);
    return static_cast<int>(index);
}

float AnimationCurve::Evaluate(float a_fTime) const {
    if (m_keys.empty()) return 0.f;
    // This test and the next leave only times strictly between the first and last key, so the
    // search below finds a key that has another before it.
    if (std::isnan(a_fTime) || a_fTime >= m_keys.back().time) return m_keys.back().value;
    if (a_fTime <= m_keys.front().time) return m_keys.front().value;
    // The first key later than the time; keys have distinct times, so the segment has a length.
    const auto next = std::upper_bound(m_keys.begin(), m_keys.end(), a_fTime,
                                       [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& k1 = *next;
    const Keyframe& k0 = *(next - 1);
    if (std::isinf(k0.outTangent) || std::isinf(k1.inTangent)) return k0.value;
    const double dt = static_cast<double>(k1.time) - k0.time;
    const double s = (a_fTime - k0.time) / dt;
    const double s2 = s * s, s3 = s2 * s;
    // Tangents are per unit of time while s runs from 0 to 1, hence their factor dt. At s = 0.5
    // the weights are 0.5, 0.125, 0.5 and -0.125.
    const double h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
    return static_cast<float>(h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value +
                              h11 * dt * k1.inTangent);
}

}  // namespace vesko::engine
