#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "framework/core/data/HKeyValueDataNode.h"

namespace vesko {

// The clinics a report is shared with: the ids of data_5 and the names of data_6, both joined with ",",
// position for position. The two lists are kept as read, so a pair of unequal length is never read past its
// shorter list: a position without a name answers "". Value type; the report list, the report detail and
// the report sharing all read and change the lists through it.
class ReportClinics {
public:
    static constexpr const char* kIdField = "data_5";
    static constexpr const char* kNameField = "data_6";

    ReportClinics() = default;
    ReportClinics(std::vector<std::string> a_ids, std::vector<std::string> a_names)
        : m_ids(std::move(a_ids)), m_names(std::move(a_names)) {}
    // The report's two lists; a missing field is an empty list.
    static ReportClinics Of(const HKeyValueDataNode& a_report);
    // The parts of a text between ","; none for an empty text.
    static std::vector<std::string> Split(std::string_view a_strJoined);

    const std::vector<std::string>& Ids() const { return m_ids; }
    const std::vector<std::string>& Names() const { return m_names; }
    // The number of clinics: the ids.
    int Count() const { return static_cast<int>(m_ids.size()); }
    bool Empty() const { return m_ids.empty(); }
    // The name at the position; "" where the name list is shorter.
    std::string NameAt(int a_nIndex) const;
    bool Contains(std::string_view a_strId) const;
    // Adds the clinic at the end of both lists unless its id is there already; false when it was.
    bool Append(const std::string& a_strId, const std::string& a_strName);
    // Drops every position holding the id from both lists (a name only where the position has one); the
    // number of positions dropped.
    int Remove(std::string_view a_strId);

    std::string JoinedIds() const { return Join(m_ids); }
    std::string JoinedNames() const { return Join(m_names); }
    static std::string Join(const std::vector<std::string>& a_parts);
    // Writes both lists into the report's data_5 and data_6.
    void WriteTo(HKeyValueDataNode& a_report) const;

private:
    std::vector<std::string> m_ids;
    std::vector<std::string> m_names;
};

}  // namespace vesko
