#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "framework/core/data/HKeyValueDataNode.h"

namespace vesko {

// The servers write a missing value as the text "null". That text, or an empty one, is no value; any other
// text is the value as it stands ("12null.5" stays "12null.5", never 12.5).
std::optional<std::string> ServerValue(std::string_view a_strText);
// The member's ServerValue; none for a missing member.
std::optional<std::string> ServerValue(const HKeyValueDataNode& a_row, std::string_view a_strKey);

}  // namespace vesko
