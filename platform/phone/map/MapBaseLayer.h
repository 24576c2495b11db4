#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/engine/media/Color.h"
#include "platform/phone/map/MapProjection.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace vesko::engine {
class Resources;
}

namespace vesko::phone {

// The packaged picture of the region under every map: a land mask, coastlines and national borders (written
// once from GSHHG by tools/map_base). The mask is kept resampled to Mercator rows, so one affine transform
// draws it; lines keep a few simplified copies so that a low zoom does not walk every point.
class MapBaseLayer {
public:
    static constexpr const char* kResource = "assets/Map/base_layer";

    // None, with a log line, for a missing, truncated or malformed resource.
    static std::shared_ptr<const MapBaseLayer> Parse(std::span<const uint8_t> a_bytes,
                                                     std::string& a_strError);
    static std::shared_ptr<const MapBaseLayer> Load(const engine::Resources& a_resources);

    // The layer of the packaged resources, read once on a worker thread from the first call; none until it
    // is read (and for good when it cannot be). WaitLoaded blocks until the read has ended.
    static std::shared_ptr<const MapBaseLayer> Shared(const engine::Resources& a_resources);
    static std::shared_ptr<const MapBaseLayer> WaitLoaded(const engine::Resources& a_resources);
    // Whether the read of the packaged resources' layer has been started, and whether it is still going.
    static bool ReadStarted(const engine::Resources& a_resources);
    static bool Reading(const engine::Resources& a_resources);

    ~MapBaseLayer();
    MapBaseLayer(const MapBaseLayer&) = delete;
    MapBaseLayer& operator=(const MapBaseLayer&) = delete;

    // Fills the land and strokes the lines that fall in the viewport; a_cr is in the viewport's pixels, over
    // a background of the sea colour. Several threads may draw at once, each into a context of its own.
    void Draw(cairo_t* a_cr, const MapViewport& a_view, engine::Color32 a_sea) const;
    // Whether the mask counts the point as land (tests and probes).
    bool IsLand(LatLng a_at) const;
    LatLngBounds bounds() const { return {{m_dSouth, m_dWest}, {m_dNorth, m_dEast}}; }
    size_t lineCount() const { return m_lines.size(); }

    struct Line {
        int kind = 1;  // 1 coastline, 2 border
        double minX, minY, maxX, maxY;
        std::vector<WorldPoint> levels[5];  // full, then coarser copies
    };

private:
    MapBaseLayer() = default;
    void Finish();

    double m_dWest = 0, m_dSouth = 0, m_dEast = 0, m_dNorth = 0;
    int m_nColumns = 0, m_nRows = 0;
    std::vector<uint8_t> m_geoMask;     // rows from the north, as read
    cairo_surface_t* m_mask = nullptr;  // A8, Mercator rows from the north
    WorldPoint m_maskTopLeft{}, m_maskBottomRight{};
    std::vector<Line> m_lines;
};

}  // namespace vesko::phone
