#include "platform/engine/render/BandedFill.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/engine/render/RenderBands.h"

namespace vesko::engine {

namespace {

struct PixelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
};

// Cairo keeps coordinates in 24.8 fixed point: a corner that close to a whole pixel is on it.
bool Whole(double a_v, int& a_out) {
    const double r = std::round(a_v);
    if (std::fabs(a_v - r) > 1.0 / 1024 || std::fabs(r) > 1 << 24) return false;
    a_out = static_cast<int>(r);
    return true;
}

// The rectangle in device pixels, when it is unturned and on whole pixels.
bool DeviceBox(cairo_t* a_cr, const Rect& a_rect, PixelBox& a_out) {
    if (a_rect.width <= 0 || a_rect.height <= 0) return false;
    cairo_matrix_t m;
    cairo_get_matrix(a_cr, &m);
    if (m.xy != 0 || m.yx != 0) return false;
    double ax = a_rect.x, ay = a_rect.y, bx = a_rect.x + a_rect.width, by = a_rect.y + a_rect.height;
    cairo_user_to_device(a_cr, &ax, &ay);
    cairo_user_to_device(a_cr, &bx, &by);
    int x0, y0, x1, y1;
    if (!Whole(ax, x0) || !Whole(ay, y0) || !Whole(bx, x1) || !Whole(by, y1)) return false;
    a_out = {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
    return !a_out.empty();
}

}  // namespace

bool BandedFill::Worth(cairo_t* a_cr, const Rect& a_rect) {
    PixelBox b;
    if (!DeviceBox(a_cr, a_rect, b)) return false;
    // Only what the clip leaves open is filled: a small box drawn again under a full-screen dim is not.
    cairo_save(a_cr);
    cairo_identity_matrix(a_cr);
    double x0, y0, x1, y1;
    cairo_clip_extents(a_cr, &x0, &y0, &x1, &y1);
    cairo_restore(a_cr);
    const double w = std::min<double>(b.x1, x1) - std::max<double>(b.x0, x0);
    const double h = std::min<double>(b.y1, y1) - std::max<double>(b.y0, y0);
    return w > 0 && h > 0 && w * h >= kLeastPixels;
}

bool BandedFill::Fill(cairo_t* a_cr, const Rect& a_rect, Color a_color, RenderBands& a_bands) {
    cairo_surface_t* target = cairo_get_target(a_cr);
    const cairo_operator_t op = cairo_get_operator(a_cr);
    if (cairo_get_group_target(a_cr) != target ||
        cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE ||
        (op != CAIRO_OPERATOR_OVER && op != CAIRO_OPERATOR_SOURCE))
        return false;
    const cairo_format_t format = cairo_image_surface_get_format(target);
    if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) return false;
    double dx = 0, dy = 0;
    cairo_surface_get_device_offset(target, &dx, &dy);
    if (dx != 0 || dy != 0) return false;
    PixelBox box;
    if (!DeviceBox(a_cr, a_rect, box)) return false;
    const int w = cairo_image_surface_get_width(target), h = cairo_image_surface_get_height(target);
    box = {std::max(box.x0, 0), std::max(box.y0, 0), std::min(box.x1, w), std::min(box.y1, h)};

    // The clip as device rectangles; one that is not (a mask's shape) is left to Cairo. Clipped to the
    // target first, so that no clip at all is one rectangle too.
    cairo_save(a_cr);
    cairo_identity_matrix(a_cr);
    cairo_new_path(a_cr);
    cairo_rectangle(a_cr, 0, 0, w, h);
    cairo_clip(a_cr);
    cairo_rectangle_list_t* clips = cairo_copy_clip_rectangle_list(a_cr);
    cairo_restore(a_cr);
    if (clips->status != CAIRO_STATUS_SUCCESS) {
        cairo_rectangle_list_destroy(clips);
        return false;
    }
    std::vector<PixelBox> pieces;
    bool whole = true;
    for (int i = 0; i < clips->num_rectangles && whole; ++i) {
        const cairo_rectangle_t& c = clips->rectangles[i];
        PixelBox cb;
        whole = Whole(c.x, cb.x0) && Whole(c.y, cb.y0) && Whole(c.x + c.width, cb.x1) &&
                Whole(c.y + c.height, cb.y1);
        const PixelBox piece{std::max(box.x0, cb.x0), std::max(box.y0, cb.y0), std::min(box.x1, cb.x1),
                             std::min(box.y1, cb.y1)};
        if (whole && !piece.empty()) pieces.push_back(piece);
    }
    cairo_rectangle_list_destroy(clips);
    if (!whole) return false;

    cairo_surface_flush(target);
    unsigned char* data = cairo_image_surface_get_data(target);
    const int stride = cairo_image_surface_get_stride(target);
    if (!data) return false;
    constexpr int kRowsPerBand = 128;
    const int bands = std::max(1, (box.y1 - box.y0 + kRowsPerBand - 1) / kRowsPerBand);
    std::vector<char> filled(static_cast<size_t>(bands), 0);
    const auto band = [&](int a_nBand) {
        const int y0 = box.y0 + (box.y1 - box.y0) * a_nBand / bands;
        const int y1 = box.y0 + (box.y1 - box.y0) * (a_nBand + 1) / bands;
        cairo_surface_t* rows = cairo_image_surface_create_for_data(data + static_cast<size_t>(y0) * stride,
                                                                    format, w, y1 - y0, stride);
        cairo_t* cr = cairo_create(rows);
        for (const PixelBox& p : pieces) {
            const int py0 = std::max(p.y0, y0), py1 = std::min(p.y1, y1);
            if (py1 > py0) cairo_rectangle(cr, p.x0, py0 - y0, p.x1 - p.x0, py1 - py0);
        }
        cairo_set_operator(cr, op);
        cairo_set_source_rgba(cr, a_color.r, a_color.g, a_color.b, a_color.a);
        cairo_fill(cr);
        filled[static_cast<size_t>(a_nBand)] = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
        cairo_destroy(cr);
        cairo_surface_flush(rows);
        cairo_surface_destroy(rows);
    };
    a_bands.Run(bands, band);
    cairo_surface_mark_dirty_rectangle(target, box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0);
    // A band Cairo could not draw (out of memory) is drawn again by it as a whole: OVER of the same colour
    // twice would differ, so only the failed band's rows.
    for (int b = 0; b < bands; ++b)
        if (!filled[static_cast<size_t>(b)]) band(b);
    cairo_new_path(a_cr);
    return true;
}

}  // namespace vesko::engine
