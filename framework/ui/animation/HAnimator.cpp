/*
 * Start keeps a player set beforehand and otherwise looks one up on the same object. The lookup
 * may find none, so the player is tested before the named state is played.
 */
#include "framework/ui/animation/HAnimator.h"

#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/media/Animator.h"

namespace vesko {

void HAnimator::Start() {
    if (!animator) animator.Reset(object().GetComponent<engine::Animator>());
    engine::Animator* player = animator.Get();
    if (player && !AutoPlayAniName.empty()) player->Play(AutoPlayAniName);
}

VESKO_COMPONENT(HAnimator, .Field("AutoPlayAniName", &HAnimator::AutoPlayAniName)
                               .Field("animator", &HAnimator::animator));

}  // namespace vesko
