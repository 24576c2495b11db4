#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/data/DateTime.h"

namespace vesko {

// The texts of the reaction diary records: the systemic one (type 106: symptom numbers, photo addresses)
// and the local one (type 105: reaction numbers with the free-text other reaction, one size choice, photo
// addresses), and the advice the systemic symptoms lead to.
namespace reaction_record {

inline constexpr const char* kSymptomPrefix = "BtnSelTG1-";
inline constexpr const char* kSizePrefix = "BtnSelTG2-";
inline constexpr const char* kOther = "999";

enum class Advice { None, First, Second };

// The number after the prefix of a toggle's name ("BtnSelTG1-12" -> 12); none for another name or a text
// that is no decimal number.
std::optional<int> Number(std::string_view a_strName, std::string_view a_strPrefix);
// "second" as soon as one number is 5 or more, "first" when all are below 5, "none" without any.
Advice AdviceFor(const std::vector<int>& a_chosen);
// The time to check again: the entered time plus 72 hours.
DateTime CheckTime(const DateTime& a_entered);
// The numbers joined with ",".
std::string JoinNumbers(const std::vector<int>& a_numbers);
// The other-reaction text without the separators of the stored format (bar, colon, comma, backquote).
std::string CleanOtherText(std::string_view a_strText);
// The local reactions in group order; the other reaction (kOther) is followed by "|" and the cleaned text.
std::string LocalReactions(const std::vector<int>& a_numbers, std::string_view a_strOtherText);
// The stored size choice: "" for choice "0".
std::string SizeChoice(std::string_view a_strNumber);

// A stored local reaction part: its number text and, for the other reaction, its text.
struct LocalPart {
    std::string number;
    std::string text;
};
std::vector<LocalPart> ReadLocalReactions(std::string_view a_strData1);

}  // namespace reaction_record

}  // namespace vesko
