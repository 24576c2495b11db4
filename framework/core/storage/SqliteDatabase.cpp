#include "framework/core/storage/SqliteDatabase.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <system_error>

#include "framework/core/resources/FileReplace.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace vesko {

namespace fs = std::filesystem;

SqliteFolders SqliteFolders::FromEngine() {
    SqliteFolders folders;
    if (engine::Engine* e = engine::Engine::current()) {
        folders.data = e->dataFolder();
        folders.assets = e->resources().AssetsFolder();
    }
    return folders;
}

std::string SqliteException::FullText() const {
    if (m_strLibraryMessage.empty() || m_strLibraryMessage == what()) return what();
    return std::string(what()) + " (" + m_strLibraryMessage + ")";
}

// One statement's life: open, compile, bind, and on every way out finalize and close. The owner's lock is
// held by the caller for the whole life.
class SqliteDatabase::Cycle {
public:
    explicit Cycle(SqliteDatabase& a_db) : m_db(a_db) {}
    ~Cycle() {
        if (m_stmt) sqlite3_finalize(m_stmt);
        if (m_bOwnsConnection) m_db.CloseLocked();
    }
    Cycle(const Cycle&) = delete;
    Cycle& operator=(const Cycle&) = delete;

    // Inside a transaction its connection serves the statement and stays open.
    void Open() {
        if (m_db.m_nTransactionDepth > 0) return;
        if (m_db.m_bConnectionOpen) throw SqliteException("There is already an open connection");
        m_db.OpenLocked();
        m_bOwnsConnection = true;
    }

    // None for a text that holds no statement.
    sqlite3_stmt* Prepare(std::string_view a_query, const SqlParams& a_params) {
        if (!m_db.m_bConnectionOpen) throw SqliteException("SQLite database is not open.");
        const int rc = sqlite3_prepare_v2(m_db._connection, a_query.data(), static_cast<int>(a_query.size()),
                                          &m_stmt, nullptr);
        if (rc != SQLITE_OK) {
            const std::string message = sqlite3_errmsg(m_db._connection);
            throw SqliteException(message, message);
        }
        const int expected = m_stmt ? sqlite3_bind_parameter_count(m_stmt) : 0;
        if (expected != static_cast<int>(a_params.size()))
            throw SqliteException("Could not bind SQL parameters.",
                                  std::to_string(a_params.size()) + " values for " +
                                      std::to_string(expected) + " placeholders");
        for (size_t i = 0; i < a_params.size(); ++i) Bind(static_cast<int>(i) + 1, a_params[i]);
        return m_stmt;
    }

    void Finalize() {
        const int rc = sqlite3_finalize(std::exchange(m_stmt, nullptr));
        if (rc != SQLITE_OK)
            throw SqliteException("Could not finalize SQL statement.", sqlite3_errmsg(m_db._connection));
    }

    std::string ErrorMessage() const { return sqlite3_errmsg(m_db._connection); }

private:
    void Bind(int a_index, const DataValue& a_value) {
        struct Binder {
            sqlite3_stmt* stmt;
            int index;
            int operator()(std::monostate) const { return sqlite3_bind_null(stmt, index); }
            int operator()(int64_t a_n) const { return sqlite3_bind_int64(stmt, index, a_n); }
            int operator()(double a_d) const { return sqlite3_bind_double(stmt, index, a_d); }
            int operator()(const std::string& a_s) const {
                return sqlite3_bind_text64(stmt, index, a_s.data(), a_s.size(), SQLITE_TRANSIENT,
                                           SQLITE_UTF8);
            }
            int operator()(const std::vector<uint8_t>& a_b) const {
                return sqlite3_bind_blob64(stmt, index, a_b.data(), a_b.size(), SQLITE_TRANSIENT);
            }
        };
        if (std::visit(Binder{m_stmt, a_index}, a_value) != SQLITE_OK)
            throw SqliteException("Could not bind SQL parameters.", ErrorMessage());
    }

    SqliteDatabase& m_db;
    sqlite3_stmt* m_stmt = nullptr;
    bool m_bOwnsConnection = false;
};

