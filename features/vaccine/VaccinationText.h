#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vesko {

// The packaged texts of the routine vaccination record: type texts and vaccine names of the form label, "_",
// integer id; the comma lists of name indexes per type; and the stored id lists joined by "_".
class VaccinationText {
public:
    static constexpr int VACCINE_NAME_COUNT = 52;

    struct Labelled {
        std::string label;
        int id = 0;
    };

    // The label before the first "_" and the integer after it; none (logged once) without "_" or with a
    // part after it that is no integer.
    static std::optional<Labelled> Parse(std::string_view a_strText);
    static std::optional<Labelled> OfKey(const std::string& a_strKey);
    // The array of type keys of the locale ("kr" or "us"): empty (logged) when it is missing.
    static std::vector<std::string> TypeKeys(const std::string& a_strLocale);
    // The name index of a stored vaccine id: 999 -> 0, 888 -> 46, any other id is its own index; none for a
    // negative id or one past the names.
    static std::optional<int> NameIndex(int a_nID);
    // The integers of a list joined by the separator, others skipped.
    static std::vector<int> Ints(std::string_view a_strList, char a_cSep);
    // The name indexes of a type ("vaccination_" + id + "_nums"), those outside the names left out.
    static std::vector<int> TypeNameIndexes(int a_nTypeID);
    // The label of "vaccination_" + id and of "vacc_name_" + index ("" when the text is not label_id).
    static std::string TypeLabel(int a_nTypeID);
    static std::optional<Labelled> Name(int a_nIndex);
};

}  // namespace vesko
