#include "platform/phone/chart/ChartMask.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vesko::phone {

namespace {

// a * b / 255, rounded, for a and b in 0..255.
int Mul255(int a_a, int a_b) {
    const int x = a_a * a_b + 128;
    return (x + (x >> 8)) >> 8;
}

bool Finite(ChartMask::Point a_p) { return std::isfinite(a_p.x) && std::isfinite(a_p.y); }

// floor for a number in [-1, a_nLimit + 1], without a library call.
int Floor(double a_d) {
    const int i = static_cast<int>(a_d + 1) - 1;
    return i;
}

// The first whole pixel whose centre is at or after the coordinate, within [0, a_nLimit].
int FirstCentreFrom(double a_d, int a_nLimit) {
    const double v = std::clamp(a_d - 0.5, -1.0, static_cast<double>(a_nLimit));
    const int f = Floor(v);
    return std::clamp(f < v ? f + 1 : f, 0, a_nLimit);
}

// One past the last whole pixel whose centre is at or before the coordinate, within [0, a_nLimit].
int PastCentreTo(double a_d, int a_nLimit) {
    const double v = std::clamp(a_d - 0.5, -1.0, static_cast<double>(a_nLimit));
    return std::clamp(Floor(v) + 1, 0, a_nLimit);
}

// a + b - a * b / 255 in sixteen lanes: one mark's coverage over another's.
using Bytes16 = uint8_t __attribute__((vector_size(16)));
using Words16 = uint16_t __attribute__((vector_size(32)));

void Over16(uint8_t* a_to, const uint8_t* a_from) {
    Bytes16 to, from;
    std::memcpy(&to, a_to, 16);
    std::memcpy(&from, a_from, 16);
    const Words16 m = __builtin_convertvector(to, Words16), s = __builtin_convertvector(from, Words16);
    Words16 x = m * s + 128;
    x = (x + (x >> 8)) >> 8;
    to = __builtin_convertvector(m + s - x, Bytes16);
    std::memcpy(a_to, &to, 16);
}

double Distance2ToSegment(ChartMask::Point a_p, ChartMask::Point a_a, ChartMask::Point a_b) {
    const double dx = a_b.x - a_a.x, dy = a_b.y - a_a.y, length2 = dx * dx + dy * dy;
    const double qx = a_p.x - a_a.x, qy = a_p.y - a_a.y;
    const double t = length2 > 0 ? std::clamp((qx * dx + qy * dy) / length2, 0.0, 1.0) : 0;
    const double ex = qx - t * dx, ey = qy - t * dy;
    return ex * ex + ey * ey;
}

// Cuts the segment to the box [a_dLow, a_dHigh] on both axes; false when nothing of it lies inside.
bool ClipSegment(ChartMask::Point& a_a, ChartMask::Point& a_b, double a_dLowX, double a_dLowY,
                 double a_dHighX, double a_dHighY) {
    double t0 = 0, t1 = 1;
    const double dx = a_b.x - a_a.x, dy = a_b.y - a_a.y;
    auto edge = [&](double a_dP, double a_dQ) {
        if (a_dP == 0) return a_dQ >= 0;
        const double r = a_dQ / a_dP;
        if (a_dP < 0) {
            if (r > t1) return false;
            t0 = std::max(t0, r);
        } else {
            if (r < t0) return false;
            t1 = std::min(t1, r);
        }
        return true;
    };
    if (!edge(-dx, a_a.x - a_dLowX) || !edge(dx, a_dHighX - a_a.x) || !edge(-dy, a_a.y - a_dLowY) ||
        !edge(dy, a_dHighY - a_a.y))
        return false;
    const ChartMask::Point a = a_a;
    a_a = {a.x + t0 * dx, a.y + t0 * dy};
    a_b = {a.x + t1 * dx, a.y + t1 * dy};
    return true;
}

}  // namespace

