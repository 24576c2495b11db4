#include "platform/engine/render/Painter.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <utility>

#include "platform/engine/Object.h"
#include "platform/engine/media/Color.h"
#include "platform/engine/render/BandedFill.h"
#include "platform/engine/render/ScaledCopies.h"
#include "platform/engine/render/SpriteRenderer.h"
#include "platform/engine/render/SpriteSurfaces.h"
#include "platform/engine/render/Sprites.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/PaintedGraphic.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/TextLayout.h"
#include "platform/engine/ui/UiScene.h"

namespace vesko::engine {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr double kUnboundedBox = 1 << 28;  // past any target, and still an int

bool Drawable(const Affine2& a_m) { return std::fabs(a_m.a * a_m.d - a_m.b * a_m.c) > 1e-12f; }

bool Visible(Color a_c) { return a_c.a > 0.5f / 255.f; }

// A block of a surface in its pixels, from its upper-left corner.
struct Source {
    double x = 0, y = 0, width = 0, height = 0;
};

// How a sprite's pixels are put down under a colour.
// A tinted copy drawn as it is measured several times faster than painting the tint through the sprite as a
// mask, so the colour is baked into the surface and only the alpha is applied when drawing.
struct Ink {
    cairo_surface_t* surface = nullptr;  // none: the sprite is one colour, drawn as a fill of that colour
    Color color;                         // straight; only its alpha is used with a surface
    const Sprite* sprite = nullptr;
    Color32 rgb{255, 255, 255, 255};  // the tint baked into the surface
    ScaledCopies* copies = nullptr;
    // When the surface is a block cut out of another, that one and the block: a copy is kept by them.
    cairo_surface_t* base = nullptr;
    Source block;
};

bool InkFor(SpriteSurfaces& a_surfaces, const Sprite& a_sprite, Color a_color, Ink& a_ink) {
    const SpriteSurfaces::Entry* e = a_surfaces.Get(a_sprite.pixels.get(), a_sprite.pixels);
    if (!e) return false;
    a_ink.color = a_color;
    a_ink.sprite = &a_sprite;
    a_ink.copies = &a_surfaces.scaled();
    if (e->uniform) {
        a_ink.surface = nullptr;
        a_ink.color = a_color * ToColor(e->first);
        return true;
    }
    a_ink.rgb = ToColor32({a_color.r, a_color.g, a_color.b, 1});
    a_ink.surface = a_surfaces.Tinted(a_sprite.pixels.get(), a_sprite.pixels, a_ink.rgb);
    return a_ink.surface != nullptr;
}

double DeviceScale(cairo_t* a_cr, double a_userPerSource) {
    cairo_matrix_t m;
    cairo_get_matrix(a_cr, &m);
    const double sx = std::hypot(m.xx, m.yx), sy = std::hypot(m.xy, m.yy);
    return std::min(sx, sy) * a_userPerSource;
}

constexpr double kKeyScale = 1 << 24;

// The kept copy of the ink's picture stretched as the target's pixels sample it through the pattern matrix
// (user space to the surface's pixels), and the matrix from user space to that copy; none where the target
// is rotated or skewed, or where the picture is drawn pixel for pixel already.
cairo_surface_t* StretchedCopy(cairo_t* a_cr, const Ink& a_ink, const cairo_matrix_t& a_toSource, Rect a_dst,
                               cairo_extend_t a_extend, cairo_filter_t a_filter, cairo_matrix_t& a_toCopy) {
    if (!a_ink.copies) return nullptr;
    cairo_matrix_t ctm;
    cairo_get_matrix(a_cr, &ctm);
    if (ctm.xy != 0 || ctm.yx != 0) return nullptr;
    const double xa = ctm.xx * a_dst.x + ctm.x0, xb = ctm.xx * a_dst.xMax() + ctm.x0;
    const double ya = ctm.yy * a_dst.y + ctm.y0, yb = ctm.yy * a_dst.yMax() + ctm.y0;
    const double x0 = std::floor(std::min(xa, xb)), x1 = std::ceil(std::max(xa, xb));
    const double y0 = std::floor(std::min(ya, yb)), y1 = std::ceil(std::max(ya, yb));
    if (!(x1 - x0 >= 1 && y1 - y0 >= 1 && x1 - x0 <= 8192 && y1 - y0 <= 8192)) return nullptr;
    cairo_matrix_t fromDevice = ctm;
    if (cairo_matrix_invert(&fromDevice) != CAIRO_STATUS_SUCCESS) return nullptr;
    cairo_matrix_t deviceToSource;
    cairo_matrix_multiply(&deviceToSource, &fromDevice, &a_toSource);
    if (std::fabs(deviceToSource.xx) == 1 && std::fabs(deviceToSource.yy) == 1 &&
        deviceToSource.x0 == std::floor(deviceToSource.x0) &&
        deviceToSource.y0 == std::floor(deviceToSource.y0))
        return nullptr;  // pixel for pixel: copying is all a draw does
    cairo_matrix_t shift, copyToSource;
    cairo_matrix_init_translate(&shift, x0, y0);
    cairo_matrix_multiply(&copyToSource, &shift, &deviceToSource);
    ScaledCopies::Key key;
    const bool block = a_ink.base != nullptr;
    key.source = block ? a_ink.base : a_ink.surface;
    if (block) {
        key.part[0] = a_ink.block.x, key.part[1] = a_ink.block.y;
        key.part[2] = a_ink.block.width, key.part[3] = a_ink.block.height;
    }
    const double m[6] = {copyToSource.xx, copyToSource.yx, copyToSource.xy,
                         copyToSource.yy, copyToSource.x0, copyToSource.y0};
    // Rounded far below what the filter can tell apart, so that a picture moved by whole pixels meets its
    // copy again whatever the rounding of the sums that place it; + 0.0 makes one key of 0 and -0.
    for (int i = 0; i < 6; ++i) key.matrix[i] = std::round(m[i] * kKeyScale) / kKeyScale + 0.0;
    key.width = static_cast<int>(x1 - x0);
    key.height = static_cast<int>(y1 - y0);
    key.extend = a_extend;
    key.filter = a_filter;
    cairo_surface_t* copy = a_ink.copies->Get(key);
    if (!copy) return nullptr;
    cairo_matrix_t unshift;
    cairo_matrix_init_translate(&unshift, -x0, -y0);
    cairo_matrix_multiply(&a_toCopy, &ctm, &unshift);
    return copy;
}

// The clip in the target's pixels when it is whole pixels (a region, as the render system's damage and the
// screen are), with its extents; false for a clip of fractional or turned edges.
bool PixelClip(cairo_t* a_cr, int& a_nX0, int& a_nY0, int& a_nX1, int& a_nY1) {
    cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(a_cr);
    bool whole = list->status == CAIRO_STATUS_SUCCESS;
    double x0 = kUnboundedBox, y0 = kUnboundedBox, x1 = -kUnboundedBox, y1 = -kUnboundedBox;
    for (int i = 0; whole && i < list->num_rectangles; ++i) {
        const cairo_rectangle_t& r = list->rectangles[i];
        whole = r.x == std::floor(r.x) && r.y == std::floor(r.y) && r.width == std::floor(r.width) &&
                r.height == std::floor(r.height);
        x0 = std::min(x0, r.x), y0 = std::min(y0, r.y);
        x1 = std::max(x1, r.x + r.width), y1 = std::max(y1, r.y + r.height);
    }
    cairo_rectangle_list_destroy(list);
    if (!whole) return false;
    a_nX0 = static_cast<int>(std::max(x0, -kUnboundedBox)),
    a_nY0 = static_cast<int>(std::max(y0, -kUnboundedBox));
    a_nX1 = static_cast<int>(std::min(x1, kUnboundedBox)),
    a_nY1 = static_cast<int>(std::min(y1, kUnboundedBox));
    return true;
}

// A turned or skewed picture filled opaque through its rectangle: Cairo puts a turned edge down span by span,
// and every span of a transformed picture costs Pixman a scanline buffer cleared whole. The rectangle's
// coverage is drawn into a mask no larger than its box on the target and the picture is put down through it
// in one go: the same coverage and the same samples, so the same pixels. False where that cannot be sure (a
// clip of fractional or turned edges, whose coverage a fill meets with the rectangle's own): filled as it is.
bool FillThroughBoundedMask(cairo_t* a_cr, cairo_pattern_t* a_pattern, Rect a_dst) {
    if (!Painter::BoundedMasks()) return false;
    int cx0 = 0, cy0 = 0, cx1 = 0, cy1 = 0;
    cairo_save(a_cr);
    cairo_identity_matrix(a_cr);
    const bool pixelClip = PixelClip(a_cr, cx0, cy0, cx1, cy1);
    cairo_restore(a_cr);
    if (!pixelClip) return false;
    cairo_matrix_t ctm;
    cairo_get_matrix(a_cr, &ctm);
    double x0 = kUnboundedBox, y0 = kUnboundedBox, x1 = -kUnboundedBox, y1 = -kUnboundedBox;
    for (const auto& [px, py] : {std::pair{a_dst.x, a_dst.y},
                                 {a_dst.xMax(), a_dst.y},
                                 {a_dst.x, a_dst.yMax()},
                                 {a_dst.xMax(), a_dst.yMax()}}) {
        double x = px, y = py;
        cairo_matrix_transform_point(&ctm, &x, &y);
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
    // Antialiasing shades the pixels an edge crosses, all inside the box rounded out.
    const int bx0 = std::max(cx0, static_cast<int>(std::floor(std::max(x0, -kUnboundedBox))));
    const int by0 = std::max(cy0, static_cast<int>(std::floor(std::max(y0, -kUnboundedBox))));
    const int bx1 = std::min(cx1, static_cast<int>(std::ceil(std::min(x1, kUnboundedBox))));
    const int by1 = std::min(cy1, static_cast<int>(std::ceil(std::min(y1, kUnboundedBox))));
    if (bx1 <= bx0 || by1 <= by0) return true;  // nothing of it inside the clip
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, bx1 - bx0, by1 - by0);
    if (cairo_surface_status(mask) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(mask);
        return false;
    }
    cairo_t* mcr = cairo_create(mask);
    cairo_matrix_t shift, toMask;
    cairo_matrix_init_translate(&shift, -bx0, -by0);  // whole pixels: the coverage is the target's
    cairo_matrix_multiply(&toMask, &ctm, &shift);
    cairo_set_matrix(mcr, &toMask);
    cairo_set_antialias(mcr, cairo_get_antialias(a_cr));
    cairo_set_fill_rule(mcr, cairo_get_fill_rule(a_cr));
    cairo_set_tolerance(mcr, cairo_get_tolerance(a_cr));
    cairo_rectangle(mcr, a_dst.x, a_dst.y, a_dst.width, a_dst.height);
    cairo_set_source_rgba(mcr, 1, 1, 1, 1);
    cairo_fill(mcr);
    cairo_destroy(mcr);
    cairo_surface_flush(mask);
    cairo_save(a_cr);
    cairo_set_source(a_cr, a_pattern);  // the picture's place stays that of the rectangle's space
    cairo_identity_matrix(a_cr);
    cairo_mask_surface(a_cr, mask, bx0, by0);
    cairo_restore(a_cr);
    cairo_surface_destroy(mask);
    return true;
}

const cairo_user_data_key_t kOpaqueViewKey{};
char s_notOpaque = 0;
std::atomic<int> s_nOpacityScans{0};

void DestroyView(void* a_view) { cairo_surface_destroy(static_cast<cairo_surface_t*>(a_view)); }

// Keeps the answer with the surface: its view without alpha, or the mark of one that has none.
cairo_surface_t* KeepOpacity(cairo_surface_t* a_surface, bool a_bOpaque) {
    unsigned char* data = cairo_image_surface_get_data(a_surface);
    const int w = cairo_image_surface_get_width(a_surface), h = cairo_image_surface_get_height(a_surface);
    const int stride = cairo_image_surface_get_stride(a_surface);
    cairo_surface_t* view = a_bOpaque && data != nullptr && w > 0 && h > 0
                                ? cairo_image_surface_create_for_data(data, CAIRO_FORMAT_RGB24, w, h, stride)
                                : nullptr;
    if (view && cairo_surface_status(view) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(view);
        view = nullptr;
    }
    if (cairo_surface_set_user_data(a_surface, &kOpaqueViewKey,
                                    view ? static_cast<void*>(view) : &s_notOpaque,
                                    view ? DestroyView : nullptr) != CAIRO_STATUS_SUCCESS) {
        if (view) cairo_surface_destroy(view);
        return nullptr;
    }
    return view;
}

bool IsArgbImage(cairo_surface_t* a_surface) {
    return cairo_surface_get_type(a_surface) == CAIRO_SURFACE_TYPE_IMAGE &&
           cairo_image_surface_get_format(a_surface) == CAIRO_FORMAT_ARGB32;
}

// The surface seen as one without alpha when every pixel of it is opaque, so that Cairo copies it where it
// would blend it (an opaque pixel put OVER is the pixel); none when some pixel is not. Looked at once, unless
// the surface's maker noted it: the surfaces drawn from are never written once made, and the answer stays
// with the surface.
cairo_surface_t* OpaqueView(cairo_surface_t* a_surface) {
    if (!Painter::OpaqueViews() || !IsArgbImage(a_surface)) return nullptr;
    void* kept = cairo_surface_get_user_data(a_surface, &kOpaqueViewKey);
    if (kept == &s_notOpaque) return nullptr;
    if (kept) return static_cast<cairo_surface_t*>(kept);
    cairo_surface_flush(a_surface);
    ++s_nOpacityScans;
    const unsigned char* data = cairo_image_surface_get_data(a_surface);
    const int w = cairo_image_surface_get_width(a_surface), h = cairo_image_surface_get_height(a_surface);
    const int stride = cairo_image_surface_get_stride(a_surface);
    bool opaque = data != nullptr && w > 0 && h > 0;
    for (int y = 0; opaque && y < h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        uint32_t all = 0xFFFFFFFFu;
        for (int x = 0; x < w; ++x) all &= row[x];
        opaque = (all & 0xFF000000u) == 0xFF000000u;
    }
    return KeepOpacity(a_surface, opaque);
}

// Paints the source block over the rectangle (user space, y up), stretched, with the ink.
void PaintRegion(cairo_t* a_cr, const Ink& a_ink, Source a_src, Rect a_dst, cairo_extend_t a_extend) {
    if (a_dst.width <= 0 || a_dst.height <= 0 || a_src.width == 0 || a_src.height == 0) return;
    if (!a_ink.surface) {
        // A sprite of one colour is that colour.
        cairo_rectangle(a_cr, a_dst.x, a_dst.y, a_dst.width, a_dst.height);
        cairo_set_source_rgba(a_cr, a_ink.color.r, a_ink.color.g, a_ink.color.b, a_ink.color.a);
        cairo_fill(a_cr);
        return;
    }
    const double kx = a_src.width / a_dst.width, ky = a_src.height / a_dst.height;
    cairo_matrix_t m;
    cairo_matrix_init(&m, kx, 0, 0, -ky, a_src.x - a_dst.x * kx, a_src.y + a_dst.yMax() * ky);
    // Bilinear is several times cheaper; only a real reduction needs the averaging filter.
    const double scale = DeviceScale(a_cr, 1.0 / std::max(std::fabs(kx), std::fabs(ky)));
    const cairo_filter_t filter = scale < 0.75 ? CAIRO_FILTER_GOOD : CAIRO_FILTER_BILINEAR;
    cairo_matrix_t toCopy;
    cairo_pattern_t* pattern = nullptr;
    const bool opaqueInk = a_ink.color.a >= 1.f;
    if (cairo_surface_t* copy = StretchedCopy(a_cr, a_ink, m, a_dst, a_extend, filter, toCopy)) {
        // The copy holds every sample the filter would take here, pixel for pixel on the target.
        cairo_surface_t* view = opaqueInk ? OpaqueView(copy) : nullptr;
        pattern = cairo_pattern_create_for_surface(view ? view : copy);
        cairo_pattern_set_matrix(pattern, &toCopy);
        cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
    } else {
        cairo_surface_t* view = opaqueInk ? OpaqueView(a_ink.surface) : nullptr;
        pattern = cairo_pattern_create_for_surface(view ? view : a_ink.surface);
        cairo_pattern_set_matrix(pattern, &m);
        cairo_pattern_set_extend(pattern, a_extend);
        cairo_pattern_set_filter(pattern, filter);
    }
    cairo_matrix_t ctm;
    cairo_get_matrix(a_cr, &ctm);
    const bool turned = ctm.xy != 0 || ctm.yx != 0;
    if (a_ink.color.a >= 1.f && turned && FillThroughBoundedMask(a_cr, pattern, a_dst)) {
        cairo_pattern_destroy(pattern);
        return;
    }
    cairo_rectangle(a_cr, a_dst.x, a_dst.y, a_dst.width, a_dst.height);
    if (a_ink.color.a >= 1.f) {
        cairo_set_source(a_cr, pattern);
        cairo_fill(a_cr);
    } else {
        cairo_save(a_cr);
        cairo_clip(a_cr);
        cairo_set_source(a_cr, pattern);
        cairo_paint_with_alpha(a_cr, a_ink.color.a);
        cairo_restore(a_cr);
    }
    cairo_pattern_destroy(pattern);
}

Source Whole(const Sprite& a_sprite) {
    return {0, 0, static_cast<double>(a_sprite.pixels->width), static_cast<double>(a_sprite.pixels->height)};
}

// The size of the reduced copy a whole sprite of these pixels takes, drawn over the rectangle through that
// matrix (user space to the target); false when it is drawn from its own pixels.
bool ReducedSize(const cairo_matrix_t& a_m, const PixelData& a_pixels, Rect a_dst, int& a_nWidth,
                 int& a_nHeight) {
    if (a_m.yx != 0 || a_m.xy != 0) return false;
    const double w = a_pixels.width, h = a_pixels.height;
    const double dw = std::fabs(a_dst.width * a_m.xx), dh = std::fabs(a_dst.height * a_m.yy);
    if (!(dw < 0.75 * w && dh < 0.75 * h && dw >= 1 && dh >= 1)) return false;
    a_nWidth = static_cast<int>(std::lround(dw)), a_nHeight = static_cast<int>(std::lround(dh));
    return true;
}

// The whole sprite over the rectangle; one drawn at well under its size in an unrotated space takes a copy
// reduced to its size on the target.
void PaintWhole(cairo_t* a_cr, SpriteSurfaces& a_surfaces, Ink a_ink, Rect a_dst) {
    const Sprite& sprite = *a_ink.sprite;
    cairo_matrix_t m;
    cairo_get_matrix(a_cr, &m);
    if (a_ink.surface) {
        int rw = 0, rh = 0;
        if (ReducedSize(m, *sprite.pixels, a_dst, rw, rh)) {
            a_ink.surface = a_surfaces.Reduced(sprite.pixels.get(), sprite.pixels, a_ink.rgb, rw, rh);
            PaintRegion(a_cr, a_ink,
                        {0, 0, static_cast<double>(cairo_image_surface_get_width(a_ink.surface)),
                         static_cast<double>(cairo_image_surface_get_height(a_ink.surface))},
                        a_dst, CAIRO_EXTEND_PAD);
            return;
        }
    }
    PaintRegion(a_cr, a_ink, Whole(sprite), a_dst, CAIRO_EXTEND_PAD);
}

void PaintSliced(cairo_t* a_cr, const Ink& a_ink, const Sprite& a_sprite, SpriteBorder a_border, Rect a_r) {
    const double w = a_sprite.pixels->width, h = a_sprite.pixels->height;
    // Sprite pixels may be fewer than the sprite's nominal size; borders are in nominal pixels.
    const double px = a_sprite.width > 0 ? w / a_sprite.width : 1,
                 py = a_sprite.height > 0 ? h / a_sprite.height : 1;
    double l = a_border.left, r = a_border.right, b = a_border.bottom, t = a_border.top;
    // Edges meet in the middle when the rectangle is smaller than the two of them.
    if (l + r > a_r.width && l + r > 0) {
        const double k = a_r.width / (l + r);
        l *= k, r *= k;
    }
    if (b + t > a_r.height && b + t > 0) {
        const double k = a_r.height / (b + t);
        b *= k, t *= k;
    }
    const double sl = std::round(a_border.left * px), sr = std::round(a_border.right * px);
    const double sb = std::round(a_border.bottom * py), st = std::round(a_border.top * py);
    const double srcX[4] = {0, sl, w - sr, w};
    const double srcY[4] = {h, h - sb, st, 0};  // bottom band first, in top-down pixel rows
    const double dstX[4] = {a_r.x, a_r.x + l, a_r.xMax() - r, a_r.xMax()};
    const double dstY[4] = {a_r.y, a_r.y + b, a_r.yMax() - t, a_r.yMax()};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const Source src{srcX[col], srcY[row + 1], srcX[col + 1] - srcX[col], srcY[row] - srcY[row + 1]};
            const Rect dst{static_cast<float>(dstX[col]), static_cast<float>(dstY[row]),
                           static_cast<float>(dstX[col + 1] - dstX[col]),
                           static_cast<float>(dstY[row + 1] - dstY[row])};
            if (src.width <= 0 || src.height <= 0) continue;
            // Each part on its own, so the stretched middle does not blend in the edge's pixels.
            Ink part = a_ink;
            part.surface =
                cairo_surface_create_for_rectangle(a_ink.surface, src.x, src.y, src.width, src.height);
            part.base = a_ink.surface;
            part.block = src;
            PaintRegion(a_cr, part, {0, 0, src.width, src.height}, dst, CAIRO_EXTEND_PAD);
            cairo_surface_destroy(part.surface);
        }
    }
}

