/*
 * Reads respiratory clinic rows for display and builds the option texts of their queries. Field
 * and Position are the two ways into a row, and the distance, hours, telephone and directions
 * helpers are built on them. The functions keep no state, so they can be called in any order.
 */
#include "features/maps/respiratory/RespClinicRow.h"

#include <charconv>
#include <cmath>

#include "features/maps/hospital/HospitalContact.h"
#include "features/maps/hospital/HospitalRow.h"
#include "features/maps/map/MapPosition.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/KeyValueJsonWriter.h"
#include "framework/core/resources/HUtil.h"

namespace vesko::resp {

namespace {

constexpr const char* kWeekdays[] = {"월요일", "화요일", "수요일", "목요일", "금요일", "토요일", "일요일"};

std::string SingleOption(std::string_view a_strKey, std::string_view a_strValue) {
    std::string out = "{";
    KeyValueJsonWriter::AppendString(out, a_strKey);
    out += ":";
    KeyValueJsonWriter::AppendString(out, a_strValue);
    out += "}";
    return out;
}

}  // namespace

// A missing member and an empty one both give "", so callers cannot tell them apart.
std::string Field(const HKeyValueDataNode& a_row, std::string_view a_strKey) {
    const HKeyValueDataNode* member = a_row.FindChild(a_strKey);
    return member ? member->Value() : "";
}

std::optional<phone::LatLng> Position(const HKeyValueDataNode& a_row) {
    return maps::RowPosition(a_row, "latitude", "longitude");
}

// Gives 0 when the row has no usable position. Since Position yields both coordinates or none,
// Longitude is then 0 as well; call Position where a missing place must be told from a real 0.
double Latitude(const HKeyValueDataNode& a_row) {
    const std::optional<phone::LatLng> at = Position(a_row);
    return at ? at->lat : 0;
}

double Longitude(const HKeyValueDataNode& a_row) {
    const std::optional<phone::LatLng> at = Position(a_row);
    return at ? at->lng : 0;
}

std::string DistanceText(double a_dLat, double a_dLng, const HKeyValueDataNode& a_row) {
    const std::optional<phone::LatLng> at = Position(a_row);
    // Tests the position itself instead of using Latitude and Longitude, so a row without one gets
    // an empty text and not its distance from 0, 0.
    return at ? hospital::DistanceText(HUtil::distance(a_dLat, a_dLng, at->lat, at->lng)) : std::string();
}

// Builds seven lines, Monday first, from the members day1 to day7. A day without hours keeps its
// line with the weekday name and a space, and no line break follows Sunday.
std::string HoursText(const HKeyValueDataNode& a_row) {
    std::string text;
    for (int day = 1; day <= 7; ++day) {
        if (day > 1) text += "\n";
        text += kWeekdays[day - 1];
        text += " ";
        text += Field(a_row, "day" + std::to_string(day));
    }
    return text;
}

std::string DialNumber(const HKeyValueDataNode& a_row) {
    return hospital::FirstNumber(Field(a_row, "phone"));
}

// Writes at most 15 significant digits with a point whatever the locale, which hides binary
// rounding noise: 0.1 + 0.2 becomes "0.3", and 37.50 becomes "37.5".
std::string GeneralDecimal(double a_dValue) {
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, a_dValue, std::chars_format::general, 15);
    if (result.ec != std::errc()) return "0";
    return std::string(buffer, result.ptr);
}

// A row without a position passes "0" for both coordinates, so callers that need a real
// destination should check Position first.
std::string DirectionsLink(std::string_view a_strBase, const HKeyValueDataNode& a_row) {
    return hospital::DirectionsLink(a_strBase, Field(a_row, "name"), GeneralDecimal(Latitude(a_row)),
                                    GeneralDecimal(Longitude(a_row)));
}

// Index 0 gives {"sort":"distance"}; any other index, even a negative one, sorts by name.
std::string FinderOptions(int a_nSortIndex) {
    return SingleOption("sort", a_nSortIndex == 0 ? "distance" : "name");
}

std::string MapOptions(std::string_view a_strDistance) { return SingleOption("distance", a_strDistance); }

}  // namespace vesko::resp
