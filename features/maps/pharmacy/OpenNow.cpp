/*
 * Decides a pharmacy's opening state by comparing short texts instead of time values. MomentOf
 * turns a date into a four-digit time and a row day from 1 to 8, RuleTime fetches that day's two
 * bounds from the row, and IsOpenAt compares them. A caller checking many rows can build one
 * Moment and pass it to IsOpen for each; the overload taking a date builds a new one on every
 * call.
 */
#include "features/maps/pharmacy/OpenNow.h"

#include <fmt/format.h>

#include <array>

#include "app/core/model/AppData.h"

namespace vesko::pharmacy {

std::set<std::string> HolidayDates(HKeyValueDataNode* a_holidays) {
    std::set<std::string> dates;
    // A null list gives an empty set, so MomentOf then uses the plain weekday on every date.
    if (!a_holidays) return dates;
    for (int i = 0; i < a_holidays->Count(); ++i)
        if (HKeyValueDataNode::Ptr member = (*a_holidays)[i]) dates.insert(member->Key());
    return dates;
}

std::set<std::string> LoadedHolidays() {
    return HolidayDates(AppData::current().Data["MAIN"].FindChild("HOLIDAYS"));
}

int Weekday(const DateTime& a_date) {
    constexpr std::int64_t kDayMs = 86400000;
    std::int64_t days = a_date.ToLocalMilliseconds() / kDayMs;
    // Division truncates toward zero, so a moment before 1970 needs one day less: -1 ms gives day
    // 0 with a negative remainder, corrected to -1, which ends up as 3, Wednesday.
    if (a_date.ToLocalMilliseconds() % kDayMs < 0) --days;
    // 1970-01-01 was a Thursday (4).
    const std::int64_t fromMonday = ((days + 3) % 7 + 7) % 7;
    return static_cast<int>(fromMonday) + 1;
}

Moment MomentOf(const DateTime& a_now, const std::set<std::string>& a_holidays) {
    Moment moment;
    moment.hhmm = fmt::format("{:02}{:02}", a_now.Hour(), a_now.Minute());
    // The zero padding must match the set's "yyyy-MM-dd" keys exactly, or a listed holiday would
    // be missed.
    const std::string today = fmt::format("{:04}-{:02}-{:02}", a_now.Year(), a_now.Month(), a_now.Day());
    moment.day = a_holidays.count(today) ? kHolidayDay : Weekday(a_now);
    return moment;
}

namespace {

// "dutyTime1s" .. "dutyTime8c", made once: the rule runs for every marker of a pass.
const std::string& TimeKey(int a_nDay, char a_cEnd) {
    static const std::array<std::string, 16> kKeys = [] {
        std::array<std::string, 16> keys;
        for (int day = 1; day <= 8; ++day) {
            keys[static_cast<size_t>((day - 1) * 2)] = "dutyTime" + std::to_string(day) + "s";
            keys[static_cast<size_t>((day - 1) * 2 + 1)] = "dutyTime" + std::to_string(day) + "c";
        }
        return keys;
    }();
    static const std::string kNone;
    // A day outside 1 to 8 gets the empty key, which RuleTime turns into an empty bound instead of
    // reading past the array.
    if (a_nDay < 1 || a_nDay > 8) return kNone;
    return kKeys[static_cast<size_t>((a_nDay - 1) * 2 + (a_cEnd == 'c' ? 1 : 0))];
}

}  // namespace

std::string RuleTime(const HKeyValueDataNode& a_row, int a_nDay, char a_cEnd) {
    const std::string& key = TimeKey(a_nDay, a_cEnd);
    if (key.empty()) return "";
    const HKeyValueDataNode* member = a_row.FindChild(key);
    if (!member) return "";
    const std::string& value = member->Value();
    // Ordinal comparison needs equal lengths: "900" would sort after "1030", while "0900" sorts
    // before it.
    return value.size() == 3 ? "0" + value : value;
}

namespace {

bool IsClockText(std::string_view a_strText) {
    if (a_strText.size() != 4) return false;
    for (char c : a_strText)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

bool IsOpenAt(std::string_view a_strOpen, std::string_view a_strClose, std::string_view a_strNow) {
    // Past midnight only when both bounds are four-digit times: an empty opening text stays no lower bound,
    // an empty closing text still closes the day and a text of letters still sorts after every time.
    if (IsClockText(a_strOpen) && IsClockText(a_strClose) && a_strClose < a_strOpen)
        return a_strNow >= a_strOpen || a_strNow <= a_strClose;
    return !(a_strNow < a_strOpen || a_strNow > a_strClose);
}

bool IsOpen(const HKeyValueDataNode& a_row, const Moment& a_moment) {
    return IsOpenAt(RuleTime(a_row, a_moment.day, 's'), RuleTime(a_row, a_moment.day, 'c'), a_moment.hhmm);
}

bool IsOpen(const HKeyValueDataNode& a_row, const DateTime& a_now, const std::set<std::string>& a_holidays) {
    return IsOpen(a_row, MomentOf(a_now, a_holidays));
}

}  // namespace vesko::pharmacy