SqliteDatabase::SqliteDatabase(std::string dbName, std::string sourceDbName)
    : SqliteDatabase(std::move(dbName), std::move(sourceDbName), SqliteFolders::FromEngine()) {}

SqliteDatabase::SqliteDatabase(std::string dbName, std::string sourceDbName, SqliteFolders a_folders)
    : m_dataFolder(std::move(a_folders.data)), m_assetsFolder(std::move(a_folders.assets)) {
    if (!IsPlainFileName(dbName)) {
        m_bCanExQuery = false;
        engine::Log::Error("ERROR: the DB file name must be a plain file name without folders");
        return;
    }
    if (m_dataFolder.empty()) {
        m_bCanExQuery = false;
        engine::Log::Error("ERROR: there is no data folder for the DB named " + dbName);
        return;
    }
    m_pathDB = (m_dataFolder / dbName).string();
    Install(sourceDbName);
}

SqliteDatabase::~SqliteDatabase() { Close(); }

bool SqliteDatabase::IsPlainFileName(std::string_view a_strName) {
    if (a_strName.empty() || a_strName == "." || a_strName == "..") return false;
    return a_strName.find('/') == std::string_view::npos && a_strName.find('\0') == std::string_view::npos;
}

std::string SqliteDatabase::GetDBPath(std::string_view dbName) const {
    return (m_dataFolder / dbName).string();
}

void SqliteDatabase::Install(const std::string& a_strSourceDbName) {
    std::error_code ec;
    // An existing database is never replaced, whatever the age of the template.
    if (fs::exists(m_pathDB, ec)) return;
    const fs::path source = m_assetsFolder / a_strSourceDbName;
    if (!IsPlainFileName(a_strSourceDbName) || !fs::is_regular_file(source, ec)) {
        m_bCanExQuery = false;
        engine::Log::Error(
            "ERROR: the file DB named " + a_strSourceDbName +
            " does not exist in the packaged assets folder; copy it there (resources/assets).");
        return;
    }
    // Copied whole through a synced temporary file, so that a crash never leaves half a database behind.
    fs::create_directories(m_dataFolder, ec);
    const bool installed = ReplaceFile(m_pathDB, [&source](std::FILE* a_file) {
        std::unique_ptr<std::FILE, decltype(&std::fclose)> in(std::fopen(source.c_str(), "rb"), &std::fclose);
        char buffer[64 * 1024];
        size_t n = 0;
        while (in && (n = std::fread(buffer, 1, sizeof buffer, in.get())) > 0)
            if (std::fwrite(buffer, 1, n, a_file) != n) return false;
        return in && !std::ferror(in.get());
    });
    if (!installed) {
        m_bCanExQuery = false;
        engine::Log::Error("ERROR: could not install the file DB named " + a_strSourceDbName +
                           " into the data folder");
    }
}

void SqliteDatabase::Refused() const {
    engine::Log::Error("ERROR: Can't execute the query, verify DB origin file");
}

void SqliteDatabase::OpenLocked() {
    sqlite3* connection = nullptr;
    const int rc =
        sqlite3_open_v2(m_pathDB.c_str(), &connection, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        std::string library = connection ? sqlite3_errmsg(connection) : sqlite3_errstr(rc);
        sqlite3_close(connection);
        throw SqliteException("Could not open database file: " + m_pathDB, std::move(library));
    }
    _connection = connection;
    m_bConnectionOpen = true;
}

