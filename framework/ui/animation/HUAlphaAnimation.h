#pragma once

#include <vector>

#include "framework/ui/animation/HAlphaAnimationBase.h"
#include "platform/engine/Ref.h"

namespace vesko {

namespace engine {
class Image;
class Text;
}  // namespace engine

// Fades the interface images and texts on its object, and on its active descendants with IncludeChildren.
class HUAlphaAnimation : public HAlphaAnimationBase {
public:
    HUAlphaAnimation() = default;
    // A clone gathers its own images and texts.
    HUAlphaAnimation(const HUAlphaAnimation& a_other) : HAlphaAnimationBase(a_other) {}

    static void DescribeKind(engine::KindBuilder<HUAlphaAnimation>& a_b) { DescribeFields(a_b); }

private:
    void GatherTargets() override;
    void SetTargetsAlpha(float a_fAlpha) override;

    std::vector<engine::Ref<engine::Image>> m_imgs;
    std::vector<engine::Ref<engine::Text>> m_sprTexts;
};

}  // namespace vesko
