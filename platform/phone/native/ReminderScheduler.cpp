/*
 * Takes reminders out of the store, by id or because their minute has come; the store holds the
 * whole list.
 */
#include "platform/phone/native/ReminderScheduler.h"

#include <algorithm>

namespace vesko::phone {

bool ReminderScheduler::Cancel(int a_nAlarmId) {
    if (!m_store.reminders().contains(a_nAlarmId)) return false;
    m_store.RemoveReminder(a_nAlarmId);
    return true;
}

std::vector<Reminder> ReminderScheduler::TakeDue(std::string_view a_now) {
    const std::string_view nowMinute = a_now.substr(0, 16);
    std::vector<Reminder> due;
    // Minutes compare as text, and "<=" also catches earlier ones: at "2024-05-01 09:30:10" a
    // reminder for 09:28 is due.
    for (const auto& [id, r] : m_store.reminders())
        if (r.minute() <= nowMinute) due.push_back(r);
    std::stable_sort(due.begin(), due.end(),
                     [](const Reminder& a, const Reminder& b) { return a.minute() < b.minute(); });
    // Removal waits until the loop over the store has ended, so the container does not change
    // while it is walked.
    for (const Reminder& r : due) m_store.RemoveReminder(r.alarmId);
    return due;
}

}  // namespace vesko::phone
