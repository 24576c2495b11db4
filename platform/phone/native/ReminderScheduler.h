#pragma once

#include <string_view>
#include <vector>

#include "platform/phone/native/NativeStore.h"
#include "platform/phone/native/Reminder.h"

namespace vesko::phone {

// The Android side's alarm list: reminders by "alarm_id" in the store, each due at the start of its minute
// and fired once, whether the application ran through that minute or was closed and starts later.
class ReminderScheduler {
public:
    explicit ReminderScheduler(NativeStore& a_store) : m_store(a_store) {}

    // Replaces a reminder of the same id.
    void Set(const Reminder& a_reminder) { m_store.PutReminder(a_reminder); }
    // False when there was none of that id.
    bool Cancel(int a_nAlarmId);
    size_t count() const { return m_store.reminders().size(); }

    // The reminders due at a_now (local "yyyy-MM-dd HH:mm:ss"), earliest first and by id within a minute,
    // taken out of the store so that none fires twice.
    std::vector<Reminder> TakeDue(std::string_view a_now);

private:
    NativeStore& m_store;
};

}  // namespace vesko::phone
