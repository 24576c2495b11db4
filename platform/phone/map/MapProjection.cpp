/*
 * Converts between degrees, the square Mercator world and a viewport's pixels. Project and
 * Unproject are inverses within the clamped latitudes, and MapViewport combines them with a scale
 * of two to the zoom, so that one zoom step doubles the pixels per world unit.
 */
#include "platform/phone/map/MapProjection.h"

#include <algorithm>
#include <cmath>

namespace vesko::phone {

bool LatLng::finite() const { return std::isfinite(lat) && std::isfinite(lng); }

namespace MapProjection {

namespace {
constexpr double kPi = 3.14159265358979323846;
double Radians(double a_d) { return a_d * kPi / 180; }
}  // namespace

double ClampLatitude(double a_dLat) { return std::clamp(a_dLat, -kMaxLatitude, kMaxLatitude); }

float ClampZoom(float a_fZoom) {
    // Clamp would let a NaN through, since its comparisons are false.
    if (std::isnan(a_fZoom)) return kMinZoom;
    return std::clamp(a_fZoom, kMinZoom, kMaxZoom);
}

WorldPoint Project(LatLng a_at) {
    // The clamp keeps the sine away from 1 and -1, where the logarithm below is infinite. Latitude
    // 0, longitude 0 gives the middle, (128, 128).
    const double s = std::sin(Radians(ClampLatitude(a_at.lat)));
    return {kWorldSize * (a_at.lng + 180) / 360,
            kWorldSize * (0.5 - std::log((1 + s) / (1 - s)) / (4 * kPi))};
}

LatLng Unproject(WorldPoint a_at) {
    const double n = kPi * (1 - 2 * a_at.y / kWorldSize);
    return {std::atan(std::sinh(n)) * 180 / kPi, a_at.x / kWorldSize * 360 - 180};
}

double Scale(double a_dZoom) { return std::exp2(a_dZoom); }

double MetresPerPixel(double a_dLat, double a_dZoom) {
    return std::cos(Radians(ClampLatitude(a_dLat))) * 2 * kPi * kEarthRadius / (kWorldSize * Scale(a_dZoom));
}

double Distance(LatLng a_a, LatLng a_b) {
    const double dLat = Radians(a_b.lat - a_a.lat), dLng = Radians(a_b.lng - a_a.lng);
    const double h = std::sin(dLat / 2) * std::sin(dLat / 2) + std::cos(Radians(a_a.lat)) *
                                                                   std::cos(Radians(a_b.lat)) *
                                                                   std::sin(dLng / 2) * std::sin(dLng / 2);
    // Rounding can lift the root just above 1 for opposite points, and asin would then give NaN.
    return 2 * kEarthRadius * std::asin(std::min(1.0, std::sqrt(h)));
}

}  // namespace MapProjection

MapViewport::MapViewport(LatLng a_target, double a_dZoom, double a_dWidth, double a_dHeight)
    : m_centre(MapProjection::Project(a_target)),
      m_dZoom(a_dZoom),
      m_dScale(MapProjection::Scale(a_dZoom)),
      m_dWidth(a_dWidth),
      m_dHeight(a_dHeight) {}

WorldPoint MapViewport::ToWorld(double a_x, double a_y) const {
    return {m_centre.x + (a_x - m_dWidth / 2) / m_dScale, m_centre.y + (a_y - m_dHeight / 2) / m_dScale};
}

LatLng MapViewport::ToLatLng(double a_x, double a_y) const {
    return MapProjection::Unproject(ToWorld(a_x, a_y));
}

// Pixel y grows downwards, so the bottom left corner is the south-west and the top right the
// north-east.
LatLngBounds MapViewport::Region() const { return {ToLatLng(0, m_dHeight), ToLatLng(m_dWidth, 0)}; }

}  // namespace vesko::phone