void ChartMask::Begin(cairo_t* a_cr) {
    ClearTouched();
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    cairo_save(a_cr);
    cairo_identity_matrix(a_cr);
    cairo_clip_extents(a_cr, &x1, &y1, &x2, &y2);
    cairo_restore(a_cr);
    // A clip without bounds (never on a picture) is held to a size a mask can have.
    constexpr double kLimit = 1 << 14;
    x1 = std::clamp(std::floor(x1), -kLimit, kLimit);
    y1 = std::clamp(std::floor(y1), -kLimit, kLimit);
    x2 = std::clamp(std::ceil(x2), x1, x1 + kLimit);
    y2 = std::clamp(std::ceil(y2), y1, y1 + kLimit);
    m_nX = static_cast<int>(x1);
    m_nY = static_cast<int>(y1);
    m_nWidth = static_cast<int>(x2 - x1);
    m_nHeight = static_cast<int>(y2 - y1);
    m_nStride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, std::max(m_nWidth, 1));
    // Everything is zero: a larger size only adds zeros.
    const size_t size = static_cast<size_t>(m_nStride) * static_cast<size_t>(m_nHeight);
    if (m_data.size() < size) m_data.resize(size, 0);
    m_nTilesX = (m_nWidth + kTileWidth - 1) / kTileWidth;
    m_nTilesY = (m_nHeight + kTileHeight - 1) / kTileHeight;
    m_tiles.assign(static_cast<size_t>(m_nTilesX) * m_nTilesY, 0);
}

void ChartMask::Touch(int a_nLeft, int a_nTop, int a_nRight, int a_nBottom) {
    if (a_nLeft >= a_nRight || a_nTop >= a_nBottom) return;
    const int tx1 = (a_nRight - 1) / kTileWidth, ty1 = (a_nBottom - 1) / kTileHeight;
    for (int ty = a_nTop / kTileHeight; ty <= ty1; ++ty)
        for (int tx = a_nLeft / kTileWidth; tx <= tx1; ++tx)
            m_tiles[static_cast<size_t>(ty) * m_nTilesX + tx] = 1;
    m_bTouched = true;
}

template <class F>
void ChartMask::ForEachTouchedRun(F a_f) const {
    for (int ty = 0; ty < m_nTilesY; ++ty) {
        const uint8_t* row = &m_tiles[static_cast<size_t>(ty) * m_nTilesX];
        for (int tx = 0; tx < m_nTilesX;) {
            if (!row[tx]) {
                ++tx;
                continue;
            }
            const int first = tx;
            while (tx < m_nTilesX && row[tx]) ++tx;
            const int left = first * kTileWidth, top = ty * kTileHeight;
            a_f(left, top, std::min(tx * kTileWidth, m_nWidth), std::min(top + kTileHeight, m_nHeight));
        }
    }
}

void ChartMask::ClearTouched() {
    if (!m_bTouched) return;
    ForEachTouchedRun([&](int a_nLeft, int a_nTop, int a_nRight, int a_nBottom) {
        for (int y = a_nTop; y < a_nBottom; ++y)
            std::memset(&m_data[static_cast<size_t>(y) * m_nStride + a_nLeft], 0, a_nRight - a_nLeft);
    });
    std::fill(m_tiles.begin(), m_tiles.end(), 0);
    m_bTouched = false;
}

int ChartMask::At(int a_nX, int a_nY) const {
    const int x = a_nX - m_nX, y = a_nY - m_nY;
    if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight) return 0;
    return m_data[static_cast<size_t>(y) * m_nStride + x];
}

void ChartMask::AddLine(const std::vector<Point>& a_points, double a_dWidth, float a_fAlpha) {
    if (!(a_dWidth > 0) || !(a_fAlpha > 0)) return;
    const double alpha = 255.0 * std::min(a_fAlpha, 1.0f);
    // Points that lie within a tenth of a pixel of the segment past them are left out: crowded points
    // cost a segment each and change nothing the eye can see.
    constexpr double kTolerance2 = 0.1 * 0.1;
    constexpr size_t kMostLeftOut = 16;
    const size_t n = a_points.size();
    size_t from = 0;
    while (from + 1 < n) {
        if (!Finite(a_points[from]) || !Finite(a_points[from + 1])) {
            ++from;
            continue;
        }
        size_t to = from + 1;
        while (to + 1 < n && to - from <= kMostLeftOut && Finite(a_points[to + 1])) {
            bool near = true;
            for (size_t k = from + 1; k <= to && near; ++k)
                near = Distance2ToSegment(a_points[k], a_points[from], a_points[to + 1]) <= kTolerance2;
            if (!near) break;
            ++to;
        }
        AddSegment(a_points[from], a_points[to], a_dWidth / 2, alpha);
        from = to;
    }
}

