/*
 * Reads a packed map of land and shore lines, and draws the part a viewport shows. Load fetches
 * the bytes, Parse unpacks a land mask in rows of latitude plus lines in steps, and Finish derives
 * what drawing needs: a Mercator mask, line bounds and coarser line copies. Loads run in the
 * background, once per resource root, and their results are shared. After Finish a layer is only
 * read, so Draw picks a mask method and a line copy by scale without changing it.
 */
#include "platform/phone/map/MapBaseLayer.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <future>
#include <map>
#include <mutex>

#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"

namespace vesko::phone {

namespace {

constexpr uint32_t kVersion = 1;
// Line coordinates are stored in steps of 1/100000 degree, so 5212345 means 52.12345.
constexpr double kQuant = 1e5;
// Bounds the mask that a header can ask for before its cells are allocated.
constexpr int kMaxSide = 20000;
// World-unit tolerances of the coarser line copies: half a pixel at zoom 11, 9, 7, 5.
constexpr double kTolerances[4] = {0.5 / 2048.0, 0.5 / 512.0, 0.5 / 128.0, 0.5 / 32.0};
// A line has its full copy at level 0 and these four at levels 1 to 4.
constexpr int kCoarser = 4;
constexpr double kCoastFromZoom = 8;
constexpr double kLandR = 0.94, kLandG = 0.93, kLandB = 0.89;
// Shores smaller than this on the screen (islets) are left to the mask.
constexpr double kMinLinePixels = 3;

// Walks the bytes forward. A failed read returns zero and clears ok() for good, so a caller can
// make several reads and check once.
class Reader {
public:
    explicit Reader(std::span<const uint8_t> a_bytes) : m_bytes(a_bytes) {}
    bool ok() const { return m_bOk; }
    template <class T>
    T Fixed() {
        T v{};
        if (m_at + sizeof(T) > m_bytes.size()) {
            m_bOk = false;
            return v;
        }
        // Copied bytewise because values in the packed data need not be aligned for their type.
        std::memcpy(&v, m_bytes.data() + m_at, sizeof(T));
        m_at += sizeof(T);
        return v;
    }
    // Seven bits per byte, lowest first, with the top bit set while more follow: 0xAC 0x02 gives
    // 44 + (2 << 7) = 300.
    uint64_t Varint() {
        uint64_t v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (m_at >= m_bytes.size()) break;
            const uint8_t b = m_bytes[m_at++];
            v |= static_cast<uint64_t>(b & 0x7f) << shift;
            if (!(b & 0x80)) return v;
        }
        // Reached when the bytes run out, or when ten of them all ask for another.
        m_bOk = false;
        return 0;
    }
    int64_t Zigzag() {
        const uint64_t v = Varint();
        // Small steps of either sign stay short: 0, 1, 2, 3 decode to 0, -1, 1, -2.
        return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1);
    }
    size_t left() const { return m_bytes.size() - m_at; }

private:
    std::span<const uint8_t> m_bytes;
    size_t m_at = 0;
    bool m_bOk = true;
};

// Douglas-Peucker thinning: between two kept points, the point farthest from their chord is kept
// if it lies beyond the tolerance, and both halves are then examined. For (0,0), (1,0.1), (2,0)
// the middle point is 0.1 away, so it stays at tolerance 0.05 and goes at 0.25.
void Simplify(const std::vector<WorldPoint>& a_in, double a_dTol, std::vector<WorldPoint>& a_out) {
    a_out.clear();
    if (a_in.size() < 3) {
        a_out = a_in;
        return;
    }
    std::vector<char> keep(a_in.size(), 0);
    keep.front() = keep.back() = 1;
    // An explicit stack keeps a long shore from nesting calls deeply.
    std::vector<std::pair<size_t, size_t>> stack{{0, a_in.size() - 1}};
    while (!stack.empty()) {
        auto [a, b] = stack.back();
        stack.pop_back();
        const double dx = a_in[b].x - a_in[a].x, dy = a_in[b].y - a_in[a].y;
        const double norm = std::hypot(dx, dy);
        double best = -1;
        size_t at = 0;
        for (size_t i = a + 1; i < b; ++i) {
            const double px = a_in[i].x - a_in[a].x, py = a_in[i].y - a_in[a].y;
            // A closed ring starts and ends at the same point and has no chord, so the distance
            // from that point is used instead.
            const double d = norm > 0 ? std::fabs(dy * px - dx * py) / norm : std::hypot(px, py);
            if (d > best) best = d, at = i;
        }
        // With no points in between, best is still -1 and the span is finished.
        if (best > a_dTol) {
            keep[at] = 1;
            stack.push_back({a, at});
            stack.push_back({at, b});
        }
    }
    for (size_t i = 0; i < a_in.size(); ++i)
        if (keep[i]) a_out.push_back(a_in[i]);
}

