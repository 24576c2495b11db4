#pragma once

#include <cairo.h>

#include "platform/engine/Math.h"
#include "platform/engine/ui/UiTypes.h"

namespace vesko::engine {

class RenderBands;

// A large rectangle of one colour on whole pixels (a full-screen dim, a screen's background) filled in bands
// of rows on helper threads. Each band fills its rows through a Cairo surface of its own over the same pixel
// memory with the fill Cairo would make, so the pixels are those of one cairo_fill over the whole; a
// full-screen translucent blend is otherwise about 2 ms of one thread a frame, and a frame's clear (SOURCE)
// about 1 ms.
class BandedFill {
public:
    // Pixels a fill must cover before it is shared: below it waking helpers costs more than it saves.
    static constexpr long kLeastPixels = 256 * 1024;

    // Fills the rectangle (user space of the context) with the colour under the context's clip and answers
    // true, or answers false having drawn nothing when it cannot do it as Cairo would: the rectangle not on
    // whole pixels, turned, inside a group, a clip other than rectangles, an operator other than OVER or
    // SOURCE, or a target not an image.
    static bool Fill(cairo_t* a_cr, const Rect& a_rect, Color a_color, RenderBands& a_bands);
    // Whether the rectangle covers enough whole pixels inside the clip for Fill to be worth asking.
    static bool Worth(cairo_t* a_cr, const Rect& a_rect);
};

}  // namespace vesko::engine
