#include "features/maps/maskmap/MaskStock.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>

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
    return "";
}

std::string MarkerName(int a_nLevel) { return "map_marker_mask_" + std::to_string(a_nLevel); }

std::string RuleLine(int a_nWeekday) {
    static const std::array<const char*, 5> kWeekdays = {
        "[마스크 5부제] 월요일 : 출생년도 끝자리 1,6 (신분증 지참)",
        "[마스크 5부제] 화요일 : 출생년도 끝자리 2,7 (신분증 지참)",
        "[마스크 5부제] 수요일 : 출생년도 끝자리 3,8 (신분증 지참)",
        "[마스크 5부제] 목요일 : 출생년도 끝자리 4,9 (신분증 지참)",
        "[마스크 5부제] 금요일 : 출생년도 끝자리 5,0 (신분증 지참)",
    };
    if (a_nWeekday >= 1 && a_nWeekday <= 5) return kWeekdays[static_cast<size_t>(a_nWeekday - 1)];
    return "[5부제] 토·일요일: 주중에 구매하지 않은 소비자 (신분증 지참)";
}

std::string StoreNameText(const std::string& a_strName, double a_dMetres) {
    const double km = std::isfinite(a_dMetres) ? std::max(a_dMetres / 1000, 0.1) : 0.1;
    return engine::EscapeRichText(a_strName) + "\t<color=#9C9C9C><size=42>" + fmt::format("{:.1f}", km) +
           "km</size></color>";
}

std::string NullToDash(std::string a_strText) {
    for (size_t at = a_strText.find("null"); at != std::string::npos; at = a_strText.find("null", at + 1))
        a_strText.replace(at, 4, "-");
    return a_strText;
}

}  // namespace vesko::maskmap
