#include "platform/phone/map/MapIconCompositor.h"

#include <cairo.h>

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vesko::phone {

namespace {

// x * a / 255 rounded, per byte, as Cairo's pixel library computes it.
inline uint32_t MulByte(uint32_t a_x, uint32_t a_a) {
    const uint32_t t = a_x * a_a + 0x80;
    return (t + (t >> 8)) >> 8;
}

inline uint32_t Over(uint32_t a_src, uint32_t a_dst) {
    const uint32_t ia = 255 - (a_src >> 24);
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t v = ((a_src >> shift) & 0xff) + MulByte((a_dst >> shift) & 0xff, ia);
        out |= std::min(v, 255u) << shift;
    }
    return out;
}

}  // namespace

bool MapIconCompositor::CanDrawInto(cairo_surface_t* a_surface) {
    if (!a_surface || cairo_surface_status(a_surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(a_surface) != CAIRO_SURFACE_TYPE_IMAGE)
        return false;
    const cairo_format_t f = cairo_image_surface_get_format(a_surface);
    return f == CAIRO_FORMAT_RGB24 || f == CAIRO_FORMAT_ARGB32;
}

std::vector<std::pair<int16_t, int16_t>> MapIconCompositor::OpaqueRows(cairo_surface_t* a_surface) {
    cairo_surface_flush(a_surface);
    const int w = cairo_image_surface_get_width(a_surface), h = cairo_image_surface_get_height(a_surface);
    const int stride = cairo_image_surface_get_stride(a_surface) / 4;
    const auto* px = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(a_surface));
    std::vector<std::pair<int16_t, int16_t>> rows(static_cast<size_t>(h), {0, 0});
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = px + static_cast<size_t>(y) * stride;
        int first = 0, last = w;
        while (first < w && row[first] == 0) ++first;
        while (last > first && row[last - 1] == 0) --last;
        rows[y] = {static_cast<int16_t>(first), static_cast<int16_t>(last)};
    }
    return rows;
}

MapIconCompositor::Picture MapIconCompositor::PictureOf(
    cairo_surface_t* a_surface, const std::vector<std::pair<int16_t, int16_t>>& a_rows) {
    Picture p;
    p.pixels = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(a_surface));
    p.stride = cairo_image_surface_get_stride(a_surface) / 4;
    p.width = cairo_image_surface_get_width(a_surface);
    p.height = cairo_image_surface_get_height(a_surface);
    p.rows = &a_rows;
    return p;
}

void MapIconCompositor::Add(const Picture& a_picture, int a_x, int a_y) {
    if (!a_picture.pixels || a_picture.width <= 0 || a_picture.height <= 0 || !a_picture.rows ||
        a_picture.rows->size() != static_cast<size_t>(a_picture.height))
        return;
    m_items.push_back({a_picture, a_x, a_y});
}

void MapIconCompositor::OverRowPlain(uint32_t* a_dst, const uint32_t* a_src, int a_n) {
    for (int i = 0; i < a_n; ++i) a_dst[i] = Over(a_src[i], a_dst[i]);
}

void MapIconCompositor::OverRow(uint32_t* a_dst, const uint32_t* a_src, int a_n) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i x80 = _mm_set1_epi16(0x80), x101 = _mm_set1_epi16(0x101), xff = _mm_set1_epi16(0xff);
    for (; i + 4 <= a_n; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a_src + i));
        const int alpha = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_srli_epi32(s, 24), zero));
        if (alpha == 0xffff) continue;  // all four transparent
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a_dst + i));
        const __m128i sLo = _mm_unpacklo_epi8(s, zero), sHi = _mm_unpackhi_epi8(s, zero);
        const __m128i dLo = _mm_unpacklo_epi8(d, zero), dHi = _mm_unpackhi_epi8(d, zero);
        const __m128i aLo =
            _mm_shufflehi_epi16(_mm_shufflelo_epi16(sLo, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
        const __m128i aHi =
            _mm_shufflehi_epi16(_mm_shufflelo_epi16(sHi, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
        const __m128i mLo =
            _mm_mulhi_epu16(_mm_adds_epu16(_mm_mullo_epi16(dLo, _mm_xor_si128(aLo, xff)), x80), x101);
        const __m128i mHi =
            _mm_mulhi_epu16(_mm_adds_epu16(_mm_mullo_epi16(dHi, _mm_xor_si128(aHi, xff)), x80), x101);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(a_dst + i), _mm_adds_epu8(s, _mm_packus_epi16(mLo, mHi)));
    }
#endif
    OverRowPlain(a_dst + i, a_src + i, a_n - i);
}

void MapIconCompositor::Draw(cairo_surface_t* a_surface) {
    if (m_items.empty()) return;
    if (!CanDrawInto(a_surface)) {
        m_items.clear();
        return;
    }
    cairo_surface_flush(a_surface);
    const int width = cairo_image_surface_get_width(a_surface),
              height = cairo_image_surface_get_height(a_surface);
    const int stride = cairo_image_surface_get_stride(a_surface) / 4;
    auto* data = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(a_surface));
    const int bands = (height + kBandRows - 1) / kBandRows;
    if (bands <= 0 || width <= 0) {
        m_items.clear();
        return;
    }

    // Each band lists the pictures that reach into it, in adding order.
    m_bandStart.assign(static_cast<size_t>(bands) + 1, 0);
    auto span = [&](const Item& a_it, int& a_b0, int& a_b1) {
        if (a_it.x >= width || a_it.x + a_it.picture.width <= 0 || a_it.y >= height ||
            a_it.y + a_it.picture.height <= 0)
            return false;
        a_b0 = std::max(a_it.y, 0) / kBandRows;
        a_b1 = (std::min(a_it.y + a_it.picture.height, height) - 1) / kBandRows;
        return true;
    };
    for (const Item& it : m_items) {
        int b0, b1;
        if (span(it, b0, b1))
            for (int b = b0; b <= b1; ++b) ++m_bandStart[b + 1];
    }
    for (int b = 0; b < bands; ++b) m_bandStart[b + 1] += m_bandStart[b];
    m_byBand.resize(static_cast<size_t>(m_bandStart[bands]));
    std::vector<int> fill(m_bandStart.begin(), m_bandStart.end() - 1);
    for (int i = 0; i < static_cast<int>(m_items.size()); ++i) {
        int b0, b1;
        if (span(m_items[i], b0, b1))
            for (int b = b0; b <= b1; ++b) m_byBand[fill[b]++] = i;
    }

    for (int b = 0; b < bands; ++b) {
        const int bandTop = b * kBandRows, bandBottom = std::min(height, bandTop + kBandRows);
        for (int k = m_bandStart[b]; k < m_bandStart[b + 1]; ++k) {
            const Item& it = m_items[m_byBand[k]];
            const Picture& p = it.picture;
            const int y0 = std::max(bandTop, it.y), y1 = std::min(bandBottom, it.y + p.height);
            for (int y = y0; y < y1; ++y) {
                const int row = y - it.y;
                const auto [first, last] = (*p.rows)[row];
                const int x0 = std::max(it.x + first, 0), x1 = std::min(it.x + last, width);
                if (x0 >= x1) continue;
                OverRow(data + static_cast<size_t>(y) * stride + x0,
                        p.pixels + static_cast<size_t>(row) * p.stride + (x0 - it.x), x1 - x0);
            }
        }
    }
    cairo_surface_mark_dirty(a_surface);
    m_items.clear();
}

}  // namespace vesko::phone
