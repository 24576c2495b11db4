/*
 * Keeps typed key and value pairs in a SQLite table, one row per key. Open creates or opens the
 * file, prepares the statements once and checks the pages before handing out an object;
 * OpenMending adds a second try after moving a damaged file aside. The getters, setters and
 * deletes share those statements and one connection, so each call holds m_mutex from binding to
 * reset. Errors met after opening go through Fail, which records and logs them.
 */
#include "platform/engine/Settings.h"

#include <sqlite3.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string_view>

#include "platform/engine/Log.h"

namespace vesko::engine {

namespace {

// Resets the statement on every way out so it never holds a read lock or a stale binding.
class StatementUse {
public:
    // Borrows the statement, which must outlive this object. Declare it after the lock guard: it
    // is then destroyed first, and the reset still happens under the mutex.
    explicit StatementUse(sqlite3_stmt* a_stmt) : m_stmt(a_stmt) {}
    ~StatementUse() {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;

private:
    sqlite3_stmt* m_stmt;
};

void BindKey(sqlite3_stmt* a_stmt, std::string_view a_key) {
    // The length is passed because a string_view need not end in NUL, and SQLITE_TRANSIENT makes
    // SQLite take its own copy of the text.
    sqlite3_bind_text(a_stmt, 1, a_key.data(), static_cast<int>(a_key.size()), SQLITE_TRANSIENT);
}

}  // namespace

// The v2 close waits for statements that are not yet finalized, so the connection and its
// statements may be destroyed in either order.
void Settings::CloseDb::operator()(sqlite3* a_db) const { sqlite3_close_v2(a_db); }
void Settings::Finalize::operator()(sqlite3_stmt* a_stmt) const { sqlite3_finalize(a_stmt); }

// Takes over an open connection; the object is not usable until Prepare has filled the statements.
Settings::Settings(OpenToken, std::filesystem::path a_file, Db a_db)
    : m_file(std::move(a_file)), m_db(std::move(a_db)) {}

Settings::~Settings() = default;

std::unique_ptr<Settings> Settings::Open(const std::filesystem::path& a_file, StoreFailure* a_failure) {
    StoreFailure failure = StoreFailure::None;
    // Wrapped in a lambda called at once, so that each return inside it passes through the single
    // place that reports the failure.
    auto settings = [&]() -> std::unique_ptr<Settings> {
        sqlite3* raw = nullptr;
        const int rc = sqlite3_open_v2(
            a_file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        // Owned before rc is looked at, because SQLite usually hands back a handle even when
        // opening fails, and that handle must be closed too. The handle is null only when SQLite
        // could not allocate it, in which case fail falls back on rc.
        Db db(raw);
        const auto fail = [&](const char* a_szWhat) -> std::unique_ptr<Settings> {
            failure = StoreFailureOf(db ? sqlite3_extended_errcode(db.get()) : rc,
                                     db ? sqlite3_system_errno(db.get()) : 0);
            Log::Error(std::string("Settings: cannot ") + a_szWhat + " " + a_file.string() + ": " +
                       (db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(rc)));
            return nullptr;
        };
        if (rc != SQLITE_OK) return fail("open");
        sqlite3_extended_result_codes(db.get(), 1);
        // Waits up to 5000 ms for a lock held by another connection before a call gives up as
        // busy.
        sqlite3_busy_timeout(db.get(), 5000);
        // A key text is one row; the kind column keeps "42" the text apart from 42 the integer.
        const char* setup =
            "PRAGMA journal_mode=WAL;"
            "PRAGMA synchronous=FULL;"
            "CREATE TABLE IF NOT EXISTS settings("
            " key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID;";
        if (sqlite3_exec(db.get(), setup, nullptr, nullptr, nullptr) != SQLITE_OK) return fail("use");
        // The move empties db, so fail can no longer read the connection's error from here on.
        auto opened = std::make_unique<Settings>(OpenToken{}, a_file, std::move(db));
        // CREATE TABLE IF NOT EXISTS leaves an existing table as it is, so preparing the
        // statements is what reveals missing columns.
        if (!opened->Prepare() || !opened->Intact()) {
            // A settings table of other columns, or pages that do not read: no store of ours.
            failure = StoreFailure::Damaged;
            return nullptr;
        }
        return opened;
    }();
    if (a_failure) *a_failure = failure;
    return settings;
}

std::unique_ptr<Settings> Settings::OpenMending(const std::filesystem::path& a_file, OpenReport& a_report) {
    a_report = {};
    auto settings = Open(a_file, &a_report.failure);
    // Only damage leads to the second try; other failures leave the file where it is.
    if (settings || a_report.failure != StoreFailure::Damaged) return settings;
    const std::optional<std::filesystem::path> aside = SetAsideDamaged(a_file);
    // The report still says Damaged here, since the first Open set it.
    if (!aside) return nullptr;
    a_report.setAside = *aside;
    // Overwrites the first failure with the result of this try, so after a successful mend only
    // setAside tells that the old file was moved.
    settings = Open(a_file, &a_report.failure);
    return settings;
}

bool Settings::Intact() {
    Statement check;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(m_db.get(), "PRAGMA quick_check", -1, &stmt, nullptr) != SQLITE_OK) return false;
    check.reset(stmt);
    // A sound database gives a single row "ok"; otherwise the first row describes a problem. The
    // text belongs to the statement, which check keeps alive until the function returns.
    const auto* text = sqlite3_step(stmt) == SQLITE_ROW
                           ? reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))
                           : nullptr;
    const bool ok = text && std::string_view(text) == "ok";
    if (!ok) Log::Error("Settings: " + m_file.string() + " fails its integrity check");
    return ok;
}

