#pragma once

#include <optional>
#include <string>

#include "framework/core/data/HKeyValueData.h"

namespace vesko::hospital {

// What a hospital's map marker shows: the packaged icon and the information window's second line.
struct MarkerLook {
    std::string icon;
    std::string snippet;
    friend bool operator==(const MarkerLook&, const MarkerLook&) = default;
};

// The icon and labels by the row's flags: relief and screening, relief, screening, telephone consultation
// (flagTel 3 or more) or departments, each in its sample-collection ("c") form when flagCol is set (never for
// departments alone); a drive-through takes the drive-through icon whatever came before. The snippet is
// dutyDivNam without "null" followed by the labels, "|" between. None for a row without any of the flags.
std::optional<MarkerLook> MarkerLookOf(const HKeyValueDataNode& a_row);

}  // namespace vesko::hospital
