#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/templates/ResourceRefs.h"
#include "platform/engine/ui/Sprite.h"

namespace vesko {

namespace engine {
class Image;
class SpriteRenderer;
}  // namespace engine

// Shows one of several pictures on an image and/or a sprite renderer. The pictures are packaged sprites by
// asset path, loaded through the interface's sprite loader when shown.
class HSpriteSelector : public engine::Component {
public:
    engine::Ref<engine::Image> TargetImage;
    engine::Ref<engine::SpriteRenderer> TargetSprRen;
    std::vector<engine::SpriteRef> SourceSprites;
    int SelectorIndex = 0;

    // Ignored outside the pictures.
    void Select(int a_nIndex);
    // Gives the picture at SelectorIndex to each target that is set; nothing outside the pictures.
    void UpdateItem();
    // The picture at the index; none outside the pictures or for one that cannot be loaded.
    engine::SpriteHandle SpriteAt(int a_nIndex) const;

    void Start() override;

private:
    // Without targets: the image on the same object, else its sprite renderer. Also done before a selection
    // that comes ahead of the start, so that an early selection reaches the picture.
    void DefaultTargets();
};

}  // namespace vesko
