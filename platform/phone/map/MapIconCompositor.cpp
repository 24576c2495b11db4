/*
 * Blends many premultiplied icons into one 32-bit Cairo image by writing its pixels directly.
 * OpaqueRows finds the columns worth blending in a picture, PictureOf ties them to the pixels, Add
 * queues a picture with its position, and Draw paints the queue and empties it. Draw sorts the
 * queue into horizontal bands, then sends row spans through g_rowBlend, which is chosen for the
 * processor at startup. The vector blends have to give the same bytes as the plain one, or an
 * icon's colours would depend on the machine. Pixels and row tables are borrowed, so they must
 * stay alive from Add until Draw returns.
 */
#include "platform/phone/map/MapIconCompositor.h"

#include <cairo.h>

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif
#endif

namespace vesko::phone {

namespace {

// x * a / 255 rounded, per byte, as Cairo's pixel library computes it.
inline uint32_t MulByte(uint32_t a_x, uint32_t a_a) {
    // The half (0x80) rounds to nearest, and adding t >> 8 turns the division by 256 into one by
    // 255. For x = 200 and a = 127, t is 25528, t >> 8 is 99, and 25627 >> 8 gives 100, where the
    // exact quotient is 99.6.
    const uint32_t t = a_x * a_a + 0x80;
    return (t + (t >> 8)) >> 8;
}

// Works on the four bytes separately; alpha goes through the same formula as the colours. The
// source is premultiplied, so it is added as it stands and the destination alone is scaled, by 255
// minus the source's alpha.
inline uint32_t Over(uint32_t a_src, uint32_t a_dst) {
    const uint32_t ia = 255 - (a_src >> 24);
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t v = ((a_src >> shift) & 0xff) + MulByte((a_dst >> shift) & 0xff, ia);
        // Capped at 255, since a larger sum would carry into the next channel's bits.
        out |= std::min(v, 255u) << shift;
    }
    return out;
}

}  // namespace

// The status is checked before the type and format are asked for. Both accepted formats store a
// pixel in four bytes, which the uint32_t pointers and the stride / 4 in Draw depend on.
bool MapIconCompositor::CanDrawInto(cairo_surface_t* a_surface) {
    if (!a_surface || cairo_surface_status(a_surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(a_surface) != CAIRO_SURFACE_TYPE_IMAGE)
        return false;
    const cairo_format_t f = cairo_image_surface_get_format(a_surface);
    return f == CAIRO_FORMAT_RGB24 || f == CAIRO_FORMAT_ARGB32;
}

// Expects a surface with 32-bit pixels and does not test for it. A pixel counts as transparent
// when all four of its bytes are zero, which premultiplied data gives for alpha 0.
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
        // Rows without a visible pixel skip the widening and end up with first equal to last, a
        // span of no pixels.
        if (last > first) {
            // Widened over transparent pixels, which blend to nothing, to whole groups of four where the
            // picture is wide enough, so that the vector blend has no pixel-by-pixel tail.
            const int wide = std::min(w, (last - first + 3) & ~3);
            // Grows to the right first; what does not fit there is taken from the left. In a row
            // 10 wide with visible columns [7, 9), wide is 4, last becomes 10 and first 6.
            last = std::min(w, first + wide);
            first = last - wide;
        }
        rows[y] = {static_cast<int16_t>(first), static_cast<int16_t>(last)};
    }
    return rows;
}

// Copies no pixels: the result points into the surface and at a_rows itself, so a temporary must
// not be passed for the rows.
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

// Pictures that fail these tests are dropped silently. The row count has to equal the height
// because Draw indexes the table by picture row without checking again. Positions outside the
// surface are accepted here and sorted out in Draw.
void MapIconCompositor::Add(const Picture& a_picture, int a_x, int a_y) {
    if (!a_picture.pixels || a_picture.width <= 0 || a_picture.height <= 0 || !a_picture.rows ||
        a_picture.rows->size() != static_cast<size_t>(a_picture.height))
        return;
    m_items.push_back({a_picture, a_x, a_y});
}

void MapIconCompositor::OverRowPlain(uint32_t* a_dst, const uint32_t* a_src, int a_n) {
    for (int i = 0; i < a_n; ++i) a_dst[i] = Over(a_src[i], a_dst[i]);
}

