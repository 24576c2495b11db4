#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/engine/media/Color.h"

namespace vesko::engine {
class Object;
class Texture2D;
}  // namespace vesko::engine

namespace vesko::phone {

class MapIconImage;

// Degrees; latitude north, longitude east.
struct LatLng {
    double lat = 0;
    double lng = 0;
    bool finite() const;
    friend bool operator==(const LatLng&, const LatLng&) = default;
};

// The south-west and north-east corners of what the view shows.
struct LatLngBounds {
    LatLng southwest;
    LatLng northeast;
    // Borders included.
    bool Contains(LatLng a_at) const {
        return southwest.lat <= a_at.lat && a_at.lat <= northeast.lat && southwest.lng <= a_at.lng &&
               a_at.lng <= northeast.lng;
    }
};

// Tilt and bearing are kept as given; the view draws straight down, north up.
struct CameraPosition {
    LatLng target;
    float zoom = 14;
    float tilt = 0;
    float bearing = 0;
};

// Screen pixels measured from the top-left corner of the screen.
struct MapRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
    friend bool operator==(const MapRect&, const MapRect&) = default;
};

struct MapViewOptions {
    std::string mapType = "normal";
    CameraPosition camera;
    // The object of the screen that made the view: the view draws just above that screen's canvas, lives no
    // longer than it and is hidden with it. None: the view is a root of its own above the screens.
    engine::Object* owner = nullptr;
};

// Why the camera started to move.
enum class CameraMoveReason { Gesture = 1, ViewAnimation = 2, Application = 3 };

struct CircleOptions {
    LatLng center;
    double radiusMetres = 0;
    float strokeWidth = 0;  // pixels
    engine::Color32 strokeColor{0, 0, 0, 255};
    // None: the view's default fill.
    std::optional<engine::Color32> fill;
};

// A marker's picture: a packaged image by file name ("hospital_marker_1.png", looked up under the packaged
// map images), or a texture whose pixels are copied in when the marker is made, or a texture with its
// picture made ahead (MapIcons::Prepare, on a worker), which is drawn as it is.
struct MarkerIcon {
    std::string name;
    std::shared_ptr<const engine::Texture2D> texture;
    std::shared_ptr<const MapIconImage> prepared;
    static MarkerIcon FromFile(std::string a_strName) { return {std::move(a_strName), nullptr, nullptr}; }
    static MarkerIcon FromTexture(std::shared_ptr<const engine::Texture2D> a_texture) {
        return {{}, std::move(a_texture), nullptr};
    }
    static MarkerIcon FromPrepared(std::shared_ptr<const engine::Texture2D> a_texture,
                                   std::shared_ptr<const MapIconImage> a_image) {
        return {{}, std::move(a_texture), std::move(a_image)};
    }
};

// A point of an icon as fractions of its size from its top-left corner.
struct IconAnchor {
    float u = 0.5f;
    float v = 1.0f;
    friend bool operator==(const IconAnchor&, const IconAnchor&) = default;
};

struct MarkerOptions {
    LatLng position;
    MarkerIcon icon;
    float alpha = 1;
    // Unset: the bottom middle, (0.5, 1.0).
    std::optional<IconAnchor> anchor;
    IconAnchor infoWindowAnchor{0.5f, 0.0f};
    // A drag that starts on the marker moves it instead of panning.
    bool draggable = false;
    // Kept only: the view draws straight down, so a flat icon looks like any other.
    bool flat = false;
    std::string title;
    std::string snippet;
    bool visible = true;
    float zIndex = 0;
};

}  // namespace vesko::phone
