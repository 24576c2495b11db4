/*
 * Turns the two questionnaire pages into flat texts and back. The builders append into one string
 * through small helpers that set the comma before each pair but the first, and leave out whatever
 * has no answer. The parsers cut the text with ForEachPiece and SplitAt, start from a default page
 * and overwrite only what they can read, so a missing pair comes back as its default. Code lists
 * travel inside a pair's value with separators of their own, which is why there are two cleaning
 * sets.
 */
#include "features/vaccine/InputDiseaseRecord.h"

#include <algorithm>
#include <charconv>

#include "framework/core/data/HString.h"

namespace vesko::input_disease {

namespace {

// Calls a_fn with every piece of the text between the separators, empty pieces included.
template <class Fn>
void ForEachPiece(std::string_view a_str, char a_cSep, Fn&& a_fn) {
    size_t start = 0;
    // The body runs at least once: an empty text yields one empty piece, which is why the callers
    // return early on empty input. "a,,b" yields "a", "" and "b".
    while (true) {
        const size_t end = a_str.find(a_cSep, start);
        a_fn(a_str.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return;
        start = end + 1;
    }
}

// The first two pieces of the text between the separators, and how many pieces there are (1, 2, or 3 for
// "three or more").
struct Split {
    // Views into the text that was split, so they must not outlive it.
    std::string_view first, second;
    int count = 1;
};
// "5=1" gives "5", "1" and 2; "5=1=2" gives "5", "1" and 3, the third piece being dropped. Without
// a separator the whole text is the first piece and the count stays 1.
Split SplitAt(std::string_view a_str, char a_cSep) {
    Split out;
    const size_t end1 = a_str.find(a_cSep);
    out.first = a_str.substr(0, end1);
    if (end1 == std::string_view::npos) return out;
    const std::string_view rest = a_str.substr(end1 + 1);
    const size_t end2 = rest.find(a_cSep);
    out.second = rest.substr(0, end2);
    out.count = end2 == std::string_view::npos ? 2 : 3;
    return out;
}

// The characters a cleaning removes, as a table: cleaning runs over every stored text at each save.
struct CharSet {
    // Indexed through unsigned char: where char is signed, a byte above 127 would otherwise give a
    // negative index.
    std::array<bool, 256> in{};
    constexpr explicit CharSet(std::string_view a_strChars) {
        for (char c : a_strChars) in[static_cast<unsigned char>(c)] = true;
    }
    constexpr bool Has(char a_c) const { return in[static_cast<unsigned char>(a_c)]; }
};
constexpr CharSet kFieldSeparators(",=");
// Contains the field separators too, because a code list is itself stored as the value of a pair.
constexpr CharSet kListSeparators(",=|:`");

// Appends the text without the characters; answers how many were appended.
size_t AppendWithout(std::string& a_out, std::string_view a_strText, const CharSet& a_removed) {
    const size_t before = a_out.size();
    for (char c : a_strText)
        if (!a_removed.Has(c)) a_out.push_back(c);
    return a_out.size() - before;
}

std::string Without(std::string_view a_strText, const CharSet& a_removed) {
    std::string out;
    out.reserve(a_strText.size());
    AppendWithout(out, a_strText, a_removed);
    return out;
}

// Fills the buffer from the right, so 7 at width 2 becomes "07". The width may be at most 8, the
// value must not be negative, and digits beyond the width are lost.
void AppendDigits(std::string& a_out, int a_nValue, int a_nWidth) {
    char buf[8];
    for (int i = a_nWidth - 1; i >= 0; --i, a_nValue /= 10) buf[i] = static_cast<char>('0' + a_nValue % 10);
    a_out.append(buf, static_cast<size_t>(a_nWidth));
}

// "yyyy-MM-dd HH:mm:ss", written straight into the record.
void AppendDateTime(std::string& a_out, const DateTime& a_dt) {
    AppendDigits(a_out, a_dt.Year(), 4);
    a_out.push_back('-');
    AppendDigits(a_out, a_dt.Month(), 2);
    a_out.push_back('-');
    AppendDigits(a_out, a_dt.Day(), 2);
    a_out.push_back(' ');
    AppendDigits(a_out, a_dt.Hour(), 2);
    a_out.push_back(':');
    AppendDigits(a_out, a_dt.Minute(), 2);
    a_out.push_back(':');
    AppendDigits(a_out, a_dt.Second(), 2);
}

void Key(std::string& a_out, std::string_view a_strKey) {
    // The comma depends on the output being empty, so the pairs must be appended to a string that
    // holds nothing else.
    if (!a_out.empty()) a_out.push_back(',');
    a_out.append(a_strKey);
    a_out.push_back('=');
}

void Pair(std::string& a_out, std::string_view a_strKey, std::string_view a_strValue) {
    Key(a_out, a_strKey);
    a_out.append(a_strValue);
}

void AnswerPair(std::string& a_out, std::string_view a_strKey, int a_nAnswer) {
    // An unanswered question (-1) leaves no pair and so reads back as -1; choice 0 is a real
    // answer and is written as "=0".
    if (a_nAnswer < 0) return;
    Key(a_out, a_strKey);
    a_out += std::to_string(a_nAnswer);
}

void DatePair(std::string& a_out, std::string_view a_strKey, const DateTime& a_dt) {
    Key(a_out, a_strKey);
    AppendDateTime(a_out, a_dt);
}

// A text pair, left out when nothing is left of the text once cleaned.
void TextPair(std::string& a_out, std::string_view a_strKey, const std::string& a_strText) {
    // The key goes in before it is known whether any text remains; the old length lets the comma,
    // key and "=" be taken back together. After "2=1", a text of only "," leaves "2=1" unchanged.
    const size_t before = a_out.size();
    Key(a_out, a_strKey);
    if (AppendWithout(a_out, a_strText, kFieldSeparators) == 0) a_out.resize(before);
}

}  // namespace

ItemKind KindOf(int a_nItem) {
    if (std::find(kDiseaseItems.begin(), kDiseaseItems.end(), a_nItem) != kDiseaseItems.end())
        return ItemKind::DiseaseList;
    if (a_nItem == 15 || a_nItem == 18) return ItemKind::FreeText;
    if (a_nItem == 19) return ItemKind::Date;
    // Numbers outside the item range land here too; callers check the range themselves.
    return ItemKind::Plain;
}

std::optional<int> ParseInt(std::string_view a_strText) {
    int value = 0;
    const char* end = a_strText.data() + a_strText.size();
    const auto [p, ec] = std::from_chars(a_strText.data(), end, value);
    // from_chars stops at the first character it cannot use, so "1a" is caught by the end check,
    // and a value too large for int by the error code. A leading "+" or space is refused as well.
    if (a_strText.empty() || ec != std::errc() || p != end) return std::nullopt;
    return value;
}

std::string DateTimeText(const DateTime& a_dt) {
    std::string out;
    AppendDateTime(out, a_dt);
    return out;
}

std::string CleanFieldText(std::string_view a_strText) { return Without(a_strText, kFieldSeparators); }

std::string CleanListText(std::string_view a_strText) { return Without(a_strText, kListSeparators); }

// A detail is written only while its parent question has answer 1, so text left over from an
// earlier choice is not stored. Question 2 at 1 with the text "a,b" gives "2=1,2-1=ab".
std::string BuildData1(const Page1& a_page) {
    std::string out;
    out.reserve(256);
    const auto text = [&](std::string_view a_strKey, bool a_bShown, const std::string& a_strText) {
        if (a_bShown) TextPair(out, a_strKey, a_strText);
    };
    AnswerPair(out, "1", a_page.Answer(1));
    AnswerPair(out, "2", a_page.Answer(2));
    text("2-1", a_page.Answer(2) == 1, a_page.text2);
    AnswerPair(out, "3", a_page.Answer(3));
    if (a_page.Answer(3) == 1 && a_page.date3) DatePair(out, "3-1", *a_page.date3);
    AnswerPair(out, "4", a_page.Answer(4));
    AnswerPair(out, "5", a_page.Answer(5));
    // The details nest twice here: "5-1-1" needs both question 5 and its sub-question at 1.
    if (a_page.Answer(5) == 1) {
        if (a_page.date5) DatePair(out, "5-0", *a_page.date5);
        AnswerPair(out, "5-1", a_page.answer5Sub);
        text("5-1-1", a_page.answer5Sub == 1, a_page.text5Sub);
    }
    AnswerPair(out, "6", a_page.Answer(6));
    text("6-1", a_page.Answer(6) == 1, a_page.text6);
    AnswerPair(out, "7", a_page.Answer(7));
    text("7-1", a_page.Answer(7) == 1, a_page.text7);
    // Appended as it stands, so the list must already be free of "," and "="; JoinCodeList
    // produces it that way.
    if (!a_page.occupation.empty()) Pair(out, "8", a_page.occupation);
    return out;
}

// Details are taken without looking at their parent's answer, and of two equal keys the later
// readable one counts.
Page1 ParseData1(std::string_view a_strData) {
    Page1 page;
    if (a_strData.empty()) return page;
    ForEachPiece(a_strData, ',', [&](std::string_view a_part) {
        const Split kv = SplitAt(a_part, '=');
        if (kv.count < 2) return;
        const std::string_view key = kv.first;
        const std::string_view value = kv.second;
        // Only the single digits 1 to 7 pass, which keeps the index SetAnswer uses inside the
        // array. The choice itself is not range-checked.
        if (key.size() == 1 && key[0] >= '1' && key[0] <= '7') {
            if (const std::optional<int> answer = ParseInt(value)) page.SetAnswer(key[0] - '0', *answer);
        } else if (key == "5-1") {
            if (const std::optional<int> answer = ParseInt(value)) page.answer5Sub = *answer;
        } else if (key == "2-1") {
            page.text2 = value;
        } else if (key == "5-1-1") {
            page.text5Sub = value;
        } else if (key == "6-1") {
            page.text6 = value;
        } else if (key == "7-1") {
            page.text7 = value;
        } else if (key == "3-1") {
            page.date3 = HString::TryParseDateTime(value);
        } else if (key == "5-0") {
            page.date5 = HString::TryParseDateTime(value);
        } else if (key == "8") {
            page.occupation = value;
        }
    });
    return page;
}

// Items that are off are skipped together with their extra, so only the extras of items that are
// on survive a round trip.
std::string BuildData2(const Page2& a_page) {
    std::string out;
    out.reserve(512);
    for (int n = 1; n <= kItemCount; ++n) {
        const Item& item = a_page[n];
        if (!item.on) continue;
        if (!out.empty()) out.push_back(',');
        out += std::to_string(n);
        out += "=1";
        switch (KindOf(n)) {
            case ItemKind::Plain:
                break;
            case ItemKind::DiseaseList:
                // The list keeps its "`" and "|", so it is not cleaned here and must contain no
                // ",", "=" or ":". A finished item looks like "3=1:12`999|text".
                out += ':';
                out += item.extra;
                break;
            case ItemKind::FreeText:
            case ItemKind::Date:
                // A data-set label kept on a date item may hold any character.
                out += ':';
                AppendWithout(out, item.extra, kListSeparators);
                break;
        }
    }
    return out;
}

Page2 ParseData2(std::string_view a_strData) {
    Page2 page;
    if (a_strData.empty()) return page;
    ForEachPiece(a_strData, ',', [&](std::string_view a_part) {
        const Split kv = SplitAt(a_part, '=');
        if (kv.count < 2) return;
        const std::optional<int> n = ParseInt(kv.first);
        // The range check must precede the indexing, since the page does no check of its own.
        if (!n || *n < 1 || *n > kItemCount) return;
        Item& item = page[*n];
        if (KindOf(*n) == ItemKind::Plain) {
            // An empty optional never equals 1, so an unreadable value switches the item off.
            item.on = ParseInt(kv.second) == 1;
            return;
        }
        const Split sub = SplitAt(kv.second, ':');
        item.on = ParseInt(sub.first) == 1;
        // "15=1:a:b" has three pieces: the item is on, but its extra stays empty.
        if (sub.count == 2) item.extra = sub.second;
    });
    return page;
}

std::vector<CodeEntry> SplitCodeList(std::string_view a_strList) {
    std::vector<CodeEntry> out;
    if (a_strList.empty()) return out;
    ForEachPiece(a_strList, '`', [&](std::string_view a_entry) {
        // Only the first "|" separates ID from text; "12`999|flu" gives 12 without text and 999
        // with "flu".
        const size_t bar = a_entry.find('|');
        CodeEntry entry{std::string(a_entry.substr(0, bar)),
                        bar == std::string_view::npos ? std::string() : std::string(a_entry.substr(bar + 1))};
        if (!entry.id.empty()) out.push_back(std::move(entry));
    });
    return out;
}

std::string JoinCodeList(const std::vector<CodeEntry>& a_entries) {
    std::string out;
    for (const CodeEntry& entry : a_entries) {
        const std::string id = CleanListText(entry.id);
        // Skipped before the separator is written, so no empty entry arises between two "`".
        if (id.empty()) continue;
        if (!out.empty()) out.push_back('`');
        out += id;
        // Only the other-entry keeps its text, and its "|" is written even when that text is
        // empty.
        if (id == kOtherID) {
            out.push_back('|');
            out += CleanListText(entry.text);
        }
    }
    return out;
}

std::string Summary(std::string_view a_strList,
                    const std::function<std::string(const std::string&)>& a_nameOf,
                    const std::string& a_strTemplate) {
    const std::vector<CodeEntry> entries = SplitCodeList(a_strList);
    if (entries.empty()) return "";
    const CodeEntry& first = entries.front();
    // Without a name function, any entry but the other-entry gets an empty name.
    const std::string name = first.id == kOtherID ? first.text : (a_nameOf ? a_nameOf(first.id) : "");
    if (entries.size() == 1) return name;
    std::string text = a_strTemplate;
    HString::ReplaceAll(text, "[name]", name);
    // The first entry is already named, so three entries give 2: "[name] and [n] more" becomes
    // "Flu and 2 more".
    HString::ReplaceAll(text, "[n]", std::to_string(entries.size() - 1));
    return text;
}

}  // namespace vesko::input_disease
