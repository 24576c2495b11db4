#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "framework/core/data/HKeyValueData.h"

namespace vesko {

// Readers the main screen's server-driven parts share: app values, the platform prefix of the entry IDs,
// members of data-set entries, and a log that reports each bad entry once per screen object.
class MainServerData {
public:
    // The server app value as text; "" when missing.
    static std::string AppValueText(std::string_view a_strKey);
    static bool AppValueOn(std::string_view a_strKey) { return AppValueText(a_strKey) == "Y"; }
    // "A" (or "I" on iOS), "_", the string tables' language prefix in upper case, "_": "A_KO_".
    static std::string PlatformPrefix();
    // "A_EN_" (or "I_EN_"): the fallback of the top notice.
    static std::string FallbackPrefix();
    // The member's text; "" when missing.
    static std::string Member(const HKeyValueDataNode& a_entry, std::string_view a_strKey);
    // The member as a number; none when it is missing, empty or not a number.
    static std::optional<double> Number(const HKeyValueDataNode& a_entry, std::string_view a_strKey);
    // The data set's member node, or none when the set is not loaded or has no such member.
    static HKeyValueDataNode::Ptr DataSetMember(std::string_view a_strSet, std::string_view a_strKey);

    // Warns once per key for the life of this log.
    void WarnOnce(const std::string& a_strKey, const std::string& a_strMessage);
    bool Warned(const std::string& a_strKey) const { return m_warned.count(a_strKey) > 0; }

private:
    std::set<std::string> m_warned;
};

}  // namespace vesko
