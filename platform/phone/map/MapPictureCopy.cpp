#include "platform/phone/map/MapPictureCopy.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/phone/map/MapBandWorkers.h"

namespace vesko::phone {

namespace {
constexpr int kBandRows = 128;
}  // namespace

bool CopyPictureRows(cairo_t* a_cr, cairo_surface_t* a_from, double a_dFromX, double a_dFromY, double a_dX,
                     double a_dY, int a_nWidth, int a_nHeight, MapBandWorkers& a_workers) {
    cairo_surface_t* target = cairo_get_target(a_cr);
    if (!target || cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_surface_get_type(a_from) != CAIRO_SURFACE_TYPE_IMAGE)
        return false;
    // Pixels of four bytes, the same on both sides, or an opaque picture onto one with alpha, which takes
    // full alpha.
    const cairo_format_t format = cairo_image_surface_get_format(a_from);
    const bool opaqueOnto =
        format == CAIRO_FORMAT_RGB24 && cairo_image_surface_get_format(target) == CAIRO_FORMAT_ARGB32;
    if (!opaqueOnto && (cairo_image_surface_get_format(target) != format ||
                        (format != CAIRO_FORMAT_RGB24 && format != CAIRO_FORMAT_ARGB32)))
        return false;
    double offsetX = 0, offsetY = 0;
    cairo_surface_get_device_offset(target, &offsetX, &offsetY);
    const auto whole = [](double a_d) { return a_d == std::round(a_d) && std::fabs(a_d) < 1e9; };
    if (offsetX != 0 || offsetY != 0 || !whole(a_dFromX) || !whole(a_dFromY) || !whole(a_dX) || !whole(a_dY))
        return false;
    // The rows the context would change: the rectangle within the target, the source and the clip, which
    // must be one rectangle (as on a context of its own).
    const int targetWidth = cairo_image_surface_get_width(target),
              targetHeight = cairo_image_surface_get_height(target);
    const int x0 = std::max(0, static_cast<int>(a_dX)), y0 = std::max(0, static_cast<int>(a_dY));
    const int x1 = std::min(targetWidth, static_cast<int>(a_dX) + a_nWidth),
              y1 = std::min(targetHeight, static_cast<int>(a_dY) + a_nHeight);
    if (x0 >= x1 || y0 >= y1) return true;
    // Where the picture does not reach, the operator would clear.
    const int fx = static_cast<int>(a_dFromX), fy = static_cast<int>(a_dFromY);
    if (fx > x0 || fy > y0 || fx + cairo_image_surface_get_width(a_from) < x1 ||
        fy + cairo_image_surface_get_height(a_from) < y1)
        return false;
    cairo_save(a_cr);
    cairo_identity_matrix(a_cr);
    cairo_rectangle_list_t* clip = cairo_copy_clip_rectangle_list(a_cr);
    cairo_restore(a_cr);
    const bool plainClip = clip->status == CAIRO_STATUS_SUCCESS && clip->num_rectangles == 1 &&
                           clip->rectangles[0].x <= x0 && clip->rectangles[0].y <= y0 &&
                           clip->rectangles[0].x + clip->rectangles[0].width >= x1 &&
                           clip->rectangles[0].y + clip->rectangles[0].height >= y1;
    cairo_rectangle_list_destroy(clip);
    if (!plainClip) return false;
    cairo_surface_flush(target);
    cairo_surface_flush(a_from);
    unsigned char* to = cairo_image_surface_get_data(target);
    const unsigned char* from = cairo_image_surface_get_data(a_from);
    const int stride = cairo_image_surface_get_stride(target),
              fromStride = cairo_image_surface_get_stride(a_from);
    const size_t bytes = static_cast<size_t>(x1 - x0) * 4;
    // Several megabytes: by bands at once, which moves them faster than one core does.
    const int bands = (y1 - y0 + kBandRows - 1) / kBandRows;
    a_workers.Run(bands, [&](int a_band) {
        const int top = y0 + a_band * kBandRows, bottom = std::min(y1, top + kBandRows);
        for (int y = top; y < bottom; ++y) {
            unsigned char* into = to + static_cast<size_t>(y) * stride + static_cast<size_t>(x0) * 4;
            const unsigned char* row =
                from + static_cast<size_t>(y - fy) * fromStride + static_cast<size_t>(x0 - fx) * 4;
            if (!opaqueOnto) {
                std::memcpy(into, row, bytes);
                continue;
            }
            // The unused byte of an opaque pixel is no alpha: it is set, as Cairo sets it.
            for (int x = 0; x < x1 - x0; ++x) {
                uint32_t pixel;
                std::memcpy(&pixel, row + static_cast<size_t>(x) * 4, 4);
                pixel |= 0xff000000u;
                std::memcpy(into + static_cast<size_t>(x) * 4, &pixel, 4);
            }
        }
    });
    cairo_surface_mark_dirty_rectangle(target, x0, y0, x1 - x0, y1 - y0);
    return true;
}

}  // namespace vesko::phone
