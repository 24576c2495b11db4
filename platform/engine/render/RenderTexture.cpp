/*
 * Wraps one Cairo image surface as a shared drawing target with pixel read-back. Create checks the
 * size and the new surface before an object exists, so the other methods work on a surface that
 * was made successfully. The active target is not kept here but in the current engine's
 * RenderSystem.
 */
#include "platform/engine/render/RenderTexture.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/engine/Log.h"
#include "platform/engine/media/Texture2D.h"
#include "platform/engine/render/RenderSystem.h"

namespace vesko::engine {

// Takes over the caller's reference to the surface, which the destructor gives back; the private
// PassKey leaves Create as the way in while make_shared can still call it.
RenderTexture::RenderTexture(PassKey, int a_nWidth, int a_nHeight, int a_nDepth, cairo_surface_t* a_pSurface)
    : m_nWidth(a_nWidth), m_nHeight(a_nHeight), m_nDepth(a_nDepth), m_pSurface(a_pSurface) {}

RenderTexture::~RenderTexture() { cairo_surface_destroy(m_pSurface); }

std::shared_ptr<RenderTexture> RenderTexture::Create(int a_nWidth, int a_nHeight, int a_nDepth) {
    if (!Texture2D::IsValidSize(a_nWidth, a_nHeight)) {
        Log::Error("render texture size out of range: " + std::to_string(a_nWidth) + " x " +
                   std::to_string(a_nHeight));
        return nullptr;
    }
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, a_nWidth, a_nHeight);
    // Cairo reports failure through the surface's status, not a null pointer, and the failed
    // surface is still destroyed.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        Log::Error(std::string("cannot make a render texture: ") +
                   cairo_status_to_string(cairo_surface_status(s)));
        cairo_surface_destroy(s);
        return nullptr;
    }
    return std::make_shared<RenderTexture>(PassKey{}, a_nWidth, a_nHeight, a_nDepth, s);
}

Color32 RenderTexture::GetPixel(int a_nX, int a_nY) const {
    if (a_nX < 0 || a_nY < 0 || a_nX >= m_nWidth || a_nY >= m_nHeight) return {};
    cairo_surface_flush(m_pSurface);
    // Memory starts with the top row, so y is flipped: at height 10, y 0 reads row 9. Rows are
    // stepped by the stride, which may exceed width * 4.
    const uint8_t* row =
        cairo_image_surface_get_data(m_pSurface) +
        static_cast<size_t>(m_nHeight - 1 - a_nY) * cairo_image_surface_get_stride(m_pSurface);
    uint32_t p;
    std::memcpy(&p, row + a_nX * 4, 4);
    const uint32_t a = p >> 24;
    // Undoes the premultiplication, rounding to nearest: stored 64 at alpha 128 gives (64 * 255 +
    // 64) / 128 = 128. Alpha 0 would divide by zero, so it gives 0.
    auto straight = [a](uint32_t c) -> uint8_t {
        return a == 0 ? 0 : static_cast<uint8_t>(std::min<uint32_t>(255, (c * 255 + a / 2) / a));
    };
    return {straight((p >> 16) & 0xff), straight((p >> 8) & 0xff), straight(p & 0xff),
            static_cast<uint8_t>(a)};
}

void RenderTexture::Clear(Color a_color) {
    cairo_t* cr = cairo_create(m_pSurface);
    // SOURCE replaces the old pixels, alpha included; the default operator would blend a
    // translucent colour over them.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, a_color.r, a_color.g, a_color.b, a_color.a);
    cairo_paint(cr);
    cairo_destroy(cr);
}

std::shared_ptr<RenderTexture> RenderTexture::active() {
    // Find, unlike Current in SetActive, doesn't make a render system just to answer a query.
    RenderSystem* rs = RenderSystem::Find();
    return rs ? rs->activeTarget() : nullptr;
}

void RenderTexture::SetActive(std::shared_ptr<RenderTexture> a_target) {
    if (RenderSystem* rs = RenderSystem::Current()) rs->SetActiveTarget(std::move(a_target));
}

}  // namespace vesko::engine
