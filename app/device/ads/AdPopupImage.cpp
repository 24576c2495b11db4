/*
 * Finds and fills the ad image shared by the start and quit ad popups. A popup indexes its marks
 * first, then takes the image from FindAdImage, wires the button from ImageButton and hands the
 * image to LoadAdImage, which sets the picture when it arrives.
 */
#include "app/device/ads/AdPopupImage.h"

#include <functional>
#include <utility>

#include "framework/core/resources/HResLoader.h"
#include "framework/ui/widgets/HDicMark.h"
#include "platform/engine/Object.h"
#include "platform/engine/Task.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"

namespace vesko::ad_popup {

engine::Image* FindAdImage(HDicObject& a_popup) {
    HDicMark* mark = a_popup.DicMarks["ImageAd"];
    return mark ? mark->object().GetComponentInChildren<engine::Image>(true) : nullptr;
}

void LoadAdImage(engine::Ref<engine::Image> a_image, const std::string& a_strUrl) {
    if (a_strUrl.empty() || !a_image.Get()) return;
    engine::Spawn(HResLoader::LoadSpriteAsync(a_strUrl),
                  std::function<void(engine::SpriteHandle)>([a_image](engine::SpriteHandle a_sprite) {
                      // A popup closed meanwhile takes nothing; a failed load leaves the image empty.
                      engine::Image* image = a_image.Get();
                      if (!image || image->IsDestroyed() || !a_sprite) return;
                      image->SetSprite(std::move(a_sprite));
                      // The colour changes together with the sprite, so until then the image keeps
                      // the look it had.
                      image->SetColor(engine::Color::White());
                  }));
}

// Accepts null, so a popup can pass on the result of FindAdImage untested.
engine::Button* ImageButton(engine::Image* a_image) {
    return a_image ? a_image->object().GetComponentInChildren<engine::Button>(true) : nullptr;
}

}  // namespace vesko::ad_popup
