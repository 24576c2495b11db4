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
    while (true) {
        const size_t end = a_str.find(a_cSep, start);
        a_fn(a_str.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return;
        start = end + 1;
    }
}

std::vector<std::string_view> Pieces(std::string_view a_str, char a_cSep) {
    std::vector<std::string_view> out;
    ForEachPiece(a_str, a_cSep, [&](std::string_view a_piece) { out.push_back(a_piece); });
    return out;
}

std::string Without(std::string_view a_strText, std::string_view a_strRemoved) {
    std::string out;
    out.reserve(a_strText.size());
    for (char c : a_strText)
        if (a_strRemoved.find(c) == std::string_view::npos) out.push_back(c);
    return out;
}

void Pair(std::string& a_out, std::string_view a_strKey, std::string_view a_strValue) {
    if (!a_out.empty()) a_out.push_back(',');
    a_out.append(a_strKey);
    a_out.push_back('=');
    a_out.append(a_strValue);
}

void AnswerPair(std::string& a_out, std::string_view a_strKey, int a_nAnswer) {
    if (a_nAnswer >= 0) Pair(a_out, a_strKey, std::to_string(a_nAnswer));
}

}  // namespace

ItemKind KindOf(int a_nItem) {
    if (std::find(kDiseaseItems.begin(), kDiseaseItems.end(), a_nItem) != kDiseaseItems.end())
        return ItemKind::DiseaseList;
    if (a_nItem == 15 || a_nItem == 18) return ItemKind::FreeText;
    if (a_nItem == 19) return ItemKind::Date;
    return ItemKind::Plain;
}

std::optional<int> ParseInt(std::string_view a_strText) {
    int value = 0;
    const char* end = a_strText.data() + a_strText.size();
    const auto [p, ec] = std::from_chars(a_strText.data(), end, value);
    if (a_strText.empty() || ec != std::errc() || p != end) return std::nullopt;
    return value;
}

std::string DateTimeText(const DateTime& a_dt) { return HString::ToDateTimeToA(a_dt); }

std::string CleanFieldText(std::string_view a_strText) { return Without(a_strText, ",="); }

std::string CleanListText(std::string_view a_strText) { return Without(a_strText, ",=|:`"); }

std::string BuildData1(const Page1& a_page) {
    std::string out;
    const auto text = [&](std::string_view a_strKey, bool a_bShown, const std::string& a_strText) {
        const std::string cleaned = CleanFieldText(a_strText);
        if (a_bShown && !cleaned.empty()) Pair(out, a_strKey, cleaned);
    };
    AnswerPair(out, "1", a_page.Answer(1));
    AnswerPair(out, "2", a_page.Answer(2));
    text("2-1", a_page.Answer(2) == 1, a_page.text2);
    AnswerPair(out, "3", a_page.Answer(3));
    if (a_page.Answer(3) == 1 && a_page.date3) Pair(out, "3-1", DateTimeText(*a_page.date3));
    AnswerPair(out, "4", a_page.Answer(4));
    AnswerPair(out, "5", a_page.Answer(5));
    if (a_page.Answer(5) == 1) {
        if (a_page.date5) Pair(out, "5-0", DateTimeText(*a_page.date5));
        AnswerPair(out, "5-1", a_page.answer5Sub);
        text("5-1-1", a_page.answer5Sub == 1, a_page.text5Sub);
    }
    AnswerPair(out, "6", a_page.Answer(6));
    text("6-1", a_page.Answer(6) == 1, a_page.text6);
    AnswerPair(out, "7", a_page.Answer(7));
    text("7-1", a_page.Answer(7) == 1, a_page.text7);
    if (!a_page.occupation.empty()) Pair(out, "8", a_page.occupation);
    return out;
}

Page1 ParseData1(std::string_view a_strData) {
    Page1 page;
    if (a_strData.empty()) return page;
    ForEachPiece(a_strData, ',', [&](std::string_view a_part) {
        const std::vector<std::string_view> kv = Pieces(a_part, '=');
        if (kv.size() < 2) return;
        const std::string_view key = kv[0];
        const std::string_view value = kv[1];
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

std::string BuildData2(const Page2& a_page) {
    std::string out;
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
                out += ':';
                out += item.extra;
                break;
            case ItemKind::FreeText:
            case ItemKind::Date:
                // A data-set label kept on a date item may hold any character.
                out += ':';
                out += CleanListText(item.extra);
                break;
        }
    }
    return out;
}

Page2 ParseData2(std::string_view a_strData) {
    Page2 page;
    if (a_strData.empty()) return page;
    ForEachPiece(a_strData, ',', [&](std::string_view a_part) {
        const std::vector<std::string_view> kv = Pieces(a_part, '=');
        if (kv.size() < 2) return;
        const std::optional<int> n = ParseInt(kv[0]);
        if (!n || *n < 1 || *n > kItemCount) return;
        Item& item = page[*n];
        if (KindOf(*n) == ItemKind::Plain) {
            item.on = ParseInt(kv[1]) == 1;
            return;
        }
        const std::vector<std::string_view> sub = Pieces(kv[1], ':');
        item.on = ParseInt(sub[0]) == 1;
        if (sub.size() == 2) item.extra = sub[1];
    });
    return page;
}

std::vector<CodeEntry> SplitCodeList(std::string_view a_strList) {
    std::vector<CodeEntry> out;
    if (a_strList.empty()) return out;
    ForEachPiece(a_strList, '`', [&](std::string_view a_entry) {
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
        if (id.empty()) continue;
        if (!out.empty()) out.push_back('`');
        out += id;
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
    const std::string name = first.id == kOtherID ? first.text : (a_nameOf ? a_nameOf(first.id) : "");
    if (entries.size() == 1) return name;
    std::string text = a_strTemplate;
    HString::ReplaceAll(text, "[name]", name);
    HString::ReplaceAll(text, "[n]", std::to_string(entries.size() - 1));
    return text;
}

}  // namespace vesko::input_disease
