#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "framework/core/data/HKeyValueData.h"
#include "platform/phone/map/MapTypes.h"

// The respiratory-clinic row of "GetRespHospitalMapWithPos_V2" (id, name, address, latitude, longitude,
// phone, day1 .. day7) and what the finder, the detail and the map read of it.
namespace vesko::resp {

// The member's text as received; "" for a missing member.
std::string Field(const HKeyValueDataNode& a_row, std::string_view a_strKey);
// latitude and longitude without "null", both finite numbers; none otherwise.
std::optional<phone::LatLng> Position(const HKeyValueDataNode& a_row);
// The position's parts for the places that need a number: 0 where the row has no position.
double Latitude(const HKeyValueDataNode& a_row);
double Longitude(const HKeyValueDataNode& a_row);

// "{0:F1}km" of the distance from the point to the row (to latitude 0, longitude 0 for a row without one).
std::string DistanceText(double a_dLat, double a_dLng, const HKeyValueDataNode& a_row);

// Seven lines, Monday first, joined by "\n": the weekday, a blank and "day" + N as received.
std::string HoursText(const HKeyValueDataNode& a_row);
// The number the call button dials: the phone text up to its first "~", blank, line break or ",".
std::string DialNumber(const HKeyValueDataNode& a_row);

// A number in general decimal notation with at most 15 significant digits and a point.
std::string GeneralDecimal(double a_dValue);
// The external map service's directions to the clinic: base, "/link/to/", the name encoded, "," and the
// position in general decimal notation.
std::string DirectionsLink(std::string_view a_strBase, const HKeyValueDataNode& a_row);

// The finder's options: only "sort", "distance" for sort index 0, else "name".
std::string FinderOptions(int a_nSortIndex);
// The map's options: only "distance", the app value's text as received.
std::string MapOptions(std::string_view a_strDistance);

}  // namespace vesko::resp
