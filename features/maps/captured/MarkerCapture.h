#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace vesko {

namespace engine {
struct Sprite;
class Texture2D;
}  // namespace engine

// The opacity of a marker widget's own picture, at the size its captures come in: a captured icon takes its
// colours from the screen and its outline from the picture, so the map shows through around the shape.
class OpacityMask {
public:
    // The picture's pixels copied into a texture of its size, resized to the capture's; none for a picture
    // without pixels or a size that cannot be made.
    static std::optional<OpacityMask> FromSprite(const engine::Sprite& a_sprite, int a_nWidth, int a_nHeight);

    int width() const { return m_nWidth; }
    int height() const { return m_nHeight; }
    // Bottom row first, as textures keep their pixels.
    const std::vector<uint8_t>& alpha() const { return m_alpha; }

    // Brings the capture to the mask's size when it differs and gives every pixel the mask's opacity at the
    // same place, then applies the pixels; false (the capture unchanged) when the resize fails.
    bool ApplyTo(std::shared_ptr<engine::Texture2D>& a_capture) const;

private:
    int m_nWidth = 0;
    int m_nHeight = 0;
    std::vector<uint8_t> m_alpha;
};

}  // namespace vesko