void SqliteDatabase::ExecLocked(const std::string& a_strSql) {
    if (sqlite3_exec(_connection, a_strSql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        throw SqliteException("Could not execute SQL statement.", sqlite3_errmsg(_connection));
}

void SqliteDatabase::CloseLocked() {
    if (!m_bConnectionOpen) return;
    sqlite3_close_v2(_connection);
    _connection = nullptr;
    m_bConnectionOpen = false;
}

void SqliteDatabase::Close() {
    std::lock_guard lock(m_objLock);
    CloseLocked();
}

void SqliteDatabase::RunLocked(const std::function<void()>& a_work) {
    std::lock_guard lock(m_objLock);
    if (a_work) a_work();
}

SqliteDatabase::Transaction::Transaction(SqliteDatabase& a_db) : m_db(a_db), m_lock(a_db.m_objLock) {
    if (!m_db.m_bCanExQuery) {
        m_db.Refused();
        throw SqliteException("The database cannot be used");
    }
    if (m_db.m_nTransactionDepth == 0) {
        if (m_db.m_bConnectionOpen) throw SqliteException("There is already an open connection");
        m_db.OpenLocked();
    }
    ++m_db.m_nTransactionDepth;
    m_strName = "t" + std::to_string(m_db.m_nTransactionDepth);
    try {
        m_db.ExecLocked("SAVEPOINT " + m_strName);
        m_bOpen = true;
    } catch (const SqliteException&) {
        if (--m_db.m_nTransactionDepth == 0) m_db.CloseLocked();
        throw;
    }
}

void SqliteDatabase::Transaction::Commit() {
    m_db.ExecLocked("RELEASE " + m_strName);
    m_bOpen = false;
}

SqliteDatabase::Transaction::~Transaction() {
    if (m_bOpen) {
        try {
            m_db.ExecLocked("ROLLBACK TO " + m_strName + "; RELEASE " + m_strName);
        } catch (const SqliteException& e) {
            // Closing the connection below rolls back whatever is left of the transaction.
            engine::Log::Error("SqliteDatabase: rolling back " + m_strName + " => " + e.FullText());
        }
    }
    if (--m_db.m_nTransactionDepth == 0) m_db.CloseLocked();
}

bool SqliteDatabase::ExecuteNonQuery(std::string_view query, const SqlParams& a_params) {
    if (!m_bCanExQuery) {
        Refused();
        return false;
    }
    std::lock_guard lock(m_objLock);
    Cycle cycle(*this);
    cycle.Open();
    sqlite3_stmt* stmt = cycle.Prepare(query, a_params);
    if (!stmt) throw SqliteException("Could not execute SQL statement.", "the text holds no statement");
    if (sqlite3_step(stmt) != SQLITE_DONE)
        throw SqliteException("Could not execute SQL statement.", cycle.ErrorMessage());
    cycle.Finalize();
    return true;
}

std::optional<DataTable> SqliteDatabase::ExecuteQuery(std::string_view query, const SqlParams& a_params) {
    if (!m_bCanExQuery) {
        Refused();
        return std::nullopt;
    }
    DataTable table;
    std::lock_guard lock(m_objLock);
    Cycle cycle(*this);
    cycle.Open();
    sqlite3_stmt* stmt = cycle.Prepare(query, a_params);
    if (!stmt) return table;
    const int columns = sqlite3_column_count(stmt);
    table.Columns.reserve(columns);
    for (int i = 0; i < columns; ++i) {
        const char* name = sqlite3_column_name(stmt, i);
        table.Columns.emplace_back(name ? name : "");
    }
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        std::vector<DataValue> values(columns);
        for (int i = 0; i < columns; ++i) {
            switch (sqlite3_column_type(stmt, i)) {
                case SQLITE_INTEGER:
                    values[i] = static_cast<int64_t>(sqlite3_column_int64(stmt, i));
                    break;
                case SQLITE_FLOAT:
                    values[i] = sqlite3_column_double(stmt, i);
                    break;
                case SQLITE_TEXT: {
                    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
                    values[i] = std::string(text ? text : "", sqlite3_column_bytes(stmt, i));
                    break;
                }
                case SQLITE_BLOB: {
                    const auto* bytes = static_cast<const uint8_t*>(sqlite3_column_blob(stmt, i));
                    const int size = sqlite3_column_bytes(stmt, i);
                    values[i] = bytes ? std::vector<uint8_t>(bytes, bytes + size) : std::vector<uint8_t>();
                    break;
                }
                default:
                    break;
            }
        }
        table.AddRow(std::move(values));
    }
    cycle.Finalize();
    return table;
}

}  // namespace vesko
