#pragma once

#include <optional>

#include "platform/engine/Math.h"
#include "platform/engine/ui/UiTypes.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace vesko::engine {

// What a painted graphic drew last, kept in device pixels, so that a frame that changed nothing of the
// graphic only copies it. Drawn again when the owner asks, or when the graphic's rectangle or its scale on
// the device changed. A copy starts empty (the picture belongs to one graphic); a move hands the drawn
// picture over, so that one drawn elsewhere can take the place of the kept one. One thread at a time.
class DevicePicture {
public:
    // An opaque picture needs no clearing and copies faster.
    explicit DevicePicture(bool a_bOpaque = false) : m_bOpaque(a_bOpaque) {}
    DevicePicture(const DevicePicture& a_other) : m_bOpaque(a_other.m_bOpaque) {}
    DevicePicture& operator=(const DevicePicture&) = delete;
    DevicePicture(DevicePicture&& a_other) noexcept;
    DevicePicture& operator=(DevicePicture&& a_other) noexcept;
    ~DevicePicture();

    // The context's scale from local to device space; none when it rotates or flattens the graphic, which a
    // picture in device pixels cannot serve.
    static std::optional<Vec2> DeviceScale(cairo_t* a_cr);

    // Whether the picture must be drawn again for the rectangle at that scale.
    bool Stale(Vec2 a_scale, Rect a_rect) const;
    // A context on the picture, cleared, sized to the rectangle at that scale, in device pixels with (0, 0)
    // at the rectangle's corner the frame shows upper left. The caller draws and destroys it.
    cairo_t* Begin(Vec2 a_scale, Rect a_rect);
    int width() const;
    int height() const;
    // What was drawn, in device pixels; none before the first Begin.
    cairo_surface_t* surface() const { return m_surface; }
    // Copies the picture over the rectangle in the graphic's local space.
    void Blit(cairo_t* a_cr, Rect a_rect, float a_fAlpha) const;

    // The device position of the rectangle's corner that the frame shows upper left, in local space.
    static Vec2 UpperLeft(Vec2 a_scale, Rect a_rect) {
        return {a_scale.x > 0 ? a_rect.x : a_rect.xMax(), a_scale.y < 0 ? a_rect.yMax() : a_rect.y};
    }

private:
    bool m_bOpaque;
    cairo_surface_t* m_surface = nullptr;
    Rect m_rect{};
    Vec2 m_scale{};
};

}  // namespace vesko::engine
