#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vesko::phone {

// One reminder as "SetAlarm" hands it over: when (local time "yyyy-MM-dd HH:mm:ss"), what it says and how
// it shows itself.
struct Reminder {
    int alarmId = 0;
    std::string babyId;
    std::string type;
    std::string message;
    std::string date;
    bool isNoti = true;
    bool soundOn = false;
    bool vibrateOn = false;

    // The minute it is due, "yyyy-MM-dd HH:mm": reminders fire by the minute.
    std::string_view minute() const { return std::string_view(date).substr(0, 16); }
    bool operator==(const Reminder&) const = default;
};

// A "SetAlarm" text: a JSON object with a whole-number "alarm_id" and a "date" of the form
// "yyyy-MM-dd HH:mm:ss"; the flags are "1" or anything else. None, with the reason, otherwise.
std::optional<Reminder> ParseReminder(std::string_view a_json, std::string& a_why);
// The same object back, in "SetAlarm"'s key order.
std::string ReminderJson(const Reminder& a_reminder);

// "alarm_id" of a "CancelAlarm" text; none, with the reason, when it has no whole-number id.
std::optional<int> ParseAlarmId(std::string_view a_json, std::string& a_why);

// "yyyy-MM-dd HH:mm:ss" with every field in its range (days up to 31).
bool IsLocalDateTimeText(std::string_view a_text);

}  // namespace vesko::phone
