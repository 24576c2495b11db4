/*
 * Builds the conditions for reading a clinic's share rows, reads them page by page and makes the
 * texts shown or saved for them. Patients or Reports gives a Query, ReadPageAsync runs it with
 * Order in chunks and puts the rows through Matches, and CopyShareData then prepares a row for
 * display. The condition works on escaped columns and only narrows the rows; Matches has the last
 * word on decoded values. The values of a Query must stand in the order of the "?" in its text.
 */
#include "features/clinic/ShareRows.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <utility>

#include "app/clinic/DBFeverH.h"
#include "framework/core/data/HKeyValueData.h"
#include "framework/core/data/HString.h"
#include "framework/core/dispatch/HProcManager.h"
#include "framework/core/storage/UriEscape.h"
#include "framework/core/text/Language.h"
#include "platform/engine/Log.h"

namespace vesko {

namespace {

constexpr const char* kSeparator = "%2C";  // "," as the table stores it
// The separators are bound too: the statement's text holds no "%".
constexpr const char* kMembership = "instr(? || hpids || ?, ?) > 0";
constexpr double kMillisecondsPerDay = 86400000.0;
constexpr const char* kShareFields[] = {"baby_photo_url", "start_date", "end_date", "report_title",
                                        "json_data_url"};

const std::string& Field(const HKeyValueDataNode& a_row, const char* a_szKey) {
    static const std::string s_empty;
    const HKeyValueDataNode* node = a_row.FindChild(a_szKey);
    return node ? node->Value() : s_empty;
}

// The largest int64_t has 19 digits, so a text of at most 18 always fits and std::stoll cannot
// throw on it.
bool DigitsOnly(const std::string& a_str) {
    if (a_str.empty() || a_str.size() > 18) return false;
    for (const char c : a_str)
        if (c < '0' || c > '9') return false;
    return true;
}

// "2021-03-05" passes, "2021/03/05" does not; neither a "." nor a slash can get through into a
// file name.
bool DayText(const std::string& a_str) {
    if (a_str.empty()) return false;
    for (const char c : a_str)
        if ((c < '0' || c > '9') && c != '-') return false;
    return true;
}

std::string Replace(std::string a_strText, const char* a_szFrom, const std::string& a_strTo) {
    HString::ReplaceAll(a_strText, a_szFrom, a_strTo);
    return a_strText;
}

}  // namespace

ShareRows::Query ShareRows::Patients(const std::string& a_strClinicID, const std::string& a_strSearch) {
    // With separators on both sides, the first and last ids of a list are found like the middle
    // ones: "A1%2CA2" is searched as "%2CA1%2CA2%2C", which holds "%2CA2%2C".
    const std::string member = std::string(kSeparator) + UriEscape::Escape(a_strClinicID) + kSeparator;
    // In the order of kMembership: the separator before hpids, the one after it, then the text to
    // find.
    SqlParams values{DataValue(std::string(kSeparator)), DataValue(std::string(kSeparator)),
                     DataValue(member)};
    if (a_strSearch.empty()) return Query{kMembership, std::move(values)};
    // The escaped text where an escape of the column does not hold it: never right after a "%" or one of
    // its two digits, so that "2C" does not select every stored ",". Only a text that begins with such a
    // digit can be found there; the pattern tests run only on columns that hold it at all. The escaped
    // text holds none of "*", "?", "[", "]", so it cannot change what a pattern matches.
    const std::string escaped = UriEscape::Escape(a_strSearch);
    const char first = escaped[0];
    // Only a hex digit can be mistaken for part of an escape. "Kim" starts with none and needs
    // just instr; "Anna" starts with "A" and gets the pattern test as well.
    const bool hexFirst = (first >= '0' && first <= '9') || (first >= 'A' && first <= 'F');
    std::string tests;
    for (const char* column : {"baby_name", "baby_birthday"}) {
        const std::string name(column);
        tests += (tests.empty() ? "(" : " or (") + ("instr(" + name + ", ?) > 0");
        values.emplace_back(escaped);
        if (hexFirst) {
            // Two characters ahead that are not "%" let one pattern find the text at the start too.
            tests += " and ('..' || " + name + ") glob ?";
            // For "2C" against a stored "%2C", the two characters ahead are ".%", so the pattern
            // fails; for "C" they are "%2", which fails too. A name "2Cool" is tested as "..2Cool"
            // and passes.
            values.emplace_back("*[^%][^%]" + escaped + "*");
        }
        tests += ")";
    }
    // The bracket opened here holds all the "or" tests and is closed in the return. Without it
    // "and" would bind tighter, and a matching name would select rows of other clinics.
    std::string condition = std::string(kMembership) + " and (" + tests;
    if (DigitsOnly(a_strSearch)) {
        condition += " or baby_id = ?";
        values.emplace_back(static_cast<int64_t>(std::stoll(a_strSearch)));
    }
    return Query{condition + ")", std::move(values)};
}

ShareRows::Query ShareRows::Reports(const std::string& a_strClinicID, int64_t a_nBabyID) {
    const std::string member = std::string(kSeparator) + UriEscape::Escape(a_strClinicID) + kSeparator;
    // The child's "?" comes first in this text, so its value leads the list.
    return Query{std::string("baby_id = ? and ") + kMembership,
                 SqlParams{DataValue(a_nBabyID), DataValue(std::string(kSeparator)),
                           DataValue(std::string(kSeparator)), DataValue(member)}};
}

std::string ShareRows::Order(int a_nOffset, int a_nCount) {
    // _id settles equal dates, so rows keep their order from one statement to the next and paging
    // by offset neither repeats nor skips them. Offset 200 and count 100 give "limit 200,100".
    return "order by update_date desc, _id desc limit " + std::to_string(a_nOffset) + "," +
           std::to_string(a_nCount);
}

bool ShareRows::Matches(const HKeyValueDataNode& a_row, const std::string& a_strSearch) {
    if (a_strSearch.empty()) return true;
    if (DigitsOnly(a_strSearch) && Field(a_row, "baby_id") == a_strSearch) return true;
    return Field(a_row, "baby_name").find(a_strSearch) != std::string::npos ||
           Field(a_row, "baby_birthday").find(a_strSearch) != std::string::npos;
}

void ShareRows::CopyShareData(HKeyValueDataNode& a_row) {
    const std::string& text = Field(a_row, "share_data");
    HKeyValueDataNode::Ptr data = text.empty() ? nullptr : HKeyValueDataNode::CreateFromJsonString(text);
    if (!data && !text.empty())
        engine::Log::Warning("ShareRows: the share row " + a_row.Key() +
                             " has a share_data that is not JSON");
    for (const char* key : kShareFields) {
        // A field that is missing or holds an object is written as an empty text, so the row has
        // all five keys afterwards.
        const HKeyValueDataNode* value = data ? data->FindChild(key) : nullptr;
        a_row.SetChild(key, value && value->Count() == 0 ? value->Value() : std::string());
    }
}

engine::Task<ShareRows::Page> ShareRows::ReadPageAsync(std::shared_ptr<DBFeverH> a_db, Query a_query,
                                                       int a_nOffset, std::string a_strSearch) {
    Page page;
    // Without an open database the page reports the end, so that a caller does not keep asking.
    if (!a_db || !a_db->IsInit()) {
        page.bEnd = true;
        co_return page;
    }
    int offset = a_nOffset;
    // A search may over-select far beyond the page; larger statements keep the scan's sorts few.
    const int chunk = a_strSearch.empty() ? kPageSize : kSearchChunk;
    while (static_cast<int>(page.rows.size()) < kPageSize) {
        auto read = a_db->GetHospitalShareItemsAsync(a_query.condition, a_query.values, Order(offset, chunk));
        HKeyValueData rows = co_await read;
        const int count = rows.Count();
        int used = 0;
        for (int i = 0; i < count && static_cast<int>(page.rows.size()) < kPageSize; ++i) {
            // Counts the rows looked at, not the rows kept. If the hundredth match is row 640 of a
            // chunk of 1000, offset and scanned grow by 640 and the next page starts at the first
            // row not looked at.
            ++used;
            HKeyValueDataNode::Ptr row = rows[i];
            if (row && Matches(*row, a_strSearch)) page.rows.push_back(row);
        }
        offset += used;
        page.scanned += used;
        // A short chunk is the end only when all of it was looked at; a page that filled up midway
        // leaves rows for the next one. If the table ends exactly with a full chunk, the next
        // statement returns 0 rows and ends it.
        if (count < chunk && used == count) {
            page.bEnd = true;
            break;
        }
    }
    co_return page;
}

std::string ShareRows::PatientAgeText(const std::string& a_strBirthday, const DateTime& a_dtNow) {
    const std::optional<DateTime> born = HString::TryParseDateTime(a_strBirthday);
    if (!born) return "";
    const double days = static_cast<double>(a_dtNow.ToLocalMilliseconds() - born->ToLocalMilliseconds()) /
                        kMillisecondsPerDay;
    // Truncated to whole days: 29.9 days shows 29. A birthday still ahead lands here too, with a
    // count of zero or below.
    if (days < 30)
        return Replace(Language::GetString("baby_born_to_day"), "[n]",
                       std::to_string(static_cast<long long>(std::trunc(days))));
    // More than 1800 days counts in years of 365 days: 1800 days are still 60 months, 1801 days
    // are 4 years and 1825 days are 5.
    if (days / 30 > 60)
        return Replace(Language::GetString("user_age_n"), "[n]",
                       std::to_string(static_cast<long long>(std::trunc(days / 365))));
    return Replace(Language::GetString("baby_born_to_month"), "[n]",
                   std::to_string(static_cast<long long>(std::trunc(days / 30))));
}

std::string ShareRows::Stamp(const DateTime& a_dt) {
    char text[32];
    // Fixed widths make the stamps sort by time as plain text.
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", a_dt.Year(), a_dt.Month(), a_dt.Day(),
                  a_dt.Hour(), a_dt.Minute(), a_dt.Second());
    return text;
}

std::string ShareRows::CaptureFileName(const DateTime& a_dtNow, const std::string& a_strBabyID,
                                       const std::string& a_strBabyName, const std::string& a_strBirthday) {
    // Cleaning would also strip the "-", so a plain date bypasses it: "2021-03-05" stays as it is,
    // while "2021/03/05" becomes "20210305".
    const std::string birthday =
        DayText(a_strBirthday) ? a_strBirthday : HString::RemoveSpecialChar(a_strBirthday);
    return Stamp(a_dtNow) + "_" + HString::RemoveSpecialChar(a_strBabyID) + "_" +
           HString::RemoveSpecialChar(a_strBabyName) + "_" + birthday + ".jpg";
}

}  // namespace vesko
