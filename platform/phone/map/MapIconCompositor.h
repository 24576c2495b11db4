#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/phone/map/MapBandWorkers.h"

typedef struct _cairo_surface cairo_surface_t;

namespace vesko::phone {

// Premultiplied pictures drawn over a picture at whole pixels, as Cairo's OVER draws them and with the same
// rounding, but without a call per picture and band by band, so that the rows being drawn stay in the cache.
// With thousands of markers in view this is several times faster than a Cairo fill per marker.
class MapIconCompositor {
public:
    // A picture to draw: its pixels (32-bit premultiplied, rows from the top) and, per row, the columns
    // [first, last) to blend: all that are not fully transparent.
    struct Picture {
        const uint32_t* pixels = nullptr;
        int stride = 0;  // in pixels
        int width = 0;
        int height = 0;
        const std::vector<std::pair<int16_t, int16_t>>* rows = nullptr;
    };

    // Whether the surface is a picture the compositor can draw into (a 32-bit image surface).
    static bool CanDrawInto(cairo_surface_t* a_surface);
    // The per-row columns of a picture's surface, for Picture::rows: none for a transparent row, else a
    // multiple of four wide where the picture is wide enough.
    static std::vector<std::pair<int16_t, int16_t>> OpaqueRows(cairo_surface_t* a_surface);
    static Picture PictureOf(cairo_surface_t* a_surface,
                             const std::vector<std::pair<int16_t, int16_t>>& a_rows);

    void Clear() { m_items.clear(); }
    // Draws the picture with its upper-left corner at the surface's pixel (a_x, a_y); later ones on top.
    void Add(const Picture& a_picture, int a_x, int a_y);
    size_t size() const { return m_items.size(); }
    // Its helpers, for other drawing shared out by bands.
    MapBandWorkers& workers() { return m_workers; }
    // Draws what was added, in order, into the surface (clipped to it), and forgets it.
    void Draw(cairo_surface_t* a_surface);

    // The blend of one row span: a_n pixels of a_src over a_dst, with the processor's widest vectors; the
    // plain one is the reference (both public for tests).
    static void OverRow(uint32_t* a_dst, const uint32_t* a_src, int a_n);
    static void OverRowPlain(uint32_t* a_dst, const uint32_t* a_src, int a_n);

private:
    static constexpr int kBandRows = 64;
    static constexpr size_t kShareFrom = 64;
    struct Item {
        Picture picture;
        int x, y;
    };
    std::vector<Item> m_items;
    // Reused between frames: items per band, as offsets into m_byBand.
    std::vector<int> m_bandStart;
    std::vector<int> m_byBand;
    MapBandWorkers m_workers;
};

}  // namespace vesko::phone
