#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/data/DateTime.h"

namespace vesko::input_disease {

// The two texts of a pre-vaccination questionnaire record (type 103) and the code lists inside them, as
// pure functions: the screen turns its widgets into a Page1 and a Page2 and back.
//
// data_1: "key=value" pairs joined by ","; data_2: "n=1" or "n=1:extra" for every item that is on. The
// format has no escaping, so every text is cleaned of the separators before it is stored.

inline constexpr int kQuestionCount = 7;  // the single-choice questions 1 .. 7 of page 1
inline constexpr int kItemCount = 20;     // the page-2 items 1 .. 20
inline constexpr const char* kOtherID = "999";
inline constexpr std::array<int, 9> kDiseaseItems = {3, 4, 5, 6, 8, 10, 12, 13, 16};

enum class ItemKind { Plain, DiseaseList, FreeText, Date };
ItemKind KindOf(int a_nItem);

// Page 1 as the widgets hold it. Answers are choice indexes, -1 while unanswered.
struct Page1 {
    std::array<int, kQuestionCount> answers{-1, -1, -1, -1, -1, -1, -1};
    int answer5Sub = -1;
    std::string text2, text5Sub, text6, text7;
    // The details' date-times; none when the detail shows no date.
    std::optional<DateTime> date3, date5;
    // The occupational category's code list.
    std::string occupation;

    int Answer(int a_nQuestion) const { return answers[static_cast<size_t>(a_nQuestion - 1)]; }
    void SetAnswer(int a_nQuestion, int a_nIndex) {
        answers[static_cast<size_t>(a_nQuestion - 1)] = a_nIndex;
    }
    bool operator==(const Page1&) const = default;
};

// One page-2 item: whether it is on, and its extra (the code list of a disease-list item, the label of a
// free-text or date item; nothing for a plain item).
struct Item {
    bool on = false;
    std::string extra;
    bool operator==(const Item&) const = default;
};
struct Page2 {
    std::array<Item, kItemCount> items{};
    Item& operator[](int a_nItem) { return items[static_cast<size_t>(a_nItem - 1)]; }
    const Item& operator[](int a_nItem) const { return items[static_cast<size_t>(a_nItem - 1)]; }
    bool operator==(const Page2&) const = default;
};

std::string BuildData1(const Page1& a_page);
// Reads what it can: parts without "=", unknown keys, answers that are no integer and dates that do not
// parse are left out.
Page1 ParseData1(std::string_view a_strData);
std::string BuildData2(const Page2& a_page);
// Reads what it can; items outside 1 .. 20 and parts without "=" are left out. An item with an extra is on
// when the piece before the first ":" is the integer 1; the extra is taken only from exactly two pieces.
Page2 ParseData2(std::string_view a_strData);

// A page-1 text field: "," and "=" would split the record's pairs.
std::string CleanFieldText(std::string_view a_strText);
// A page-2 free text or an other-entry text: also "|", ":" and "`", which split the code lists and the
// items' extras.
std::string CleanListText(std::string_view a_strText);

// One entry of a code list: the row's ID, and for the other-entry the typed text.
struct CodeEntry {
    std::string id;
    std::string text;
    bool operator==(const CodeEntry&) const = default;
};
std::vector<CodeEntry> SplitCodeList(std::string_view a_strList);
// The other-entry's text is cleaned; an empty ID is left out.
std::string JoinCodeList(const std::vector<CodeEntry>& a_entries);

// "" for an empty list; the first entry's name alone; else the template with "[name]" the first name and
// "[n]" the number of the other entries. The other-entry's name is its text; any other name comes from
// a_nameOf (its ID).
std::string Summary(std::string_view a_strList,
                    const std::function<std::string(const std::string&)>& a_nameOf,
                    const std::string& a_strTemplate);

// A whole integer ("1", "-1"); none for anything else.
std::optional<int> ParseInt(std::string_view a_strText);
// "yyyy-MM-dd HH:mm:ss".
std::string DateTimeText(const DateTime& a_dt);

}  // namespace vesko::input_disease
