#pragma once

#include "platform/engine/ui/Graphic.h"

typedef struct _cairo cairo_t;

namespace vesko::engine {

// A graphic that draws itself with Cairo: the widgets of the device layer (a chart) that the engine does not
// know. The renderer calls Paint where it would draw an image, in the graphic's local space (x right, y up),
// under the clips of its masks, so captures and read-backs include it like any graphic.
class PaintedGraphic : public Graphic {
public:
    // a_rect: the graphic's rectangle in local space; a_color: its colour with tint and alpha applied.
    virtual void Paint(cairo_t* a_cr, Rect a_rect, Color a_color) const = 0;
    // Whether Paint, unrotated and at full opacity, puts an opaque pixel on every pixel of its rectangle, so
    // that what lies below it there need not be drawn.
    virtual bool CoversRect() const { return false; }

protected:
    PaintedGraphic() = default;
    PaintedGraphic(const PaintedGraphic&) = default;
};

}  // namespace vesko::engine
