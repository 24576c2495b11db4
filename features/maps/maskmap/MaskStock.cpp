/*
 * Maps the server's stock and kind codes, the weekday and the distance to the texts and icon names
 * the mask map shows. The functions keep no state, and unknown codes get a fallback instead of an
 * error.
 */
#include "features/maps/maskmap/MaskStock.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "framework/core/text/Language.h"
#include "platform/engine/ui/RichText.h"

namespace vesko::maskmap {

StockLevel StockOf(const std::string& a_strRemainStat) {
    if (a_strRemainStat == "plenty") return {3, "100개이상", "<color=#00DB75>100개이상</color>"};
    if (a_strRemainStat == "some") return {2, "30-99개", "<color=#FFC900>30-99개</color>"};
    if (a_strRemainStat == "few") return {1, "2-29개", "<color=#FF0028>2-29개</color>"};
    if (a_strRemainStat == "empty") return {0, "0-1개", "<color=#A2A3A6>0-1개</color>"};
    return {0, "0개", ""};
}

std::string KindName(const std::string& a_strType) {
    if (a_strType == "01") return "약국";
    if (a_strType == "02") return "우체국";
    if (a_strType == "03") return "농협";
    // ViewMaskMap puts this before "|" in the snippet, so an unknown kind leaves the part before
    // the bar empty.
    return "";
}

std::string MarkerName(int a_nLevel) { return "map_marker_mask_" + std::to_string(a_nLevel); }

std::string RuleLine(int a_nWeekday) {
    // The weekday's line, Monday (1) to Friday (5); the weekend's for any other day.
    if (a_nWeekday >= 1 && a_nWeekday <= 5)
        return Language::GetString("maskmap_rule_" + std::to_string(a_nWeekday));
    return Language::GetString("maskmap_rule_weekend");
}

std::string StoreNameText(const std::string& a_strName, double a_dMetres) {
    // The finite test keeps "nan" and "inf" off the panel; 1234 metres gives 1.2, and 40 metres is
    // raised to 0.1.
    const double km = std::isfinite(a_dMetres) ? std::max(a_dMetres / 1000, 0.1) : 0.1;
    // Only the name is escaped, so markup characters in it show as text while the tags added here
    // still work.
    return engine::EscapeRichText(a_strName) + "\t<color=#9C9C9C><size=42>" + fmt::format("{:.1f}", km) +
           "km</size></color>";
}

std::string NullToDash(std::string a_strText) {
    // The search resumes just past the inserted dash, so "nullnull" becomes "--".
    for (size_t at = a_strText.find("null"); at != std::string::npos; at = a_strText.find("null", at + 1))
        a_strText.replace(at, 4, "-");
    return a_strText;
}

}  // namespace vesko::maskmap