bool Settings::Prepare() {
    struct Item {
        Statement* target;
        const char* sql;
    };
    const Item items[] = {
        {&m_get, "SELECT kind, value FROM settings WHERE key = ?1"},
        {&m_put,
         "INSERT INTO settings(key, kind, value) VALUES(?1, ?2, ?3)"
         " ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value"},
        {&m_delete, "DELETE FROM settings WHERE key = ?1"},
        {&m_deleteAll, "DELETE FROM settings"},
    };
    for (const auto& item : items) {
        sqlite3_stmt* stmt = nullptr;
        // The persistent flag tells SQLite that the statement will be kept and reused for long.
        if (sqlite3_prepare_v3(m_db.get(), item.sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) !=
            SQLITE_OK) {
            Log::Error("Settings: cannot prepare for " + m_file.string() + ": " + sqlite3_errmsg(m_db.get()));
            return false;
        }
        item.target->reset(stmt);
    }
    return true;
}

// Call it with the mutex held and before any other call on the connection, because SQLite keeps
// only the error of the latest call.
void Settings::Fail(std::string_view a_what) const {
    m_lastFailure = StoreFailureOf(sqlite3_extended_errcode(m_db.get()), sqlite3_system_errno(m_db.get()));
    Log::Error("Settings: " + std::string(a_what) + " failed in " + m_file.string() + ": " +
               sqlite3_errmsg(m_db.get()));
}

// On true the statement still stands on its row, so the caller can read column 1 until its
// StatementUse resets it. A missing key, a read error and a value of another kind all give false:
// after SetString("n", "42"), GetInt("n", 7) returns 7.
bool Settings::Find(std::string_view a_key, Kind a_kind) const {
    BindKey(m_get.get(), a_key);
    const int rc = sqlite3_step(m_get.get());
    if (rc == SQLITE_ROW) return sqlite3_column_int(m_get.get(), 0) == static_cast<int>(a_kind);
    if (rc != SQLITE_DONE) Fail("read");
    return false;
}

bool Settings::Run(sqlite3_stmt* a_stmt, std::string_view a_what) const {
    // None of the statements run here yields rows, so SQLITE_DONE is the one successful outcome.
    if (sqlite3_step(a_stmt) == SQLITE_DONE) return true;
    Fail(a_what);
    return false;
}

