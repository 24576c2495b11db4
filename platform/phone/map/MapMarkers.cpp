/*
 * Stores a view's markers in adding order and derives two lookups from them: the drawing order
 * with its inverse ranks, and a grid of cells for hit tests. Both are built lazily: changes set a
 * dirty flag, and the next DrawOrder or HitTest does the work, which is why const methods write
 * mutable state. A marker's index in the list is its seq, and the id map, the order, the ranks and
 * the grid all refer to markers by it, so the list must not be reordered.
 */
#include "platform/phone/map/MapMarkers.h"

#include <algorithm>
#include <cmath>

namespace vesko::phone {

// The returned reference holds until the next Add, which may reallocate the list. An id that is
// already known keeps leading Find to the first marker that has it.
MapMarker& MapMarkers::Add(std::string a_strId, const MarkerOptions& a_options,
                           std::shared_ptr<const MapIconImage> a_icon) {
    MapMarker m;
    m.id = std::move(a_strId);
    m.seq = static_cast<int>(m_markers.size());
    m.options = a_options;
    m.drawable = a_options.position.finite();
    if (m.drawable) m.world = MapProjection::Project(a_options.position);
    m.icon = std::move(a_icon);
    m_byId.emplace(m.id, m.seq);
    m_markers.push_back(std::move(m));
    // A new marker with the highest z-index so far goes on top without sorting again.
    if (!m_bOrderDirty) {
        const int i = static_cast<int>(m_markers.size()) - 1;
        if (m_order.empty() || m_markers[m_order.back()].options.zIndex <= m_markers[i].options.zIndex) {
            m_order.push_back(i);
            m_rank.push_back(static_cast<int>(m_order.size()) - 1);
        } else {
            m_bOrderDirty = true;
        }
    }
    m_bGridDirty = true;
    return m_markers.back();
}

MapMarker* MapMarkers::Find(const std::string& a_strId) {
    auto it = m_byId.find(a_strId);
    return it == m_byId.end() ? nullptr : &m_markers[it->second];
}

const MapMarker* MapMarkers::Find(const std::string& a_strId) const {
    auto it = m_byId.find(a_strId);
    return it == m_byId.end() ? nullptr : &m_markers[it->second];
}

const std::vector<int>& MapMarkers::DrawOrder() const {
    // The sort is stable and starts from adding order, so equal z-indexes keep the later marker on
    // top. With z-indexes 5, 0, 5 the order becomes 1, 0, 2 and the ranks 1, 0, 2.
    if (m_bOrderDirty || m_order.size() != m_markers.size()) {
        m_order.resize(m_markers.size());
        for (size_t i = 0; i < m_order.size(); ++i) m_order[i] = static_cast<int>(i);
        std::stable_sort(m_order.begin(), m_order.end(), [this](int a, int b) {
            return m_markers[a].options.zIndex < m_markers[b].options.zIndex;
        });
        m_rank.assign(m_order.size(), 0);
        for (size_t i = 0; i < m_order.size(); ++i) m_rank[m_order[i]] = static_cast<int>(i);
        m_bOrderDirty = false;
    }
    return m_order;
}

void MapMarkers::Restacked(int a_nIndex) {
    m_bOrderDirty = true;
    if (m_bAllRestacked) return;
    // Bounds the list when nobody calls ForgetRestacked: once it is as long as the marker list,
    // one flag stands for all of them.
    if (m_restacked.size() >= m_markers.size()) {
        m_bAllRestacked = true;
        m_restacked.clear();
        return;
    }
    m_restacked.push_back(a_nIndex);
}

void MapMarkers::ForgetRestacked() const {
    m_restacked.clear();
    m_bAllRestacked = false;
}

void MapMarkers::RebuildGrid(double a_dScale) const {
    m_grid.clear();
    m_dGridScale = a_dScale;
    m_bGridDirty = false;
    ++m_nGridRebuilds;
    for (const MapMarker& m : m_markers) {
        if (!m.shown()) continue;
        double left, top;
        m.Bounds(a_dScale, left, top);
        // Floor, not truncation, so that a left edge at -10 falls in cell -1 instead of 0. An icon
        // 64 wide at 100 spans 100 to 164 and is listed in cells 0 and 1.
        const int64_t x0 = static_cast<int64_t>(std::floor(left / kCellPixels));
        const int64_t x1 = static_cast<int64_t>(std::floor((left + m.icon->width()) / kCellPixels));
        const int64_t y0 = static_cast<int64_t>(std::floor(top / kCellPixels));
        const int64_t y1 = static_cast<int64_t>(std::floor((top + m.icon->height()) / kCellPixels));
        for (int64_t cy = y0; cy <= y1; ++cy)
            for (int64_t cx = x0; cx <= x1; ++cx) m_grid[Key(cx, cy)].push_back(m.seq);
    }
}

const MapMarker* MapMarkers::HitTest(const MapViewport& a_view, double a_x, double a_y) const {
    if (m_markers.empty()) return nullptr;
    if (m_bGridDirty || m_dGridScale != a_view.scale()) RebuildGrid(a_view.scale());
    // Called for its side effect: it brings m_rank up to date, which the loop below reads.
    DrawOrder();
    const WorldPoint w = a_view.ToWorld(a_x, a_y);
    const double px = w.x * a_view.scale(), py = w.y * a_view.scale();
    auto it = m_grid.find(Key(static_cast<int64_t>(std::floor(px / kCellPixels)),
                              static_cast<int64_t>(std::floor(py / kCellPixels))));
    if (it == m_grid.end()) return nullptr;
    const MapMarker* best = nullptr;
    int bestRank = -1;
    for (int i : it->second) {
        const MapMarker& m = m_markers[i];
        double left, top;
        m.Bounds(a_view.scale(), left, top);
        // The cell only narrows the candidates; the exact rectangle decides, borders included.
        if (px < left || px > left + m.icon->width() || py < top || py > top + m.icon->height()) continue;
        if (m_rank[i] > bestRank) {
            bestRank = m_rank[i];
            best = &m;
        }
    }
    return best;
}

}  // namespace vesko::phone
