#pragma once

#include <optional>
#include <string_view>

#include "framework/core/data/HKeyValueData.h"
#include "platform/phone/map/MapTypes.h"

// The one rule for where a facility or region row lies, shared by the finders, the maps and the report's
// clinic choice: a row that fails it shows no distance and places no marker.
namespace vesko::maps {

// Both texts plain decimal numbers (no group separators), finite, the latitude within +-90 and the
// longitude within +-180; none otherwise ("abc", "", "nan", "inf", 1e308, 91).
std::optional<phone::LatLng> PositionOf(std::string_view a_strLat, std::string_view a_strLng);
// The two members of a row by that rule, read as ServerValue; none when a member is missing, empty or the
// text null.
std::optional<phone::LatLng> RowPosition(const HKeyValueDataNode& a_row, std::string_view a_strLatKey,
                                         std::string_view a_strLngKey);

}  // namespace vesko::maps