struct Loading {
    std::shared_future<std::shared_ptr<const MapBaseLayer>> future;
};

std::mutex g_loadMutex;
// Made on first use and kept until exit. Holding the futures matters, because letting go of the
// last one from std::async waits for its task.
std::map<std::string, Loading>& Loads() {
    static std::map<std::string, Loading> loads;
    return loads;
}

// The lock covers both lookup and insertion, so two threads asking at once share one load. A load
// that ended in null stays in the map too and is not tried again.
std::shared_future<std::shared_ptr<const MapBaseLayer>> LoadFor(const engine::Resources& a_resources) {
    std::lock_guard lock(g_loadMutex);
    const std::string key = a_resources.Root().string();
    auto it = Loads().find(key);
    if (it == Loads().end()) {
        // The task works on its own copy, as the caller's object may be gone before it runs.
        engine::Resources copy = a_resources;
        auto f = std::async(std::launch::async, [copy] { return MapBaseLayer::Load(copy); }).share();
        it = Loads().emplace(key, Loading{f}).first;
    }
    return it->second.future;
}

}  // namespace

MapBaseLayer::~MapBaseLayer() {
    // The mask is null when Parse gave up before Finish.
    if (m_mask) cairo_surface_destroy(m_mask);
}

// Returns null and sets a_strError at the first thing that does not fit. The order is fixed:
// magic, version, region, mask size, mask rows, line sets.
std::shared_ptr<const MapBaseLayer> MapBaseLayer::Parse(std::span<const uint8_t> a_bytes,
                                                        std::string& a_strError) {
    Reader r(a_bytes);
    char magic[4];
    for (char& c : magic) c = static_cast<char>(r.Fixed<uint8_t>());
    if (!r.ok() || std::memcmp(magic, "VMBL", 4) != 0) return a_strError = "not a base layer", nullptr;
    if (r.Fixed<uint32_t>() != kVersion) return a_strError = "an unknown version", nullptr;
    std::shared_ptr<MapBaseLayer> layer(new MapBaseLayer());
    layer->m_dWest = r.Fixed<double>();
    layer->m_dSouth = r.Fixed<double>();
    layer->m_dEast = r.Fixed<double>();
    layer->m_dNorth = r.Fixed<double>();
    const uint32_t cols = r.Fixed<uint32_t>(), rows = r.Fixed<uint32_t>();
    if (!r.ok()) return a_strError = "a truncated header", nullptr;
    // Written as a negated comparison so that NaN bounds fail too. The limit of 85 degrees keeps
    // the Mercator projection away from the poles, where it runs to infinity.
    if (!(layer->m_dWest < layer->m_dEast && layer->m_dSouth < layer->m_dNorth) || layer->m_dSouth < -85 ||
        layer->m_dNorth > 85 || cols == 0 || rows == 0 || cols > kMaxSide || rows > kMaxSide)
        return a_strError = "a bad region or mask size", nullptr;
    layer->m_nColumns = static_cast<int>(cols);
    layer->m_nRows = static_cast<int>(rows);
    layer->m_geoMask.assign(static_cast<size_t>(cols) * rows, 0);
    for (uint32_t y = 0; y < rows; ++y) {
        const uint64_t runs = r.Varint();
        // A row can have one run more than it has cells, because it begins with a sea run that may
        // be empty: land, sea, land, sea over four cells takes five runs.
        if (!r.ok() || runs > cols + 1) return a_strError = "a bad mask row", nullptr;
        uint64_t x = 0;
        for (uint64_t i = 0; i < runs; ++i) {
            const uint64_t n = r.Varint();
            if (!r.ok() || x + n > cols) return a_strError = "a bad mask run", nullptr;
            // Runs alternate, sea first. In a row of ten, runs of 3, 4 and 3 make cells 3 to 6
            // land.
            if (i % 2 == 1) std::memset(&layer->m_geoMask[static_cast<size_t>(y) * cols + x], 255, n);
            x += n;
        }
        // The runs have to fill the row exactly.
        if (x != cols) return a_strError = "a short mask row", nullptr;
    }
    const uint32_t sets = r.Fixed<uint32_t>();
    if (!r.ok() || sets > 16) return a_strError = "bad line sets", nullptr;
    for (uint32_t s = 0; s < sets; ++s) {
        const int kind = r.Fixed<uint8_t>();
        const uint32_t count = r.Fixed<uint32_t>();
        // Each line takes at least one byte, so a count above the bytes left cannot be right.
        if (!r.ok() || count > r.left()) return a_strError = "a bad line set", nullptr;
        for (uint32_t l = 0; l < count; ++l) {
            const uint64_t n = r.Varint();
            if (!r.ok() || n > r.left()) return a_strError = "a bad line", nullptr;
            Line line;
            line.kind = kind;
            int64_t qx = 0, qy = 0;
            for (uint64_t i = 0; i < n; ++i) {
                // Points are stored as steps from the one before, starting at zero. Longitude
                // steps of 500000 and 10 give 5.0 and 5.0001 degrees.
                qx += r.Zigzag();
                qy += r.Zigzag();
                if (!r.ok()) return a_strError = "a truncated line", nullptr;
                line.levels[0].push_back(MapProjection::Project({qy / kQuant, qx / kQuant}));
            }
            // Two points are the least that can be stroked, and Draw relies on pts[0] being there.
            if (line.levels[0].size() >= 2) layer->m_lines.push_back(std::move(line));
        }
    }
    layer->Finish();
    return layer;
}

