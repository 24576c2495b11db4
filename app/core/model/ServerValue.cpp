/*
 * Maps the servers' spellings of a missing value to nullopt; the keyed form finds the member, then
 * leaves its text to the other form.
 */
#include "app/core/model/ServerValue.h"

namespace vesko {

std::optional<std::string> ServerValue(std::string_view a_strText) {
    if (a_strText.empty() || a_strText == "null") return std::nullopt;
    return std::string(a_strText);
}

std::optional<std::string> ServerValue(const HKeyValueDataNode& a_row, std::string_view a_strKey) {
    const HKeyValueDataNode* member = a_row.FindChild(a_strKey);
    if (!member) return std::nullopt;
    return ServerValue(member->Value());
}

}  // namespace vesko
