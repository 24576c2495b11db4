#pragma once

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

#include "platform/phone/map/MapBandWorkers.h"

namespace vesko::phone {

// A picture's pixels copied into the context's target as the SOURCE operator copies them, the picture's
// corner at (a_dFromX, a_dFromY) and the rectangle at (a_dX, a_dY), both in the target's pixels, as rows by
// bands at once: a whole view each frame its scene changed is several megabytes, which Cairo's general path
// copies slower. An opaque picture onto a target with alpha gives full alpha. False, with nothing done, where
// that is no plain copy of rows: another pixel format, one not of four bytes, or a non-image target, a part
// pixel, a device offset, a clip other than one rectangle around the copy, a picture that does not cover it.
bool CopyPictureRows(cairo_t* a_cr, cairo_surface_t* a_from, double a_dFromX, double a_dFromY, double a_dX,
                     double a_dY, int a_nWidth, int a_nHeight, MapBandWorkers& a_workers);

}  // namespace vesko::phone
