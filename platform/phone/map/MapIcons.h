#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/media/Color.h"
#include "platform/phone/map/MapIconCompositor.h"

typedef struct _cairo_surface cairo_surface_t;

namespace vesko::engine {
class Resources;
class Texture2D;
}  // namespace vesko::engine

namespace vesko::phone {

// A marker's picture, ready to draw (premultiplied, rows from the top).
class MapIconImage {
public:
    MapIconImage(cairo_surface_t* a_surface, std::string a_strName, bool a_bPlain);
    ~MapIconImage();
    MapIconImage(const MapIconImage&) = delete;
    MapIconImage& operator=(const MapIconImage&) = delete;

    cairo_surface_t* surface() const { return m_surface; }
    // The picture with the opacity multiplied in (kept per opacity step), so that drawing is a plain copy.
    cairo_surface_t* WithAlpha(float a_fAlpha) const;
    // The same picture for the compositor.
    MapIconCompositor::Picture PictureWithAlpha(float a_fAlpha) const;
    int width() const { return m_nWidth; }
    int height() const { return m_nHeight; }
    const std::string& name() const { return m_strName; }
    // The plain pin that stands in for a missing or empty picture.
    bool plain() const { return m_bPlain; }

private:
    cairo_surface_t* m_surface;
    std::string m_strName;
    bool m_bPlain;
    int m_nWidth = 0;
    int m_nHeight = 0;
    struct Faded {
        cairo_surface_t* surface;
        std::vector<std::pair<int16_t, int16_t>> rows;
    };
    // By opacity step; 255 is the picture itself.
    const Faded& FadedCopy(float a_fAlpha) const;
    mutable std::map<int, Faded> m_faded;
};

// The pictures of one view's markers: packaged images by file name, loaded once and shared by the markers
// that name them, and copies of textures.
class MapIcons {
public:
    // Packaged map images live under this assets folder.
    static constexpr const char* kFolder = "Images/Map/";

    // A missing or broken file answers the plain pin and logs once per name.
    std::shared_ptr<const MapIconImage> ByName(const engine::Resources* a_resources,
                                               const std::string& a_strName);
    // The texture's pixels copied; an empty or unreadable texture answers the plain pin with a log line.
    std::shared_ptr<const MapIconImage> FromTexture(const engine::Texture2D* a_texture);
    // The picture FromTexture makes, with its copy at that opacity made too, so that neither is made while
    // a frame draws. Any thread, for a texture no other thread touches; none for an empty or unreadable
    // texture (nothing is logged off the main thread).
    static std::shared_ptr<const MapIconImage> Prepare(const engine::Texture2D& a_texture, float a_fAlpha);
    std::shared_ptr<const MapIconImage> Plain();

private:
    std::map<std::string, std::shared_ptr<const MapIconImage>> m_byName;
    std::shared_ptr<const MapIconImage> m_plain;
    std::set<std::string> m_logged;
};

}  // namespace vesko::phone
