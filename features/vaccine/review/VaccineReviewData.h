#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/data/DateTime.h"
#include "framework/core/data/HKeyValueData.h"
#include "framework/core/data/HKeyValueDataNode.h"

namespace vesko {

// A review row as the server sends it: one object node whose members are texts, shared by the list that holds
// it and every screen opened on it. These helpers read and change such rows and hold the fixed vocabularies
// of the review screens.
namespace review {

using RowPtr = HKeyValueDataNode::Ptr;

inline constexpr int kAgeGroupCount = 9;
inline constexpr int kVaccineCount = 4;
using AgeFilter = std::array<bool, kAgeGroupCount>;
using VaccineFilter = std::array<bool, kVaccineCount>;

// One photo of a review: the stored picture and its thumbnail.
struct Photo {
    std::string url;
    std::string thumb;
};

// The member's text; "" when the row lacks it.
std::string Text(const HKeyValueDataNode& a_row, std::string_view a_strKey);
// The member as a whole number; 0 when missing or not a number.
int Int(const HKeyValueDataNode& a_row, std::string_view a_strKey);
// The row's `_id` text, the key its cards are indexed under; "" for a row without one.
std::string IdOf(const HKeyValueDataNode& a_row);

// "[" + each entry as {"url":..,"thumb":..} + "]", entries joined by ",".
std::string PhotoListText(const std::vector<Photo>& a_photos);
// The row's photos: none when `photo_data` is empty, the text null or not a JSON array, or the
// array has no entries. The parsed array is kept on the row as `photo_data_obj` and reused afterwards.
std::vector<Photo> PhotosOf(HKeyValueDataNode& a_row);

// The members of a write, sent as texts in this order; `review_id` only when changing, `photo` only with
// photos.
struct WriteData {
    std::string reviewId;
    int userSn = 0;
    int64_t babyId = 0;
    int vaccineId = 0;
    int vaccineRound = 0;
    int age = 0;
    int pain = 0;
    std::string memo;
    std::vector<Photo> photos;
};
std::string WriteDataText(const WriteData& a_data);
// The `data` of a delete: {"review_id": the id}.
std::string DeleteDataText(const std::string& a_strReviewId);
// A whole number read from a text; 0 for anything that is not one.
int IntOf(const std::string& a_strText);

// The list options: `ages` ((index + 1) x 10), `vaccines` (index + 1) and `user_sn`, each joined by ",",
// a member left out when nothing of its kind is set; "{}" without any.
std::string ListOptionsText(const AgeFilter& a_ages, const VaccineFilter& a_vaccines,
                            std::optional<int> a_nUserSn = std::nullopt);

// The label keys of the board's filter chips.
std::string AgeChipKey(int a_nIndex);
std::string VaccineChipKey(int a_nIndex);
// The label key a card shows for a pain level.
std::string PainLabelKey(int a_nPain);

// Whether the user's number is among `like_data`'s elements (texts or numbers); false for "" or a text that
// is not a JSON array.
bool IsOwnLike(const HKeyValueDataNode& a_row, int a_nUserNo);

// The vaccine list of the "VACCINE" data set re-keyed by `ID`, and the name of an id in the current
// language ("" for an id without a row).
HKeyValueData VaccinesByID();
std::string VaccineName(const HKeyValueData& a_vaccinesByID, const std::string& a_strID);
// The same for any list of the "VACCINE" data set (the places of a dose: "VACCINE_PLACE").
HKeyValueData VaccineListByID(const char* a_szList);

// The decade text of an age, the info line of a row and the relative time of `reg_time` against now.
std::string AgeText(int a_nAge);
std::string InfoText(const HKeyValueDataNode& a_row, const HKeyValueData& a_vaccinesByID);
std::string DateText(const std::string& a_strRegTime, const DateTime& a_dtNow);

// The JSON inside a reply's "response" when its `rc` is 1; none for an empty reply, an error text, JSON that
// does not read or any other `rc`.
std::optional<HKeyValueData> SuccessReply(const std::string& a_strReply);
// Copies every member of the reply's `data` object onto the row by name.
void CopyMembers(HKeyValueDataNode& a_row, HKeyValueDataNode& a_data);

}  // namespace review
}  // namespace vesko
