/*
 * Translates between the numbers of the chosen toggles and the texts kept in a reaction record,
 * and derives the advice and the time of the next check. Number turns toggle names into integers,
 * the joining functions turn those into stored text, and ReadLocalReactions takes such text apart
 * again. The functions keep no state.
 */
#include "features/vaccine/ReactionRecord.h"

#include <charconv>

#include "features/vaccine/PhotoAttachmentList.h"

namespace vesko::reaction_record {

namespace {

constexpr int kSecondKindFrom = 5;
constexpr int kCheckHours = 72;

}  // namespace

std::optional<int> Number(std::string_view a_strName, std::string_view a_strPrefix) {
    // substr shortens to what is there, so a name shorter than the prefix compares unequal instead
    // of throwing.
    if (a_strName.substr(0, a_strPrefix.size()) != a_strPrefix) return std::nullopt;
    const std::string_view digits = a_strName.substr(a_strPrefix.size());
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The whole rest must be consumed: "12a", an empty rest and a value too large for int all give
    // none.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

// Second is final once reached, so order does not matter: {2, 5, 1} goes First, Second and stays
// Second.
Advice AdviceFor(const std::vector<int>& a_chosen) {
    Advice advice = Advice::None;
    for (const int n : a_chosen) {
        if (n >= kSecondKindFrom)
            advice = Advice::Second;
        else if (advice == Advice::None)
            advice = Advice::First;
    }
    return advice;
}

DateTime CheckTime(const DateTime& a_entered) { return a_entered.AddHours(kCheckHours); }

std::string JoinNumbers(const std::vector<int>& a_numbers) {
    std::string joined;
    for (const int n : a_numbers) {
        if (!joined.empty()) joined += ",";
        joined += std::to_string(n);
    }
    return joined;
}

std::string CleanOtherText(std::string_view a_strText) {
    std::string cleaned;
    // Dropping bytes is harmless to UTF-8 text, since these four ASCII characters never occur
    // inside a multi-byte character.
    for (const char c : a_strText)
        if (c != '|' && c != ':' && c != ',' && c != '`') cleaned += c;
    return cleaned;
}

std::string LocalReactions(const std::vector<int>& a_numbers, std::string_view a_strOtherText) {
    std::string joined;
    for (const int n : a_numbers) {
        if (!joined.empty()) joined += ",";
        const std::string number = std::to_string(n);
        joined += number;
        // Cleaning keeps a comma in the text from looking like a new part: {1, 999} with "itchy,
        // red" becomes "1,999|itchy red".
        if (number == kOther) joined += "|" + CleanOtherText(a_strOtherText);
    }
    return joined;
}

std::string SizeChoice(std::string_view a_strNumber) {
    return a_strNumber == "0" ? std::string() : std::string(a_strNumber);
}

std::vector<LocalPart> ReadLocalReactions(std::string_view a_strData1) {
    std::vector<LocalPart> parts;
    for (const std::string& part : PhotoAttachmentList::SplitParts(a_strData1, ',')) {
        if (part.empty()) continue;
        // Splits at the first bar: "1,999|itchy red" gives {"1", ""} and {"999", "itchy red"}. The
        // number stays text and is not checked.
        const size_t bar = part.find('|');
        if (bar == std::string::npos)
            parts.push_back({part, ""});
        else
            parts.push_back({part.substr(0, bar), part.substr(bar + 1)});
    }
    return parts;
}

}  // namespace vesko::reaction_record
