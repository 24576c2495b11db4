/*
 * Supplies the base's fade with its targets: one list of sprite renderers, gathered on request and
 * written on each alpha change.
 */
#include "framework/ui/animation/HAlphaAnimation.h"

#include "platform/engine/render/SpriteRenderer.h"

namespace vesko {

void HAlphaAnimation::GatherTargets() {
    m_sprRenderers = Targets<engine::SpriteRenderer>(object(), IncludeChildren);
}

void HAlphaAnimation::SetTargetsAlpha(float a_fAlpha) { SetAlpha(m_sprRenderers, a_fAlpha); }

VESKO_COMPONENT(HAlphaAnimation);

}  // namespace vesko
