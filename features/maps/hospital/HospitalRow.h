#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "framework/core/data/HKeyValueData.h"
#include "platform/phone/map/MapTypes.h"

// The hospital row of the facility query and what the finders, the detail and the map read of it: the
// members' texts, the exact-"Y" flags, the telephone-consultation level, the department table, the opening
// hours, the query options and the distance text.
namespace vesko::hospital {

// The member's ServerValue: "" for a missing member, an empty one or the text null.
std::string CleanField(const HKeyValueDataNode& a_row, std::string_view a_strKey);
// A flag counts only when its text is exactly "Y".
bool IsFlag(const HKeyValueDataNode& a_row, std::string_view a_strKey);
// flagTel as an integer: 4 full, 3 limited telephone consultation, 0 for anything unreadable.
int FlagTel(const HKeyValueDataNode& a_row);
// wgs84Lat / wgs84Lon by the rule of maps::RowPosition; none (the numbers: 0) when they fail it.
std::optional<phone::LatLng> Position(const HKeyValueDataNode& a_row);
double Latitude(const HKeyValueDataNode& a_row);
double Longitude(const HKeyValueDataNode& a_row);

struct Department {
    const char* code;
    const char* name;
};
// The 25 known department codes in display order.
extern const std::array<Department, 25> kDepartments;
// The names of the departments whose "flag" + code is "Y", in display order; unknown codes are ignored.
std::string DepartmentNames(const HKeyValueDataNode& a_row, std::string_view a_strSeparator = "|");

// "dutyTime" + N + "s" / "c" of day N (1 Monday .. 7 Sunday, 8 holidays) without "null", a three-character
// value given its leading "0"; "" when there is no time (empty or shorter than three characters).
std::string OpeningTime(const HKeyValueDataNode& a_row, int a_nDay);
std::string ClosingTime(const HKeyValueDataNode& a_row, int a_nDay);

// The finders' tabs: what each asks the server for.
enum class Tab : int { Clinic = 0, Relief = 1, Screening = 2, Favorites = 3, Report = 4 };
constexpr int kTabCount = 5;

// The finder request's options text: the tab's flags, the chosen filter code (skipped for "" and "ALL" or a
// filter index 0), the favourites' hpids for the favourites tab, then "sort" ("distance" for sort index 0,
// else a_strNameSort). Compact JSON, every leaf a string, keys in the order set.
std::string FinderOptions(int a_nTab, int a_nFilterIndex, std::string_view a_strFilterCode, int a_nSortIndex,
                          const HKeyValueData* a_favorites, std::string_view a_strNameSort = "dutyName");
// The favourites' keys joined by "," in their order.
std::string JoinedHpids(const HKeyValueData& a_favorites);

// Metres shown as "{0:F1}km" of (metres + 0.1) / 1000.
std::string DistanceText(double a_dMetres);
// The text for a row measured from the position (HUtil::distance, the row's position reading 0 where it has
// none).
std::string DistanceText(double a_dLat, double a_dLng, const HKeyValueDataNode& a_row);

}  // namespace vesko::hospital
