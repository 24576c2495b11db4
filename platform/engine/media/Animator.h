#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Registry.h"
#include "platform/engine/media/AnimatedProperties.h"
#include "platform/engine/media/AnimationCurve.h"

namespace vesko::engine {

// One curve of a clip: the object at a path below the animator's ("" is its own object, "Panel/Icon" a
// descendant) and the name of the property it drives (see AnimatedProperties).
struct AnimationBinding {
    std::string path;
    std::string property;
    AnimationCurve curve;
};

struct AnimationClip {
    std::vector<AnimationBinding> bindings;
    bool loop = false;
    // The time of the last key over all curves.
    float length() const;
};

// A minimal animation state player: named states, one clip each. Play applies the state's values at once
// and each frame's update moves it on by the frame time. A clip that does not loop stops on its end values.
class Animator : public Component {
public:
    Animator() = default;
    // A copy takes the states, not what is playing.
    Animator(const Animator& a_other) : Component(a_other), m_states(a_other.m_states) {}

    // Replaces a state of the same name; a state being played stops.
    void AddState(std::string a_strName, AnimationClip a_clip);
    bool HasState(std::string_view a_strName) const { return m_states.find(a_strName) != m_states.end(); }

    // From the given point of the clip (0 its start, 1 its end). False, with a log line, for an unknown
    // state.
    bool Play(std::string_view a_strState, float a_fNormalizedTime = 0.f);
    // Leaves the values where they are.
    void Stop() { m_bPlaying = false; }
    bool IsPlaying() const { return m_bPlaying; }
    const std::string& currentState() const { return m_strState; }
    // Time played over the clip's length; past 1 for a loop that went round, at most 1 otherwise.
    float normalizedTime() const;

    void Update() override;

private:
    struct Target {
        Ref<Object> object;
        AnimatedProperties::Applier apply;
        const AnimationCurve* curve = nullptr;
    };
    void Bind(const AnimationClip& a_clip);
    void Advance();
    void ApplyAt(float a_fTime);

    std::map<std::string, AnimationClip, std::less<>> m_states;
    std::string m_strState;
    const AnimationClip* m_pClip = nullptr;
    std::vector<Target> m_targets;
    int64_t m_nTimeNs = 0;  // whole nanoseconds, so frame times add up exactly
    int64_t m_nPlayFrame = -1;
    bool m_bPlaying = false;
};
VESKO_COMPONENT(Animator);

}  // namespace vesko::engine
