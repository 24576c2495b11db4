#include "platform/engine/render/SpriteSurfaces.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/engine/render/RenderBands.h"

namespace vesko::engine {

namespace {

constexpr size_t kMaxTintsPerSprite = 16;
constexpr size_t kMaxReducedPerSprite = 3;

bool Usable(const PixelData* a_p) {
    return a_p && a_p->width > 0 && a_p->height > 0 &&
           a_p->rgba.size() >= static_cast<size_t>(a_p->width) * a_p->height * 4;
}

// Straight RGBA rows, top first, into premultiplied native ARGB, each channel multiplied by the tint.
cairo_surface_t* MakeSurface(const PixelData& a_p, Color32 a_tint, bool* a_pUniform = nullptr) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, a_p.width, a_p.height);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    uint8_t* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    bool uniform = true;
    uint32_t first;
    std::memcpy(&first, a_p.rgba.data(), 4);
    const uint32_t tr = a_tint.r, tg = a_tint.g, tb = a_tint.b;
    // A white tint and an opaque pixel leave the channels as they are ((c * 255 + 127) / 255 is c): most
    // pictures are photos, untinted and opaque, and skip the divisions.
    const bool white = tr == 255 && tg == 255 && tb == 255;
    for (int y = 0; y < a_p.height; ++y) {
        const uint8_t* src = a_p.rgba.data() + static_cast<size_t>(y) * a_p.width * 4;
        uint32_t* dst = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < a_p.width; ++x, src += 4) {
            uint32_t pixel;
            std::memcpy(&pixel, src, 4);
            uniform &= pixel == first;
            const uint32_t a = src[3];
            uint32_t r = src[0], g = src[1], b = src[2];
            if (!white) r = (r * tr + 127) / 255, g = (g * tg + 127) / 255, b = (b * tb + 127) / 255;
            if (a == 255)
                dst[x] = 0xff000000u | (r << 16) | (g << 8) | b;
            else
                dst[x] = (a << 24) | (((r * a + 127) / 255) << 16) | (((g * a + 127) / 255) << 8) |
                         ((b * a + 127) / 255);
        }
    }
    cairo_surface_mark_dirty(s);
    if (a_pUniform) *a_pUniform = uniform;
    return s;
}

// Surfaces made ahead by Prepare, on any thread, until a cache takes them over.
class PreparedSurfaces {
public:
    ~PreparedSurfaces() {
        for (auto& [key, made] : m_made) cairo_surface_destroy(made.surface);
    }
    void Put(const std::shared_ptr<const PixelData>& a_pixels, cairo_surface_t* a_surface, bool a_bUniform) {
        const std::lock_guard lock(m_mutex);
        DropExpiredLocked();
        auto [it, added] = m_made.try_emplace(a_pixels.get(), Made{a_pixels, a_surface, a_bUniform});
        if (!added) {
            cairo_surface_destroy(it->second.surface);
            it->second = Made{a_pixels, a_surface, a_bUniform};
        }
    }
    // The surface made for exactly these pixels, handed over; none when there is none.
    cairo_surface_t* Take(const PixelData* a_pixels, const std::shared_ptr<const PixelData>& a_owner,
                          bool* a_pUniform) {
        const std::lock_guard lock(m_mutex);
        if (m_made.empty()) return nullptr;
        auto it = m_made.find(a_pixels);
        if (it == m_made.end()) return nullptr;
        cairo_surface_t* surface = it->second.surface;
        const bool same = it->second.owner.lock() == a_owner;
        const bool uniform = it->second.uniform;
        m_made.erase(it);
        if (!same) {
            cairo_surface_destroy(surface);
            return nullptr;
        }
        if (a_pUniform) *a_pUniform = uniform;
        return surface;
    }
    void DropExpired() {
        const std::lock_guard lock(m_mutex);
        DropExpiredLocked();
    }

private:
    struct Made {
        std::weak_ptr<const PixelData> owner;
        cairo_surface_t* surface;
        bool uniform;
    };
    void DropExpiredLocked() {
        for (auto it = m_made.begin(); it != m_made.end();) {
            if (it->second.owner.expired()) {
                cairo_surface_destroy(it->second.surface);
                it = m_made.erase(it);
            } else {
                ++it;
            }
        }
    }
    std::mutex m_mutex;
    std::unordered_map<const PixelData*, Made> m_made;
};

