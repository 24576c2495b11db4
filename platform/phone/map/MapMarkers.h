#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/phone/map/MapIcons.h"
#include "platform/phone/map/MapProjection.h"
#include "platform/phone/map/MapTypes.h"

namespace vesko::phone {

struct MapMarker {
    std::string id;
    int seq = 0;  // adding order
    MarkerOptions options;
    WorldPoint world{};
    // False for a position that is not a finite number: kept, never drawn or hit.
    bool drawable = true;
    std::shared_ptr<const MapIconImage> icon;
    int textureWidth = 0;  // of a texture icon, as given
    int textureHeight = 0;

    IconAnchor anchor() const { return options.anchor.value_or(IconAnchor{0.5f, 1.0f}); }
    bool shown() const { return drawable && options.visible && icon; }
    // The icon's rectangle in world pixels at the scale (world units times scale), y down.
    void Bounds(double a_dScale, double& a_left, double& a_top) const {
        const IconAnchor a = anchor();
        a_left = world.x * a_dScale - a.u * icon->width();
        a_top = world.y * a_dScale - a.v * icon->height();
    }
};

// A view's markers: by id, in drawing order (z-index, then adding order), and in a uniform grid of screen
// cells for hit tests. The grid is kept in world pixels of one zoom, so panning leaves it valid; a zoom
// change or a change of a marker's place, icon or visibility rebuilds it at the next hit test.
class MapMarkers {
public:
    static constexpr double kCellPixels = 128;

    MapMarker& Add(std::string a_strId, const MarkerOptions& a_options,
                   std::shared_ptr<const MapIconImage> a_icon);
    MapMarker* Find(const std::string& a_strId);
    const MapMarker* Find(const std::string& a_strId) const;
    const std::vector<MapMarker>& all() const { return m_markers; }
    size_t size() const { return m_markers.size(); }

    // Bottom first.
    const std::vector<int>& DrawOrder() const;
    // After a z-index change of that marker (its index in adding order).
    void Restacked(int a_nIndex);
    // The markers whose z-index changed since the last ForgetRestacked (some may be listed twice); all of
    // them may have when the list grew past the count of markers.
    const std::vector<int>& restacked() const { return m_restacked; }
    bool allRestacked() const { return m_bAllRestacked; }
    void ForgetRestacked() const;
    // After a change of place, icon or visibility.
    void PlacesChanged() { m_bGridDirty = true; }

    // The topmost shown marker whose icon covers the point of the viewport (its pixels, y down).
    const MapMarker* HitTest(const MapViewport& a_view, double a_x, double a_y) const;
    void RebuildGrid(double a_dScale) const;
    int gridRebuilds() const { return m_nGridRebuilds; }

private:
    static int64_t Key(int64_t a_cx, int64_t a_cy) { return (a_cx << 32) ^ (a_cy & 0xffffffff); }

    std::vector<MapMarker> m_markers;
    std::unordered_map<std::string, int> m_byId;
    mutable std::vector<int> m_order;
    mutable std::vector<int> m_rank;  // index -> place in m_order
    mutable bool m_bOrderDirty = false;
    mutable std::vector<int> m_restacked;
    mutable bool m_bAllRestacked = false;

    mutable std::unordered_map<int64_t, std::vector<int>> m_grid;
    mutable double m_dGridScale = -1;
    mutable bool m_bGridDirty = true;
    mutable int m_nGridRebuilds = 0;
};

}  // namespace vesko::phone
