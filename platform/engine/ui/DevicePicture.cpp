/*
 * Keeps a graphic's drawing in a Cairo image surface of device pixels and paints it back with the
 * context's scale undone. A caller gets the scale from DeviceScale, asks Stale, redraws through
 * Begin if needed, then calls Blit. Begin records the rectangle and scale that Stale compares and
 * Blit relies on. Each object owns its surface and destroys it.
 */
#include "platform/engine/ui/DevicePicture.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace vesko::engine {

DevicePicture::~DevicePicture() {
    if (m_surface) cairo_surface_destroy(m_surface);
}

DevicePicture::DevicePicture(DevicePicture&& a_other) noexcept
    : m_bOpaque(a_other.m_bOpaque),
      m_surface(std::exchange(a_other.m_surface, nullptr)),
      m_rect(a_other.m_rect),
      m_scale(a_other.m_scale) {}

DevicePicture& DevicePicture::operator=(DevicePicture&& a_other) noexcept {
    // Without this, a self-move would destroy the surface and then keep using it.
    if (this == &a_other) return *this;
    if (m_surface) cairo_surface_destroy(m_surface);
    m_bOpaque = a_other.m_bOpaque;
    m_surface = std::exchange(a_other.m_surface, nullptr);
    m_rect = a_other.m_rect;
    m_scale = a_other.m_scale;
    return *this;
}

std::optional<Vec2> DevicePicture::DeviceScale(cairo_t* a_cr) {
    cairo_matrix_t m;
    cairo_get_matrix(a_cr, &m);
    // Off-diagonal terms mean rotation or skew. Negative scales pass, since a flipped axis can
    // still be served.
    if (m.xy != 0 || m.yx != 0 || m.xx == 0 || m.yy == 0) return std::nullopt;
    return Vec2{static_cast<float>(m.xx), static_cast<float>(m.yy)};
}

bool DevicePicture::Stale(Vec2 a_scale, Rect a_rect) const {
    return !m_surface || !(a_scale.x == m_scale.x && a_scale.y == m_scale.y) || !(a_rect == m_rect);
}

int DevicePicture::width() const { return m_surface ? cairo_image_surface_get_width(m_surface) : 0; }
int DevicePicture::height() const { return m_surface ? cairo_image_surface_get_height(m_surface) : 0; }

cairo_t* DevicePicture::Begin(Vec2 a_scale, Rect a_rect) {
    // Rounding up keeps room for a partial pixel: 10.2 units at scale 1.5 make 15.3, so 16 pixels.
    // The minimum of 1 covers an empty rectangle.
    const int w = std::max(1, static_cast<int>(std::ceil(a_rect.width * std::fabs(a_scale.x))));
    const int h = std::max(1, static_cast<int>(std::ceil(a_rect.height * std::fabs(a_scale.y))));
    if (!m_surface || width() != w || height() != h) {
        if (m_surface) cairo_surface_destroy(m_surface);
        m_surface = cairo_image_surface_create(m_bOpaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, w, h);
    }
    m_rect = a_rect;
    m_scale = a_scale;
    cairo_t* cr = cairo_create(m_surface);
    // A reused surface still holds its last drawing. An opaque one is not cleared, so its caller
    // must paint all of it.
    if (!m_bOpaque) {
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    }
    return cr;
}

void DevicePicture::Blit(cairo_t* a_cr, Rect a_rect, float a_fAlpha) const {
    if (!m_surface) return;
    const Vec2 corner = UpperLeft(m_scale, a_rect);
    cairo_save(a_cr);
    cairo_translate(a_cr, corner.x, corner.y);
    // Picture pixels land one to one on device pixels only if the context still has the recorded
    // scale.
    cairo_scale(a_cr, 1 / m_scale.x, 1 / m_scale.y);
    cairo_set_source_surface(a_cr, m_surface, 0, 0);
    cairo_paint_with_alpha(a_cr, a_fAlpha);
    cairo_restore(a_cr);
}

}  // namespace vesko::engine
