/*
 * Keeps texts and reminders in memory maps with a SQLite file behind them. The constructor opens
 * the file and loads both tables once; after that reads come from the maps alone, while each
 * change updates its map first and then goes to the file through Run. A null m_db means memory
 * only, and Run then returns without logging.
 */
#include "platform/phone/native/NativeStore.h"

#include <sqlite3.h>

#include "platform/engine/Log.h"

namespace vesko::phone {

using engine::Log;

void NativeStore::CloseDb::operator()(sqlite3* a_db) const { sqlite3_close_v2(a_db); }

NativeStore::NativeStore(const std::filesystem::path& a_file) : m_file(a_file) {
    if (a_file.empty()) {
        Log::Warning("Android side: no data folder; its stored texts and reminders last only for this run");
        return;
    }
    Open(a_file);
    if (m_db) Load();
}

NativeStore::~NativeStore() = default;

void NativeStore::Open(const std::filesystem::path& a_file) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(a_file.c_str(), &raw,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // Takes ownership before rc is checked, because SQLite usually hands out a handle even when
    // opening fails and it must still be closed. With no handle at all, the message below comes
    // from rc.
    std::unique_ptr<sqlite3, CloseDb> db(raw);
    const char* setup =
        "PRAGMA journal_mode=WAL;"
        "CREATE TABLE IF NOT EXISTS app_data(key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL);"
        "CREATE TABLE IF NOT EXISTS reminders(alarm_id INTEGER PRIMARY KEY, request TEXT NOT NULL);";
    if (rc != SQLITE_OK || sqlite3_exec(db.get(), setup, nullptr, nullptr, nullptr) != SQLITE_OK) {
        Log::Error("Android side: cannot use its store " + a_file.string() + " (" +
                   (db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(rc)) +
                   "); its stored texts and reminders last only for this run");
        return;
    }
    // A statement that meets another connection's lock retries for up to 2000 ms before it fails
    // as busy.
    sqlite3_busy_timeout(db.get(), 2000);
    // Set only after the tables exist, so a non-null m_db means that setup succeeded.
    m_db = std::move(db);
}

void NativeStore::Load() {
    // Passes the first two columns of each row as texts, so both queries must select exactly what
    // a_row expects; an integer id 7 arrives as "7".
    auto each = [&](const char* a_sql, auto a_row) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(m_db.get(), a_sql, -1, &stmt, nullptr) != SQLITE_OK) return;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            auto text = [&](int a_col) {
                const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, a_col));
                // The text pointer is fetched first because that call may convert the value, and
                // the byte count must describe the converted text. Using the count also keeps
                // embedded zero bytes.
                return std::string(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(stmt, a_col)));
            };
            a_row(text(0), text(1));
        }
        sqlite3_finalize(stmt);
    };
    each("SELECT key, value FROM app_data",
         [&](std::string a_key, std::string a_value) { m_texts[std::move(a_key)] = std::move(a_value); });
    each("SELECT alarm_id, request FROM reminders",
         [&](const std::string& a_id, const std::string& a_request) {
             std::string why;
             if (auto r = ParseReminder(a_request, why)) {
                 // The key is the id inside the request text; the column's id serves only the
                 // warning.
                 m_reminders[r->alarmId] = std::move(*r);
             } else {
                 // Left in the file as it is: a later version may read it.
                 Log::Warning("Android side: stored reminder " + a_id + " skipped: " + why);
             }
         });
}

// Binds the parameters as text to ?1, ?2 and so on, in order. One step is enough because the
// statements passed here return no rows, so SQLITE_DONE is the only success.
bool NativeStore::Run(const char* a_sql, std::initializer_list<std::string_view> a_params) {
    if (!m_db) return false;
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(m_db.get(), a_sql, -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        int i = 1;
        for (std::string_view p : a_params)
            sqlite3_bind_text(stmt, i++, p.data(), static_cast<int>(p.size()), SQLITE_TRANSIENT);
        rc = sqlite3_step(stmt);
    }
    // Also reached when prepare failed; finalizing a null statement does nothing.
    sqlite3_finalize(stmt);
    if (rc == SQLITE_DONE) return true;
    Log::Error("Android side: cannot write its store " + m_file.string() + " (" + sqlite3_errmsg(m_db.get()) +
               "); the change is kept for this run only");
    return false;
}

std::string NativeStore::GetText(std::string_view a_key) const {
    auto it = m_texts.find(a_key);
    return it == m_texts.end() ? std::string() : it->second;
}

void NativeStore::SetText(std::string_view a_key, std::string_view a_value) {
    m_texts.insert_or_assign(std::string(a_key), std::string(a_value));
    Run("INSERT INTO app_data(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = "
        "excluded.value",
        {a_key, a_value});
}

// Run binds text only, so id 42 travels as "42" and CAST makes it an integer again.
void NativeStore::PutReminder(const Reminder& a_reminder) {
    m_reminders.insert_or_assign(a_reminder.alarmId, a_reminder);
    const std::string id = std::to_string(a_reminder.alarmId);
    Run("INSERT OR REPLACE INTO reminders(alarm_id, request) VALUES(CAST(?1 AS INTEGER), ?2)",
        {id, ReminderJson(a_reminder)});
}

void NativeStore::RemoveReminder(int a_nAlarmId) {
    m_reminders.erase(a_nAlarmId);
    // The temporary string lives until the call ends, which is long enough for its view. An
    // unknown id deletes no row and still counts as success.
    Run("DELETE FROM reminders WHERE alarm_id = CAST(?1 AS INTEGER)", {std::to_string(a_nAlarmId)});
}

}  // namespace vesko::phone
