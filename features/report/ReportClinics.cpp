/*
 * Keeps a report's clinics as two parallel lists, ids and names, where the position ties a name to
 * its id. Of reads them from the report's two comma-joined fields, Append and Remove change both
 * lists together, and a change reaches the report only through WriteTo. The ids decide what counts
 * as a clinic; the names may be fewer or more.
 */
#include "features/report/ReportClinics.h"

#include <algorithm>

namespace vesko {

ReportClinics ReportClinics::Of(const HKeyValueDataNode& a_report) {
    const HKeyValueDataNode* ids = a_report.FindChild(kIdField);
    const HKeyValueDataNode* names = a_report.FindChild(kNameField);
    return ReportClinics(Split(ids ? ids->Value() : std::string()),
                         Split(names ? names->Value() : std::string()));
}

// Empty parts are kept, because dropping one would shift the later names away from their ids:
// "a,,b" gives "a", "" and "b", and "a," gives "a" and "".
std::vector<std::string> ReportClinics::Split(std::string_view a_strJoined) {
    std::vector<std::string> parts;
    if (a_strJoined.empty()) return parts;
    size_t from = 0;
    while (true) {
        const size_t comma = a_strJoined.find(',', from);
        parts.emplace_back(a_strJoined.substr(from, comma == std::string_view::npos ? comma : comma - from));
        if (comma == std::string_view::npos) break;
        from = comma + 1;
    }
    return parts;
}

std::string ReportClinics::NameAt(int a_nIndex) const {
    if (a_nIndex < 0 || a_nIndex >= static_cast<int>(m_names.size())) return "";
    return m_names[static_cast<size_t>(a_nIndex)];
}

bool ReportClinics::Contains(std::string_view a_strId) const {
    return std::find(m_ids.begin(), m_ids.end(), a_strId) != m_ids.end();
}

bool ReportClinics::Append(const std::string& a_strId, const std::string& a_strName) {
    if (Contains(a_strId)) return false;
    // A name list shorter than the ids gets empty names first, so the new name lands beside its id.
    if (m_names.size() < m_ids.size()) m_names.resize(m_ids.size());
    m_ids.push_back(a_strId);
    // The name goes to the new id's position rather than to the end, which matters when there are
    // more names than ids: with 2 ids and 3 names it lands at index 2 and the old third name moves
    // to index 3.
    m_names.insert(m_names.begin() + static_cast<std::ptrdiff_t>(m_ids.size() - 1), a_strName);
    return true;
}

int ReportClinics::Remove(std::string_view a_strId) {
    int dropped = 0;
    // Runs from the back, so an erased position does not shift those still to be visited. With ids
    // "a,b,a" and the single name "x", removing "a" drops index 2 without a name, then index 0
    // with "x", and returns 2.
    for (size_t i = m_ids.size(); i-- > 0;) {
        if (m_ids[i] != a_strId) continue;
        m_ids.erase(m_ids.begin() + static_cast<std::ptrdiff_t>(i));
        if (i < m_names.size()) m_names.erase(m_names.begin() + static_cast<std::ptrdiff_t>(i));
        ++dropped;
    }
    return dropped;
}

std::string ReportClinics::Join(const std::vector<std::string>& a_parts) {
    std::string joined;
    for (size_t i = 0; i < a_parts.size(); ++i) {
        // Every part after the first gets its comma even when empty, so "a", "" and "b" become
        // "a,,b" and keep their positions.
        if (i > 0) joined += ',';
        joined += a_parts[i];
    }
    return joined;
}

void ReportClinics::WriteTo(HKeyValueDataNode& a_report) const {
    a_report.SetChild(kIdField, JoinedIds());
    a_report.SetChild(kNameField, JoinedNames());
}

}  // namespace vesko
