#pragma once

#include <vector>

#include "framework/ui/animation/HAlphaAnimationBase.h"
#include "platform/engine/Ref.h"

namespace vesko {

namespace engine {
class SpriteRenderer;
}

// Fades the sprite renderers on its object, and on its active descendants with IncludeChildren.
class HAlphaAnimation : public HAlphaAnimationBase {
public:
    HAlphaAnimation() = default;
    // A clone gathers its own renderers.
    HAlphaAnimation(const HAlphaAnimation& a_other) : HAlphaAnimationBase(a_other) {}

    static void DescribeKind(engine::KindBuilder<HAlphaAnimation>& a_b) { DescribeFields(a_b); }

private:
    void GatherTargets() override;
    void SetTargetsAlpha(float a_fAlpha) override;

    std::vector<engine::Ref<engine::SpriteRenderer>> m_sprRenderers;
};

}  // namespace vesko
