#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/phone/map/MapTypes.h"

namespace vesko::engine {
class Object;
}

namespace vesko::phone {

class MapView;

// What tests and captures read of a map view, and the input they give it without a finger.
class MapViewProbe {
public:
    struct Marker {
        std::string id;
        LatLng position;
        std::string iconName;  // empty for a texture icon
        int textureWidth = 0;  // of a texture icon
        int textureHeight = 0;
        bool plainPin = false;  // drawn as the plain pin (no icon given, or a missing or empty one)
        float alpha = 1;
        IconAnchor anchor;
        IconAnchor infoWindowAnchor;
        std::string title;
        std::string snippet;
        float zIndex = 0;
        bool visible = true;
        bool drawable = true;
        bool draggable = false;
        bool flat = false;  // stored only: the view never tilts or rotates
    };
    struct Circle {
        std::string id;
        CircleOptions options;
        bool drawable = true;
    };
    struct Window {
        std::string markerId;
        std::string title;
        std::string snippet;
    };
    struct Switches {
        bool myLocation = false;
        bool myLocationButton = false;
        bool rotateGestures = true;
    };

    // Moves the camera as a finished gesture would: started (gesture), then idle, at the next frame.
    static void GestureMove(MapView& a_view, LatLng a_target, float a_fZoom);
    // Taps as a finger would; false when the marker is unknown or not shown, or no window is open.
    static bool TapMarker(MapView& a_view, const std::string& a_strId);
    static bool TapInfoWindow(MapView& a_view);
    // A tap at a point of the rectangle (pixels from its top-left corner).
    static void TapAt(MapView& a_view, double a_x, double a_y);

    static std::vector<Marker> Markers(const MapView& a_view);
    static std::vector<Circle> Circles(const MapView& a_view);
    static std::optional<Window> OpenWindow(const MapView& a_view);
    static Switches SwitchesOf(const MapView& a_view);
    static MapRect Rect(const MapView& a_view);
    static bool Visible(const MapView& a_view);
    static int Redraws(const MapView& a_view);
    // The view shows the base layer and has nothing left to draw.
    static bool Settled(const MapView& a_view);
    // Markers drawn into the view's scene since it was made (each drawing counts those in its picture).
    static int MarkersDrawn(const MapView& a_view);
    static int GridRebuilds(const MapView& a_view);
    // The view's own scene object (its canvas), none after dismissal.
    static engine::Object* Root(const MapView& a_view);
    // Where a position lies in the rectangle's pixels (top-left, y down) with the current camera.
    static void PixelOf(const MapView& a_view, LatLng a_at, double& a_x, double& a_y);
};

}  // namespace vesko::phone
