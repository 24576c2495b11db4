/*
 * Reads vaccination types, vaccine names and number lists out of the language texts. Lookups by
 * key build the key from a number, fetch the text and pass it to Parse, while lists go through
 * Ints. Malformed entries are dropped, so callers have to expect an empty optional, label or list.
 */
#include "features/vaccine/VaccinationText.h"

#include <charconv>

#include "features/fever/NoteText.h"
#include "framework/core/text/Language.h"
#include "platform/engine/Log.h"

namespace vesko {

namespace {

// Accepts only a text that is an integer from end to end; empty, "12x" and values overflowing int
// give none.
std::optional<int> ToInt(std::string_view a_str) {
    int value = 0;
    const auto [end, ec] = std::from_chars(a_str.data(), a_str.data() + a_str.size(), value);
    if (a_str.empty() || ec != std::errc() || end != a_str.data() + a_str.size()) return std::nullopt;
    return value;
}

}  // namespace

std::optional<VaccinationText::Labelled> VaccinationText::Parse(std::string_view a_strText) {
    const size_t underscore = a_strText.find('_');
    // Cuts at the first underscore, so a label cannot contain one: "A_B_3" leaves "B_3", which is
    // no integer.
    const std::optional<int> id =
        underscore == std::string_view::npos ? std::nullopt : ToInt(a_strText.substr(underscore + 1));
    if (!id) {
        engine::Log::Warning("VaccinationText: \"" + std::string(a_strText) + "\" is not label_id; skipped");
        return std::nullopt;
    }
    return Labelled{std::string(a_strText.substr(0, underscore)), *id};
}

std::optional<VaccinationText::Labelled> VaccinationText::OfKey(const std::string& a_strKey) {
    return Parse(Language::GetString(a_strKey));
}

std::vector<std::string> VaccinationText::TypeKeys(const std::string& a_strLocale) {
    return NoteText::ArrayKeys("arrVaccinationText_" + a_strLocale);
}

std::optional<int> VaccinationText::NameIndex(int a_nID) {
    // The two special ids must be mapped before the range check, which would refuse them as past
    // the last index, 51.
    if (a_nID == 999) return 0;
    if (a_nID == 888) return 46;
    // Synced ids past the names would index past the flags.
    if (a_nID < 0 || a_nID >= VACCINE_NAME_COUNT) return std::nullopt;
    return a_nID;
}

std::vector<int> VaccinationText::Ints(std::string_view a_strList, char a_cSep) {
    std::vector<int> out;
    size_t from = 0;
    while (from <= a_strList.size()) {
        // find gives npos for the last part; limiting it to the size makes from end at size + 1
        // and stops the loop, where npos + 1 would wrap to 0 and start over. "3, x,7" yields {3,
        // 7}.
        const size_t to = std::min(a_strList.find(a_cSep, from), a_strList.size());
        std::string_view part = a_strList.substr(from, to - from);
        while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
        while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
        if (const std::optional<int> v = ToInt(part)) out.push_back(*v);
        from = to + 1;
    }
    return out;
}

std::vector<int> VaccinationText::TypeNameIndexes(int a_nTypeID) {
    std::vector<int> out;
    // Order and duplicates of the packaged list are kept.
    for (int index : Ints(Language::GetString("vaccination_" + std::to_string(a_nTypeID) + "_nums"), ','))
        if (index >= 0 && index < VACCINE_NAME_COUNT) out.push_back(index);
    return out;
}

std::string VaccinationText::TypeLabel(int a_nTypeID) {
    const std::optional<Labelled> type = OfKey("vaccination_" + std::to_string(a_nTypeID));
    return type ? type->label : "";
}

// The returned id is the one in the text and need not equal a_nIndex, which is not range-checked
// here.
std::optional<VaccinationText::Labelled> VaccinationText::Name(int a_nIndex) {
    return OfKey("vacc_name_" + std::to_string(a_nIndex));
}

}  // namespace vesko
