/*
 * Turns packaged images and textures into premultiplied Cairo surfaces for map markers, with a
 * drawn pin as the fallback. MapIcons finds or builds a MapIconImage, and that image makes its
 * faded copies on demand and keeps them with their opaque row spans, so a repeated draw at one
 * opacity reuses them. Packaged images are cached by name, whereas textures are converted anew on
 * each call. An image owns its surfaces, and the pictures it hands to the compositor point into
 * them, so it must outlive the drawing.
 */
#include "platform/phone/map/MapIcons.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/engine/media/Texture2D.h"
#include "platform/engine/render/Sprites.h"

namespace vesko::phone {

namespace {

constexpr int kPinWidth = 36;
constexpr int kPinHeight = 52;

// Straight RGBA rows (top first) into a premultiplied Cairo surface.
cairo_surface_t* SurfaceOf(const uint8_t* a_rgba, int a_nWidth, int a_nHeight, bool a_bBottomFirst) {
    // The caller owns the returned surface. The input must hold width * height * 4 bytes in r, g,
    // b, a order without padding between rows, while the surface's own stride may be wider. With
    // a_bBottomFirst and a height of 4, output row 0 is read from input row 3.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, a_nWidth, a_nHeight);
    cairo_surface_flush(s);
    unsigned char* dst = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < a_nHeight; ++y) {
        const uint8_t* row =
            a_rgba + static_cast<size_t>(a_bBottomFirst ? a_nHeight - 1 - y : y) * a_nWidth * 4;
        auto* out = reinterpret_cast<uint32_t*>(dst + static_cast<size_t>(y) * stride);
        for (int x = 0; x < a_nWidth; ++x) {
            const uint32_t r = row[x * 4], g = row[x * 4 + 1], b = row[x * 4 + 2], a = row[x * 4 + 3];
            // Adding 127 rounds to nearest: 200 at alpha 128 gives 25727 / 255 = 100. Alpha 255
            // leaves a colour unchanged, and alpha 0 makes the whole pixel zero, which OpaqueRows
            // looks for.
            out[x] =
                (a << 24) | ((r * a + 127) / 255 << 16) | ((g * a + 127) / 255 << 8) | ((b * a + 127) / 255);
        }
    }
    cairo_surface_mark_dirty(s);
    return s;
}

}  // namespace

// Takes over the caller's reference to the surface without adding one; the destructor releases it.
MapIconImage::MapIconImage(cairo_surface_t* a_surface, std::string a_strName, bool a_bPlain)
    : m_surface(a_surface), m_strName(std::move(a_strName)), m_bPlain(a_bPlain) {
    m_nWidth = cairo_image_surface_get_width(a_surface);
    m_nHeight = cairo_image_surface_get_height(a_surface);
}

// The entry for step 255 holds m_surface itself, so it is skipped in the loop and released once at
// the end.
MapIconImage::~MapIconImage() {
    for (auto& [step, f] : m_faded)
        if (f.surface != m_surface) cairo_surface_destroy(f.surface);
    cairo_surface_destroy(m_surface);
}

// Looks up or makes the copy for one of 256 opacity steps; 0.5 becomes 127.5 and rounds to step
// 128. The returned reference stays valid while the image lives, because inserting into a std::map
// does not move its entries, and PictureOf keeps the address of the rows. The cache is filled from
// const methods without a lock, so two threads must not use one image at the same time.
const MapIconImage::Faded& MapIconImage::FadedCopy(float a_fAlpha) const {
    const int step = static_cast<int>(std::lround(std::clamp(a_fAlpha, 0.f, 1.f) * 255));
    if (auto it = m_faded.find(step); it != m_faded.end()) return it->second;
    cairo_surface_t* s = m_surface;
    if (step < 255) {
        s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, m_nWidth, m_nHeight);
        cairo_t* cr = cairo_create(s);
        cairo_set_source_surface(cr, m_surface, 0, 0);
        cairo_paint_with_alpha(cr, step / 255.0);
        cairo_destroy(cr);
    }
    // The row spans are worked out here once per copy, after the fade, since a low opacity can
    // round faint pixels down to zero.
    return m_faded.emplace(step, Faded{s, MapIconCompositor::OpaqueRows(s)}).first->second;
}

cairo_surface_t* MapIconImage::WithAlpha(float a_fAlpha) const { return FadedCopy(a_fAlpha).surface; }

// The result borrows from the cached copy, so the image has to be kept until the compositor has
// drawn.
MapIconCompositor::Picture MapIconImage::PictureWithAlpha(float a_fAlpha) const {
    const Faded& f = FadedCopy(a_fAlpha);
    return MapIconCompositor::PictureOf(f.surface, f.rows);
}

