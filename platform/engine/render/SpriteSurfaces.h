#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/engine/media/Color.h"
#include "platform/engine/render/ScaledCopies.h"
#include "platform/engine/ui/Sprite.h"

typedef struct _cairo_surface cairo_surface_t;

namespace vesko::engine {

class RenderBands;

// Cairo surfaces of sprite pixels, made once per pixel block and dropped when the pixels go. A sprite under a
// colour tint uses a copy with the colour multiplied in, kept per colour. Pixel blocks of the same bytes (one
// picture loaded for several rows, as the default photo of every child without one) share one surface and
// their reduced copies: the surfaces are never written once made.
class SpriteSurfaces {
public:
    struct Entry {
        cairo_surface_t* surface = nullptr;  // owned by the cache
        bool uniform = false;                // every pixel the same: drawn as a plain fill of that colour
        Color32 first{};                     // the first pixel, straight
    };

    SpriteSurfaces();
    ~SpriteSurfaces();
    SpriteSurfaces(const SpriteSurfaces&) = delete;
    SpriteSurfaces& operator=(const SpriteSurfaces&) = delete;

    // None for a sprite without usable pixels.
    const Entry* Get(const PixelData* a_pixels, const std::shared_ptr<const PixelData>& a_owner);
    // False for pixels Get has no surface for; else whether every pixel is the same, and the first, as Get
    // would answer, without making the surface when there is none yet.
    bool Look(const PixelData* a_pixels, const std::shared_ptr<const PixelData>& a_owner, bool& a_bUniform,
              Color32& a_first) const;
    // The surface multiplied by the colour (alpha ignored).
    cairo_surface_t* Tinted(const PixelData* a_pixels, const std::shared_ptr<const PixelData>& a_owner,
                            Color32 a_rgb);
    // The (tinted) surface reduced to that size with an averaging filter, for sprites drawn much smaller than
    // their pixels: reducing once is far cheaper than filtering every frame. A few sizes are kept per sprite.
    // A large reduction is made in bands of rows on helper threads; each band samples the picture as the
    // whole would but for the rounding of its place (a channel differs by 1 at most, the same every time).
    cairo_surface_t* Reduced(const PixelData* a_pixels, const std::shared_ptr<const PixelData>& a_owner,
                             Color32 a_rgb, int a_nWidth, int a_nHeight);
    // A reduction a frame is about to ask Reduced for.
    struct Wanted {
        std::shared_ptr<const PixelData> owner;
        Color32 rgb;
        int width = 0, height = 0;
    };
    // Makes the wanted reductions of pictures that have none kept yet (one each), and the surfaces of those
    // pictures, several at once on the helper threads, each as Reduced would make it on its own (the same
    // pixels), and keeps them for the draws that follow. Large ones, which Reduced shares out in bands, are
    // left to it, as is a single one.
    void ReduceAhead(const std::vector<Wanted>& a_wanted);
    // Starts making, on a thread of its own, the surface of pixels that have none yet and, for an untinted
    // picture drawn well under its size, its copy reduced to that size, while the frame goes on to what it
    // draws first; the draw that needs them waits for them, or makes them itself when no thread has begun.
    // Each is made as the draw would make it (the same bytes). A large reduction is left to the draw, which
    // shares it out in bands; what was made for pixels that go before a draw takes it is dropped.
    void MakeSoon(const std::shared_ptr<const PixelData>& a_owner, Color32 a_rgb, int a_nWidth,
                  int a_nHeight);
    // Whether MakeSoon would begin anything for these pixels: they have no surface and none is being made.
    bool WantsSoon(const std::shared_ptr<const PixelData>& a_owner) const;
    // Made soon and not yet taken by a draw; and how many pictures took what was made soon.
    size_t soon() const;
    size_t takenSoon() const { return m_nTakenSoon; }
    // Whether Reduced answers a kept copy, its own or one of pixels of the same bytes, without reducing.
    bool HasReduced(const PixelData* a_pixels, const std::shared_ptr<const PixelData>& a_owner, Color32 a_rgb,
                    int a_nWidth, int a_nHeight) const;
    // Frees the surfaces of pixels nobody holds any more.
    void Sweep();
    // Makes the surface of these pixels now, on the calling thread (any), for a large picture whose first
    // draw should not pay for it; the cache that first draws them takes it over. Dropped with the pixels.
    static void Prepare(const std::shared_ptr<const PixelData>& a_pixels);
    size_t size() const { return m_entries.size(); }
    ScaledCopies& scaled() { return m_scaled; }
    // The helper threads large reductions and fills share, made on first use.
    RenderBands& bands();
    const ScaledCopies& scaled() const { return m_scaled; }

private:
    class Soon;
    struct ReducedCopy {
        uint32_t rgb;
        int width, height;
        cairo_surface_t* surface;
    };
    struct Slot {
        std::weak_ptr<const PixelData> owner;
        // Of a few of its pixels, for finding blocks of the same bytes; 0: not looked for.
        uint64_t sample = 0;
        Entry entry;
        std::unordered_map<uint32_t, cairo_surface_t*> tinted;
        std::vector<ReducedCopy> reduced;  // most recent last
    };
    Slot* Find(const PixelData* a_pixels, const std::shared_ptr<const PixelData>& a_owner);
    // Takes over what was made soon for these pixels, waiting for it or making it here (on the bands when
    // given and there are several).
    void Settle(const std::vector<const PixelData*>& a_pixels, RenderBands* a_bands);
    Slot* Insert(const PixelData* a_pixels, const std::shared_ptr<const PixelData>& a_owner,
                 cairo_surface_t* a_surface, bool a_bUniform, uint64_t a_nSample = 0);
    bool Holds(const PixelData* a_pixels, const std::shared_ptr<const PixelData>& a_owner) const;
    // A live slot (one the test lets through) of other pixels with the same bytes; none for pixels not looked
    // for (large ones).
    const Slot* Twin(const PixelData& a_pixels, uint64_t a_nSample,
                     const std::function<bool(const Slot&)>& a_bWanted = {}) const;
    // The copy of that colour and size kept by a live slot of other pixels with the same bytes.
    const ReducedCopy* TwinCopy(const PixelData& a_pixels, uint64_t a_nSample, uint32_t a_nRgb, int a_nWidth,
                                int a_nHeight) const;
    // The slot's entry goes with its surfaces and its place among the samples.
    void Erase(std::unordered_map<const PixelData*, Slot>::iterator a_it);
    static void Free(Slot& a_slot);
    static ReducedCopy* Kept(Slot& a_slot, uint32_t a_nRgb, int a_nWidth, int a_nHeight);
    static void Keep(Slot& a_slot, uint32_t a_nRgb, int a_nWidth, int a_nHeight, cairo_surface_t* a_surface);

    std::unordered_map<const PixelData*, Slot> m_entries;
    std::unordered_multimap<uint64_t, const PixelData*> m_samples;  // slots by sample
    ScaledCopies m_scaled;
    std::unique_ptr<RenderBands> m_bands;  // made on the first reduction or fill large enough to share
    std::unique_ptr<Soon> m_soon;  // made at the end of the first frame, or by the first picture made soon
    size_t m_nTakenSoon = 0;
};

}  // namespace vesko::engine