void MapBaseLayer::Finish() {
    for (Line& l : m_lines) {
        // An inside-out box, so that the first point sets all four sides.
        l.minX = l.minY = 1e300;
        l.maxX = l.maxY = -1e300;
        for (const WorldPoint& p : l.levels[0]) {
            l.minX = std::min(l.minX, p.x), l.maxX = std::max(l.maxX, p.x);
            l.minY = std::min(l.minY, p.y), l.maxY = std::max(l.maxY, p.y);
        }
        // Each copy is thinned from the one before it, so later passes have fewer points to go
        // through. Both ends survive at every level.
        for (int i = 0; i < kCoarser; ++i) Simplify(l.levels[i], kTolerances[i], l.levels[i + 1]);
    }
    // Mercator rows: each output row takes the geographic row at its centre's latitude.
    m_maskTopLeft = MapProjection::Project({m_dNorth, m_dWest});
    m_maskBottomRight = MapProjection::Project({m_dSouth, m_dEast});
    m_mask = cairo_image_surface_create(CAIRO_FORMAT_A8, m_nColumns, m_nRows);
    // Cairo wants a flush before its pixels are written directly and a dirty mark afterwards.
    cairo_surface_flush(m_mask);
    unsigned char* data = cairo_image_surface_get_data(m_mask);
    const int stride = cairo_image_surface_get_stride(m_mask);
    const double rowWorld = (m_maskBottomRight.y - m_maskTopLeft.y) / m_nRows;
    for (int y = 0; y < m_nRows; ++y) {
        // The 0.5 samples the middle of the output row.
        const double lat =
            MapProjection::Unproject({m_maskTopLeft.x, m_maskTopLeft.y + (y + 0.5) * rowWorld}).lat;
        // With north 10, south 0 and 100 rows, latitude 7.55 falls in row 24. The clamp catches
        // rounding at either edge.
        const int src =
            std::clamp(static_cast<int>((m_dNorth - lat) / (m_dNorth - m_dSouth) * m_nRows), 0, m_nRows - 1);
        std::memcpy(data + static_cast<size_t>(y) * stride, &m_geoMask[static_cast<size_t>(src) * m_nColumns],
                    m_nColumns);
    }
    cairo_surface_mark_dirty(m_mask);
}

