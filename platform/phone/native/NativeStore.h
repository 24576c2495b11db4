#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/phone/native/Reminder.h"

struct sqlite3;

namespace vesko::phone {

// What the Android side keeps between runs: the application's small text store ("GetNativeAppData",
// "SetNativeAppData") and the reminders by "alarm_id", in one SQLite file of its own. Everything is also
// held in memory, so a file that cannot be opened or written loses nothing for the run (each failure is
// logged). Main thread only.
class NativeStore {
public:
    // An empty path keeps everything in memory.
    explicit NativeStore(const std::filesystem::path& a_file);
    ~NativeStore();
    NativeStore(const NativeStore&) = delete;
    NativeStore& operator=(const NativeStore&) = delete;

    // True while the file takes the writes.
    bool persistent() const { return m_db != nullptr; }

    // "" when the key was never set.
    std::string GetText(std::string_view a_key) const;
    void SetText(std::string_view a_key, std::string_view a_value);

    const std::map<int, Reminder>& reminders() const { return m_reminders; }
    // Replaces the reminder of the same id.
    void PutReminder(const Reminder& a_reminder);
    void RemoveReminder(int a_nAlarmId);

private:
    struct CloseDb {
        void operator()(sqlite3* a_db) const;
    };

    void Open(const std::filesystem::path& a_file);
    void Load();
    // Runs one statement with text parameters; false (logged) when it fails.
    bool Run(const char* a_sql, std::initializer_list<std::string_view> a_params);

    std::filesystem::path m_file;
    std::unique_ptr<sqlite3, CloseDb> m_db;
    std::map<std::string, std::string, std::less<>> m_texts;
    std::map<int, Reminder> m_reminders;
};

}  // namespace vesko::phone