void PaintTiled(cairo_t* a_cr, const Ink& a_ink, const Sprite& a_sprite, Rect a_r) {
    const double tw = a_sprite.width > 0 ? a_sprite.width : a_sprite.pixels->width;
    const double th = a_sprite.height > 0 ? a_sprite.height : a_sprite.pixels->height;
    // Tiles start at the lower-left corner, at the sprite's size.
    const Rect firstTile{a_r.x, a_r.y, static_cast<float>(tw), static_cast<float>(th)};
    cairo_save(a_cr);
    cairo_rectangle(a_cr, a_r.x, a_r.y, a_r.width, a_r.height);
    cairo_clip(a_cr);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(a_ink.surface);
    const double kx = a_sprite.pixels->width / tw, ky = a_sprite.pixels->height / th;
    cairo_matrix_t m;
    cairo_matrix_init(&m, kx, 0, 0, -ky, -firstTile.x * kx, firstTile.yMax() * ky);
    cairo_pattern_set_matrix(pattern, &m);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_BILINEAR);
    cairo_set_source(a_cr, pattern);
    cairo_paint_with_alpha(a_cr, a_ink.color.a);
    cairo_pattern_destroy(pattern);
    cairo_restore(a_cr);
}

// Clips to the filled part of the rectangle; false when nothing of it is filled.
bool ClipFill(cairo_t* a_cr, const Image& a_image, Rect a_r) {
    const float amount = a_image.fillAmount();
    if (amount <= 0 || a_r.width <= 0 || a_r.height <= 0) return false;
    if (amount >= 1) return true;
    const int origin = a_image.fillOrigin();
    switch (a_image.fillMethod()) {
        case Image::FillMethod::Horizontal: {
            const float w = a_r.width * amount;
            cairo_rectangle(a_cr, origin == 1 ? a_r.xMax() - w : a_r.x, a_r.y, w, a_r.height);
            break;
        }
        case Image::FillMethod::Vertical: {
            const float h = a_r.height * amount;
            cairo_rectangle(a_cr, a_r.x, origin == 1 ? a_r.yMax() - h : a_r.y, a_r.width, h);
            break;
        }
        default: {
            // Angles in the rectangle's unit square, y up, so the sweep follows the rectangle's shape.
            double cx = 0.5, cy = 0.5, start = 0, range = 2 * kPi;
            const bool cw = a_image.fillClockwise();
            if (a_image.fillMethod() == Image::FillMethod::Radial90) {
                static constexpr double kCorner[4][3] = {{0, 0, 0}, {0, 1, -0.5}, {1, 1, 1}, {1, 0, 0.5}};
                const auto& c = kCorner[std::clamp(origin, 0, 3)];
                cx = c[0], cy = c[1], range = kPi / 2;
                start = c[2] * kPi + (cw ? range : 0);
            } else if (a_image.fillMethod() == Image::FillMethod::Radial180) {
                static constexpr double kEdge[4][3] = {
                    {0.5, 0, 0}, {0, 0.5, -0.5}, {0.5, 1, 1}, {1, 0.5, 0.5}};
                const auto& e = kEdge[std::clamp(origin, 0, 3)];
                cx = e[0], cy = e[1], range = kPi;
                start = e[2] * kPi + (cw ? range : 0);
            } else {
                static constexpr double kStart[4] = {-0.5, 0, 0.5, 1};
                start = kStart[std::clamp(origin, 0, 3)] * kPi;
            }
            const double sweep = range * amount;
            cairo_save(a_cr);
            cairo_translate(a_cr, a_r.x, a_r.y);
            cairo_scale(a_cr, a_r.width, a_r.height);
            cairo_move_to(a_cr, cx, cy);
            if (cw)
                cairo_arc_negative(a_cr, cx, cy, 2, start, start - sweep);
            else
                cairo_arc(a_cr, cx, cy, 2, start, start + sweep);
            cairo_close_path(a_cr);
            cairo_restore(a_cr);
            break;
        }
    }
    cairo_clip(a_cr);
    return true;
}