// A missing or unreadable resource gives null after a warning.
std::shared_ptr<const MapBaseLayer> MapBaseLayer::Load(const engine::Resources& a_resources) {
    const auto bytes = a_resources.LoadBytes(kResource);
    if (!bytes) {
        engine::Log::Warning("MapView: no base layer; the map draws a plain background");
        return nullptr;
    }
    std::string error;
    auto layer = Parse(*bytes, error);
    if (!layer)
        engine::Log::Warning("MapView: the base layer is unreadable (" + error +
                             "); the map draws a plain background");
    return layer;
}

// Never waits, but the first call starts the load. Null means either not finished or failed;
// Reading tells the two apart.
std::shared_ptr<const MapBaseLayer> MapBaseLayer::Shared(const engine::Resources& a_resources) {
    auto f = LoadFor(a_resources);
    if (f.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return nullptr;
    return f.get();
}

// Blocks the calling thread until the load ends, starting it if need be.
std::shared_ptr<const MapBaseLayer> MapBaseLayer::WaitLoaded(const engine::Resources& a_resources) {
    return LoadFor(a_resources).get();
}

// Only looks; unlike Shared it starts nothing.
bool MapBaseLayer::ReadStarted(const engine::Resources& a_resources) {
    std::lock_guard lock(g_loadMutex);
    return Loads().count(a_resources.Root().string()) != 0;
}

bool MapBaseLayer::Reading(const engine::Resources& a_resources) {
    std::shared_future<std::shared_ptr<const MapBaseLayer>> f;
    {
        std::lock_guard lock(g_loadMutex);
        auto it = Loads().find(a_resources.Root().string());
        if (it == Loads().end()) return false;
        // The future is copied out so that the lock is not held while it is asked for its state.
        f = it->second.future;
    }
    return f.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
}

bool MapBaseLayer::IsLand(LatLng a_at) const {
    // The north and east edges are outside, and a NaN coordinate fails the test as well.
    if (!(a_at.lat >= m_dSouth && a_at.lat < m_dNorth && a_at.lng >= m_dWest && a_at.lng < m_dEast))
        return false;
    // Uses the mask in even steps of latitude, not the Mercator one, so a plain proportion finds
    // the cell: from west 4 to east 8 with 400 columns, longitude 5 is column 100.
    const int x = static_cast<int>((a_at.lng - m_dWest) / (m_dEast - m_dWest) * m_nColumns);
    const int y = static_cast<int>((m_dNorth - a_at.lat) / (m_dNorth - m_dSouth) * m_nRows);
    return m_geoMask[static_cast<size_t>(std::clamp(y, 0, m_nRows - 1)) * m_nColumns +
                     std::clamp(x, 0, m_nColumns - 1)] != 0;
}

// Expects a background already filled with a_sea: the reduced mask paints land alone, while the
// enlarged picture paints sea cells too, and both should match.
void MapBaseLayer::Draw(cairo_t* a_cr, const MapViewport& a_view, engine::Color32 a_sea) const {
    const WorldPoint tl = a_view.ToWorld(0, 0), br = a_view.ToWorld(a_view.width(), a_view.height());
    if (br.x < m_maskTopLeft.x || tl.x > m_maskBottomRight.x || br.y < m_maskTopLeft.y ||
        tl.y > m_maskBottomRight.y)
        return;
    const double s = a_view.scale();
    // Land: the mask scaled into place in the land colour. Reduced, the A8 mask is drawn as it is; enlarged,
    // the cells in view are copied into a small colour picture first, since a smooth enlargement of colour
    // pixels is several times cheaper than one of a coverage mask.
    {
        const double cellX = (m_maskBottomRight.x - m_maskTopLeft.x) / m_nColumns;
        const double cellY = (m_maskBottomRight.y - m_maskTopLeft.y) / m_nRows;
        const double sx = cellX * s, sy = cellY * s;
        cairo_save(a_cr);
        cairo_rectangle(a_cr, 0, 0, a_view.width(), a_view.height());
        cairo_clip(a_cr);
        // sx is the width of a mask cell in pixels.
        if (sx < 1.5) {
            double x0, y0;
            a_view.ToPixel(m_maskTopLeft, x0, y0);
            cairo_set_source_rgb(a_cr, kLandR, kLandG, kLandB);
            // From here one unit is one mask cell, so the mask can be laid down at the origin.
            cairo_translate(a_cr, x0, y0);
            cairo_scale(a_cr, sx, sy);
            // A picture of its own over the mask's pixels, so that views drawn on other threads share none.
            cairo_surface_t* mask = cairo_image_surface_create_for_data(
                cairo_image_surface_get_data(m_mask), CAIRO_FORMAT_A8, m_nColumns, m_nRows,
                cairo_image_surface_get_stride(m_mask));
            cairo_pattern_t* p = cairo_pattern_create_for_surface(mask);
            cairo_pattern_set_filter(p, sx < 1 ? CAIRO_FILTER_FAST : CAIRO_FILTER_BILINEAR);
            cairo_mask(a_cr, p);
            cairo_pattern_destroy(p);
            cairo_surface_destroy(mask);
        } else {
            // One cell more on every side gives the smooth filter neighbours at the view's edge;
            // the clamps keep the range inside the mask.
            const int c0 = std::clamp(static_cast<int>(std::floor((tl.x - m_maskTopLeft.x) / cellX)) - 1, 0,
                                      m_nColumns - 1);
            const int c1 = std::clamp(static_cast<int>(std::ceil((br.x - m_maskTopLeft.x) / cellX)) + 1, 0,
                                      m_nColumns - 1);
            const int r0 = std::clamp(static_cast<int>(std::floor((tl.y - m_maskTopLeft.y) / cellY)) - 1, 0,
                                      m_nRows - 1);
            const int r1 =
                std::clamp(static_cast<int>(std::ceil((br.y - m_maskTopLeft.y) / cellY)) + 1, 0, m_nRows - 1);
            const int w = c1 - c0 + 1, h = r1 - r0 + 1;
            cairo_surface_t* crop = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
            cairo_surface_flush(crop);
            unsigned char* dst = cairo_image_surface_get_data(crop);
            const int dstStride = cairo_image_surface_get_stride(crop);
            const unsigned char* src = cairo_image_surface_get_data(m_mask);
            const int srcStride = cairo_image_surface_get_stride(m_mask);
            // Both colours are opaque, so the premultiplied words cairo expects equal the plain
            // ones.
            const uint32_t sea = 0xff000000u | (uint32_t{a_sea.r} << 16) | (uint32_t{a_sea.g} << 8) | a_sea.b;
            const uint32_t land = 0xff000000u | (static_cast<uint32_t>(kLandR * 255) << 16) |
                                  (static_cast<uint32_t>(kLandG * 255) << 8) |
                                  static_cast<uint32_t>(kLandB * 255);
            for (int y = 0; y < h; ++y) {
                const unsigned char* in = src + static_cast<size_t>(r0 + y) * srcStride + c0;
                auto* out = reinterpret_cast<uint32_t*>(dst + static_cast<size_t>(y) * dstStride);
                for (int x = 0; x < w; ++x) out[x] = in[x] ? land : sea;
            }
            cairo_surface_mark_dirty(crop);
            double x0, y0;
            // The crop begins at cell c0, r0, so its corner is placed from there and not from the
            // mask's corner.
            a_view.ToPixel({m_maskTopLeft.x + c0 * cellX, m_maskTopLeft.y + r0 * cellY}, x0, y0);
            cairo_translate(a_cr, x0, y0);
            cairo_scale(a_cr, sx, sy);
            cairo_pattern_t* p = cairo_pattern_create_for_surface(crop);
            cairo_pattern_set_filter(p, CAIRO_FILTER_BILINEAR);
            // The picture is opaque (land and sea): copied over what lies under it, inside its own cells.
            cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
            // Without this clip, the padded pattern and the SOURCE operator would spread the edge
            // cells over the whole view.
            cairo_rectangle(a_cr, 0, 0, w, h);
            cairo_clip(a_cr);
            cairo_set_operator(a_cr, CAIRO_OPERATOR_SOURCE);
            cairo_set_source(a_cr, p);
            cairo_paint(a_cr);
            cairo_pattern_destroy(p);
            cairo_surface_destroy(crop);
        }
        // Drops the clip, scale and operator, since the lines below are given in view pixels.
        cairo_restore(a_cr);
    }
    // Lines: the copy whose tolerance is under a pixel. Below kCoastFromZoom the mask's edge, finer than a
    // pixel there, is the coast, and stroking thousands of shores would cost tens of milliseconds.
    int level = 0;
    // Tries the coarsest copy first. At scale 100 the last tolerance is 1.56 pixels, too much, and
    // the one before is 0.39, so level 3 is drawn. If none fits, the full line is used.
    for (int i = kCoarser - 1; i >= 0; --i)
        if (kTolerances[i] * s <= 1.0) {
            level = i + 1;
            break;
        }
    const double minExtent = kMinLinePixels / s;
    const double zoom = a_view.zoom();
    // Grows with zoom: 0.6 pixels up to zoom 5, 1.35 at zoom 10, and never above 2.5.
    const double coastWidth = std::clamp(0.6 + (zoom - 5) * 0.15, 0.6, 2.5);
    // All lines of a kind go into one path and are stroked together. Lines of other kinds are
    // parsed but not drawn.
    for (int kind = 1; kind <= 2; ++kind) {
        cairo_new_path(a_cr);
        for (const Line& l : m_lines) {
            // The bounds from Finish skip lines wholly outside the view without touching their
            // points.
            if (l.kind != kind || l.maxX < tl.x || l.minX > br.x || l.maxY < tl.y || l.minY > br.y) continue;
            if (kind == 1 && zoom < kCoastFromZoom) continue;
            // Both extents have to be small, so a long straight line running due north is still
            // drawn.
            if (l.maxX - l.minX < minExtent && l.maxY - l.minY < minExtent) continue;
            const auto& pts = l.levels[level];
            double x, y;
            a_view.ToPixel(pts[0], x, y);
            cairo_move_to(a_cr, x, y);
            for (size_t i = 1; i < pts.size(); ++i) {
                a_view.ToPixel(pts[i], x, y);
                cairo_line_to(a_cr, x, y);
            }
        }
        if (kind == 1) {
            cairo_set_source_rgb(a_cr, 0.55, 0.68, 0.80);
            cairo_set_line_width(a_cr, coastWidth);
        } else {
            cairo_set_source_rgb(a_cr, 0.62, 0.45, 0.62);
            cairo_set_line_width(a_cr, coastWidth * 1.3);
            const double dash[2] = {6, 4};
            cairo_set_dash(a_cr, dash, 2, 0);
        }
        // Bevelled corners keep sharp bends from growing spikes.
        cairo_set_line_join(a_cr, CAIRO_LINE_JOIN_BEVEL);
        // Thin lines look the same with the coarser coverage, which rasterises several times faster.
        cairo_set_antialias(a_cr, CAIRO_ANTIALIAS_FAST);
        cairo_stroke(a_cr);
        cairo_set_antialias(a_cr, CAIRO_ANTIALIAS_DEFAULT);
        // Solid lines again for whatever is drawn next with this context.
        cairo_set_dash(a_cr, nullptr, 0, 0);
    }
}

}  // namespace vesko::phone
