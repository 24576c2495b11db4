/*
 * Gathers the images and texts of its object into two lists, so that each alpha change writes to
 * them without searching again.
 */
#include "framework/ui/animation/HUAlphaAnimation.h"

#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"

namespace vesko {

void HUAlphaAnimation::GatherTargets() {
    m_imgs = Targets<engine::Image>(object(), IncludeChildren);
    m_sprTexts = Targets<engine::Text>(object(), IncludeChildren);
}

void HUAlphaAnimation::SetTargetsAlpha(float a_fAlpha) {
    SetAlpha(m_imgs, a_fAlpha);
    SetAlpha(m_sprTexts, a_fAlpha);
}

VESKO_COMPONENT(HUAlphaAnimation);

}  // namespace vesko