// Pixels a text's ink may reach past its extents, which Pango rounds to whole pixels.
constexpr double kInkSlack = 1;
constexpr double kUnbounded = 1e30;

// Where a text may put ink, in its local space. A text wider than its rectangle (unwrapped, or a word
// longer than the width) or taller (overflowing, or one line higher than the rectangle) reaches past it;
// that is known from the layout alone, so without one made only what is sure is bounded.
Rect TextInk(const Text& a_text, Rect a_rect) {
    const std::shared_ptr<const TextLayout> layout = a_text.MadeDrawLayout();
    if (!layout) {
        constexpr float kHuge = static_cast<float>(kUnbounded);
        Rect r{-kHuge, a_rect.y, 2 * kHuge, a_rect.height};
        const bool sized = a_text.supportRichText() && a_text.text().find("<size") != std::string::npos;
        if (a_text.verticalOverflow() == Text::VerticalWrapMode::Overflow || sized) {
            r.y = -kHuge;
            r.height = 2 * kHuge;
        } else {
            // A cut text keeps at least its first line.
            const float line =
                2.f * static_cast<float>(a_text.fontSize()) * std::max(1.f, a_text.lineSpacing());
            r.y -= line;
            r.height += 2 * line;
        }
        return r;
    }
    if (layout->text().empty()) return a_rect;
    PangoRectangle ink, logical;
    pango_layout_get_pixel_extents(layout->pangoLayout(), &ink, &logical);
    const Vec2 offset = layout->OffsetIn({a_rect.width, a_rect.height});
    const float left = a_rect.x + offset.x, top = a_rect.yMax() - offset.y;  // layout rows go down from top
    const float x0 = static_cast<float>(std::min(ink.x, logical.x));
    const float x1 = static_cast<float>(std::max(ink.x + ink.width, logical.x + logical.width));
    const float y0 = static_cast<float>(std::min(ink.y, logical.y));
    const float y1 = static_cast<float>(std::max(ink.y + ink.height, logical.y + logical.height));
    const float rx0 = std::min(a_rect.x, left + x0), rx1 = std::max(a_rect.xMax(), left + x1);
    const float ry0 = std::min(a_rect.y, top - y1), ry1 = std::max(a_rect.yMax(), top - y0);
    return {rx0, ry0, rx1 - rx0, ry1 - ry0};
}

}  // namespace