PreparedSurfaces& Prepared() {
    static PreparedSurfaces prepared;
    return prepared;
}

// Rows of the reduced copy per band, and the smallest reduction (pixels read and written) worth sharing.
constexpr int kRowsPerBand = 32;
constexpr int64_t kLeastSharedPixels = 1 << 17;

int BandsFor(int a_nSrcW, int a_nSrcH, int a_nWidth, int a_nHeight) {
    const int64_t pixels = int64_t{a_nSrcW} * a_nSrcH + int64_t{a_nWidth} * a_nHeight;
    if (pixels < kLeastSharedPixels) return 1;
    return (a_nHeight + kRowsPerBand - 1) / kRowsPerBand;
}

// The source stretched over the whole target with the averaging filter. Each band draws its rows through
// surfaces of its own over the same pixel memory, so that the threads share no Cairo object; answers false
// when a band could not be drawn.
bool Reduce(RenderBands* a_bands, cairo_surface_t* a_source, cairo_surface_t* a_target) {
    const int sw = cairo_image_surface_get_width(a_source), sh = cairo_image_surface_get_height(a_source);
    const int w = cairo_image_surface_get_width(a_target), h = cairo_image_surface_get_height(a_target);
    cairo_surface_flush(a_source);
    cairo_surface_flush(a_target);
    unsigned char* src = cairo_image_surface_get_data(a_source);
    unsigned char* dst = cairo_image_surface_get_data(a_target);
    if (!src || !dst) return false;
    const int srcStride = cairo_image_surface_get_stride(a_source);
    const int dstStride = cairo_image_surface_get_stride(a_target);
    const cairo_format_t srcFormat = cairo_image_surface_get_format(a_source);
    const int bands = a_bands ? BandsFor(sw, sh, w, h) : 1;
    std::vector<char> drawn(static_cast<size_t>(bands), 0);
    const auto band = [&](int a_nBand) {
        const int y0 = h * a_nBand / bands, y1 = h * (a_nBand + 1) / bands;
        if (y1 <= y0) {
            drawn[static_cast<size_t>(a_nBand)] = 1;
            return;
        }
        cairo_surface_t* in = cairo_image_surface_create_for_data(src, srcFormat, sw, sh, srcStride);
        cairo_surface_t* out = cairo_image_surface_create_for_data(
            dst + static_cast<size_t>(y0) * dstStride, CAIRO_FORMAT_ARGB32, w, y1 - y0, dstStride);
        cairo_t* cr = cairo_create(out);
        cairo_translate(cr, 0, -y0);
        cairo_scale(cr, static_cast<double>(w) / sw, static_cast<double>(h) / sh);
        cairo_set_source_surface(cr, in, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        drawn[static_cast<size_t>(a_nBand)] = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
        cairo_destroy(cr);
        cairo_surface_flush(out);
        cairo_surface_destroy(out);
        cairo_surface_destroy(in);
    };
    if (bands > 1)
        a_bands->Run(bands, band);
    else
        band(0);
    cairo_surface_mark_dirty(a_target);
    return std::all_of(drawn.begin(), drawn.end(), [](char a_c) { return a_c != 0; });
}

}  // namespace

SpriteSurfaces::SpriteSurfaces() = default;

void SpriteSurfaces::Prepare(const std::shared_ptr<const PixelData>& a_pixels) {
    if (!Usable(a_pixels.get())) return;
    bool uniform = false;
    cairo_surface_t* surface = MakeSurface(*a_pixels, {255, 255, 255, 255}, &uniform);
    if (surface) Prepared().Put(a_pixels, surface, uniform);
}

SpriteSurfaces::~SpriteSurfaces() {
    for (auto& [key, slot] : m_entries) Free(slot);
}

void SpriteSurfaces::Free(Slot& a_slot) {
    if (a_slot.entry.surface) cairo_surface_destroy(a_slot.entry.surface);
    for (auto& [k, s] : a_slot.tinted) cairo_surface_destroy(s);
    for (auto& r : a_slot.reduced) cairo_surface_destroy(r.surface);
    a_slot.entry.surface = nullptr;
    a_slot.tinted.clear();
    a_slot.reduced.clear();
}

