/*
 * Keeps a decoded picture as a Cairo image surface and shrinks it to the size it is shown at. Take
 * converts the pixels, NoteShown collects the largest size from each place the picture appears,
 * and FitToShown then swaps the surface for a smaller one from ShrinkSurface. All NoteShown calls
 * should come before FitToShown, since lost detail comes back only through another Take. The
 * object owns one reference to its surface, which Clear releases.
 */
#include "platform/engine/ui/web/WebPicture.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace vesko::engine {

// The source is left without a surface, so its destructor releases nothing; its sizes and ready
// flag stay.
WebPicture::WebPicture(WebPicture&& a_other) noexcept
    : ready(a_other.ready),
      width(a_other.width),
      height(a_other.height),
      shownWidth(a_other.shownWidth),
      shownHeight(a_other.shownHeight),
      m_surface(std::exchange(a_other.m_surface, nullptr)) {}

WebPicture& WebPicture::operator=(WebPicture&& a_other) noexcept {
    // Moving onto itself would otherwise destroy the surface in Clear before taking it over.
    if (this != &a_other) {
        Clear();
        ready = a_other.ready;
        width = a_other.width;
        height = a_other.height;
        shownWidth = a_other.shownWidth;
        shownHeight = a_other.shownHeight;
        m_surface = std::exchange(a_other.m_surface, nullptr);
    }
    return *this;
}

WebPicture::~WebPicture() { Clear(); }

// Touches the surface alone: FitToShown relies on the sizes staying. The null makes a second call
// harmless.
void WebPicture::Clear() {
    if (m_surface) cairo_surface_destroy(m_surface);
    m_surface = nullptr;
}

int WebPicture::surfaceWidth() const { return m_surface ? cairo_image_surface_get_width(m_surface) : 0; }
int WebPicture::surfaceHeight() const { return m_surface ? cairo_image_surface_get_height(m_surface) : 0; }

