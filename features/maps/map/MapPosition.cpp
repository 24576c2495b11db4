/*
 * Turns coordinate texts into a position, or none if either half fails, so no caller gets half a
 * position. RowPosition only fetches the two members; PositionOf makes the decision for both entry
 * points.
 */
#include "features/maps/map/MapPosition.h"

#include <cmath>
#include <string>

#include "app/core/model/ServerValue.h"
#include "framework/core/data/HString.h"

namespace vesko::maps {

namespace {

std::optional<double> Within(std::string_view a_strText, double a_dLimit) {
    const std::optional<double> value = HString::TryParseDouble(a_strText, false);
    // The finite test is needed because NaN compares false with the limit and would pass; the
    // limit itself is accepted, so 90 is a valid latitude.
    if (!value || !std::isfinite(*value) || std::fabs(*value) > a_dLimit) return std::nullopt;
    return value;
}

}  // namespace

std::optional<phone::LatLng> PositionOf(std::string_view a_strLat, std::string_view a_strLng) {
    const std::optional<double> lat = Within(a_strLat, 90);
    const std::optional<double> lng = Within(a_strLng, 180);
    if (!lat || !lng) return std::nullopt;
    return phone::LatLng{*lat, *lng};
}

std::optional<phone::LatLng> RowPosition(const HKeyValueDataNode& a_row, std::string_view a_strLatKey,
                                         std::string_view a_strLngKey) {
    const std::optional<std::string> lat = ServerValue(a_row, a_strLatKey);
    const std::optional<std::string> lng = ServerValue(a_row, a_strLngKey);
    if (!lat || !lng) return std::nullopt;
    return PositionOf(*lat, *lng);
}

}  // namespace vesko::maps
