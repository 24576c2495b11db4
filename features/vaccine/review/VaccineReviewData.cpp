/*
 * Converts between review data and the texts exchanged with the server, and words the values that
 * the cards show. Outgoing reviews, deletions and list filters are built as JSON text by hand,
 * with Quoted doing the escaping. Incoming replies pass through SuccessReply, and the rows are
 * then read with Text and Int, which give "" and 0 for missing members instead of failing. Photos
 * and likes arrive as JSON arrays inside text members and are parsed on demand; PhotosOf keeps its
 * parsed list on the row, so it takes a row it can change.
 */
#include "features/vaccine/review/VaccineReviewData.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "app/core/model/AppData.h"
#include "app/core/model/ServerValue.h"
#include "framework/core/data/HString.h"
#include "framework/core/text/Language.h"

namespace vesko::review {

namespace {

constexpr const char* kPhotoCache = "photo_data_obj";

// The comma goes in front of a part once there is output: "10" and "30" give "10,30", and an empty
// list gives "".
std::string Joined(const std::vector<std::string>& a_parts) {
    std::string out;
    for (const std::string& part : a_parts) {
        if (!out.empty()) out += ",";
        out += part;
    }
    return out;
}

// A JSON text value with the quotes and escapes a string needs.
std::string Quoted(std::string_view a_str) {
    std::string out = "\"";
    for (const char c : a_str) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    static const char* hex = "0123456789abcdef";
                    out += "\\u00";
                    out += hex[(c >> 4) & 0xF];
                    out += hex[c & 0xF];
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

// The row member that holds a name in the current language: the prefix "en" gives "NAME_EN".
std::string NameMember() {
    std::string prefix = Language::LANGUAGE_PREFIX();
    std::transform(prefix.begin(), prefix.end(), prefix.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return "NAME_" + prefix;
}

std::string Replaced(std::string a_strText, std::string_view a_strFrom, std::string_view a_strTo) {
    HString::ReplaceAll(a_strText, a_strFrom, a_strTo);
    return a_strText;
}

}  // namespace

// A missing member and one that is not text both read as "", so callers cannot tell them apart
// from an empty text.
std::string Text(const HKeyValueDataNode& a_row, std::string_view a_strKey) {
    const HKeyValueDataNode* child = a_row.FindChild(a_strKey);
    return child && child->IsText() ? child->Value() : "";
}

int Int(const HKeyValueDataNode& a_row, std::string_view a_strKey) {
    return HString::ToAtoi(Text(a_row, a_strKey), 0);
}

std::string IdOf(const HKeyValueDataNode& a_row) { return Text(a_row, "_id"); }

std::string PhotoListText(const std::vector<Photo>& a_photos) {
    std::vector<std::string> entries;
    entries.reserve(a_photos.size());
    for (const Photo& photo : a_photos)
        entries.push_back("{\"url\":" + Quoted(photo.url) + ",\"thumb\":" + Quoted(photo.thumb) + "}");
    return "[" + Joined(entries) + "]";
}

int IntOf(const std::string& a_strText) {
    // Only a whole text of digits (with a sign) counts: "2a" is not a round.
    size_t i = (!a_strText.empty() && (a_strText[0] == '-' || a_strText[0] == '+')) ? 1 : 0;
    // Nine digits at most, so the number fits an int: 999999999 is below 2147483647. Longer texts,
    // the empty text and a lone sign give 0, which cannot be told from a real "0".
    if (i >= a_strText.size() || a_strText.size() - i > 9) return 0;
    for (size_t k = i; k < a_strText.size(); ++k)
        if (!std::isdigit(static_cast<unsigned char>(a_strText[k]))) return 0;
    return HString::ToAtoi(a_strText, 0);
}

// Numbers are sent as quoted text like the rest, so an age of 34 goes out as "age":"34".
std::string WriteDataText(const WriteData& a_data) {
    std::vector<std::string> members;
    const auto add = [&](const char* a_szKey, const std::string& a_strValue) {
        members.push_back(Quoted(a_szKey) + ":" + Quoted(a_strValue));
    };
    // The id is left out altogether when it is empty, rather than sent as an empty text.
    if (!a_data.reviewId.empty()) add("review_id", a_data.reviewId);
    add("user_sn", std::to_string(a_data.userSn));
    add("baby_id", std::to_string(a_data.babyId));
    add("vaccine_id", std::to_string(a_data.vaccineId));
    add("vaccine_round", std::to_string(a_data.vaccineRound));
    add("age", std::to_string(a_data.age));
    add("pain", std::to_string(a_data.pain));
    add("memo", a_data.memo);
    // The photo list is itself JSON and is quoted once more here, so it travels as one text value
    // with its inner quotes escaped: "photo":"[{\"url\":...}]".
    if (!a_data.photos.empty()) add("photo", PhotoListText(a_data.photos));
    return "{" + Joined(members) + "}";
}

std::string DeleteDataText(const std::string& a_strReviewId) {
    return "{" + Quoted("review_id") + ":" + Quoted(a_strReviewId) + "}";
}

std::vector<Photo> PhotosOf(HKeyValueDataNode& a_row) {
    std::vector<Photo> photos;
    // Checked before the kept list, so a row whose photo text is empty gives no photos even if a
    // list was parsed earlier.
    const std::string text = ServerValue(Text(a_row, "photo_data")).value_or("");
    if (text.empty()) return photos;
    // A list kept from an earlier call is used without parsing again; while it is on the row, a
    // different non-empty `photo_data` has no effect on the result.
    HKeyValueDataNode* parsed = a_row.FindChild(kPhotoCache);
    if (!parsed) {
        // The array is wrapped in an object so that it can be fetched as the member "list"; text
        // that does not parse leaves that member out and gives no photos.
        HKeyValueData tree = HKeyValueData::FromJsonString("{\"list\":" + text + "}");
        if (!tree.ContainsKey("list")) return photos;
        HKeyValueDataNode::Ptr list = tree.GetChild("list");
        // Anything but an array (a bare text, an object) gives no photos and is not kept.
        if (list->Type() != HKeyValueNodeType::Array) return photos;
        a_row.SetChild(kPhotoCache, list);
        // Read back from the row, so that the loop walks the node the row holds on the first call
        // as on later ones.
        parsed = a_row.FindChild(kPhotoCache);
        if (!parsed) return photos;
    }
    for (int i = 0; i < parsed->Count(); ++i) {
        const HKeyValueDataNode::Ptr entry = (*parsed)[i];
        if (!entry) continue;
        photos.push_back({Text(*entry, "url"), Text(*entry, "thumb")});
    }
    return photos;
}

// Builds the text that goes with a list request. Ages 0 and 2 with vaccine 1 give
// {"ages":"10,30","vaccines":"2"}; with nothing chosen and no user it is "{}".
std::string ListOptionsText(const AgeFilter& a_ages, const VaccineFilter& a_vaccines,
                            std::optional<int> a_nUserSn) {
    std::vector<std::string> ages;
    for (int i = 0; i < kAgeGroupCount; ++i)
        if (a_ages[static_cast<size_t>(i)]) ages.push_back(std::to_string((i + 1) * 10));
    std::vector<std::string> vaccines;
    for (int i = 0; i < kVaccineCount; ++i)
        if (a_vaccines[static_cast<size_t>(i)]) vaccines.push_back(std::to_string(i + 1));
    std::vector<std::string> members;
    if (!ages.empty()) members.push_back("\"ages\":" + Quoted(Joined(ages)));
    if (!vaccines.empty()) members.push_back("\"vaccines\":" + Quoted(Joined(vaccines)));
    if (a_nUserSn) members.push_back("\"user_sn\":" + Quoted(std::to_string(*a_nUserSn)));
    return "{" + Joined(members) + "}";
}

// Index 0 gives "...TEXT03" and index 7 gives "...TEXT10": the zero keeps the number at two
// digits.
std::string AgeChipKey(int a_nIndex) {
    const int n = a_nIndex + 3;
    return std::string("POPUP_VACCINE_REVIEW_FILTER_TEXT") + (n < 10 ? "0" : "") + std::to_string(n);
}

std::string VaccineChipKey(int a_nIndex) {
    return "POPUP_VACCINE_REVIEW_FILTER_TEXT" + std::to_string(a_nIndex + 13);
}

// Pain 0 maps to "...TEXT10" and pain 3 to "...TEXT13"; from 0 up the number has two digits
// already, so no zero is needed.
std::string PainLabelKey(int a_nPain) { return "POPUP_VACCINE_REVIEW_TEXT" + std::to_string(a_nPain + 10); }

bool IsOwnLike(const HKeyValueDataNode& a_row, int a_nUserNo) {
    const std::string text = Text(a_row, "like_data");
    if (text.empty()) return false;
    HKeyValueData tree = HKeyValueData::FromJsonString("{\"list\":" + text + "}");
    if (!tree.ContainsKey("list")) return false;
    const HKeyValueDataNode::Ptr list = tree.GetChild("list");
    if (list->Type() != HKeyValueNodeType::Array) return false;
    for (int i = 0; i < list->Count(); ++i) {
        const HKeyValueDataNode::Ptr element = (*list)[i];
        if (!element || !element->IsText() || element->Value().empty()) continue;
        // The fallback is a number other than the user's own, so an element that is not a number
        // cannot pass as a match. For user 7 such text reads as 8.
        if (HString::ToAtoi(element->Value(), a_nUserNo + 1) == a_nUserNo) return true;
    }
    return false;
}

HKeyValueData VaccinesByID() { return VaccineListByID("COVID_VACCINE"); }

// Gives the list keyed by each row's "ID", so that VaccineName can look a vaccine up directly; a
// list that is not there gives empty data.
HKeyValueData VaccineListByID(const char* a_szList) {
    HKeyValueDataNode* list = AppData::current().Data["VACCINE"].FindChild(a_szList);
    if (!list) return HKeyValueData();
    return HKeyValueData::CreateDataWithNewKey(*list, "ID");
}

std::string VaccineName(const HKeyValueData& a_vaccinesByID, const std::string& a_strID) {
    if (a_strID.empty()) return "";
    const HKeyValueDataNode* row = a_vaccinesByID.FindChild(a_strID);
    return row ? Text(*row, NameMember()) : "";
}

std::string AgeText(int a_nAge) {
    // Integer division drops the last digit: 37 becomes 30. Ages 0 to 9 become 0 and get a wording
    // of their own.
    const int decade = a_nAge / 10 * 10;
    if (decade == 0) return Language::GetString("POPUP_VACCINE_REVIEW_TEXT03");
    return Replaced(Language::GetString("POPUP_VACCINE_REVIEW_TEXT02"), "[AGE]", std::to_string(decade));
}

std::string InfoText(const HKeyValueDataNode& a_row, const HKeyValueData& a_vaccinesByID) {
    std::string text = Language::GetString("POPUP_VACCINE_REVIEW_TEXT01_CODE");
    HString::ReplaceAll(text, "[LAST_NAME]", Text(a_row, "name"));
    // AgeText returns finished wording with its decade already filled in, and that whole phrase
    // replaces the "[AGE]" of this sentence.
    HString::ReplaceAll(text, "[AGE]", AgeText(Int(a_row, "age")));
    HString::ReplaceAll(text, "[VACCINE_NAME]", VaccineName(a_vaccinesByID, Text(a_row, "vaccine_id")));
    return text;
}

std::string DateText(const std::string& a_strRegTime, const DateTime& a_dtNow) {
    const std::optional<DateTime> written = HString::TryParseDateTime(a_strRegTime);
    // A time that cannot be parsed is shown as its first 10 characters; substr copes with shorter
    // texts, the empty one included.
    if (!written) return a_strRegTime.substr(0, 10);
    const int64_t ms = a_dtNow.ToLocalMilliseconds() - written->ToLocalMilliseconds();
    const int64_t minutes = ms / 60000;
    // Also covers a review time slightly ahead of the device clock, where the difference is
    // negative.
    if (minutes < 1) return Language::GetString("POPUP_VACCINE_REVIEW_TEXT04");
    if (minutes < 60)
        return Replaced(Language::GetString("POPUP_VACCINE_REVIEW_TEXT05"), "[n]", std::to_string(minutes));
    // Whole hours, rounded down: 150 minutes show as 2. From 1440 minutes on, the date itself is
    // shown.
    if (minutes < 24 * 60)
        return Replaced(Language::GetString("POPUP_VACCINE_REVIEW_TEXT06"), "[n]",
                        std::to_string(minutes / 60));
    return HString::ToDateTimeToA(*written).substr(0, 10);
}

// The JSON sits inside the "response" element of an XML reply. Only an `rc` of 1 counts as
// success; an empty element, a missing `rc` or another number gives nullopt.
std::optional<HKeyValueData> SuccessReply(const std::string& a_strReply) {
    const std::string json = HString::ParsingXml(a_strReply, "response", 0, -1, "").ToString();
    if (json.empty()) return std::nullopt;
    HKeyValueData tree = HKeyValueData::FromJsonString(json);
    const HKeyValueDataNode* rc = tree.FindChild("rc");
    if (!rc || !rc->IsText() || HString::ToAtoi(rc->Value(), 0) != 1) return std::nullopt;
    return tree;
}

// Lays the members of a_data over the row: those with the same key are replaced, and the row's
// other members stay.
void CopyMembers(HKeyValueDataNode& a_row, HKeyValueDataNode& a_data) {
    for (int i = 0; i < a_data.Count(); ++i) {
        const HKeyValueDataNode::Ptr member = a_data[i];
        if (!member) continue;
        if (member->Count() > 0) {
            // The old member is removed first so that none of its children remain, and a clone
            // goes in so that the row does not share nodes with a_data.
            a_row.RemoveKey(member->Key());
            a_row.SetChild(member->Key(), member->AllocClone());
        } else {
            a_row.SetChild(member->Key(), member->Value());
        }
    }
}

}  // namespace vesko::review
