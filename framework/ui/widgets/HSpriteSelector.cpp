/*
 * Loads the sprite at SelectorIndex from its asset path and hands it to an image, a sprite
 * renderer or both. Start and Select lead to UpdateItem, which settles the targets first, then
 * loads through SpriteAt and sets the sprite. An index outside the list stops before that and
 * leaves the targets as they are.
 */
#include "framework/ui/widgets/HSpriteSelector.h"

#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/render/SpriteRenderer.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/UiSystem.h"

namespace vesko {

void HSpriteSelector::Start() {
    DefaultTargets();
    UpdateItem();
}

void HSpriteSelector::DefaultTargets() {
    // One preset target is enough to stop the search; the other then stays unset. When nothing is
    // found, the next call looks again.
    if (TargetImage || TargetSprRen) return;
    if (engine::Image* image = object().GetComponent<engine::Image>())
        TargetImage.Reset(image);
    else
        TargetSprRen.Reset(object().GetComponent<engine::SpriteRenderer>());
}

void HSpriteSelector::Select(int a_nIndex) {
    if (a_nIndex < 0 || a_nIndex >= static_cast<int>(SourceSprites.size())) return;
    SelectorIndex = a_nIndex;
    UpdateItem();
}

engine::SpriteHandle HSpriteSelector::SpriteAt(int a_nIndex) const {
    if (a_nIndex < 0 || a_nIndex >= static_cast<int>(SourceSprites.size())) return nullptr;
    const engine::SpriteRef& ref = SourceSprites[static_cast<size_t>(a_nIndex)];
    engine::UiSystem* ui = engine::UiSystem::Current();
    // Without an interface system or a path the handle is null. Nothing is kept here, so each call
    // asks the loader again.
    return ui && !ref.empty() ? ui->LoadSprite(ref.path) : nullptr;
}

void HSpriteSelector::UpdateItem() {
    if (SelectorIndex < 0 || SelectorIndex >= static_cast<int>(SourceSprites.size())) return;
    DefaultTargets();
    engine::SpriteHandle sprite = SpriteAt(SelectorIndex);
    // An empty handle is passed on as well, not skipped.
    if (engine::Image* image = TargetImage.Get()) image->SetSprite(sprite);
    if (engine::SpriteRenderer* renderer = TargetSprRen.Get()) renderer->SetSprite(sprite);
}

VESKO_COMPONENT(HSpriteSelector, .Field("TargetImage", &HSpriteSelector::TargetImage)
                                     .Field("TargetSprRen", &HSpriteSelector::TargetSprRen)
                                     .Field("SourceSprites", &HSpriteSelector::SourceSprites)
                                     .Field("SelectorIndex", &HSpriteSelector::SelectorIndex)
                                     .Method("Select", &HSpriteSelector::Select)
                                     .Method("UpdateItem", &HSpriteSelector::UpdateItem));

}  // namespace vesko
