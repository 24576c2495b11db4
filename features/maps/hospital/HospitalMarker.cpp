/*
 * Chooses a map marker's icon and its "|"-separated snippet from the row's flags. The first
 * matching case of the chain sets the icon, then the drive flag may replace it, and a row left
 * without an icon gets no marker.
 */
#include "features/maps/hospital/HospitalMarker.h"

#include "features/maps/hospital/HospitalRow.h"

namespace vesko::hospital {

namespace {

void AddLabel(std::string& a_strSnippet, const char* a_szLabel) {
    if (!a_strSnippet.empty()) a_strSnippet += "|";
    a_strSnippet += a_szLabel;
}

}  // namespace

std::optional<MarkerLook> MarkerLookOf(const HKeyValueDataNode& a_row) {
    const bool rel = IsFlag(a_row, "flagRel");
    const bool sel = IsFlag(a_row, "flagSel");
    const bool col = IsFlag(a_row, "flagCol");
    const bool dep = IsFlag(a_row, "flagDep");
    const bool drive = IsFlag(a_row, "flagDrive");
    const int tel = FlagTel(a_row);
    const std::string suffix = col ? "c.png" : ".png";

    std::string snippet = CleanField(a_row, "dutyDivNam");
    std::string icon;
    // The combined case must come first, or the test for rel alone would take these rows.
    if (rel && sel) {
        AddLabel(snippet, "안심병원|선별진료소");
        icon = "hospital_marker_23" + suffix;
    } else if (rel) {
        AddLabel(snippet, "안심병원");
        icon = "hospital_marker_2" + suffix;
    } else if (sel) {
        AddLabel(snippet, "선별진료소");
        icon = "hospital_marker_3" + suffix;
    } else if (tel >= 3) {
        AddLabel(snippet, "전화진료");
        icon = "hospital_marker_1" + suffix;
    } else if (dep) {
        icon = "hospital_marker_5.png";
    }
    // Replaces the icon but keeps the labels: rel with drive shows marker 5 and "안심병원|드라이브스루"
    // after any division name.
    if (drive) {
        AddLabel(snippet, "드라이브스루");
        icon = "hospital_marker_5" + suffix;
    }
    // The col flag only varies an icon, so alone it yields no marker.
    if (icon.empty()) return std::nullopt;
    if (col) AddLabel(snippet, "검체채취소");
    return MarkerLook{icon, snippet};
}

}  // namespace vesko::hospital
