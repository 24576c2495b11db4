#pragma once

#include <memory>

#include "platform/engine/media/Color.h"

typedef struct _cairo_surface cairo_surface_t;

namespace vesko::engine {

// Pixels a camera draws into, and the screen's frame: a Cairo image surface (premultiplied ARGB, top row
// first in memory), addressed from the lower-left corner like textures. The depth is recorded only:
// everything is drawn in order, so nothing needs a depth buffer.
class RenderTexture {
    struct PassKey {
        explicit PassKey() = default;
    };

public:
    RenderTexture(PassKey, int a_nWidth, int a_nHeight, int a_nDepth, cairo_surface_t* a_pSurface);
    ~RenderTexture();
    RenderTexture(const RenderTexture&) = delete;
    RenderTexture& operator=(const RenderTexture&) = delete;

    // Cleared to transparent black; none, with a log line, for a size outside the texture limits.
    static std::shared_ptr<RenderTexture> Create(int a_nWidth, int a_nHeight, int a_nDepth = 24);

    int width() const { return m_nWidth; }
    int height() const { return m_nHeight; }
    int depth() const { return m_nDepth; }
    cairo_surface_t* surface() const { return m_pSurface; }

    // Straight (not premultiplied) colour of a pixel, (0, 0) the lower-left one; transparent outside.
    Color32 GetPixel(int a_nX, int a_nY) const;
    void Clear(Color a_color);

    // The target that pixel read-back reads in the current engine; none stands for the screen.
    static std::shared_ptr<RenderTexture> active();
    static void SetActive(std::shared_ptr<RenderTexture> a_target);

private:
    int m_nWidth;
    int m_nHeight;
    int m_nDepth;
    cairo_surface_t* m_pSurface;
};

}  // namespace vesko::engine
