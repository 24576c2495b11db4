/*
 * Arms and cancels a child's reminders through NativeManager and keeps what is needed to arm them
 * again in DataManager, as a small JSON state under a prefix plus the child id. An alarm id is the
 * child id plus an offset for its kind, so cancelling needs no lookup. UpdateAllAlarms arms from
 * the stored states, and RekeyBabyAlarms moves alarms and states to another child id. The fever
 * and reducer reminders share ids, so whichever is armed last holds them.
 */
#include "app/device/native/AlarmManager.h"

#include <initializer_list>
#include <optional>
#include <string_view>
#include <utility>

#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "app/core/settings/DataManager.h"
#include "app/device/native/NativeManager.h"
#include "framework/core/data/HKeyValueData.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/Navigation.h"

namespace vesko {

namespace {

// Hours after the given time. Each one times 1000 is also the alarm's id offset, and cancelling
// walks the same list, so an hour removed here would leave alarms already armed for it in place.
constexpr int kVaccinationHours[] = {24, 30, 36, 48, 54, 60};
constexpr int kCovidVaccineDays = 7;
constexpr float kFeverToastSeconds = 5.0f;

// Each prefix is followed by the child id, such as LATEST_ALARM_FEVER_42. The plain ones hold the
// JSON state, the DATE ones a bare date text. Renaming one would orphan what is already stored.
const char* const kFever = "LATEST_ALARM_FEVER_";
const char* const kFeverDate = "LATEST_ALARM_FEVER_DATE_";
const char* const kReducer = "LATEST_ALARM_REDUCER_";
const char* const kReducerDate = "LATEST_ALARM_REDUCER_DATE_";
const char* const kVaccination = "LATEST_ALARM_VACCINATION_";
const char* const kVaccinationDate = "LATEST_ALARM_VACCINATION_DATE_";
const char* const kCovid = "LATEST_ALARM_COVID_";
const char* const kCovidDate = "LATEST_ALARM_COVID_DATE_";
const char* const kCovidVaccine = "LATEST_ALARM_COVID_VACCINE_";

// The bridge and the reminder rows keep ids as 32-bit integers.
int Id(int64_t a_nBabyID, int a_nOffset = 0) { return static_cast<int>(a_nBabyID + a_nOffset); }

std::string Key(const char* a_szPrefix, int64_t a_nBabyID) { return a_szPrefix + std::to_string(a_nBabyID); }

// The text of the key with each placeholder replaced as plain text; a missing key gives "".
std::string Text(std::string_view a_strKey,
                 std::initializer_list<std::pair<std::string_view, std::string_view>> a_replace = {}) {
    std::string text = Language::GetString(a_strKey);
    for (const auto& [from, to] : a_replace) HString::ReplaceAll(text, from, to);
    return text;
}

std::string NameText(std::string_view a_strKey, const std::string& a_strName) {
    return Text(a_strKey, {{"[name]", a_strName}});
}

// Writes the state as JSON and the date under its own key; a null date prefix skips the second.
void StoreState(const char* a_szPrefix, const char* a_szDatePrefix, int64_t a_nBabyID,
                std::initializer_list<std::pair<const char*, std::string>> a_members,
                const std::string& a_strDate) {
    HKeyValueData state;
    for (const auto& [name, value] : a_members) state.SetChild(name, value);
    DataManager::SetString(Key(a_szPrefix, a_nBabyID), state.ToJsonString());
    if (a_szDatePrefix) DataManager::SetString(Key(a_szDatePrefix, a_nBabyID), a_strDate);
}

// Stores "" instead of removing the key; LoadState reads that as no state.
void ClearState(const char* a_szPrefix, const char* a_szDatePrefix, int64_t a_nBabyID) {
    DataManager::SetString(Key(a_szPrefix, a_nBabyID), "");
    if (a_szDatePrefix) DataManager::SetString(Key(a_szDatePrefix, a_nBabyID), "");
}

// The stored state of the kind; none for an empty text, one that does not parse or an empty object.
std::optional<HKeyValueData> LoadState(const char* a_szPrefix, int64_t a_nBabyID) {
    const std::string text = DataManager::GetString(Key(a_szPrefix, a_nBabyID), "");
    if (text.empty()) return std::nullopt;
    HKeyValueData state = HKeyValueData::FromJsonString(text);
    if (state.Count() == 0) return std::nullopt;
    return state;
}

std::string Member(const HKeyValueData& a_state, std::string_view a_strName) {
    const HKeyValueDataNode* node = a_state.FindChild(a_strName);
    return node ? node->Value() : "";
}
DateTime DateMember(const HKeyValueData& a_state, std::string_view a_strName) {
    return HString::ToAtoDateTime(Member(a_state, a_strName));
}
// A state without a readable child id belongs to the child of its key.
int64_t BabyMember(const HKeyValueData& a_state, int64_t a_nKeyBabyID) {
    return DBFever::ParseId(Member(a_state, "baby_id")).value_or(a_nKeyBabyID);
}
int32_t IntMember(const HKeyValueData& a_state, std::string_view a_strName) {
    return HString::ToAtoi(Member(a_state, a_strName));
}

std::string DateText(const DateTime& a_date) { return HString::ToDateTimeToA(a_date); }

// The two repeats after a fever or reducer reminder at the time, as the user's repeat count asks.
void SetRepeats(const DateTime& a_dateTime, int64_t a_nBabyID, const std::string& a_strBabyName) {
    // Count 0 gives no repeat, 1 the first, 2 both: a reminder at 14:00 then repeats at 14:05 and
    // 14:15.
    const int count = AppData::current().option.AlarmCount();
    const std::string text = NameText("alret_over_m", a_strBabyName);
    if (count > 0)
        AlarmManager::SetAlarm(a_dateTime.AddMinutes(5), Id(a_nBabyID, AlarmManager::kRepeat1Offset), 0,
                               a_nBabyID, text);
    if (count > 1)
        AlarmManager::SetAlarm(a_dateTime.AddMinutes(15), Id(a_nBabyID, AlarmManager::kRepeat2Offset), 0,
                               a_nBabyID, text);
}

void CancelFeverIds(int64_t a_nBabyID) {
    AlarmManager::CancelAlarm(Id(a_nBabyID));
    AlarmManager::CancelAlarm(Id(a_nBabyID, AlarmManager::kRepeat1Offset));
    AlarmManager::CancelAlarm(Id(a_nBabyID, AlarmManager::kRepeat2Offset));
}

// The early notice has an id of its own; the other three are the ones shared with the fever
// re-check.
void CancelReducerIds(int64_t a_nBabyID) {
    AlarmManager::CancelAlarm(Id(a_nBabyID, AlarmManager::kReducerEarlyOffset));
    CancelFeverIds(a_nBabyID);
}

void ShowToast(const std::string& a_strMessage) {
    if (Navigation* nav = Navigation::current()) nav->ShowToast(a_strMessage, kFeverToastSeconds);
}

}  // namespace

void AlarmManager::SetAlarm(DateTime a_dateTime, int a_nAlarmID, int a_nAlarmType, int64_t a_nBabyID,
                            const std::string& a_strMessage) {
    const bool isNoti = a_nAlarmType != 0;
    // Type 0 sounds at any hour. Other types sound from 8:00 to 21:59, since the hour alone is
    // compared: 21:45 sounds, 22:00 is silent.
    const bool soundOn = !isNoti || (a_dateTime.Hour() >= 8 && a_dateTime.Hour() <= 21);
    NativeManager::SetAlarm(a_dateTime, a_nAlarmID, a_nAlarmType, a_nBabyID, a_strMessage, isNoti, soundOn);
}

void AlarmManager::CancelAlarm(int a_nAlarmID) { NativeManager::CancelAlarm(a_nAlarmID); }

// Arms the re-check and tells the user. UpdateAllAlarms and CancelReducerAlarm call ArmFeverAlarm
// directly, so restoring a reminder shows no toast.
void AlarmManager::SetFeverAlarm(DateTime a_dateTime, int64_t a_nBabyID, const std::string& a_strBabyName,
                                 DateTime a_dateCheck) {
    ArmFeverAlarm(a_dateTime, a_nBabyID, a_strBabyName, a_dateCheck);
    const int count = AppData::current().option.AlarmCount();
    // The suffix counts the reminder with its repeats: a count of 2 reads fever_alarm_toast_msg3.
    ShowToast(Text("fever_alarm_toast_msg" + std::to_string(count + 1)));
}

void AlarmManager::ArmFeverAlarm(DateTime a_dateTime, int64_t a_nBabyID, const std::string& a_strBabyName,
                                 DateTime a_dateCheck) {
    // The state is kept until the later repeat is past, so arming again can still cover it. For a
    // 14:00 reminder it is stored at 14:10 and cleared at 14:16.
    if (a_dateTime.AddMinutes(15) < HTime::Now()) {
        ClearState(kFever, kFeverDate, a_nBabyID);
    } else {
        StoreState(kFever, kFeverDate, a_nBabyID,
                   {{"date", DateText(a_dateTime)},
                    {"baby_id", std::to_string(a_nBabyID)},
                    {"baby_name", a_strBabyName},
                    {"date_check", DateText(a_dateCheck)}},
                   DateText(a_dateCheck));
    }
    SetAlarm(a_dateTime, Id(a_nBabyID), 0, a_nBabyID, NameText("alret_fever_2h", a_strBabyName));
    SetRepeats(a_dateTime, a_nBabyID, a_strBabyName);
}

// Also ends a stored reducer reminder: it uses the same ids, so its main alarm and repeats would
// be cancelled anyway while its state stayed behind.
void AlarmManager::CancelFeverAlarm(int64_t a_nBabyID) {
    // Tests the raw text and not LoadState, so a state that does not parse is cleared as well.
    if (!DataManager::GetString(Key(kReducer, a_nBabyID), "").empty()) {
        CancelReducerIds(a_nBabyID);
        ClearState(kReducer, kReducerDate, a_nBabyID);
    }
    CancelFeverIds(a_nBabyID);
    ClearState(kFever, kFeverDate, a_nBabyID);
}

// Arms the early notice, the main reminder and the repeats. The stored fever state is left
// untouched, which lets CancelReducerAlarm bring the fever re-check back.
void AlarmManager::SetReducerAlarm(DateTime a_dateTime, int64_t a_nBabyID, const std::string& a_strBabyName,
                                   DateTime a_dateEat) {
    if (a_dateTime.AddMinutes(15) < HTime::Now()) {
        ClearState(kReducer, kReducerDate, a_nBabyID);
    } else {
        StoreState(kReducer, kReducerDate, a_nBabyID,
                   {{"date", DateText(a_dateTime)},
                    {"baby_id", std::to_string(a_nBabyID)},
                    {"baby_name", a_strBabyName},
                    {"date_eat", DateText(a_dateEat)}},
                   DateText(a_dateEat));
    }
    // The notice one hour ahead is armed if that moment is still to come: for 16:00 it is set at
    // 14:30, but not at 15:20.
    if (HTime::Now() < a_dateTime.AddHours(-1))
        SetAlarm(a_dateTime.AddHours(-1), Id(a_nBabyID, kReducerEarlyOffset), 0, a_nBabyID,
                 NameText("alret_reducer_1h", a_strBabyName));
    // Shares the fever re-check's id, so it replaces that reminder.
    SetAlarm(a_dateTime, Id(a_nBabyID), 0, a_nBabyID, NameText("alret_reducer_2h", a_strBabyName));
    // The repeats use the shared ids too, so they replace those of the fever re-check.
    SetRepeats(a_dateTime, a_nBabyID, a_strBabyName);
}

void AlarmManager::CancelReducerAlarm(int64_t a_nBabyID) {
    CancelReducerIds(a_nBabyID);
    ClearState(kReducer, kReducerDate, a_nBabyID);
    // The reducer reminder had taken over the shared ids, so a stored fever re-check is armed
    // again from its state. If its time is long past, ArmFeverAlarm clears that state.
    if (std::optional<HKeyValueData> fever = LoadState(kFever, a_nBabyID))
        ArmFeverAlarm(DateMember(*fever, "date"), BabyMember(*fever, a_nBabyID), Member(*fever, "baby_name"),
                      DateMember(*fever, "date_check"));
}

void AlarmManager::SetVaccinationAlarm(DateTime a_dateTime, int64_t a_nBabyID, DateTime a_dateVaccination) {
    // 60 is the last entry of kVaccinationHours, so the state lasts until the final check is past.
    if (a_dateTime.AddHours(60) < HTime::Now()) {
        ClearState(kVaccination, kVaccinationDate, a_nBabyID);
    } else {
        StoreState(kVaccination, kVaccinationDate, a_nBabyID,
                   {{"date", DateText(a_dateTime)},
                    {"baby_id", std::to_string(a_nBabyID)},
                    {"date_vaccination", DateText(a_dateVaccination)}},
                   DateText(a_dateVaccination));
    }
    for (int hours : kVaccinationHours) {
        // The checks at 24, 30 and 36 hours use the first text, those at 48, 54 and 60 the second.
        const char* key = hours < 48 ? "vaccination_check_1" : "vaccination_check_2";
        // For child 42 the check after 24 hours gets the id 24042.
        SetAlarm(a_dateTime.AddHours(hours), Id(a_nBabyID, hours * 1000), 1, a_nBabyID,
                 Text(key, {{"[h]", std::to_string(hours)}}));
    }
}

void AlarmManager::CancelVaccinationAlarm(int64_t a_nBabyID) {
    for (int hours : kVaccinationHours) CancelAlarm(Id(a_nBabyID, hours * 1000));
    ClearState(kVaccination, kVaccinationDate, a_nBabyID);
}

void AlarmManager::SetCovidAlarm(DateTime a_dateTime, int64_t a_nBabyID, const std::string& a_strBabyName,
                                 DateTime a_dateCovid) {
    // This reminder has no repeats, so its state ends as soon as the time is reached, without the
    // 15 minutes that fever and reducer get.
    if (a_dateTime <= HTime::Now()) {
        ClearState(kCovid, kCovidDate, a_nBabyID);
    } else {
        StoreState(kCovid, kCovidDate, a_nBabyID,
                   {{"date", DateText(a_dateTime)},
                    {"baby_id", std::to_string(a_nBabyID)},
                    {"baby_name", a_strBabyName},
                    {"date_covid", DateText(a_dateCovid)}},
                   DateText(a_dateCovid));
    }
    SetAlarm(a_dateTime, Id(a_nBabyID, kCovidOffset), 1, a_nBabyID,
             NameText("covid_alarm_msg1", a_strBabyName));
}

void AlarmManager::CancelCovidAlarm(int64_t a_nBabyID) {
    CancelAlarm(Id(a_nBabyID, kCovidOffset));
    ClearState(kCovid, kCovidDate, a_nBabyID);
}

// Arms one alarm a day for seven days and queues a question for the main screen under the same id,
// so cancelling can remove both.
void AlarmManager::SetCovidVaccineAlarm(DateTime a_dateTime, int64_t a_nBabyID,
                                        const std::string& a_strBabyName, int32_t a_nVaccineType,
                                        int32_t a_nVaccineOrder) {
    // The time of day is dropped and 10:00 put in its place: a date of 3 March 18:30 gives 4 to 10
    // March, each at 10:00.
    const DateTime base(a_dateTime.Year(), a_dateTime.Month(), a_dateTime.Day(), 10, 0, 0);
    const std::string type = std::to_string(a_nVaccineType);
    const std::string order = std::to_string(a_nVaccineOrder);
    AppDataCache& cache = AppData::current().DataCache;
    int armed = 0;
    for (int d = 1; d <= kCovidVaccineDays; ++d) {
        const DateTime day = base.AddDays(d);
        // Days already past get neither alarm nor question, so arming again midway covers the
        // rest.
        if (day < HTime::Now()) continue;
        const std::string n = std::to_string(d);
        const int id = Id(a_nBabyID, kCovidVaccineOffset + d);
        SetAlarm(day, id, 1, a_nBabyID,
                 Text("covid_vaccine_alarm_msg1", {{"[name]", a_strBabyName}, {"[n]", n}}));

        HKeyValueData params;
        params.SetChild("baby_id", std::to_string(a_nBabyID));
        params.SetChild("baby_name", a_strBabyName);
        params.SetChild("day", n);
        params.SetChild("vaccine_type", type);
        params.SetChild("vaccine_order", order);
        // Arming again (after a language change) would otherwise queue the same day's question twice and
        // the main screen would ask it twice.
        cache.DeleteStartPopupMessage(id);
        // The question gets 10:00 and 23:59:59 of its own day as its two times.
        cache.AddStartPopupMessage(id, day, DateTime(day.Year(), day.Month(), day.Day(), 23, 59, 59),
                                   Text("covid_vaccine_alarm_msg2", {{"[name]", a_strBabyName}, {"[n]", n}}),
                                   "ViewVaccineInputReview2", params.ToJsonString(),
                                   Text("covid_vaccine_alarm_msg3"), Text("covid_vaccine_alarm_msg4"));
        ++armed;
    }
    // When all seven days are past there is nothing left to arm again, so the state goes.
    if (armed == 0) {
        ClearState(kCovidVaccine, nullptr, a_nBabyID);
        return;
    }
    // Keeps the date as it was given, not the 10:00 base, so arming again works out the same seven
    // days.
    StoreState(kCovidVaccine, nullptr, a_nBabyID,
               {{"date", DateText(a_dateTime)},
                {"baby_id", std::to_string(a_nBabyID)},
                {"baby_name", a_strBabyName},
                {"last_date", DateText(base.AddDays(kCovidVaccineDays))},
                {"vaccine_type", type},
                {"vaccine_order", order}},
               "");
}

// Goes over all seven ids, whichever of them were armed.
void AlarmManager::CancelCovidVaccineAlarm(int64_t a_nBabyID) {
    AppDataCache& cache = AppData::current().DataCache;
    for (int d = 1; d <= kCovidVaccineDays; ++d) {
        const int id = Id(a_nBabyID, kCovidVaccineOffset + d);
        CancelAlarm(id);
        cache.DeleteStartPopupMessage(id);
    }
    ClearState(kCovidVaccine, nullptr, a_nBabyID);
}

void AlarmManager::CancelAllAlarms(int64_t a_nBabyID) {
    // This arms a stored fever re-check again; CancelFeverAlarm below then removes it together
    // with its state.
    CancelReducerAlarm(a_nBabyID);
    CancelVaccinationAlarm(a_nBabyID);
    CancelFeverAlarm(a_nBabyID);
    CancelCovidAlarm(a_nBabyID);
    CancelCovidVaccineAlarm(a_nBabyID);
    // The hospital reminder stays: only the child's next hospital reminder replaces it.
}

void AlarmManager::CancelAllBabyAlarms() {
    HKeyValueData children = AppData::current().DataCache.BabyList();
    for (int i = 0; i < children.Count(); ++i) {
        HKeyValueDataNode::Ptr child = children[i];
        const HKeyValueDataNode* id = child ? child->FindChild("_id") : nullptr;
        // A child whose id is missing or cannot be read is skipped.
        if (std::optional<int64_t> babyID = id ? DBFever::ParseId(id->Value()) : std::nullopt)
            CancelAllAlarms(*babyID);
    }
}

// Moves a child's alarms, stored states and queued vaccine questions to a new id. The rows name
// the alarms to move by "alarm_id".
void AlarmManager::RekeyBabyAlarms(int64_t a_nOldBabyID, int64_t a_nNewBabyID, HKeyValueData a_alarmRows) {
    // With equal ids the state loop below would write each text and then empty the same key.
    if (a_nOldBabyID == a_nNewBabyID) return;
    for (int i = 0; i < a_alarmRows.Count(); ++i) {
        HKeyValueDataNode::Ptr row = a_alarmRows[i];
        if (!row) continue;
        const HKeyValueDataNode* idNode = row->FindChild("alarm_id");
        const std::optional<int64_t> alarmId = idNode ? DBFever::ParseId(idNode->Value()) : std::nullopt;
        if (!alarmId) continue;
        const std::optional<DateTime> date = HString::TryParseDateTime(Member(row->ToKeyValueData(), "date"));
        // The old alarm is cancelled even when its date cannot be read; in that case no new one is
        // armed.
        CancelAlarm(static_cast<int>(*alarmId));
        if (!date) continue;
        // The offset of the kind survives the move: alarm 24042 of child 42 has the offset 24000
        // and becomes 25007 for child 1007.
        SetAlarm(*date, Id(a_nNewBabyID, static_cast<int>(*alarmId - a_nOldBabyID)),
                 HString::ToAtoi(Member(row->ToKeyValueData(), "type"), 0), a_nNewBabyID,
                 Member(row->ToKeyValueData(), "message"));
    }
    // A new kind of state has to be added here, or it stays under the old id.
    for (const char* prefix : {kFever, kFeverDate, kReducer, kReducerDate, kVaccination, kVaccinationDate,
                               kCovid, kCovidDate, kCovidVaccine}) {
        std::string text = DataManager::GetString(Key(prefix, a_nOldBabyID), "");
        if (text.empty()) continue;
        HKeyValueData state = HKeyValueData::FromJsonString(text);
        // BabyMember prefers this member to the id in the key, so a stale one would arm the alarms
        // for the old child. The date texts have no such member and move unchanged.
        if (state.ContainsKey("baby_id")) {
            state.SetChild("baby_id", std::to_string(a_nNewBabyID));
            text = state.ToJsonString();
        }
        DataManager::SetString(Key(prefix, a_nNewBabyID), text);
        DataManager::SetString(Key(prefix, a_nOldBabyID), "");
    }
    AppDataCache& cache = AppData::current().DataCache;
    // The questions are numbered like the vaccine alarms, by child id, offset and day, so each of
    // the seven ids is moved.
    for (int d = 1; d <= kCovidVaccineDays; ++d)
        cache.RenumberStartPopupMessages(Id(a_nOldBabyID, kCovidVaccineOffset + d),
                                         Id(a_nNewBabyID, kCovidVaccineOffset + d), a_nNewBabyID);
}

// Arms the stored reminders of the listed children again. The messages are looked up anew while
// arming, so they follow the current language, and a state whose time has run out is cleared on
// the way.
void AlarmManager::UpdateAllAlarms() {
    HKeyValueData children = AppData::current().DataCache.BabyList();
    for (int i = 0; i < children.Count(); ++i) {
        HKeyValueDataNode::Ptr child = children[i];
        const HKeyValueDataNode* idNode = child ? child->FindChild("_id") : nullptr;
        const std::optional<int64_t> babyID = idNode ? DBFever::ParseId(idNode->Value()) : std::nullopt;
        if (!babyID) continue;
        const int64_t b = *babyID;
        if (std::optional<HKeyValueData> s = LoadState(kFever, b))
            ArmFeverAlarm(DateMember(*s, "date"), BabyMember(*s, b), Member(*s, "baby_name"),
                          DateMember(*s, "date_check"));
        if (std::optional<HKeyValueData> s = LoadState(kVaccination, b))
            SetVaccinationAlarm(DateMember(*s, "date"), BabyMember(*s, b),
                                DateMember(*s, "date_vaccination"));
        // After the fever re-check, so the reducer reminder holds the shared ids.
        if (std::optional<HKeyValueData> s = LoadState(kReducer, b))
            SetReducerAlarm(DateMember(*s, "date"), BabyMember(*s, b), Member(*s, "baby_name"),
                            DateMember(*s, "date_eat"));
        if (std::optional<HKeyValueData> s = LoadState(kCovidVaccine, b))
            SetCovidVaccineAlarm(DateMember(*s, "date"), BabyMember(*s, b), Member(*s, "baby_name"),
                                 IntMember(*s, "vaccine_type"), IntMember(*s, "vaccine_order"));
    }
}

}  // namespace vesko
