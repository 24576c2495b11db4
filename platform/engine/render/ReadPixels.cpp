/*
 * Brings rendered pixels back from Cairo image surfaces, either converted into a Texture2D or
 * copied raw into another target. Blocks are given from the lower-left corner while surfaces store
 * the top row first, so both copying routines flip rows. The conversion undoes premultiplied alpha
 * pixel by pixel; CopyPixels moves whole rows as they are. SaveScreenPng builds on ReadScreen,
 * which uses the ReadPixels that takes a target.
 */
#include "platform/engine/render/ReadPixels.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/engine/Log.h"
#include "platform/engine/media/PngCodec.h"
#include "platform/engine/render/RenderSystem.h"
#include "platform/engine/render/RenderTexture.h"

namespace vesko::engine {

namespace {

std::string Block(int a_nX, int a_nY, int a_nW, int a_nH) {
    return "(" + std::to_string(a_nX) + ", " + std::to_string(a_nY) + ", " + std::to_string(a_nW) + " x " +
           std::to_string(a_nH) + ")";
}

// Compares the origin with the limit less the size, so a huge origin cannot overflow a sum. With a
// limit of 100 and a width of 30, x may be 0 to 70. A block of zero width or height passes.
bool Fits(int a_nX, int a_nY, int a_nW, int a_nH, int a_nLimitW, int a_nLimitH) {
    return a_nX >= 0 && a_nY >= 0 && a_nW >= 0 && a_nH >= 0 && a_nX <= a_nLimitW - a_nW &&
           a_nY <= a_nLimitH - a_nH;
}

// Undoes premultiplication, rounding to nearest: a stored 64 at alpha 128 gives (64 * 255 + 64) /
// 128 = 128. Alpha 0 would divide by zero, so it gives 0; the cap keeps a channel larger than its
// alpha from wrapping in the byte.
inline uint8_t Straight(uint32_t a_c, uint32_t a_a) {
    return a_a == 0 ? 0 : static_cast<uint8_t>(std::min<uint32_t>(255, (a_c * 255 + a_a / 2) / a_a));
}

}  // namespace

bool ReadPixels(const RenderTexture& a_source, int a_nX, int a_nY, int a_nWidth, int a_nHeight,
                Texture2D& a_dest, int a_nDestX, int a_nDestY) {
    if (!Fits(a_nX, a_nY, a_nWidth, a_nHeight, a_source.width(), a_source.height())) {
        Log::Error("ReadPixels: block " + Block(a_nX, a_nY, a_nWidth, a_nHeight) +
                   " is outside the target of " + std::to_string(a_source.width()) + " x " +
                   std::to_string(a_source.height()));
        return false;
    }
    // Both sides are checked before the first write, so a refused block leaves the texture
    // untouched.
    if (!Fits(a_nDestX, a_nDestY, a_nWidth, a_nHeight, a_dest.width(), a_dest.height())) {
        Log::Error("ReadPixels: block " + Block(a_nDestX, a_nDestY, a_nWidth, a_nHeight) +
                   " does not fit the texture of " + std::to_string(a_dest.width()) + " x " +
                   std::to_string(a_dest.height()));
        return false;
    }
    cairo_surface_t* s = a_source.surface();
    // Cairo may hold drawing back; the flush completes it before the memory is read directly.
    cairo_surface_flush(s);
    const uint8_t* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    const TextureFormat format = a_dest.format();
    const int bpp = a_dest.bytesPerPixel();
    std::vector<Color32> row(static_cast<size_t>(a_nWidth));
    for (int y = 0; y < a_nHeight; ++y) {
        // The stride is in bytes, so the row is found on the byte pointer and x is added after the
        // cast, in pixels. With a height of 100 and a_nY of 10, the first row read is 89 from the
        // top; the texture's rows run bottom first.
        const uint32_t* src = reinterpret_cast<const uint32_t*>(
                                  data + static_cast<size_t>(a_source.height() - 1 - (a_nY + y)) * stride) +
                              a_nX;
        uint8_t* dst =
            a_dest.rawData().data() +
            (static_cast<size_t>(a_nDestY + y) * a_dest.width() + a_nDestX) * static_cast<size_t>(bpp);
        // The two formats read-back asks for get their own loops; the others go through the texture's writer.
        if (format == TextureFormat::RGBA32 || format == TextureFormat::RGB24) {
            for (int x = 0; x < a_nWidth; ++x, dst += bpp) {
                const uint32_t p = src[x];
                const uint32_t a = p >> 24;
                // At alpha 255 Straight would return each channel unchanged, so the divisions are
                // skipped.
                if (a == 255) {
                    dst[0] = static_cast<uint8_t>(p >> 16), dst[1] = static_cast<uint8_t>(p >> 8),
                    dst[2] = static_cast<uint8_t>(p);
                } else {
                    dst[0] = Straight((p >> 16) & 0xff, a), dst[1] = Straight((p >> 8) & 0xff, a),
                    dst[2] = Straight(p & 0xff, a);
                }
                // RGB24 has no place for alpha: it keeps the straight colour alone.
                if (bpp == 4) dst[3] = static_cast<uint8_t>(a);
            }
        } else {
            for (int x = 0; x < a_nWidth; ++x) {
                const uint32_t p = src[x];
                const uint32_t a = p >> 24;
                row[x] = {Straight((p >> 16) & 0xff, a), Straight((p >> 8) & 0xff, a), Straight(p & 0xff, a),
                          static_cast<uint8_t>(a)};
            }
            a_dest.SetPixels32(a_nDestX, a_nDestY + y, a_nWidth, 1, row);
        }
    }
    return true;
}

bool ReadPixels(int a_nX, int a_nY, int a_nWidth, int a_nHeight, Texture2D& a_dest, int a_nDestX,
                int a_nDestY) {
    RenderSystem* rs = RenderSystem::Current();
    if (!rs) {
        Log::Error("ReadPixels: no engine");
        return false;
    }
    std::shared_ptr<RenderTexture> source = rs->activeTarget();
    if (!source) source = rs->screenTarget();
    if (!source) {
        Log::Error("ReadPixels: nothing has been drawn yet");
        return false;
    }
    return ReadPixels(*source, a_nX, a_nY, a_nWidth, a_nHeight, a_dest, a_nDestX, a_nDestY);
}

std::shared_ptr<RenderTexture> CopyPixels(int a_nX, int a_nY, int a_nWidth, int a_nHeight) {
    RenderSystem* rs = RenderSystem::Current();
    std::shared_ptr<RenderTexture> source = rs ? rs->activeTarget() : nullptr;
    if (rs && !source) source = rs->screenTarget();
    if (!source) {
        Log::Error("CopyPixels: nothing has been drawn yet");
        return nullptr;
    }
    // An empty block is refused here, though ReadPixels accepts one, since the new target takes
    // its size from it.
    if (!Fits(a_nX, a_nY, a_nWidth, a_nHeight, source->width(), source->height()) || a_nWidth == 0 ||
        a_nHeight == 0) {
        Log::Error("CopyPixels: block " + Block(a_nX, a_nY, a_nWidth, a_nHeight) +
                   " is outside the target of " + std::to_string(source->width()) + " x " +
                   std::to_string(source->height()));
        return nullptr;
    }
    std::shared_ptr<RenderTexture> copy = RenderTexture::Create(a_nWidth, a_nHeight, source->depth());
    if (!copy) return nullptr;
    cairo_surface_t* from = source->surface();
    cairo_surface_t* to = copy->surface();
    cairo_surface_flush(from);
    cairo_surface_flush(to);
    const uint8_t* src = cairo_image_surface_get_data(from);
    uint8_t* dst = cairo_image_surface_get_data(to);
    const int srcStride = cairo_image_surface_get_stride(from),
              dstStride = cairo_image_surface_get_stride(to);
    // Surfaces keep the top row first; the block's top row is the target's row height - y - h from the top.
    const int top = source->height() - a_nY - a_nHeight;
    // With a height of 100, y of 10 and 20 rows, top is 70 and rows 70 to 89 are copied in the
    // same order. They go one at a time because the two strides can differ.
    for (int row = 0; row < a_nHeight; ++row)
        std::memcpy(dst + static_cast<size_t>(row) * dstStride,
                    src + static_cast<size_t>(top + row) * srcStride + static_cast<size_t>(a_nX) * 4,
                    static_cast<size_t>(a_nWidth) * 4);
    // Cairo has to be told that its pixels were written directly, or it may go on using cached
    // ones.
    cairo_surface_mark_dirty(to);
    return copy;
}

std::shared_ptr<Texture2D> ReadScreen(TextureFormat a_format) {
    RenderSystem* rs = RenderSystem::Find();
    std::shared_ptr<RenderTexture> screen = rs ? rs->screenTarget() : nullptr;
    if (!screen) {
        Log::Error("ReadScreen: nothing has been drawn yet");
        return nullptr;
    }
    auto texture = Texture2D::Create(screen->width(), screen->height(), a_format);
    if (!texture || !ReadPixels(*screen, 0, 0, screen->width(), screen->height(), *texture, 0, 0))
        return nullptr;
    // ReadPixels does not call Apply itself, so it is done here once the whole frame is in.
    texture->Apply();
    return texture;
}

bool SaveScreenPng(const std::filesystem::path& a_path) {
    auto texture = ReadScreen(TextureFormat::RGB24);
    if (!texture) return false;
    // Level 1: a frame is mostly flat colour, and the higher levels cost several times as much for little.
    const std::vector<uint8_t> png = PngCodec::Encode(*texture, 1);
    if (png.empty()) {
        Log::Error("SaveScreenPng: encoding failed");
        return false;
    }
    std::ofstream out(a_path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    out.close();
    // Tested after closing, so one check covers a failed open, write or last flush.
    if (!out) {
        Log::Error("SaveScreenPng: cannot write " + a_path.string());
        return false;
    }
    return true;
}

}  // namespace vesko::engine
