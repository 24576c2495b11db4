#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "platform/engine/media/Color.h"
#include "platform/engine/ui/Sprite.h"

typedef struct _cairo_surface cairo_surface_t;

namespace vesko::engine {

// Cairo surfaces of sprite pixels, made once per pixel block and dropped when the pixels go. A sprite whose
// pixels are all white (icons, shapes meant to be tinted) is drawn as a mask of the tint colour; other
// sprites under a colour tint use a tinted copy, kept per colour.
class SpriteSurfaces {
public:
    struct Entry {
        cairo_surface_t* surface = nullptr;  // owned by the cache
        bool white = false;
    };

    SpriteSurfaces() = default;
    ~SpriteSurfaces();
    SpriteSurfaces(const SpriteSurfaces&) = delete;
    SpriteSurfaces& operator=(const SpriteSurfaces&) = delete;

    // None for a sprite without usable pixels.
    const Entry* Get(const PixelData* a_pixels, const std::shared_ptr<const PixelData>& a_owner);
    // The surface multiplied by the colour (alpha ignored).
    cairo_surface_t* Tinted(const PixelData* a_pixels, const std::shared_ptr<const PixelData>& a_owner,
                            Color32 a_rgb);
    // Frees the surfaces of pixels nobody holds any more.
    void Sweep();
    size_t size() const { return m_entries.size(); }

private:
    struct Slot {
        std::weak_ptr<const PixelData> owner;
        Entry entry;
        std::unordered_map<uint32_t, cairo_surface_t*> tinted;
    };
    Slot* Find(const PixelData* a_pixels, const std::shared_ptr<const PixelData>& a_owner);
    static void Free(Slot& a_slot);

    std::unordered_map<const PixelData*, Slot> m_entries;
};

}  // namespace vesko::engine
