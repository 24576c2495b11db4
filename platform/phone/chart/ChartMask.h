#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/phone/chart/ChartParts.h"

typedef struct _cairo cairo_t;

namespace vesko::phone {

// The coverage of one colour in device pixels, for the crowded lines and marks of a series: each is
// rasterised here and the colour goes into the context once, through the mask. Stroking or stamping them
// one by one with Cairo costs many times more, for the same picture. Main thread only.
class ChartMask {
public:
    struct Point {
        double x = 0, y = 0;
    };
    // A mark's coverage at one scale, made once per drawing and copied at whole device pixels.
    struct Stamp {
        int width = 0;
        int height = 0;
        int pitch = 0;                  // the width padded with zeros to whole blocks of sixteen
        std::vector<uint8_t> coverage;  // row by row, at the mark's alpha
    };

    ChartMask() = default;
    // The mask is scratch space: a copy starts empty.
    ChartMask(const ChartMask&) {}
    ChartMask& operator=(const ChartMask&) = delete;

    // An empty mask over the device pixels of the context's clip.
    void Begin(cairo_t* a_cr);
    // A polyline in device pixels of that width, with round joins and ends; a point that is no number breaks
    // it. Where segments overlap, the line covers as much as one of them: it is the union of its segments.
    void AddLine(const std::vector<Point>& a_points, double a_dWidth, float a_fAlpha);
    // A mark of that size at a scale from local to device pixels, filled at that alpha, centred in its
    // stamp.
    static Stamp MakeStamp(ChartPointShape a_shape, double a_dSize, double a_dScaleX, double a_dScaleY,
                           float a_fAlpha);
    // A copy of the stamp with its upper-left corner at the whole device pixel, over what the mask holds, as
    // Cairo's over operator lays one mark over another.
    void AddStamp(const Stamp& a_stamp, double a_dLeft, double a_dTop);
    // Composites the opaque colour through the mask into the context, inside its clip, and empties the
    // mask.
    void Paint(cairo_t* a_cr, engine::Color a_color);
    // Readies the mask for a line or marks of that colour: what it holds in another colour is painted
    // first, so draws of one colour in a row are painted once. A line joins the coverage of its own colour
    // only when that is opaque, where the union and Cairo's over operator look the same.
    void Use(cairo_t* a_cr, engine::Color a_color, bool a_bLine);
    // Paints what the mask holds in the colour last used.
    void Flush(cairo_t* a_cr) { Paint(a_cr, m_color); }

    // The coverage at a device pixel (0 outside the mask), for tests.
    int At(int a_nX, int a_nY) const;

private:
    void AddSegment(Point a_a, Point a_b, double a_dRadius, double a_dAlpha);
    void Touch(int a_nLeft, int a_nTop, int a_nRight, int a_nBottom);
    // Calls the function with each run of touched tiles in a row of tiles: left, top, right, bottom.
    template <class F>
    void ForEachTouchedRun(F a_f) const;
    void ClearTouched();

    static constexpr int kTileWidth = 32, kTileHeight = 16;

    std::vector<uint8_t> m_data;
    int m_nX = 0, m_nY = 0;  // the device pixel of the first byte
    int m_nWidth = 0, m_nHeight = 0, m_nStride = 0;
    // The tiles that may hold coverage, row by row; everything outside them is zero.
    std::vector<uint8_t> m_tiles;
    int m_nTilesX = 0, m_nTilesY = 0;
    bool m_bTouched = false;
    engine::Color m_color;
};

}  // namespace vesko::phone