// A pixel is covered by how far its centre lies inside the segment's outline, which is its area for an
// edge along the pixel grid and close to it at any angle; a line thinner than a pixel never covers more
// than its width.
void ChartMask::AddSegment(Point a_a, Point a_b, double a_dRadius, double a_dAlpha) {
    Point a{a_a.x - m_nX, a_a.y - m_nY}, b{a_b.x - m_nX, a_b.y - m_nY};
    const double outer = a_dRadius + 0.5;
    // Only the part near the mask covers any of its pixels; cut to it, the numbers stay small.
    const double margin = outer + 1;
    if (!ClipSegment(a, b, -margin, -margin, m_nWidth + margin, m_nHeight + margin)) return;
    const float ax = static_cast<float>(a.x), ay = static_cast<float>(a.y);
    const float dx = static_cast<float>(b.x - a.x), dy = static_cast<float>(b.y - a.y);
    const float length2 = dx * dx + dy * dy, inverse = length2 > 0 ? 1 / length2 : 0;
    const float out = static_cast<float>(outer), most = static_cast<float>(std::min(1.0, 2 * a_dRadius));
    const float alpha = static_cast<float>(a_dAlpha);
    const double left = std::min(a.x, b.x) - outer, right = std::max(a.x, b.x) + outer;
    // Outside a band as wide as the outline along the segment's line, no pixel is covered.
    const double halfBand = std::fabs(dy) > 1e-6 ? outer * std::sqrt(length2) / std::fabs(dy) : 0;
    const double slope = halfBand > 0 ? (b.x - a.x) / (b.y - a.y) : 0;
    const int rowBegin = FirstCentreFrom(std::min(a.y, b.y) - outer, m_nHeight);
    const int rowEnd = PastCentreTo(std::max(a.y, b.y) + outer, m_nHeight);
    int touchedLeft = m_nWidth, touchedRight = 0;
    for (int row = rowBegin; row < rowEnd; ++row) {
        const double py = row + 0.5;
        double from = left, to = right;
        if (halfBand > 0) {
            const double centre = a.x + (py - a.y) * slope;
            from = std::max(from, centre - halfBand);
            to = std::min(to, centre + halfBand);
        }
        const int colBegin = FirstCentreFrom(from, m_nWidth), colEnd = PastCentreTo(to, m_nWidth);
        if (colBegin >= colEnd) continue;
        touchedLeft = std::min(touchedLeft, colBegin);
        touchedRight = std::max(touchedRight, colEnd);
        uint8_t* line = &m_data[static_cast<size_t>(row) * m_nStride];
        const float qy = static_cast<float>(py) - ay;
        for (int col = colBegin; col < colEnd; ++col) {
            const float qx = static_cast<float>(col) + 0.5f - ax;
            const float t = std::min(std::max((qx * dx + qy * dy) * inverse, 0.0f), 1.0f);
            const float ex = qx - t * dx, ey = qy - t * dy;
            const float cover = std::min(std::max(out - std::sqrt(ex * ex + ey * ey), 0.0f), most);
            const auto value = static_cast<uint8_t>(cover * alpha + 0.5f);
            line[col] = std::max(line[col], value);
        }
    }
    Touch(touchedLeft, rowBegin, touchedRight, rowEnd);
}

