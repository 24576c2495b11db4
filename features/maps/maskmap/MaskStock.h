#pragma once

#include <string>

namespace vesko::maskmap {

// What a store's stock level shows: its level (the marker's stacking and icon number), the marker text and
// the panel text. Unknown levels read as level 0 with "0개" and no panel text.
struct StockLevel {
    int level = 0;
    std::string markerText;
    std::string panelText;
};
StockLevel StockOf(const std::string& a_strRemainStat);

// "약국", "우체국", "농협" for "01", "02", "03"; empty for any other kind.
std::string KindName(const std::string& a_strType);

// "map_marker_mask_" + level: the icon files are this + ".png" and, enlarged, + "b.png".
std::string MarkerName(int a_nLevel);

// The purchase-rule line of a weekday (1 Monday .. 7 Sunday), from the string tables.
std::string RuleLine(int a_nWeekday);

// The store name with the distance: name + "\t<color=#9C9C9C><size=42>" + kilometres with one decimal (at
// least 0.1) + "km</size></color>".
std::string StoreNameText(const std::string& a_strName, double a_dMetres);

// Every "null" replaced by "-".
std::string NullToDash(std::string a_strText);

}  // namespace vesko::maskmap
