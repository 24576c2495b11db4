#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/Math.h"
#include "platform/engine/media/Texture2D.h"
#include "platform/engine/ui/Sprite.h"
#include "platform/engine/ui/UiTypes.h"

namespace vesko::engine {

class Engine;
class Resources;

// The edges a sliced image keeps at their size, in sprite pixels.
struct SpriteBorder {
    float left = 0, bottom = 0, right = 0, top = 0;
    bool empty() const { return left <= 0 && bottom <= 0 && right <= 0 && top <= 0; }
    friend bool operator==(const SpriteBorder&, const SpriteBorder&) = default;
};

// A sprite showing a part of a texture: the rectangle in texture pixels from the lower-left corner, the pivot
// as fractions of it, and the border kept by sliced images. The sprite takes a copy of those pixels, so later
// changes of the texture do not reach it. None, with a log line, when the rectangle leaves the texture.
SpriteHandle CreateSprite(const Texture2D& a_texture, Rect a_rect, Vec2 a_pivot = {0.5f, 0.5f},
                          std::string a_name = {}, SpriteBorder a_border = {});
// The whole texture, pivot in the middle.
SpriteHandle CreateSprite(const Texture2D& a_texture);
// The sprite's pixels as an RGBA32 texture; none for a sprite known by size only.
std::shared_ptr<Texture2D> TextureOf(const Sprite& a_sprite);
// The border it was made with (none for sprites made elsewhere).
SpriteBorder BorderOf(const Sprite& a_sprite);

// Sprites of packaged images, by asset path under the resources' "assets" folder with the extension left out
// ("Images/ko/icon_home"). Decoded on first use and kept; none, with a log line, for a missing or broken one.
SpriteHandle LoadPackagedSprite(const Resources& a_resources, std::string_view a_path);
// Gives the engine's user interface a sprite loader over the packaged images, with a cache by path.
void InstallPackagedSpriteLoader(Engine& a_engine);

}  // namespace vesko::engine
