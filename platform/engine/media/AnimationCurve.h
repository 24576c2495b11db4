#pragma once

#include <cstddef>
#include <vector>

namespace vesko::engine {

// Tangents are slopes (value per unit of time). An infinite tangent on either side of a segment makes it
// hold its first key's value up to the next key.
struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
    friend bool operator==(const Keyframe&, const Keyframe&) = default;
};

// A keyframed function of one float: cubic Hermite between keys, the end values held before the first key
// and after the last (fades evaluate past their end and must stay put). Template data, so a value type.
class AnimationCurve {
public:
    AnimationCurve() = default;
    // Keys are ordered by time; of several keys at one time the first given is kept.
    explicit AnimationCurve(std::vector<Keyframe> a_keys);

    // The straight line through (t0, v0) and (t1, v1); one key when both times are equal.
    static AnimationCurve Linear(float a_fTimeStart, float a_fValueStart, float a_fTimeEnd,
                                 float a_fValueEnd);
    // Flat at both ends: slow in, slow out.
    static AnimationCurve EaseInOut(float a_fTimeStart, float a_fValueStart, float a_fTimeEnd,
                                    float a_fValueEnd);
    static AnimationCurve Constant(float a_fTimeStart, float a_fTimeEnd, float a_fValue);

    // An empty curve gives 0. NaN counts as beyond the end (0 / 0 is what a zero-length fade asks for).
    float Evaluate(float a_fTime) const;

    // The index of the new key, or -1 when a key at that time exists already.
    int AddKey(Keyframe a_key);
    int AddKey(float a_fTime, float a_fValue) { return AddKey(Keyframe{a_fTime, a_fValue, 0, 0}); }
    const std::vector<Keyframe>& keys() const { return m_keys; }
    size_t length() const { return m_keys.size(); }
    float firstTime() const { return m_keys.empty() ? 0.f : m_keys.front().time; }
    float lastTime() const { return m_keys.empty() ? 0.f : m_keys.back().time; }

    friend bool operator==(const AnimationCurve&, const AnimationCurve&) = default;

private:
    std::vector<Keyframe> m_keys;
};

}  // namespace vesko::engine