std::shared_ptr<const MapIconImage> MapIcons::Plain() {
    if (m_plain) return m_plain;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kPinWidth, kPinHeight);
    cairo_t* cr = cairo_create(s);
    // A round head over a point at the bottom middle, where the default anchor lies.
    const double r = kPinWidth / 2.0 - 2;
    // The outline starts at the tip (18, 51) and runs up to the left. The arc then goes from 144
    // to 396 degrees, over the top of a head of radius 16 centred at (18, 18), and closing the
    // path returns to the tip. The head stays 2 pixels inside the surface, room for the outer half
    // of the 2-pixel stroke.
    cairo_move_to(cr, kPinWidth / 2.0, kPinHeight - 1);
    cairo_line_to(cr, kPinWidth / 2.0 - r * 0.75, r * 1.6);
    cairo_arc(cr, kPinWidth / 2.0, r + 2, r, M_PI * 0.8, M_PI * 2.2);
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, 0.86, 0.2, 0.18);
    // Keeps the path for the stroke below; the stroke then clears it, so the white dot starts a
    // fresh one.
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.55, 0.1, 0.1);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    cairo_arc(cr, kPinWidth / 2.0, r + 2, r * 0.38, 0, 2 * M_PI);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
    cairo_destroy(cr);
    // The image now owns s, so it is not destroyed here.
    m_plain = std::make_shared<MapIconImage>(s, "", true);
    return m_plain;
}

// Strips the extension before loading: "a/pin.png" becomes "a/pin", but a dot followed later by a
// slash belongs to a folder and stays. An empty stem gets the pin without a load.
std::shared_ptr<const MapIconImage> MapIcons::ByName(const engine::Resources* a_resources,
                                                     const std::string& a_strName) {
    if (auto it = m_byName.find(a_strName); it != m_byName.end()) return it->second;
    std::string stem = a_strName;
    if (const size_t dot = stem.rfind('.');
        dot != std::string::npos && stem.find('/', dot) == std::string::npos)
        stem.resize(dot);
    engine::SpriteHandle sprite;
    if (a_resources && !stem.empty()) sprite = engine::LoadPackagedSprite(*a_resources, kFolder + stem);
    std::shared_ptr<const MapIconImage> icon;
    if (sprite && sprite->pixels && sprite->pixels->width > 0 && sprite->pixels->height > 0) {
        const engine::PixelData& p = *sprite->pixels;
        icon = std::make_shared<MapIconImage>(SurfaceOf(p.rgba.data(), p.width, p.height, false), a_strName,
                                              false);
    } else {
        if (m_logged.insert(a_strName).second)
            engine::Log::Warning("MapView: no marker image \"" + a_strName + "\"; a plain pin is drawn");
        auto plain = Plain();
        // A separate image that keeps the requested name but shares the pin's pixels. The extra
        // reference is needed because both images release the surface when they are destroyed.
        icon = std::make_shared<MapIconImage>(cairo_surface_reference(plain->surface()), a_strName, true);
    }
    // Stored under the full name, extension included, and for failures too, so a missing file is
    // not looked for again.
    m_byName.emplace(a_strName, icon);
    return icon;
}

namespace {

// The texture's picture; none for an unreadable one.
std::shared_ptr<const MapIconImage> ImageOf(const engine::Texture2D& a_texture) {
    const size_t count = static_cast<size_t>(a_texture.width()) * a_texture.height();
    if (a_texture.format() == engine::TextureFormat::RGBA32 && a_texture.rawData().size() == count * 4) {
        // Captured markers are RGBA32: read in place rather than through a copy of every pixel.
        return std::make_shared<MapIconImage>(
            SurfaceOf(a_texture.rawData().data(), a_texture.width(), a_texture.height(), true), "", false);
    }
    // Other formats go through a converted copy. A pixel count that does not match the size means
    // the texture could not be read, and SurfaceOf would run past the end. The cast relies on
    // Color32 being four bytes in r, g, b, a order.
    const std::vector<engine::Color32> pixels = a_texture.GetPixels32();
    if (pixels.size() != count) return nullptr;
    return std::make_shared<MapIconImage>(SurfaceOf(reinterpret_cast<const uint8_t*>(pixels.data()),
                                                    a_texture.width(), a_texture.height(), true),
                                          "", false);
}

}  // namespace

// Nothing is cached here, so callers should keep the result rather than ask again for each frame.
std::shared_ptr<const MapIconImage> MapIcons::FromTexture(const engine::Texture2D* a_texture) {
    if (!a_texture || a_texture->width() <= 0 || a_texture->height() <= 0) {
        engine::Log::Warning("MapView: an empty marker texture; a plain pin is drawn");
        return Plain();
    }
    std::shared_ptr<const MapIconImage> icon = ImageOf(*a_texture);
    if (!icon) {
        engine::Log::Warning("MapView: an unreadable marker texture; a plain pin is drawn");
        return Plain();
    }
    return icon;
}

// Uses no members and does not fall back to Plain, whose cached pin is shared state; the caller
// has to handle null.
std::shared_ptr<const MapIconImage> MapIcons::Prepare(const engine::Texture2D& a_texture, float a_fAlpha) {
    if (a_texture.width() <= 0 || a_texture.height() <= 0) return nullptr;
    std::shared_ptr<const MapIconImage> icon = ImageOf(a_texture);
    // Called for its side effect: it fills the image's cache, so a later request at the same
    // opacity step finds the copy ready.
    if (icon) icon->WithAlpha(a_fAlpha);
    return icon;
}

}  // namespace vesko::phone