ChartMask::Stamp ChartMask::MakeStamp(ChartPointShape a_shape, double a_dSize, double a_dScaleX,
                                      double a_dScaleY, float a_fAlpha) {
    Stamp stamp;
    stamp.width = static_cast<int>(std::ceil(a_dSize * a_dScaleX)) + 2;
    stamp.height = static_cast<int>(std::ceil(a_dSize * a_dScaleY)) + 2;
    stamp.pitch = (stamp.width + 15) / 16 * 16;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, stamp.width, stamp.height);
    cairo_t* cr = cairo_create(surface);
    cairo_translate(cr, stamp.width / 2.0, stamp.height / 2.0);
    cairo_scale(cr, a_dScaleX, a_dScaleY);
    if (a_shape == ChartPointShape::Circle)
        cairo_arc(cr, 0, 0, a_dSize / 2, 0, 2 * M_PI);
    else
        cairo_rectangle(cr, -a_dSize / 2, -a_dSize / 2, a_dSize, a_dSize);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const int alpha = static_cast<int>(std::lround(std::clamp(a_fAlpha, 0.0f, 1.0f) * 255));
    stamp.coverage.assign(static_cast<size_t>(stamp.pitch) * stamp.height, 0);
    for (int y = 0; y < stamp.height; ++y)
        for (int x = 0; x < stamp.width; ++x)
            stamp.coverage[static_cast<size_t>(y) * stamp.pitch + x] =
                static_cast<uint8_t>(Mul255(data[y * stride + x], alpha));
    cairo_surface_destroy(surface);
    return stamp;
}

void ChartMask::AddStamp(const Stamp& a_stamp, double a_dLeft, double a_dTop) {
    if (!(a_dLeft - m_nX < m_nWidth && a_dLeft - m_nX + a_stamp.width > 0 && a_dTop - m_nY < m_nHeight &&
          a_dTop - m_nY + a_stamp.height > 0))
        return;  // off the mask, or no number
    const int left = static_cast<int>(a_dLeft) - m_nX, top = static_cast<int>(a_dTop) - m_nY;
    const int rowBegin = std::max(0, -top), rowEnd = std::min(a_stamp.height, m_nHeight - top);
    if (left >= 0 && left + a_stamp.pitch <= m_nWidth) {
        // Inside the row with its padding, sixteen pixels at once; the padding changes nothing.
        for (int y = rowBegin; y < rowEnd; ++y) {
            const uint8_t* from = &a_stamp.coverage[static_cast<size_t>(y) * a_stamp.pitch];
            uint8_t* to = &m_data[static_cast<size_t>(top + y) * m_nStride + left];
            for (int x = 0; x < a_stamp.pitch; x += 16) Over16(to + x, from + x);
        }
        Touch(left, top + rowBegin, left + a_stamp.width, top + rowEnd);
        return;
    }
    const int colBegin = std::max(0, -left), colEnd = std::min(a_stamp.width, m_nWidth - left);
    for (int y = rowBegin; y < rowEnd; ++y) {
        const uint8_t* from = &a_stamp.coverage[static_cast<size_t>(y) * a_stamp.pitch];
        uint8_t* to = &m_data[static_cast<size_t>(top + y) * m_nStride + left];
        for (int x = colBegin; x < colEnd; ++x)
            to[x] = static_cast<uint8_t>(to[x] + from[x] - Mul255(to[x], from[x]));
    }
    Touch(left + colBegin, top + rowBegin, left + colEnd, top + rowEnd);
}

void ChartMask::Use(cairo_t* a_cr, engine::Color a_color, bool a_bLine) {
    if (m_bTouched && !(a_color == m_color && (!a_bLine || a_color.a >= 1))) Flush(a_cr);
    m_color = a_color;
}

void ChartMask::Paint(cairo_t* a_cr, engine::Color a_color) {
    if (!m_bTouched) return;
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(m_data.data(), CAIRO_FORMAT_A8, m_nWidth, m_nHeight, m_nStride);
    cairo_save(a_cr);
    cairo_identity_matrix(a_cr);
    // Only the tiles that hold coverage are composited: a crowded line crosses a small part of its box.
    ForEachTouchedRun([&](int a_nLeft, int a_nTop, int a_nRight, int a_nBottom) {
        cairo_rectangle(a_cr, m_nX + a_nLeft, m_nY + a_nTop, a_nRight - a_nLeft, a_nBottom - a_nTop);
    });
    cairo_clip(a_cr);
    cairo_set_source_rgb(a_cr, a_color.r, a_color.g, a_color.b);
    cairo_mask_surface(a_cr, surface, m_nX, m_nY);
    cairo_restore(a_cr);
    // Nothing may read the buffer through the surface once it changes.
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
    ClearTouched();
}

}  // namespace vesko::phone
