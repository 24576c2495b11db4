/*
 * Reads one hospital row into the texts, flags, position and opening hours that the screens show,
 * and writes the options text of the finder's request. The functions keep no state and read the
 * row anew on each call. Higher readers lean on lower ones: DepartmentNames goes through IsFlag,
 * the hours through CleanField and the distance text through Position, so the rule for a missing
 * or unusable value sits in one place. A row that lacks a value yields an empty text, false, 0 or
 * none rather than an error.
 */
#include "features/maps/hospital/HospitalRow.h"

#include <fmt/format.h>

#include <utility>
#include <vector>

#include "app/core/model/ServerValue.h"
#include "features/maps/map/MapPosition.h"
#include "framework/core/data/KeyValueJsonWriter.h"
#include "framework/core/resources/HUtil.h"

namespace vesko::hospital {

// The codes have gaps (D014 is followed by D016), so an entry's index says nothing about its code.
// The size is fixed at 25 here and in the header: a removed entry without a smaller size would
// leave null pointers at the end, which DepartmentNames would append to a string.
const std::array<Department, 25> kDepartments = {{
    {"D001", "내과"},           {"D002", "소아청소년과"}, {"D003", "신경과"},     {"D004", "정신건강의학과"},
    {"D005", "피부과"},         {"D006", "외과"},         {"D007", "흉부외과"},   {"D008", "정형외과"},
    {"D009", "신경외과"},       {"D010", "성형외과"},     {"D011", "산부인과"},   {"D012", "안과"},
    {"D013", "이비인후과"},     {"D014", "비뇨기과"},     {"D016", "재활의학과"}, {"D017", "마취통증의학과"},
    {"D018", "영상의학과"},     {"D019", "치료방사선과"}, {"D020", "임상병리과"}, {"D021", "해부병리과"},
    {"D022", "가정의학과"},     {"D023", "핵의학과"},     {"D024", "응급의학과"}, {"D026", "치과"},
    {"D034", "구강악안면외과"},
}};

std::string CleanField(const HKeyValueDataNode& a_row, std::string_view a_strKey) {
    return ServerValue(a_row, a_strKey).value_or("");
}

// A missing member and any other text, "y" or "1" included, count as not set.
bool IsFlag(const HKeyValueDataNode& a_row, std::string_view a_strKey) {
    const HKeyValueDataNode* member = a_row.FindChild(a_strKey);
    return member && member->Value() == "Y";
}

int FlagTel(const HKeyValueDataNode& a_row) {
    const HKeyValueDataNode* member = a_row.FindChild("flagTel");
    return member ? member->ValueInt() : 0;
}

std::optional<phone::LatLng> Position(const HKeyValueDataNode& a_row) {
    return maps::RowPosition(a_row, "wgs84Lat", "wgs84Lon");
}
// The 0 for a row without a position looks like a real coordinate, so code that must tell the two
// apart asks Position instead.
double Latitude(const HKeyValueDataNode& a_row) {
    const std::optional<phone::LatLng> at = Position(a_row);
    return at ? at->lat : 0;
}
double Longitude(const HKeyValueDataNode& a_row) {
    const std::optional<phone::LatLng> at = Position(a_row);
    return at ? at->lng : 0;
}

std::string DepartmentNames(const HKeyValueDataNode& a_row, std::string_view a_strSeparator) {
    std::string names;
    for (const Department& dept : kDepartments) {
        // The member's name is built from the code, so D001 is looked up as "flagD001". With D001
        // and D005 set and "|" between, the result is "내과|피부과", without a separator at either end.
        if (!IsFlag(a_row, std::string("flag") + dept.code)) continue;
        if (!names.empty()) names += a_strSeparator;
        names += dept.name;
    }
    return names;
}

namespace {

// Day 1 with 's' reads "dutyTime1s". A value of "900" becomes "0900", "1830" stays as it is and
// "90" is taken as no time. The length is the only test, so a longer or non-numeric text passes
// through unchanged.
std::string DutyTime(const HKeyValueDataNode& a_row, int a_nDay, char a_cEnd) {
    std::string time = CleanField(a_row, fmt::format("dutyTime{}{}", a_nDay, a_cEnd));
    if (time.size() < 3) return "";
    if (time.size() == 3) time = "0" + time;
    return time;
}

}  // namespace

std::string OpeningTime(const HKeyValueDataNode& a_row, int a_nDay) { return DutyTime(a_row, a_nDay, 's'); }
std::string ClosingTime(const HKeyValueDataNode& a_row, int a_nDay) { return DutyTime(a_row, a_nDay, 'c'); }

std::string JoinedHpids(const HKeyValueData& a_favorites) {
    std::string joined;
    HKeyValueDataNode::Ptr root = a_favorites.ToKeyValueDataNode();
    for (int i = 0; i < root->Count(); ++i) {
        if (i > 0) joined += ",";
        joined += (*root)[i]->Key();
    }
    return joined;
}

// Tab 2 with filter index 1, code "Col" and sort index 0 gives
// {"flagGroups":{"flags01":{"Sel":"Y","Drive":"Y"},"flags02":{"Col":"Y"}},"sort":"distance"}. The
// group is left out altogether when neither the tab nor the filter asks for a flag.
std::string FinderOptions(int a_nTab, int a_nFilterIndex, std::string_view a_strFilterCode, int a_nSortIndex,
                          const HKeyValueData* a_favorites, std::string_view a_strNameSort) {
    using Pair = std::pair<const char*, const char*>;
    std::vector<Pair> flags01;
    switch (a_nTab) {
        case static_cast<int>(Tab::Clinic):
            flags01 = {{"Tel", "3"}, {"Dep", "Y"}};
            break;
        case static_cast<int>(Tab::Relief):
            flags01 = {{"Rel", "Y"}};
            break;
        case static_cast<int>(Tab::Screening):
            flags01 = {{"Sel", "Y"}, {"Drive", "Y"}};
            break;
        case static_cast<int>(Tab::Report):
            flags01 = {{"Report", "Y"}};
            break;
        // The favourites tab lands here: it picks its hospitals by hpids below, not by flags. An
        // unknown tab number asks for no flags either.
        default:
            break;
    }
    const bool filtered = a_nFilterIndex > 0 && !a_strFilterCode.empty() && a_strFilterCode != "ALL";
    // Written directly rather than through a tree: a request's few members in their fixed order, every leaf
    // a string, as the tree writer would give them.
    std::string out = "{";
    if (!flags01.empty() || filtered) {
        out += "\"flagGroups\":{";
        if (!flags01.empty()) {
            out += "\"flags01\":{";
            for (size_t i = 0; i < flags01.size(); ++i) {
                if (i > 0) out += ",";
                KeyValueJsonWriter::AppendString(out, flags01[i].first);
                out += ":";
                KeyValueJsonWriter::AppendString(out, flags01[i].second);
            }
            out += "}";
        }
        if (filtered) {
            if (!flags01.empty()) out += ",";
            out += "\"flags02\":{";
            KeyValueJsonWriter::AppendString(out, a_strFilterCode);
            out += ":\"Y\"}";
        }
        // The comma can be written before knowing whether hpids follows, because "sort" closes
        // every request.
        out += "},";
    }
    if (a_nTab == static_cast<int>(Tab::Favorites) && a_favorites) {
        out += "\"hpids\":";
        KeyValueJsonWriter::AppendString(out, JoinedHpids(*a_favorites));
        out += ",";
    }
    out += "\"sort\":";
    KeyValueJsonWriter::AppendString(out, a_nSortIndex == 0 ? std::string_view("distance") : a_strNameSort);
    out += "}";
    return out;
}

// The added 0.1 lifts exact halves: 1250 metres becomes 1.2501 and shows as "1.3km", where a plain
// 1.25 would be a tie between two roundings.
std::string DistanceText(double a_dMetres) { return fmt::format("{:.1f}km", (a_dMetres + 0.1) / 1000); }

std::string DistanceText(double a_dLat, double a_dLng, const HKeyValueDataNode& a_row) {
    // A row placed nowhere would be measured from 0, 0: thousands of kilometres that mean nothing.
    const std::optional<phone::LatLng> at = Position(a_row);
    return at ? DistanceText(HUtil::distance(a_dLat, a_dLng, at->lat, at->lng)) : std::string();
}

}  // namespace vesko::hospital