Painter::Box Painter::Box::Intersection(const Box& a_o) const {
    return {std::max(x0, a_o.x0), std::max(y0, a_o.y0), std::min(x1, a_o.x1), std::min(y1, a_o.y1)};
}

const TextLayout* TextCutCache::Cut(const Text* a_text, const std::shared_ptr<const TextLayout>& a_base,
                                    float a_fMaxHeight) {
    Entry& e = m_entries[a_text];
    if (e.base != a_base || e.maxHeight != a_fMaxHeight || !e.cut) {
        TextStyle style = a_base->style();
        style.ellipsize = true;
        style.maxHeight = a_fMaxHeight;
        e.base = a_base;
        e.maxHeight = a_fMaxHeight;
        e.cut = std::make_shared<TextLayout>(style);
    }
    e.used = true;
    return e.cut.get();
}

void TextCutCache::BeginFrame() {
    for (auto& [k, e] : m_entries) e.used = false;
}

void TextCutCache::EndFrame() {
    std::erase_if(m_entries, [](const auto& e) { return !e.second.used; });
}

Painter::~Painter() { FreeShapes(); }

void Painter::Begin(cairo_t* a_cr, const cairo_matrix_t& a_base) {
    FreeShapes();
    m_cr = a_cr;
    m_base = a_base;
    m_nItemsDrawn = 0;
    m_aheadScene = nullptr;
    m_putScene = nullptr;
    m_target = {-kUnbounded, -kUnbounded, kUnbounded, kUnbounded};
    if (cairo_surface_t* target = cairo_get_target(a_cr);
        cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE)
        m_target = {0, 0, static_cast<double>(cairo_image_surface_get_width(target)),
                    static_cast<double>(cairo_image_surface_get_height(target))};
    m_limit = m_target;
}

