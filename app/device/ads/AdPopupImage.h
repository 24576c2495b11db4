#pragma once

#include <string>

#include "platform/engine/Ref.h"

namespace vesko {

class HDicObject;

namespace engine {
class Button;
class Image;
}  // namespace engine

namespace ad_popup {

// The image of the mark "ImageAd" (on the mark's object or below it).
engine::Image* FindAdImage(HDicObject& a_popup);
// Loads the address through the image cache and sets it on the image unless the image is gone by then;
// nothing for "".
void LoadAdImage(engine::Ref<engine::Image> a_image, const std::string& a_strUrl);
// The button on the image's object (or below it), none when it has none.
engine::Button* ImageButton(engine::Image* a_image);

}  // namespace ad_popup

}  // namespace vesko