SpriteSurfaces::Slot* SpriteSurfaces::Find(const PixelData* a_pixels,
                                           const std::shared_ptr<const PixelData>& a_owner) {
    if (!Usable(a_pixels)) return nullptr;
    auto it = m_entries.find(a_pixels);
    if (it != m_entries.end()) {
        // The address may have been reused by new pixels after the old ones went.
        if (it->second.owner.lock() == a_owner) return &it->second;
        Free(it->second);
        m_entries.erase(it);
    }
    Slot slot;
    slot.owner = a_owner;
    slot.entry.surface = Prepared().Take(a_pixels, a_owner, &slot.entry.uniform);
    if (!slot.entry.surface)
        slot.entry.surface = MakeSurface(*a_pixels, {255, 255, 255, 255}, &slot.entry.uniform);
    const uint8_t* p0 = a_pixels->rgba.data();
    slot.entry.first = {p0[0], p0[1], p0[2], p0[3]};
    if (!slot.entry.surface) return nullptr;
    return &m_entries.emplace(a_pixels, std::move(slot)).first->second;
}

const SpriteSurfaces::Entry* SpriteSurfaces::Get(const PixelData* a_pixels,
                                                 const std::shared_ptr<const PixelData>& a_owner) {
    Slot* slot = Find(a_pixels, a_owner);
    return slot ? &slot->entry : nullptr;
}

cairo_surface_t* SpriteSurfaces::Tinted(const PixelData* a_pixels,
                                        const std::shared_ptr<const PixelData>& a_owner, Color32 a_rgb) {
    Slot* slot = Find(a_pixels, a_owner);
    if (!slot) return nullptr;
    const uint32_t key = (uint32_t{a_rgb.r} << 16) | (uint32_t{a_rgb.g} << 8) | a_rgb.b;
    if (key == 0xffffff) return slot->entry.surface;
    auto it = slot->tinted.find(key);
    if (it != slot->tinted.end()) return it->second;
    if (slot->tinted.size() >= kMaxTintsPerSprite) {
        // A colour animation must not grow the cache without end.
        for (auto& [k, s] : slot->tinted) cairo_surface_destroy(s);
        slot->tinted.clear();
    }
    cairo_surface_t* s = MakeSurface(*a_pixels, a_rgb);
    if (!s) return slot->entry.surface;
    slot->tinted.emplace(key, s);
    return s;
}

RenderBands& SpriteSurfaces::bands() {
    if (!m_bands) m_bands = std::make_unique<RenderBands>();
    return *m_bands;
}

cairo_surface_t* SpriteSurfaces::Reduced(const PixelData* a_pixels,
                                         const std::shared_ptr<const PixelData>& a_owner, Color32 a_rgb,
                                         int a_nWidth, int a_nHeight) {
    cairo_surface_t* base = Tinted(a_pixels, a_owner, a_rgb);
    Slot* slot = Find(a_pixels, a_owner);
    if (!base || !slot || a_nWidth <= 0 || a_nHeight <= 0) return base;
    const uint32_t key = (uint32_t{a_rgb.r} << 16) | (uint32_t{a_rgb.g} << 8) | a_rgb.b;
    for (size_t i = 0; i < slot->reduced.size(); ++i) {
        const ReducedCopy& r = slot->reduced[i];
        if (r.rgb == key && r.width == a_nWidth && r.height == a_nHeight) {
            std::rotate(slot->reduced.begin() + i, slot->reduced.begin() + i + 1, slot->reduced.end());
            return slot->reduced.back().surface;
        }
    }
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, a_nWidth, a_nHeight);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return base;
    }
    if (!m_bands && BandsFor(a_pixels->width, a_pixels->height, a_nWidth, a_nHeight) > 1)
        m_bands = std::make_unique<RenderBands>();
    if (!Reduce(m_bands.get(), base, s)) {
        cairo_surface_destroy(s);
        return base;  // drawn filtered from the whole picture instead
    }
    if (slot->reduced.size() >= kMaxReducedPerSprite) {
        cairo_surface_destroy(slot->reduced.front().surface);
        slot->reduced.erase(slot->reduced.begin());
    }
    slot->reduced.push_back({key, a_nWidth, a_nHeight, s});
    return s;
}

void SpriteSurfaces::Sweep() {
    Prepared().DropExpired();
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->second.owner.expired()) {
            Free(it->second);
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
    m_scaled.Sweep();
}

}  // namespace vesko::engine
