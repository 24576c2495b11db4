/*
 * Makes a smaller, fully opaque copy of a chart picture by letting the engine's sprite cache
 * reduce it, then unpacking cairo's pixels into RGBA bytes.
 */
#include "platform/phone/chart/ChartStill.h"

#include <cairo.h>

#include <cstdint>
#include <cstring>
#include <memory>

#include "platform/engine/render/SpriteSurfaces.h"

namespace vesko::phone {

engine::SpriteHandle ReducedChartStill(const engine::Sprite& a_still, int a_nWidth, int a_nHeight) {
    if (!a_still.pixels || a_nWidth <= 0 || a_nHeight <= 0) return nullptr;
    // A cache of its own: the renderer's belongs to the main thread. The reduction is the renderer's own.
    engine::SpriteSurfaces surfaces;
    // The surface is not destroyed here, and it is read out before the local cache goes out of
    // scope.
    cairo_surface_t* reduced =
        surfaces.Reduced(a_still.pixels.get(), a_still.pixels, {255, 255, 255, 255}, a_nWidth, a_nHeight);
    // A surface of another size is refused, since the loops below read exactly a_nWidth by
    // a_nHeight pixels.
    if (!reduced || cairo_image_surface_get_width(reduced) != a_nWidth ||
        cairo_image_surface_get_height(reduced) != a_nHeight)
        return nullptr;
    cairo_surface_flush(reduced);
    const unsigned char* data = cairo_image_surface_get_data(reduced);
    const int stride = cairo_image_surface_get_stride(reduced);
    if (!data) return nullptr;
    auto pixels = std::make_shared<engine::PixelData>();
    pixels->width = a_nWidth;
    pixels->height = a_nHeight;
    pixels->rgba.resize(static_cast<size_t>(a_nWidth) * a_nHeight * 4);
    uint8_t* out = pixels->rgba.data();
    for (int y = 0; y < a_nHeight; ++y)
        for (int x = 0; x < a_nWidth; ++x, out += 4) {
            uint32_t p = 0;
            // Rows are stride bytes apart, which can be more than width times four.
            std::memcpy(&p, data + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 4, 4);
            // Alpha is the top byte of the word: 0xff336699 becomes 0x33, 0x66, 0x99, 255.
            if (p >> 24 != 255) return nullptr;
            out[0] = static_cast<uint8_t>(p >> 16);
            out[1] = static_cast<uint8_t>(p >> 8);
            out[2] = static_cast<uint8_t>(p);
            out[3] = 255;
        }
    // Copying the still keeps its other settings; only the pixels are replaced.
    auto sprite = std::make_shared<engine::Sprite>(a_still);
    sprite->pixels = std::move(pixels);
    return sprite;
}

}  // namespace vesko::phone
