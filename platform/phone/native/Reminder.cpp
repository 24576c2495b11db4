/*
 * Turns reminder JSON into Reminder values and back. Both parsers split the text into string
 * fields first and then take the id through one shared helper, so a failure at either step ends
 * the parse with an empty optional and its reason in a_why. Of a reminder's fields the id and the
 * date are checked; the others may be missing.
 */
#include "platform/phone/native/Reminder.h"

#include <charconv>

#include "platform/phone/native/NativeJson.h"

namespace vesko::phone {

namespace {

// Succeeds when the number fills the whole text: from_chars skips no leading space and takes no
// plus sign, so "-5" gives -5, while "12a", " 12", "" and a value too large for int give none.
std::optional<int> WholeNumber(std::string_view a_text) {
    int n = 0;
    auto [p, ec] = std::from_chars(a_text.data(), a_text.data() + a_text.size(), n);
    if (a_text.empty() || ec != std::errc() || p != a_text.data() + a_text.size()) return std::nullopt;
    return n;
}

std::optional<int> IdOf(const NativeFields& a_fields, std::string& a_why) {
    auto it = a_fields.find("alarm_id");
    if (it == a_fields.end()) {
        a_why = "no \"alarm_id\"";
        return std::nullopt;
    }
    auto id = WholeNumber(it->second);
    if (!id) a_why = "\"alarm_id\" '" + it->second + "' is not a whole number";
    return id;
}

std::string Field(const NativeFields& a_fields, std::string_view a_key) {
    auto it = a_fields.find(a_key);
    return it == a_fields.end() ? std::string() : it->second;
}

}  // namespace

bool IsLocalDateTimeText(std::string_view a_text) {
    // Positions of the separators in "yyyy-MM-dd HH:mm:ss".
    if (a_text.size() != 19 || a_text[4] != '-' || a_text[7] != '-' || a_text[10] != ' ' ||
        a_text[13] != ':' || a_text[16] != ':')
        return false;
    // The sign check is needed because from_chars accepts a minus: an hour of "-0" would parse as
    // 0 and pass the range 0 to 23.
    auto part = [&](size_t a_at, size_t a_len, int a_min, int a_max) {
        auto n = WholeNumber(a_text.substr(a_at, a_len));
        return n && a_text[a_at] != '-' && a_text[a_at] != '+' && *n >= a_min && *n <= a_max;
    };
    return part(0, 4, 0, 9999) && part(5, 2, 1, 12) && part(8, 2, 1, 31) && part(11, 2, 0, 23) &&
           part(14, 2, 0, 59) && part(17, 2, 0, 59);
}

std::optional<Reminder> ParseReminder(std::string_view a_json, std::string& a_why) {
    auto fields = ParseNativeFields(a_json, a_why);
    if (!fields) return std::nullopt;
    auto id = IdOf(*fields, a_why);
    if (!id) return std::nullopt;
    Reminder r;
    r.alarmId = *id;
    r.date = Field(*fields, "date");
    // Reminder::minute() takes the first 16 characters and the scheduler compares them as text,
    // which matches time order because this form has fixed widths.
    if (!IsLocalDateTimeText(r.date)) {
        a_why = "\"date\" '" + r.date + "' is not yyyy-MM-dd HH:mm:ss";
        return std::nullopt;
    }
    r.babyId = Field(*fields, "baby_id");
    r.type = Field(*fields, "type");
    r.message = Field(*fields, "message");
    // A missing flag reads as "" and so becomes false, even for isNoti, whose default in the
    // struct is true.
    r.isNoti = Field(*fields, "isnoti") == "1";
    r.soundOn = Field(*fields, "soundon") == "1";
    r.vibrateOn = Field(*fields, "vibrateon") == "1";
    return r;
}

std::string ReminderJson(const Reminder& a_reminder) {
    return NativeJsonWriter()
        .Text("alarm_id", std::to_string(a_reminder.alarmId))
        .Text("baby_id", a_reminder.babyId)
        .Text("type", a_reminder.type)
        .Text("message", a_reminder.message)
        .Text("date", a_reminder.date)
        .Text("isnoti", a_reminder.isNoti ? "1" : "0")
        .Text("soundon", a_reminder.soundOn ? "1" : "0")
        .Text("vibrateon", a_reminder.vibrateOn ? "1" : "0")
        .str();
}

std::optional<int> ParseAlarmId(std::string_view a_json, std::string& a_why) {
    auto fields = ParseNativeFields(a_json, a_why);
    if (!fields) return std::nullopt;
    return IdOf(*fields, a_why);
}

}  // namespace vesko::phone