#if defined(__SSE2__)
namespace {

// Four pixels, with the pixel library's rounding: d * (255 - a) / 255 added to s with saturation.
inline __m128i Over4(__m128i a_s, __m128i a_d) {
    // Bytes are widened to 16-bit words, two pixels per half, because a product of two bytes needs
    // 16 bits: at most 255 * 255 + 0x80 = 65153, so the saturating add does not clip. XOR with
    // 0xff gives 255 - a for a byte value. The high half of a multiplication by 0x101 equals (t +
    // (t >> 8)) >> 8, so it matches MulByte: 25528 * 257 >> 16 is 100.
    const __m128i zero = _mm_setzero_si128();
    const __m128i x80 = _mm_set1_epi16(0x80), x101 = _mm_set1_epi16(0x101), xff = _mm_set1_epi16(0xff);
    const __m128i sLo = _mm_unpacklo_epi8(a_s, zero), sHi = _mm_unpackhi_epi8(a_s, zero);
    const __m128i aLo =
        _mm_shufflehi_epi16(_mm_shufflelo_epi16(sLo, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    const __m128i aHi =
        _mm_shufflehi_epi16(_mm_shufflelo_epi16(sHi, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    const __m128i dLo = _mm_unpacklo_epi8(a_d, zero), dHi = _mm_unpackhi_epi8(a_d, zero);
    const __m128i mLo =
        _mm_mulhi_epu16(_mm_adds_epu16(_mm_mullo_epi16(dLo, _mm_xor_si128(aLo, xff)), x80), x101);
    const __m128i mHi =
        _mm_mulhi_epu16(_mm_adds_epu16(_mm_mullo_epi16(dHi, _mm_xor_si128(aHi, xff)), x80), x101);
    return _mm_adds_epu8(a_s, _mm_packus_epi16(mLo, mHi));
}

inline void OverRowSse2(uint32_t* a_dst, const uint32_t* a_src, int a_n) {
    int i = 0;
    for (; i + 4 <= a_n; i += 4) {
        // Unaligned loads and stores, as a span may begin at any column.
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a_src + i));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a_dst + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(a_dst + i), Over4(s, d));
    }
    // Takes the one to three pixels left over, for instance from a span cut at the surface's side.
    for (; i < a_n; ++i) a_dst[i] = Over(a_src[i], a_dst[i]);
}

#if defined(__GNUC__) && defined(__x86_64__)
#define VESKO_MAP_AVX2 1
// Eight pixels at a time where the processor has the wider registers; the same arithmetic per lane.
__attribute__((target("avx2"))) void OverRowAvx2(uint32_t* a_dst, const uint32_t* a_src, int a_n) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i x80 = _mm256_set1_epi16(0x80), x101 = _mm256_set1_epi16(0x101),
                  xff = _mm256_set1_epi16(0xff);
    int i = 0;
    // Each pixel's alpha as two-byte words, picked straight from the source bytes.
    const __m256i alphaLo = _mm256_setr_epi8(3, -1, 3, -1, 3, -1, 3, -1, 7, -1, 7, -1, 7, -1, 7, -1, 3, -1, 3,
                                             -1, 3, -1, 3, -1, 7, -1, 7, -1, 7, -1, 7, -1);
    // Adds 8 to the low byte of each word, so 3 and 7 become 11 and 15, the alphas of the upper
    // two pixels in a lane. The high bytes stay -1, which makes the shuffle write zero there.
    const __m256i alphaHi = _mm256_add_epi8(alphaLo, _mm256_set1_epi16(8));
    for (; i + 8 <= a_n; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a_src + i));
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a_dst + i));
        const __m256i iaLo = _mm256_xor_si256(_mm256_shuffle_epi8(s, alphaLo), xff);
        const __m256i iaHi = _mm256_xor_si256(_mm256_shuffle_epi8(s, alphaHi), xff);
        // Unpacking and packing both work within 128-bit lanes, so the pixels come out in their
        // original order without a permute.
        const __m256i dLo = _mm256_unpacklo_epi8(d, zero), dHi = _mm256_unpackhi_epi8(d, zero);
        const __m256i mLo = _mm256_mulhi_epu16(_mm256_adds_epu16(_mm256_mullo_epi16(dLo, iaLo), x80), x101);
        const __m256i mHi = _mm256_mulhi_epu16(_mm256_adds_epu16(_mm256_mullo_epi16(dHi, iaHi), x80), x101);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(a_dst + i),
                            _mm256_adds_epu8(s, _mm256_packus_epi16(mLo, mHi)));
    }
    // Up to seven pixels remain: the narrower blend takes a group of four if there is one, then
    // single pixels.
    OverRowSse2(a_dst + i, a_src + i, a_n - i);
}
#endif

}  // namespace
#endif

namespace {
using RowBlend = void (*)(uint32_t*, const uint32_t*, int);
RowBlend PickRowBlend() {
#if defined(VESKO_MAP_AVX2)
    // The AVX2 function is compiled for that instruction set by its own attribute, so it must not
    // be called before this test has passed.
    if (__builtin_cpu_supports("avx2")) return &OverRowAvx2;
#endif
#if defined(__SSE2__)
    return [](uint32_t* a_dst, const uint32_t* a_src, int a_n) { OverRowSse2(a_dst, a_src, a_n); };
#else
    return &MapIconCompositor::OverRowPlain;
#endif
}
// Set during static initialisation, so OverRow and Draw must not be called from another file's
// static initialiser.
const RowBlend g_rowBlend = PickRowBlend();
}  // namespace

void MapIconCompositor::OverRow(uint32_t* a_dst, const uint32_t* a_src, int a_n) {
    g_rowBlend(a_dst, a_src, a_n);
}