void Painter::UseScene(const UiScene& a_scene) {
    if (m_shapeScene != &a_scene) {
        FreeShapes();
        m_shapeScene = &a_scene;
    }
    if (m_shapes.size() < a_scene.clips().size()) m_shapes.resize(a_scene.clips().size());
}

namespace {

// The box in the target's pixels around a rectangle of a space that the matrix maps onto the target.
template <class B>
B BoxOf(const cairo_matrix_t& a_toTarget, Rect a_r) {
    B b{kUnbounded, kUnbounded, -kUnbounded, -kUnbounded};
    for (const auto& [cx, cy] :
         {std::pair{a_r.x, a_r.y}, {a_r.xMax(), a_r.y}, {a_r.x, a_r.yMax()}, {a_r.xMax(), a_r.yMax()}}) {
        double x = cx, y = cy;
        cairo_matrix_transform_point(&a_toTarget, &x, &y);
        b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y), b.x1 = std::max(b.x1, x),
        b.y1 = std::max(b.y1, y);
    }
    return b;
}

}  // namespace

const Painter::Box& Painter::ClipBox(const UiScene& a_scene, int a_nClip) {
    Shape& sh = m_shapes[static_cast<size_t>(a_nClip)];
    if (sh.boxed) return sh.box;
    const UiClip& clip = a_scene.clips()[static_cast<size_t>(a_nClip)];
    Box around = clip.parent >= 0 ? ClipBox(a_scene, clip.parent) : m_target;
    if (!Drawable(clip.worldToLocal) || clip.rect.width <= 0 || clip.rect.height <= 0) {
        around = {};  // a collapsed clip shows nothing
    } else {
        const cairo_matrix_t local = ToCairo(clip.worldToLocal.Inverse());
        cairo_matrix_t toTarget;
        cairo_matrix_multiply(&toTarget, &local, &m_base);
        around = around.Intersection(BoxOf<Box>(toTarget, clip.rect));
    }
    sh.boxed = true;
    sh.box = around;
    return sh.box;
}

Painter::Box Painter::InkBounds(const UiScene& a_scene, const UiDrawItem& a_item) {
    UseScene(a_scene);
    const Box& open = a_item.clip >= 0 ? ClipBox(a_scene, a_item.clip) : m_target;
    if (open.empty()) return {};
    // Images and painted graphics stay inside their rectangle; antialiasing only shades pixels it crosses.
    Rect local = a_item.rect;
    double slack = 0;
    if (auto* text = Object::As<Text>(a_item.graphic)) {
        if (text->text().empty()) return {};
        local = TextInk(*text, local);
        slack = kInkSlack;
    }
    const cairo_matrix_t m = ToCairo(a_item.localToWorld);
    cairo_matrix_t toTarget;
    cairo_matrix_multiply(&toTarget, &m, &m_base);
    Box ink = BoxOf<Box>(toTarget, local);
    ink.x0 -= slack, ink.y0 -= slack, ink.x1 += slack, ink.y1 += slack;
    if (!ink.Intersects(open)) return {};
    return ink.Intersection(open);
}

Painter::Box Painter::InkBounds(const SpriteRenderer& a_renderer) const {
    const SpriteHandle& sprite = a_renderer.sprite();
    if (!sprite) return {};
    const float w = static_cast<float>(sprite->width), h = static_cast<float>(sprite->height);
    const Rect local{-sprite->pivot.x * w, -sprite->pivot.y * h, w, h};
    const cairo_matrix_t m = ToCairo(a_renderer.object().LocalToWorld());
    cairo_matrix_t flip, toTarget, world;
    cairo_matrix_init_scale(&flip, a_renderer.flipX() ? -1 : 1, a_renderer.flipY() ? -1 : 1);
    cairo_matrix_multiply(&world, &flip, &m);
    cairo_matrix_multiply(&toTarget, &world, &m_base);
    const Box b = BoxOf<Box>(toTarget, local);
    if (!b.Intersects(m_target)) return {};
    return b.Intersection(m_target);
}

