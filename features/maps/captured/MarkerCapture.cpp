/*
 * Takes the opacity of a sprite's pixels at a given size and writes it over the opacity of
 * captured textures, leaving their colours alone; both steps first bring the sizes together, so
 * pixels match by index.
 */
#include "features/maps/captured/MarkerCapture.h"

#include <algorithm>
#include <span>

#include "platform/engine/media/Texture2D.h"
#include "platform/engine/render/Sprites.h"
#include "platform/engine/ui/Sprite.h"

namespace vesko {

std::optional<OpacityMask> OpacityMask::FromSprite(const engine::Sprite& a_sprite, int a_nWidth,
                                                   int a_nHeight) {
    if (a_nWidth <= 0 || a_nHeight <= 0) return std::nullopt;
    std::shared_ptr<engine::Texture2D> copy = engine::TextureOf(a_sprite);
    if (!copy) return std::nullopt;
    // Scaling here once spares ApplyTo a resize for each capture of the same size.
    if (copy->width() != a_nWidth || copy->height() != a_nHeight) {
        copy = engine::ScaledCopy(*copy, a_nWidth, a_nHeight);
        if (!copy) return std::nullopt;
    }
    OpacityMask mask;
    mask.m_nWidth = a_nWidth;
    mask.m_nHeight = a_nHeight;
    const std::vector<engine::Color32> pixels = copy->GetPixels32();
    mask.m_alpha.resize(pixels.size());
    for (size_t i = 0; i < pixels.size(); ++i) mask.m_alpha[i] = pixels[i].a;
    return mask;
}

bool OpacityMask::ApplyTo(std::shared_ptr<engine::Texture2D>& a_capture) const {
    if (!a_capture || m_nWidth <= 0 || m_nHeight <= 0) return false;
    if (a_capture->width() != m_nWidth || a_capture->height() != m_nHeight) {
        std::shared_ptr<engine::Texture2D> resized = engine::ScaledCopy(*a_capture, m_nWidth, m_nHeight);
        if (!resized) return false;
        // The caller's pointer now refers to the resized texture, so anything read from the
        // capture afterwards has the mask's size.
        a_capture = std::move(resized);
    }
    if (a_capture->format() == engine::TextureFormat::RGBA32) {
        // The opacity byte of every pixel in place: the captures are RGBA32.
        std::span<uint8_t> bytes = a_capture->rawData();
        // Four bytes make a pixel, and the smaller count keeps both buffers within bounds.
        const size_t n = std::min(m_alpha.size(), bytes.size() / 4);
        // Opacity is the fourth byte: pixel 2 has it at 2 * 4 + 3 = 11.
        for (size_t i = 0; i < n; ++i) bytes[i * 4 + 3] = m_alpha[i];
    } else {
        std::vector<engine::Color32> pixels = a_capture->GetPixels32();
        for (size_t i = 0; i < pixels.size() && i < m_alpha.size(); ++i) pixels[i].a = m_alpha[i];
        a_capture->SetPixels32(pixels);
    }
    a_capture->Apply();
    return true;
}

}  // namespace vesko
