#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "framework/core/data/HKeyValueData.h"

// What the details read of a hospital row beyond the list fields: the remark with its further telephone
// numbers, the telephone text and the number to dial, the directions link and the photo addresses.
namespace vesko::hospital {

struct Contact {
    // memo without "null", its first "tel" element cut out when that holds anything.
    std::string remark;
    // The content of that element split at ",", as written.
    std::vector<std::string> further;
    // dutyTel1, then each non-empty further number it does not already contain, on a line of its own.
    std::string phoneText;
    // The telephone text cut before its first "~", blank, line break and ","; the first further number when
    // dutyTel1 is empty.
    std::string dialNumber;
};
Contact ReadContact(const HKeyValueDataNode& a_row);

// The base address, "/link/to/", the percent-encoded dutyName, "," latitude "," longitude (plain decimals).
std::string DirectionsLink(std::string_view a_strBase, const HKeyValueDataNode& a_row);
// The base address, "/link/to/", the name percent-encoded as one path segment, "," and the two numbers as
// written.
std::string DirectionsLink(std::string_view a_strBase, std::string_view a_strName, std::string_view a_strLat,
                           std::string_view a_strLng);
// The number a telephone text dials: the text cut before its first "~", then its first blank, its first line
// break and its first ",".
std::string FirstNumber(std::string a_strText);
// A number in plain decimal notation, never with an exponent: 37.5, 127, -0.25.
std::string PlainDecimal(double a_dValue);

// The photoUrls entries (without "null", split at ",") that load: only web addresses, so that server data
// cannot point the detail at local files.
std::vector<std::string> PhotoAddresses(const HKeyValueDataNode& a_row);
// photoUrls holds any text at all after "null" removal (the photo area shows).
bool HasPhotoText(const HKeyValueDataNode& a_row);

}  // namespace vesko::hospital