void MapIconCompositor::Draw(cairo_surface_t* a_surface) {
    if (m_items.empty()) return;
    // An unsuitable surface still empties the queue; otherwise its borrowed pointers would be
    // carried into a later frame.
    if (!CanDrawInto(a_surface)) {
        m_items.clear();
        return;
    }
    cairo_surface_flush(a_surface);
    const int width = cairo_image_surface_get_width(a_surface),
              height = cairo_image_surface_get_height(a_surface);
    const int stride = cairo_image_surface_get_stride(a_surface) / 4;
    auto* data = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(a_surface));
    // Rounded up so that a short last band counts: a height of 130 gives 3 bands of 64, 64 and 2
    // rows.
    const int bands = (height + kBandRows - 1) / kBandRows;
    if (bands <= 0 || width <= 0) {
        m_items.clear();
        return;
    }

    // Each band lists the pictures that reach into it, in adding order.
    m_bandStart.assign(static_cast<size_t>(bands) + 1, 0);
    // Finds the first and last band a picture touches, or returns false and leaves both unset when
    // it lies wholly outside. With y = -10 and a height of 100 on a tall surface, rows 0 to 89 are
    // visible, so the bands are 0 and 1.
    auto span = [&](const Item& a_it, int& a_b0, int& a_b1) {
        if (a_it.x >= width || a_it.x + a_it.picture.width <= 0 || a_it.y >= height ||
            a_it.y + a_it.picture.height <= 0)
            return false;
        a_b0 = std::max(a_it.y, 0) / kBandRows;
        a_b1 = (std::min(a_it.y + a_it.picture.height, height) - 1) / kBandRows;
        return true;
    };
    // A counting sort: counts go in one slot late, so that the running sum turns them into start
    // offsets. If picture 0 reaches bands 0 and 1 and picture 1 only band 1, the counts 0, 1, 2
    // become the starts 0, 1, 3, and m_byBand holds 0, 0, 1.
    for (const Item& it : m_items) {
        int b0, b1;
        if (span(it, b0, b1))
            for (int b = b0; b <= b1; ++b) ++m_bandStart[b + 1];
    }
    for (int b = 0; b < bands; ++b) m_bandStart[b + 1] += m_bandStart[b];
    m_byBand.resize(static_cast<size_t>(m_bandStart[bands]));
    // A write position per band, kept apart because m_bandStart is still needed for reading. Going
    // through the items in index order keeps later pictures on top within a band.
    std::vector<int> fill(m_bandStart.begin(), m_bandStart.end() - 1);
    for (int i = 0; i < static_cast<int>(m_items.size()); ++i) {
        int b0, b1;
        if (span(m_items[i], b0, b1))
            for (int b = b0; b <= b1; ++b) m_byBand[fill[b]++] = i;
    }

    // Bands cover separate rows and the item lists are just read here, so bands can be drawn in
    // parallel without locks. Within a band the order of the list must be kept.
    auto drawBand = [&](int b) {
        const int bandTop = b * kBandRows, bandBottom = std::min(height, bandTop + kBandRows);
        for (int k = m_bandStart[b]; k < m_bandStart[b + 1]; ++k) {
            const Item& it = m_items[m_byBand[k]];
            const Picture& p = it.picture;
            const int y0 = std::max(bandTop, it.y), y1 = std::min(bandBottom, it.y + p.height);
            const auto* rows = p.rows->data();
            uint32_t* dst = data + static_cast<size_t>(y0) * stride;  // the row; columns from it.x
            const uint32_t* src = p.pixels + static_cast<size_t>(y0 - it.y) * p.stride;
            if (it.x >= 0 && it.x + p.width <= width) {
                for (int y = y0; y < y1; ++y, dst += stride, src += p.stride) {
                    const auto [first, last] = rows[y - it.y];
                    g_rowBlend(dst + it.x + first, src + first, last - first);
                }
                continue;
            }
            // Cut at a side: the columns inside, still in whole groups where the picture allows.
            const int lo = std::max(0, -it.x), hi = std::min(p.width, width - it.x);
            for (int y = y0; y < y1; ++y, dst += stride, src += p.stride) {
                const auto [first, last] = rows[y - it.y];
                const int x0 = std::max<int>(first, lo), x1 = std::min<int>(last, hi);
                if (x0 < x1) g_rowBlend(dst + it.x + x0, src + x0, x1 - x0);
            }
        }
    };
    // Thousands of pictures are shared out by bands; a few are drawn here.
    if (m_items.size() >= kShareFrom)
        m_workers.Run(bands, drawBand);
    else
        for (int b = 0; b < bands; ++b) drawBand(b);
    // Tells Cairo that the pixels changed behind its back. It has to come after the last band is
    // written, so the code relies on Run returning once all bands are done.
    cairo_surface_mark_dirty(a_surface);
    m_items.clear();
}

}  // namespace vesko::phone
