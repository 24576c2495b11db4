#pragma once

#include "platform/phone/map/MapTypes.h"

namespace vesko::phone {

// A point of the spherical Web Mercator world: 256 units across at zoom 0, x east from longitude -180, y
// south from latitude +85.05113.
struct WorldPoint {
    double x = 0;
    double y = 0;
};

// The projection the view draws with, and the camera's limits.
namespace MapProjection {

constexpr double kWorldSize = 256;
constexpr double kMaxLatitude = 85.05113;
constexpr float kMinZoom = 3;
constexpr float kMaxZoom = 20;
constexpr double kEarthRadius = 6378137;  // metres, the sphere of the projection

double ClampLatitude(double a_dLat);
// NaN reads as the lowest zoom.
float ClampZoom(float a_fZoom);
// Latitude clamped; longitude kept as it is (a point east of 180 lies past the world's right edge).
WorldPoint Project(LatLng a_at);
LatLng Unproject(WorldPoint a_at);
// World units to screen pixels at the zoom.
double Scale(double a_dZoom);
// Ground metres per screen pixel at the latitude.
double MetresPerPixel(double a_dLat, double a_dZoom);
// Great-circle distance in metres on the projection's sphere.
double Distance(LatLng a_a, LatLng a_b);

}  // namespace MapProjection

// Where the camera looks, as a mapping between the world and the pixels of a rectangle of the given size
// (pixels from its top-left corner, y down): the target lies in the middle.
class MapViewport {
public:
    MapViewport() = default;
    MapViewport(LatLng a_target, double a_dZoom, double a_dWidth, double a_dHeight);

    double width() const { return m_dWidth; }
    double height() const { return m_dHeight; }
    double zoom() const { return m_dZoom; }
    double scale() const { return m_dScale; }
    WorldPoint centre() const { return m_centre; }

    // Pixels of the rectangle, from its top-left corner.
    void ToPixel(WorldPoint a_at, double& a_x, double& a_y) const {
        a_x = (a_at.x - m_centre.x) * m_dScale + m_dWidth / 2;
        a_y = (a_at.y - m_centre.y) * m_dScale + m_dHeight / 2;
    }
    WorldPoint ToWorld(double a_x, double a_y) const;
    LatLng ToLatLng(double a_x, double a_y) const;
    // The south-west and north-east corners of the rectangle.
    LatLngBounds Region() const;

private:
    WorldPoint m_centre{};
    double m_dZoom = 0;
    double m_dScale = 1;
    double m_dWidth = 0;
    double m_dHeight = 0;
};

}  // namespace vesko::phone
