#pragma once

#include <cstdint>

#include "platform/engine/ui/Sprite.h"

typedef struct _cairo_surface cairo_surface_t;

namespace vesko::engine {

// A page's picture as a premultiplied Cairo surface. It keeps its own size (what the page lays out with)
// apart from its surface's, which is shrunk to the largest size the page shows it at, so that a large
// picture shown small costs what it shows. Not copyable; main thread only.
class WebPicture {
public:
    WebPicture() = default;
    WebPicture(const WebPicture&) = delete;
    WebPicture& operator=(const WebPicture&) = delete;
    WebPicture(WebPicture&& a_other) noexcept;
    WebPicture& operator=(WebPicture&& a_other) noexcept;
    ~WebPicture();

    // The pixels as a surface of their size; false (and no surface) when there are none or the surface
    // cannot be made.
    bool Take(const PixelData& a_pixels);
    void Clear();

    bool ready = false;  // the picture came, or will not
    int width = 0;       // the picture's own size
    int height = 0;
    // The largest size the page shows it at, in device pixels; 0 while unknown.
    int shownWidth = 0;
    int shownHeight = 0;

    cairo_surface_t* surface() const { return m_surface; }
    int surfaceWidth() const;
    int surfaceHeight() const;
    // Notes one place the picture is shown at.
    void NoteShown(double a_fWidth, double a_fHeight);
    // Shrinks the surface to the shown size when that is smaller (never larger than the picture); true when
    // it shrank.
    bool FitToShown();

private:
    cairo_surface_t* m_surface = nullptr;
};

// Averages the premultiplied ARGB32 pixels of a_source over boxes into a new surface of that size.
cairo_surface_t* ShrinkSurface(cairo_surface_t* a_source, int a_nWidth, int a_nHeight);

}  // namespace vesko::engine