bool Painter::CanShow(const UiScene& a_scene, const UiDrawItem& a_item) {
    const Box ink = InkBounds(a_scene, a_item);
    return !ink.empty() && ink.Intersects(m_limit);
}

void Painter::FreeShapes() {
    for (Shape& sh : m_shapes)
        if (sh.alpha) cairo_surface_destroy(sh.alpha);
    m_shapes.clear();
    m_shapeScene = nullptr;
}

bool Painter::NeedsShape(const Image& a_image) {
    const SpriteHandle& sprite = a_image.sprite();
    if (!sprite || !sprite->pixels) return false;
    const SpriteSurfaces::Entry* e = m_surfaces.Get(sprite->pixels.get(), sprite->pixels);
    if (!e) return false;
    if (a_image.type() == Image::Type::Filled || a_image.preserveAspect()) return true;
    return !(e->uniform && e->first.a == 255);
}

const Painter::Shape& Painter::ShapeOf(const UiScene& a_scene, int a_nClip) {
    Shape& sh = m_shapes[static_cast<size_t>(a_nClip)];
    if (sh.made) return sh;
    sh.made = true;
    const UiClip& clip = a_scene.clips()[static_cast<size_t>(a_nClip)];
    const auto* image = dynamic_cast<const Image*>(clip.shape);
    if (!image || !Drawable(clip.worldToLocal) || clip.rect.width <= 0 || clip.rect.height <= 0 ||
        !NeedsShape(*image))
        return sh;
    cairo_surface_t* target = cairo_get_target(m_cr);
    if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE) return sh;
    const cairo_matrix_t local = ToCairo(clip.worldToLocal.Inverse());
    cairo_matrix_t toTarget;
    cairo_matrix_multiply(&toTarget, &local, &m_base);
    // Only the part of the target the rectangle covers.
    double x0 = 1e30, y0 = 1e30, x1 = -1e30, y1 = -1e30;
    const Rect r = clip.rect;
    for (const auto& [cx, cy] :
         {std::pair{r.x, r.y}, {r.xMax(), r.y}, {r.x, r.yMax()}, {r.xMax(), r.yMax()}}) {
        double x = cx, y = cy;
        cairo_matrix_transform_point(&toTarget, &x, &y);
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
    const int ix0 = std::max(0, static_cast<int>(std::floor(x0)));
    const int iy0 = std::max(0, static_cast<int>(std::floor(y0)));
    const int ix1 = std::min(cairo_image_surface_get_width(target), static_cast<int>(std::ceil(x1)));
    const int iy1 = std::min(cairo_image_surface_get_height(target), static_cast<int>(std::ceil(y1)));
    if (ix1 <= ix0 || iy1 <= iy0) return sh;  // off the target: the rectangle already hides everything
    cairo_surface_t* alpha = cairo_image_surface_create(CAIRO_FORMAT_A8, ix1 - ix0, iy1 - iy0);
    if (cairo_surface_status(alpha) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(alpha);
        return sh;
    }
    cairo_matrix_t shift, m;
    cairo_matrix_init_translate(&shift, -ix0, -iy0);
    cairo_matrix_multiply(&m, &toTarget, &shift);
    cairo_t* shapeCr = cairo_create(alpha);
    cairo_set_matrix(shapeCr, &m);
    // The mask's image drawn as it would be, opaque: its colour does not change what it lets through.
    std::swap(m_cr, shapeCr);
    DrawImage(*image, clip.rect, Color{1, 1, 1, 1});
    std::swap(m_cr, shapeCr);
    cairo_destroy(shapeCr);
    cairo_surface_flush(alpha);
    sh.alpha = alpha;
    sh.x = ix0;
    sh.y = iy0;
    return sh;
}

void Painter::ApplyClips(const UiScene& a_scene, int a_nClip) {
    for (int c = a_nClip; c >= 0; c = a_scene.clips()[c].parent) {
        if (ShapeOf(a_scene, c).alpha) m_shaped.push_back(c);
        const UiClip& clip = a_scene.clips()[c];
        const Affine2 local = clip.worldToLocal.Inverse();
        cairo_set_matrix(m_cr, &m_base);
        if (!Drawable(clip.worldToLocal) || clip.rect.width <= 0 || clip.rect.height <= 0) {
            // A collapsed clip shows nothing.
            cairo_rectangle(m_cr, 0, 0, 0, 0);
        } else {
            const cairo_matrix_t m = ToCairo(local);
            cairo_transform(m_cr, &m);
            cairo_rectangle(m_cr, clip.rect.x, clip.rect.y, clip.rect.width, clip.rect.height);
        }
        cairo_clip(m_cr);
    }
}

namespace {

Color ColorOf(const UiDrawItem& a_item) {
    const Graphic& g = *a_item.graphic;
    Color color = g.color() * g.tint();
    color.a *= a_item.alpha;
    return color;
}

}  // namespace

bool Painter::Paints(const UiDrawItem& a_item) {
    return a_item.drawn && Drawable(a_item.localToWorld) && Visible(ColorOf(a_item));
}

bool Painter::Shows(const UiScene& a_scene, const UiDrawItem& a_item) {
    if (!Paints(a_item)) return false;
    UseScene(a_scene);
    return CanShow(a_scene, a_item);
}

bool Painter::FillsRect(const UiDrawItem& a_item) {
    const auto* image = dynamic_cast<const Image*>(a_item.graphic);
    if (!image) {
        const auto* painted = dynamic_cast<const PaintedGraphic*>(a_item.graphic);
        return painted && painted->CoversRect();
    }
    // As DrawImage draws it: a filled image may draw a part, a simple one the rectangle its picture keeps.
    const Image::Type type = image->type();
    if (type == Image::Type::Filled) return false;
    if (type == Image::Type::Simple) {
        const Rect r = image->DrawingRect();
        if (r.x != a_item.rect.x || r.y != a_item.rect.y || r.width != a_item.rect.width ||
            r.height != a_item.rect.height)
            return false;
    }
    const SpriteHandle& sprite = image->sprite();
    if (!sprite) return true;
    // Looked at without converting the picture: the pictures coming into view are converted together as
    // they are drawn.
    bool uniform = false;
    Color32 first{};
    if (!m_surfaces.Look(sprite->pixels.get(), sprite->pixels, uniform, first))
        return true;  // unusable pixels: a fill of the colour
    return uniform && first.a == 255;
}

