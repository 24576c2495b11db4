#pragma once

#include <cstdint>
#include <string>

#include "framework/core/data/DateTime.h"
#include "framework/core/data/HKeyValueData.h"

namespace vesko {

// Every local reminder of the application, each under an id derived from the child's id B:
//   B            fever re-check, or the fever-reducer due reminder (the later one replaces the other)
//   B + 5000     fever reducer, one hour before due
//   B + 10000    first repeat, 5 minutes after the fever or reducer reminder
//   B + 20000    second repeat, 15 minutes after it
//   B + h * 1000 vaccination checks, h = 24, 30, 36, 48, 54, 60 hours after the base time
//   B + 80000    hospital reminder (set by the caller through SetAlarm)
//   B + 100000   COVID-19 check
//   B + 200000+d post-vaccination day d = 1 to 7
// Nothing checks for collisions between two children whose ids differ by one of the offsets: the ids are
// what the native side and the stored reminder rows already hold, so they stay as they are.
//
// Per child and kind a JSON state is kept in the settings under "LATEST_ALARM_<KIND>_" + B, so that a
// language change can arm the reminders again with new texts, and "LATEST_ALARM_<KIND>_DATE_" + B names the
// diary record that armed them. Reminder requests go to the native bridge in the order they are made here,
// and the bridge applies them in that order; a reminder whose time has passed is dropped there without a
// word. Main thread only.
class AlarmManager {
public:
    // Type 0 is an alarm that always rings; any other type is a notification that rings only from 08:00 to
    // 21:59 of its own time.
    static void SetAlarm(DateTime a_dateTime, int a_nAlarmID, int a_nAlarmType, int64_t a_nBabyID,
                         const std::string& a_strMessage);
    static void CancelAlarm(int a_nAlarmID);

    // The fever re-check at the time with its repeats, for the reading taken at a_dateCheck; shows the
    // toast that tells how often it repeats. The re-arms of the stored reminders are silent.
    static void SetFeverAlarm(DateTime a_dateTime, int64_t a_nBabyID, const std::string& a_strBabyName,
                              DateTime a_dateCheck);
    // Cancels the fever re-check, and a stored reducer reminder with it.
    static void CancelFeverAlarm(int64_t a_nBabyID);
    // The reducer reminders for a dose given at a_dateEat and due at the time.
    static void SetReducerAlarm(DateTime a_dateTime, int64_t a_nBabyID, const std::string& a_strBabyName,
                                DateTime a_dateEat);
    // Cancels the reducer reminders and arms a stored fever re-check again.
    static void CancelReducerAlarm(int64_t a_nBabyID);
    // Six checks counted from the time.
    static void SetVaccinationAlarm(DateTime a_dateTime, int64_t a_nBabyID, DateTime a_dateVaccination);
    static void CancelVaccinationAlarm(int64_t a_nBabyID);
    static void SetCovidAlarm(DateTime a_dateTime, int64_t a_nBabyID, const std::string& a_strBabyName,
                              DateTime a_dateCovid);
    static void CancelCovidAlarm(int64_t a_nBabyID);
    // Days 1 to 7 after the vaccination date at 10:00, each with its start-popup question.
    static void SetCovidVaccineAlarm(DateTime a_dateTime, int64_t a_nBabyID, const std::string& a_strBabyName,
                                     int32_t a_nVaccineType, int32_t a_nVaccineOrder);
    // Cancels the seven days and their start-popup questions.
    static void CancelCovidVaccineAlarm(int64_t a_nBabyID);

    // Every kind of one child except the hospital reminder.
    static void CancelAllAlarms(int64_t a_nBabyID);
    // CancelAllAlarms for each child of the child list, in list order.
    static void CancelAllBabyAlarms();
    // A child renumbered from a_nOldBabyID: each of its reminder rows is cancelled and set again at the same
    // offset from the new id (a reminder whose time has passed is only cancelled); the kept states move to
    // the new id's keys with the child id inside them, and so do the start-popup questions of its
    // post-vaccination days.
    static void RekeyBabyAlarms(int64_t a_nOldBabyID, int64_t a_nNewBabyID, HKeyValueData a_alarmRows);
    // Arms the stored reminders of every child again with the texts of the current language.
    static void UpdateAllAlarms();

    static constexpr int kReducerEarlyOffset = 5000;
    static constexpr int kRepeat1Offset = 10000;
    static constexpr int kRepeat2Offset = 20000;
    static constexpr int kHospitalOffset = 80000;
    static constexpr int kCovidOffset = 100000;
    static constexpr int kCovidVaccineOffset = 200000;

private:
    // SetFeverAlarm without its toast: a re-arm tells nothing, the toast goes with a reading just saved.
    static void ArmFeverAlarm(DateTime a_dateTime, int64_t a_nBabyID, const std::string& a_strBabyName,
                              DateTime a_dateCheck);
};

}  // namespace vesko
