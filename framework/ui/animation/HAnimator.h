#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace vesko {

namespace engine {
class Animator;
}

// Plays a named state of the animation state player when its object starts.
class HAnimator : public engine::Component {
public:
    // Empty plays nothing.
    std::string AutoPlayAniName;
    // The player on the same object when the template leaves it unset.
    engine::Ref<engine::Animator> animator;

    HAnimator() = default;
    HAnimator(const HAnimator& a_other)
        : engine::Component(a_other), AutoPlayAniName(a_other.AutoPlayAniName), animator(a_other.animator) {}

    void Start() override;
};

}  // namespace vesko