void Painter::ReduceAhead(const UiScene& a_scene) {
    std::vector<SpriteSurfaces::Wanted> wanted;
    for (const UiDrawItem& item : a_scene.items()) {
        const auto* image = dynamic_cast<const Image*>(item.graphic);
        if (!image) continue;
        const SpriteHandle& sprite = image->sprite();
        if (!sprite || !sprite->pixels) continue;
        // As DrawImage and PaintWhole go.
        const Image::Type type = image->type();
        if (type == Image::Type::Tiled || (type == Image::Type::Sliced && !BorderOf(*sprite).empty()))
            continue;
        if (type == Image::Type::Filled && image->fillAmount() <= 0) continue;
        const Rect r =
            type == Image::Type::Simple || type == Image::Type::Filled ? image->DrawingRect() : item.rect;
        const cairo_matrix_t local = ToCairo(item.localToWorld);
        cairo_matrix_t m;
        cairo_matrix_multiply(&m, &local, &m_base);
        int rw = 0, rh = 0;
        if (!ReducedSize(m, *sprite->pixels, r, rw, rh)) continue;
        const Color color = ColorOf(item);
        const Color32 rgb = ToColor32({color.r, color.g, color.b, 1});
        if (m_surfaces.HasReduced(sprite->pixels.get(), sprite->pixels, rgb, rw, rh)) continue;
        if (!Shows(a_scene, item)) continue;
        wanted.push_back({sprite->pixels, rgb, rw, rh});
    }
    if (!wanted.empty()) m_surfaces.ReduceAhead(wanted);
}

void Painter::Foresee(const UiDrawItem& a_item) {
    const auto* image = Object::As<Image>(a_item.graphic);
    if (!image || !Paints(a_item)) return;
    const SpriteHandle& sprite = image->sprite();
    // Most pictures were drawn before: only those asked first.
    if (!sprite || !sprite->pixels || !m_surfaces.WantsSoon(sprite->pixels)) return;
    // As DrawImage and PaintWhole go: a whole picture drawn much smaller takes a reduced copy.
    const Image::Type type = image->type();
    int rw = 0, rh = 0;
    if (type != Image::Type::Tiled && !(type == Image::Type::Sliced && !BorderOf(*sprite).empty())) {
        const Rect r =
            type == Image::Type::Simple || type == Image::Type::Filled ? image->DrawingRect() : a_item.rect;
        const cairo_matrix_t local = ToCairo(a_item.localToWorld);
        cairo_matrix_t m;
        cairo_matrix_multiply(&m, &local, &m_base);
        if (!ReducedSize(m, *sprite->pixels, r, rw, rh)) rw = rh = 0;
    }
    const Color color = ColorOf(a_item);
    m_surfaces.MakeSoon(sprite->pixels, ToColor32({color.r, color.g, color.b, 1}), rw, rh);
}

void Painter::Put(const UiScene& a_scene, const UiDrawItem& a_item) {
    UseScene(a_scene);
    m_putScene = &a_scene;
    const Graphic& g = *a_item.graphic;
    const Color color = ColorOf(a_item);
    ++m_nItemsDrawn;
    cairo_save(m_cr);
    m_shaped.clear();
    if (a_item.clip >= 0) ApplyClips(a_scene, a_item.clip);
    // Drawn into a group per shape, then put down through each shape in turn; the groups are no larger than
    // the rectangles clipped to.
    const size_t shapes = m_shaped.size();
    for (size_t i = 0; i < shapes; ++i) cairo_push_group(m_cr);
    cairo_set_matrix(m_cr, &m_base);
    const cairo_matrix_t m = ToCairo(a_item.localToWorld);
    cairo_transform(m_cr, &m);
    if (auto* text = dynamic_cast<const Text*>(&g)) {
        DrawText(*text, a_item.rect, color);
    } else if (auto* image = dynamic_cast<const Image*>(&g)) {
        DrawImage(*image, a_item.rect, color);
    } else if (auto* raw = dynamic_cast<const RawImage*>(&g)) {
        DrawRawImage(*raw, a_item.rect, color);
    } else if (auto* painted = dynamic_cast<const PaintedGraphic*>(&g)) {
        painted->Paint(m_cr, a_item.rect, color);
    }
    for (size_t i = shapes; i-- > 0;) {
        const Shape& sh = m_shapes[static_cast<size_t>(m_shaped[i])];
        cairo_pop_group_to_source(m_cr);
        cairo_identity_matrix(m_cr);  // a group keeps the target's pixel coordinates
        cairo_mask_surface(m_cr, sh.alpha, sh.x, sh.y);
    }
    cairo_restore(m_cr);
}

bool Painter::s_bBoundedMasks = true;
bool Painter::s_bOpaqueViews = true;
int Painter::OpacityScans() { return s_nOpacityScans.load(); }

void Painter::NoteOpacity(cairo_surface_t* a_surface, bool a_bOpaque) {
    if (a_surface && IsArgbImage(a_surface) &&
        cairo_surface_get_user_data(a_surface, &kOpaqueViewKey) == nullptr)
        KeepOpacity(a_surface, a_bOpaque);
}

void Painter::FillRect(Rect a_rect, Color a_color) {
    if (a_rect.width <= 0 || a_rect.height <= 0) return;
    if (BandedFill::Worth(m_cr, a_rect) && BandedFill::Fill(m_cr, a_rect, a_color, m_surfaces.bands()))
        return;
    cairo_rectangle(m_cr, a_rect.x, a_rect.y, a_rect.width, a_rect.height);
    FillPath(a_color);
}

void Painter::FillPath(Color a_color) {
    cairo_set_source_rgba(m_cr, a_color.r, a_color.g, a_color.b, a_color.a);
    cairo_fill(m_cr);
}

void Painter::DrawImage(const Image& a_image, Rect a_rect, Color a_color) {
    const SpriteHandle& sprite = a_image.sprite();
    const Image::Type type = a_image.type();
    const Rect r =
        type == Image::Type::Simple || type == Image::Type::Filled ? a_image.DrawingRect() : a_rect;
    if (type == Image::Type::Filled && !ClipFill(m_cr, a_image, r)) return;
    Ink ink;
    if (!sprite || !InkFor(m_surfaces, *sprite, a_color, ink)) {
        FillRect(r, a_color);
        return;
    }
    if (!ink.surface) {
        FillRect(r, ink.color);
        return;
    }
    switch (type) {
        case Image::Type::Sliced: {
            const SpriteBorder border = BorderOf(*sprite);
            if (!border.empty()) {
                PaintSliced(m_cr, ink, *sprite, border, r);
                return;
            }
            break;
        }
        case Image::Type::Tiled:
            PaintTiled(m_cr, ink, *sprite, r);
            return;
        default:
            break;
    }
    if (m_putScene && m_aheadScene != m_putScene) {
        cairo_matrix_t m;
        cairo_get_matrix(m_cr, &m);
        int rw = 0, rh = 0;
        if (ReducedSize(m, *sprite->pixels, r, rw, rh) &&
            !m_surfaces.HasReduced(sprite->pixels.get(), sprite->pixels, ink.rgb, rw, rh)) {
            // The first picture of the frame to reduce: the others coming into view with it are reduced
            // together rather than one after another.
            m_aheadScene = m_putScene;
            ReduceAhead(*m_putScene);
        }
    }
    PaintWhole(m_cr, m_surfaces, ink, r);
}