// Shared path of the setters: binds key and kind, and leaves parameter 3 to a_bind, which runs
// under the lock and so must not call back into this object. Writing an existing key replaces its
// kind along with its value.
template <typename Bind>
bool Settings::Put(std::string_view a_key, Kind a_kind, Bind&& a_bind) {
    std::lock_guard lock(m_mutex);
    StatementUse use(m_put.get());
    BindKey(m_put.get(), a_key);
    sqlite3_bind_int(m_put.get(), 2, static_cast<int>(a_kind));
    a_bind(m_put.get());
    return Run(m_put.get(), "write");
}

std::string Settings::GetString(std::string_view a_key, std::string_view a_default) const {
    std::lock_guard lock(m_mutex);
    StatementUse use(m_get.get());
    if (!Find(a_key, Kind::Text)) return std::string(a_default);
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_get.get(), 1));
    // Taking the length from SQLite keeps text with embedded NULs whole. It is asked for after the
    // text, as the count refers to that form. A NULL value reads as empty text, not as the
    // default.
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(m_get.get(), 1)))
                : std::string();
}

bool Settings::SetString(std::string_view a_key, std::string_view a_value) {
    return Put(a_key, Kind::Text, [a_value](sqlite3_stmt* a_stmt) {
        sqlite3_bind_text(a_stmt, 3, a_value.data(), static_cast<int>(a_value.size()), SQLITE_TRANSIENT);
    });
}

int32_t Settings::GetInt(std::string_view a_key, int32_t a_default) const {
    std::lock_guard lock(m_mutex);
    StatementUse use(m_get.get());
    if (!Find(a_key, Kind::Int)) return a_default;
    return sqlite3_column_int(m_get.get(), 1);
}

bool Settings::SetInt(std::string_view a_key, int32_t a_value) {
    return Put(a_key, Kind::Int, [a_value](sqlite3_stmt* a_stmt) { sqlite3_bind_int(a_stmt, 3, a_value); });
}

float Settings::GetFloat(std::string_view a_key, float a_default) const {
    std::lock_guard lock(m_mutex);
    StatementUse use(m_get.get());
    if (!Find(a_key, Kind::Float)) return a_default;
    // SQLite keeps a NaN as NULL.
    if (sqlite3_column_type(m_get.get(), 1) == SQLITE_NULL) return std::numeric_limits<float>::quiet_NaN();
    // Widening a float to double is exact, so narrowing it again gives back the stored number.
    return static_cast<float>(sqlite3_column_double(m_get.get(), 1));
}

bool Settings::SetFloat(std::string_view a_key, float a_value) {
    return Put(a_key, Kind::Float, [a_value](sqlite3_stmt* a_stmt) {
        if (std::isnan(a_value)) {
            sqlite3_bind_null(a_stmt, 3);
        } else {
            sqlite3_bind_double(a_stmt, 3, static_cast<double>(a_value));
        }
    });
}

// Ignores the kind, so it can be true for a key whose typed getter still returns the default. A
// failed read is recorded and gives false.
bool Settings::HasKey(std::string_view a_key) const {
    std::lock_guard lock(m_mutex);
    StatementUse use(m_get.get());
    BindKey(m_get.get(), a_key);
    const int rc = sqlite3_step(m_get.get());
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) Fail("read");
    return rc == SQLITE_ROW;
}

void Settings::DeleteKey(std::string_view a_key) {
    std::lock_guard lock(m_mutex);
    StatementUse use(m_delete.get());
    BindKey(m_delete.get(), a_key);
    // Deleting an absent key also ends in SQLITE_DONE and is no error. A real failure shows only
    // in the log and m_lastFailure.
    Run(m_delete.get(), "delete");
}

void Settings::DeleteAll() {
    std::lock_guard lock(m_mutex);
    StatementUse use(m_deleteAll.get());
    Run(m_deleteAll.get(), "delete all");
}

// Nothing is left to flush: each write runs as its own transaction and is committed by the time
// its setter returns true.
void Settings::Save() {}

}  // namespace vesko::engine