bool WebPicture::Take(const PixelData& a_pixels) {
    Clear();
    // The signs are tested first, as a negative size would turn huge in the cast; the cast makes
    // the product size_t instead of int.
    if (a_pixels.width <= 0 || a_pixels.height <= 0 ||
        a_pixels.rgba.size() < static_cast<size_t>(a_pixels.width) * a_pixels.height * 4)
        return false;
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, a_pixels.width, a_pixels.height);
    // Cairo reports failure through an error surface, not a null pointer, and that one is released
    // too.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return false;
    }
    // Cairo requires a flush before its pixels are touched directly and a dirty mark afterwards.
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < a_pixels.height; ++y) {
        // Cairo may pad its rows, so they are found by stride; the input rows are packed at four
        // bytes a pixel.
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
        const uint8_t* in = a_pixels.rgba.data() + static_cast<size_t>(y) * a_pixels.width * 4;
        for (int x = 0; x < a_pixels.width; ++x, in += 4) {
            const uint32_t a = in[3];
            // Premultiplies as Cairo expects: red 200 at alpha 128 gives 200 * 128 / 255 = 100.
            // Rounding down keeps each colour at or below alpha.
            const uint32_t r = in[0] * a / 255, g = in[1] * a / 255, b = in[2] * a / 255;
            row[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    cairo_surface_mark_dirty(surface);
    m_surface = surface;
    width = a_pixels.width;
    height = a_pixels.height;
    return true;
}

void WebPicture::NoteShown(double a_fWidth, double a_fHeight) {
    // Written as negations so that NaN is rejected along with zero and negative sizes.
    if (!(a_fWidth > 0) || !(a_fHeight > 0)) return;
    // Rounds up, so 120.2 needs 121 pixels, and caps the value before the cast to int.
    const auto side = [](double a_f) { return static_cast<int>(std::min(std::ceil(a_f), 1e6)); };
    // Each side grows by itself: 100 by 20 and then 50 by 40 leaves 100 by 40.
    shownWidth = std::max(shownWidth, side(a_fWidth));
    shownHeight = std::max(shownHeight, side(a_fHeight));
}

bool WebPicture::FitToShown() {
    if (!m_surface || shownWidth <= 0 || shownHeight <= 0) return false;
    // A surface of 800 by 600 shown at 400 by 900 becomes 400 by 600; no side grows.
    const int w = std::min(shownWidth, surfaceWidth()), h = std::min(shownHeight, surfaceHeight());
    if (w == surfaceWidth() && h == surfaceHeight()) return false;
    cairo_surface_t* smaller = ShrinkSurface(m_surface, w, h);
    if (!smaller) return false;
    // Released only once the smaller copy exists, so a failure keeps the old picture.
    Clear();
    m_surface = smaller;
    return true;
}

// Returns null for an empty or larger target or when no surface can be made; otherwise the caller
// owns the result.
cairo_surface_t* ShrinkSurface(cairo_surface_t* a_source, int a_nWidth, int a_nHeight) {
    const int sw = cairo_image_surface_get_width(a_source), sh = cairo_image_surface_get_height(a_source);
    if (a_nWidth <= 0 || a_nHeight <= 0 || a_nWidth > sw || a_nHeight > sh) return nullptr;
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, a_nWidth, a_nHeight);
    if (cairo_surface_status(out) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(out);
        return nullptr;
    }
    cairo_surface_flush(a_source);
    cairo_surface_flush(out);
    const unsigned char* in = cairo_image_surface_get_data(a_source);
    const int inStride = cairo_image_surface_get_stride(a_source);
    unsigned char* data = cairo_image_surface_get_data(out);
    const int outStride = cairo_image_surface_get_stride(out);
    // Each target pixel is the mean of the source pixels its box covers, one row of sums at a time.
    std::vector<uint64_t> sums(static_cast<size_t>(a_nWidth) * 4);
    // The target column of each source column. For 5 columns into 2 that is 0, 0, 0, 1, 1.
    std::vector<int> columnOf(static_cast<size_t>(sw));
    for (int x = 0; x < sw; ++x)
        columnOf[static_cast<size_t>(x)] = static_cast<int>(static_cast<int64_t>(x) * a_nWidth / sw);
    for (int ty = 0; ty < a_nHeight; ++ty) {
        // The boxes share no rows and leave none out: 5 rows into 2 gives rows 0 to 1 and 2 to 4.
        const int y0 = static_cast<int>(static_cast<int64_t>(ty) * sh / a_nHeight);
        const int y1 = std::max(y0 + 1, static_cast<int>(static_cast<int64_t>(ty + 1) * sh / a_nHeight));
        std::fill(sums.begin(), sums.end(), 0);
        for (int y = y0; y < y1; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(in + static_cast<size_t>(y) * inStride);
            for (int x = 0; x < sw; ++x) {
                uint64_t* s = &sums[static_cast<size_t>(columnOf[static_cast<size_t>(x)]) * 4];
                const uint32_t p = row[x];
                s[0] += p >> 24, s[1] += (p >> 16) & 0xFF, s[2] += (p >> 8) & 0xFF, s[3] += p & 0xFF;
            }
        }
        auto* target = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(ty) * outStride);
        for (int tx = 0; tx < a_nWidth; ++tx) {
            // Rounds up to match columnOf: 5 columns into 2 gives 0 to 3 and 3 to 5, the same
            // three and two columns. A mismatch would divide the sums by a wrong count.
            const int x0 = static_cast<int>((static_cast<int64_t>(tx) * sw + a_nWidth - 1) / a_nWidth);
            const int x1 = static_cast<int>((static_cast<int64_t>(tx + 1) * sw + a_nWidth - 1) / a_nWidth);
            const uint64_t n = static_cast<uint64_t>(std::max(1, x1 - x0)) * static_cast<uint64_t>(y1 - y0);
            const uint64_t* s = &sums[static_cast<size_t>(tx) * 4];
            // Adding half the count rounds to the nearest value: a sum of 10 over 4 pixels gives
            // 3.
            const auto mean = [&](int a_i) { return static_cast<uint32_t>((s[a_i] + n / 2) / n); };
            target[tx] = mean(0) << 24 | mean(1) << 16 | mean(2) << 8 | mean(3);
        }
    }
    cairo_surface_mark_dirty(out);
    return out;
}

}  // namespace vesko::engine