void Painter::DrawRawImage(const RawImage& a_image, Rect a_rect, Color a_color) {
    const SpriteHandle& texture = a_image.texture();
    Ink ink;
    if (!texture || !InkFor(m_surfaces, *texture, a_color, ink)) {
        FillRect(a_rect, a_color);
        return;
    }
    const Rect uv = a_image.uvRect();
    const double w = texture->pixels->width, h = texture->pixels->height;
    const Source src{uv.x * w, h - (uv.y + uv.height) * h, uv.width * w, uv.height * h};
    const bool inside = uv.x >= 0 && uv.y >= 0 && uv.xMax() <= 1 && uv.yMax() <= 1;
    PaintRegion(m_cr, ink, src, a_rect, inside ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_REPEAT);
}

void Painter::DrawText(const Text& a_text, Rect a_rect, Color a_color) {
    if (a_text.text().empty()) return;
    const std::shared_ptr<const TextLayout> layout = a_text.DrawLayout();
    const TextLayout* shown = layout.get();
    bool clipRows = false;
    if (a_text.verticalOverflow() == Text::VerticalWrapMode::Truncate &&
        layout->size().y > a_rect.height + 0.5f) {
        // Wrapped text ends in "…" at the last line that fits; unwrapped lines are cut at the rectangle.
        if (layout->style().width > 0)
            shown = m_texts.Cut(&a_text, layout, std::max(a_rect.height, 1.f));
        else
            clipRows = true;
    }
    const Vec2 offset = shown->OffsetIn({a_rect.width, a_rect.height});
    if (clipRows) {
        cairo_rectangle(m_cr, a_rect.x - 1e5, a_rect.y, 2e5 + a_rect.width, a_rect.height);
        cairo_clip(m_cr);
    }
    cairo_translate(m_cr, a_rect.x + offset.x, a_rect.yMax() - offset.y);
    cairo_scale(m_cr, 1, -1);
    cairo_move_to(m_cr, 0, 0);
    if (shown->hasColorRuns() && a_color.a < 1) {
        // Pango draws a coloured run at its tag's alpha alone; drawn opaque and then faded, every run keeps
        // its share of the text's own alpha.
        PangoRectangle ink;
        pango_layout_get_pixel_extents(shown->pangoLayout(), &ink, nullptr);
        cairo_rectangle(m_cr, ink.x - 1, ink.y - 1, ink.width + 2, ink.height + 2);
        cairo_clip(m_cr);  // keeps the group to the text's size
        cairo_push_group(m_cr);
        cairo_set_source_rgba(m_cr, a_color.r, a_color.g, a_color.b, 1);
        pango_cairo_show_layout(m_cr, shown->pangoLayout());
        cairo_pop_group_to_source(m_cr);
        cairo_paint_with_alpha(m_cr, a_color.a);
        return;
    }
    cairo_set_source_rgba(m_cr, a_color.r, a_color.g, a_color.b, a_color.a);
    pango_cairo_show_layout(m_cr, shown->pangoLayout());
}

void Painter::DrawComposition(const Affine2& a_localToWorld, const Text& a_text, int a_nCaretByte,
                              const std::string& a_composition, Color a_color) {
    if (a_composition.empty() || !Drawable(a_localToWorld)) return;
    const Rect r = a_text.rectTransform().rect();
    const std::shared_ptr<const TextLayout> layout = a_text.DrawLayout();
    PangoRectangle caret{};
    Vec2 offset{};
    if (!layout->text().empty()) {
        pango_layout_index_to_pos(layout->pangoLayout(),
                                  std::clamp(a_nCaretByte, 0, static_cast<int>(layout->text().size())),
                                  &caret);
        offset = layout->OffsetIn({r.width, r.height});
    } else {
        offset = {0, 0};
    }
    TextStyle style = layout->style();
    style.text = a_composition;
    style.richText = false;  // being typed: shown as typed
    style.width = -1;
    style.ellipsize = false;
    style.alignment = TextAnchor::UpperLeft;
    const TextLayout composed(style);
    cairo_save(m_cr);
    cairo_set_matrix(m_cr, &m_base);
    const cairo_matrix_t m = ToCairo(a_localToWorld);
    cairo_transform(m_cr, &m);
    cairo_translate(m_cr, r.x + offset.x + static_cast<double>(caret.x) / PANGO_SCALE,
                    r.yMax() - offset.y - static_cast<double>(caret.y) / PANGO_SCALE);
    cairo_scale(m_cr, 1, -1);
    cairo_set_source_rgba(m_cr, a_color.r, a_color.g, a_color.b, a_color.a);
    cairo_move_to(m_cr, 0, 0);
    pango_cairo_show_layout(m_cr, composed.pangoLayout());
    const double underline = composed.size().y - std::max(1.0, style.fontSize / 14.0);
    cairo_rectangle(m_cr, 0, underline, composed.size().x, std::max(1.0, style.fontSize / 14.0));
    cairo_fill(m_cr);
    cairo_restore(m_cr);
}

void Painter::DrawSpriteRenderer(const SpriteRenderer& a_renderer) {
    const SpriteHandle& sprite = a_renderer.sprite();
    if (!sprite) return;
    const Color color = a_renderer.color();
    if (!Visible(color)) return;
    const Affine2 world = a_renderer.object().LocalToWorld();
    if (!Drawable(world) || !InkBounds(a_renderer).Intersects(m_limit)) return;
    Ink ink;
    if (!InkFor(m_surfaces, *sprite, color, ink)) return;
    const float w = static_cast<float>(sprite->width), h = static_cast<float>(sprite->height);
    const Rect local{-sprite->pivot.x * w, -sprite->pivot.y * h, w, h};
    cairo_save(m_cr);
    cairo_set_matrix(m_cr, &m_base);
    const cairo_matrix_t m = ToCairo(world);
    cairo_transform(m_cr, &m);
    cairo_scale(m_cr, a_renderer.flipX() ? -1 : 1, a_renderer.flipY() ? -1 : 1);
    PaintWhole(m_cr, m_surfaces, ink, local);
    cairo_restore(m_cr);
}

}  // namespace vesko::engine
