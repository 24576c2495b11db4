/*
 * Runs SQL on one SQLite file, installing it from a packaged template when it does not exist yet.
 * Outside a transaction each statement opens the connection, runs and closes it again through a
 * Cycle; inside one, the connection opened by the outermost Transaction serves all statements.
 * m_objLock guards the connection, its open flag and the transaction depth, and functions ending
 * in Locked that touch the connection expect the caller to hold it. m_bCanExQuery turns false when
 * set-up fails, and later calls are then refused. The last part copies what can still be read from
 * one database file into another.
 */
#include "framework/core/storage/SqliteDatabase.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>
#include <system_error>

#include "framework/core/resources/FileReplace.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace vesko {

namespace fs = std::filesystem;

// Without a running engine both folders stay empty; the constructor then finds no data folder and
// marks the database as unusable.
SqliteFolders SqliteFolders::FromEngine() {
    SqliteFolders folders;
    if (engine::Engine* e = engine::Engine::current()) {
        folders.data = e->dataFolder();
        folders.assets = e->resources().AssetsFolder();
    }
    return folders;
}

// The library's message is added only if it says something new. A compile error uses it as what()
// already and is shown once, while a binding error reads "Could not bind SQL parameters. (1 values
// for 2 placeholders)".
std::string SqliteException::FullText() const {
    if (m_strLibraryMessage.empty() || m_strLibraryMessage == what()) return what();
    return std::string(what()) + " (" + m_strLibraryMessage + ")";
}

// One statement's life: open, compile, bind, and on every way out finalize and close. The owner's lock is
// held by the caller for the whole life.
class SqliteDatabase::Cycle {
public:
    explicit Cycle(SqliteDatabase& a_db) : m_db(a_db) {}
    // The statement goes before the connection it belongs to. The connection is closed only if
    // this Cycle opened it, so a statement that fails inside a transaction leaves the
    // transaction's connection in place.
    ~Cycle() {
        if (m_stmt) sqlite3_finalize(m_stmt);
        if (m_bOwnsConnection) m_db.CloseLocked();
    }
    Cycle(const Cycle&) = delete;
    Cycle& operator=(const Cycle&) = delete;

    // Inside a transaction its connection serves the statement and stays open.
    void Open() {
        // A depth above 0 means that a Transaction holds the lock and has opened the connection
        // already. m_bOwnsConnection stays false, which keeps the destructor from closing it.
        if (m_db.m_nTransactionDepth > 0) return;
        if (m_db.m_bConnectionOpen) throw SqliteException("There is already an open connection");
        m_db.OpenLocked();
        m_bOwnsConnection = true;
    }

    // None for a text that holds no statement.
    sqlite3_stmt* Prepare(std::string_view a_query, const SqlParams& a_params) {
        // Only the first statement of the text is compiled, because no tail pointer is passed. The
        // length is given explicitly, so the view need not end in a zero byte.
        if (!m_db.m_bConnectionOpen) throw SqliteException("SQLite database is not open.");
        const int rc = sqlite3_prepare_v2(m_db._connection, a_query.data(), static_cast<int>(a_query.size()),
                                          &m_stmt, nullptr);
        if (rc != SQLITE_OK) {
            // Copied at once: the pointer belongs to the connection, and later calls on it may
            // change the text.
            const std::string message = sqlite3_errmsg(m_db._connection);
            throw SqliteException(message, message, Kind());
        }
        // SQLite would treat an unbound placeholder as NULL without an error, so the counts are
        // compared first. Text without a statement expects 0 values. A numbered placeholder used
        // twice counts once: ?1, ?1, ?2 needs two values.
        const int expected = m_stmt ? sqlite3_bind_parameter_count(m_stmt) : 0;
        if (expected != static_cast<int>(a_params.size()))
            throw SqliteException("Could not bind SQL parameters.",
                                  std::to_string(a_params.size()) + " values for " +
                                      std::to_string(expected) + " placeholders");
        // SQLite numbers parameters from 1, the vector from 0.
        for (size_t i = 0; i < a_params.size(); ++i) Bind(static_cast<int>(i) + 1, a_params[i]);
        return m_stmt;
    }

    // The member is cleared before the result is examined, so the destructor cannot finalize the
    // same statement again when this throws. sqlite3_finalize also returns the error of the last
    // step, which is how a read that broke off midway is noticed.
    void Finalize() {
        const int rc = sqlite3_finalize(std::exchange(m_stmt, nullptr));
        if (rc != SQLITE_OK)
            throw SqliteException("Could not finalize SQL statement.", sqlite3_errmsg(m_db._connection),
                                  Kind());
    }

    std::string ErrorMessage() const { return sqlite3_errmsg(m_db._connection); }
    // Reads the connection's most recent error, so it must be called before the connection is used
    // for something else or closed.
    engine::StoreFailure Kind() const {
        return engine::StoreFailureOf(sqlite3_extended_errcode(m_db._connection),
                                      sqlite3_system_errno(m_db._connection));
    }

private:
    void Bind(int a_index, const DataValue& a_value) {
        // std::visit picks the overload for the type the value holds; a new alternative in
        // DataValue needs an overload here or the code will not compile.
        struct Binder {
            sqlite3_stmt* stmt;
            int index;
            int operator()(std::monostate) const { return sqlite3_bind_null(stmt, index); }
            int operator()(int64_t a_n) const { return sqlite3_bind_int64(stmt, index, a_n); }
            int operator()(double a_d) const { return sqlite3_bind_double(stmt, index, a_d); }
            int operator()(const std::string& a_s) const {
                // SQLITE_TRANSIENT makes SQLite take its own copy, so the caller's values need not
                // outlive the bind. The explicit size keeps zero bytes inside the text.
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

// A failed set-up does not throw. It logs the reason, clears m_bCanExQuery and leaves an object
// whose queries are refused.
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

// Names are appended to a folder, and an absolute right-hand path would replace that folder
// altogether, so "/x.db" is turned down along with "a/x.db" and "..". A zero byte would cut the
// name short once it is passed on as a C string.
bool SqliteDatabase::IsPlainFileName(std::string_view a_strName) {
    if (a_strName.empty() || a_strName == "." || a_strName == "..") return false;
    return a_strName.find('/') == std::string_view::npos && a_strName.find('\0') == std::string_view::npos;
}

std::string SqliteDatabase::GetDBPath(std::string_view dbName) const {
    return (m_dataFolder / dbName).string();
}

void SqliteDatabase::Install(const std::string& a_strSourceDbName) {
    // The error_code overloads report failure through their result, so a file system error here
    // does not throw out of the constructor.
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
    // Copies in blocks of 64 KiB. The callback answers false if the template cannot be opened, a
    // block is not written in full or reading ends in an error; a short read alone is the normal
    // end of the file.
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

// The caller holds m_objLock and has made sure that no connection is open, since _connection is
// overwritten. On failure the members keep their closed state.
void SqliteDatabase::OpenLocked() {
    sqlite3* connection = nullptr;
    const int rc =
        sqlite3_open_v2(m_pathDB.c_str(), &connection, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands back a connection even when opening fails. Its message and system
        // error are read before it is closed; without one, the text comes from the result code.
        std::string library = connection ? sqlite3_errmsg(connection) : sqlite3_errstr(rc);
        const engine::StoreFailure kind =
            engine::StoreFailureOf(rc, connection ? sqlite3_system_errno(connection) : 0);
        sqlite3_close(connection);
        throw SqliteException("Could not open database file: " + m_pathDB, std::move(library), kind);
    }
    sqlite3_extended_result_codes(connection, 1);
    // Another connection to the file (a worker's write through a handle kept for it) holds its lock for a
    // moment: a statement waits for it rather than failing at once, which left a read of the children empty.
    sqlite3_busy_timeout(connection, kBusyTimeoutMs);
    _connection = connection;
    m_bConnectionOpen = true;
}

// Needs an open connection. Unlike Prepare it runs all statements in the text, which the
// transaction's destructor uses to send two at once.
void SqliteDatabase::ExecLocked(const std::string& a_strSql) {
    if (sqlite3_exec(_connection, a_strSql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        throw SqliteException(
            "Could not execute SQL statement.", sqlite3_errmsg(_connection),
            engine::StoreFailureOf(sqlite3_extended_errcode(_connection), sqlite3_system_errno(_connection)));
}

// Does nothing when already closed, so it can be called on any way out.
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

// Keeps other threads from running statements here while a_work runs. a_work may call this
// database itself only if m_objLock can be taken again by the thread that holds it.
void SqliteDatabase::RunLocked(const std::function<void()>& a_work) {
    std::lock_guard lock(m_objLock);
    if (a_work) a_work();
}

// Takes the lock for the transaction's whole life, so other threads wait until it ends. Statements
// inside it lock m_objLock again on the same thread, which therefore has to be a recursive mutex.
// Transactions nest: only the outermost opens the connection, and each one sets its own savepoint.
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
    // The depth makes the name: the outermost savepoint is t1, one inside it t2. Names stay
    // distinct among open transactions because the depth falls only when one ends.
    m_strName = "t" + std::to_string(m_db.m_nTransactionDepth);
    try {
        m_db.ExecLocked("SAVEPOINT " + m_strName);
        m_bOpen = true;
    } catch (const SqliteException&) {
        // A destructor does not run for an object whose constructor throws, so the depth and the
        // connection are put back here.
        if (--m_db.m_nTransactionDepth == 0) m_db.CloseLocked();
        throw;
    }
}

template <class Work>
auto SqliteDatabase::Noted(Work&& a_work) -> decltype(a_work()) {
    // Records the outcome of the latest query in m_lastFailure: success clears it, an exception
    // stores its kind and travels on to the caller. Calls refused for want of a usable database do
    // not come through here and leave it as it was.
    try {
        auto result = a_work();
        m_lastFailure = engine::StoreFailure::None;
        return result;
    } catch (const SqliteException& e) {
        m_lastFailure = e.Kind();
        throw;
    }
}

// Releasing the outermost savepoint commits to the file; releasing an inner one only merges its
// changes into the transaction around it. If the release throws, m_bOpen remains true and the
// destructor rolls back.
void SqliteDatabase::Transaction::Commit() {
    m_db.ExecLocked("RELEASE " + m_strName);
    m_bOpen = false;
}

SqliteDatabase::Transaction::~Transaction() {
    if (m_bOpen) {
        try {
            // ROLLBACK TO undoes the changes but leaves the savepoint in place, so RELEASE must
            // follow to remove it. An inner transaction that ends this way undoes its own work and
            // keeps that of the outer one.
            m_db.ExecLocked("ROLLBACK TO " + m_strName + "; RELEASE " + m_strName);
        } catch (const SqliteException& e) {
            // Closing the connection below rolls back whatever is left of the transaction.
            engine::Log::Error("SqliteDatabase: rolling back " + m_strName + " => " + e.FullText());
        }
    }
    // m_lock is a member and is released after this body, so the connection is closed while the
    // lock is still held.
    if (--m_db.m_nTransactionDepth == 0) m_db.CloseLocked();
}

bool SqliteDatabase::ExecuteNonQuery(std::string_view query, const SqlParams& a_params) {
    if (!m_bCanExQuery) {
        Refused();
        return false;
    }
    return Noted([&] { return RunNonQuery(query, a_params); });
}

bool SqliteDatabase::RunNonQuery(std::string_view query, const SqlParams& a_params) {
    std::lock_guard lock(m_objLock);
    // Declared after the lock and so destroyed before it: the statement is finalized and the
    // connection closed before another thread can enter.
    Cycle cycle(*this);
    cycle.Open();
    sqlite3_stmt* stmt = cycle.Prepare(query, a_params);
    if (!stmt) throw SqliteException("Could not execute SQL statement.", "the text holds no statement");
    // One step runs the whole statement. A statement that yields a row stops with SQLITE_ROW and
    // is treated as an error, so reads belong in ExecuteQuery.
    if (sqlite3_step(stmt) != SQLITE_DONE)
        throw SqliteException("Could not execute SQL statement.", cycle.ErrorMessage(), cycle.Kind());
    cycle.Finalize();
    return true;
}

std::optional<DataTable> SqliteDatabase::ExecuteQuery(std::string_view query, const SqlParams& a_params) {
    if (!m_bCanExQuery) {
        Refused();
        return std::nullopt;
    }
    return Noted([&] { return RunQuery(query, a_params); });
}

std::optional<DataTable> SqliteDatabase::RunQuery(std::string_view query, const SqlParams& a_params) {
    DataTable table;
    std::lock_guard lock(m_objLock);
    Cycle cycle(*this);
    cycle.Open();
    sqlite3_stmt* stmt = cycle.Prepare(query, a_params);
    // Text without a statement, such as a comment alone, gives an empty table here, whereas
    // RunNonQuery throws for it.
    if (!stmt) return table;
    const int columns = sqlite3_column_count(stmt);
    table.Columns.reserve(columns);
    for (int i = 0; i < columns; ++i) {
        const char* name = sqlite3_column_name(stmt, i);
        table.Columns.emplace_back(name ? name : "");
    }
    // The loop ends at the last row and at an error alike. The Finalize below tells them apart and
    // throws for an error, so a partly filled table is never returned as a complete one.
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        std::vector<DataValue> values(columns);
        for (int i = 0; i < columns; ++i) {
            // The type is asked for each cell, because SQLite stores it with the value and two
            // rows may differ in the same column. NULL falls to the default branch and leaves the
            // cell as constructed.
            switch (sqlite3_column_type(stmt, i)) {
                case SQLITE_INTEGER:
                    values[i] = static_cast<int64_t>(sqlite3_column_int64(stmt, i));
                    break;
                case SQLITE_FLOAT:
                    values[i] = sqlite3_column_double(stmt, i);
                    break;
                case SQLITE_TEXT: {
                    // The text is fetched before its length, since fetching may convert the value
                    // and change the number of bytes.
                    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
                    values[i] = std::string(text ? text : "", sqlite3_column_bytes(stmt, i));
                    break;
                }
                case SQLITE_BLOB: {
                    const auto* bytes = static_cast<const uint8_t*>(sqlite3_column_blob(stmt, i));
                    const int size = sqlite3_column_bytes(stmt, i);
                    // SQLite returns a null pointer for a blob of length zero, which becomes an
                    // empty vector.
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

// Answers with a kind of failure and does not let an SqliteException out: None for an intact file,
// Damaged when the check reports problems, and the exception's own kind when the check could not
// run.
engine::StoreFailure SqliteDatabase::CheckIntact() {
    if (!m_bCanExQuery) return engine::StoreFailure::Other;
    try {
        const std::optional<DataTable> result = ExecuteQuery("PRAGMA quick_check;");
        // quick_check answers a single row "ok" for an intact file and otherwise describes what it
        // found. A single problem also gives one row, so the text has to be compared as well as
        // the count.
        const bool ok =
            result && result->Rows.size() == 1 &&
            DataValueText(result->Rows[0][result->Columns.empty() ? std::string() : result->Columns[0]]) ==
                "ok";
        if (ok) return engine::StoreFailure::None;
        engine::Log::Error("the database " + m_pathDB + " fails its integrity check");
        return engine::StoreFailure::Damaged;
    } catch (const SqliteException& e) {
        engine::Log::Error("the database " + m_pathDB + " cannot be checked: " + e.FullText());
        return e.Kind();
    }
}

namespace {

struct CloseConnection {
    void operator()(sqlite3* a_db) const { sqlite3_close_v2(a_db); }
};
struct FinalizeStatement {
    void operator()(sqlite3_stmt* a_stmt) const { sqlite3_finalize(a_stmt); }
};
using Connection = std::unique_ptr<sqlite3, CloseConnection>;
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

Connection OpenConnection(const fs::path& a_file, int a_nFlags) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(a_file.c_str(), &raw, a_nFlags, nullptr);
    // Ownership is taken before the result is tested, so a handle that SQLite returns with a
    // failed open is closed as well.
    Connection db(raw);
    if (rc != SQLITE_OK) return nullptr;
    return db;
}

// Gives null when the text does not compile, which CarryTable takes as a sign that a table or
// column cannot be read. Empty text also gives null.
Statement Compile(sqlite3* a_db, const std::string& a_strSql) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(a_db, a_strSql.c_str(), -1, &raw, nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        return nullptr;
    }
    return Statement(raw);
}

// The texts of the first column; what was read before a failure.
std::vector<std::string> FirstColumn(sqlite3* a_db, const std::string& a_strSql) {
    std::vector<std::string> texts;
    const Statement stmt = Compile(a_db, a_strSql);
    while (stmt && sqlite3_step(stmt.get()) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0));
        texts.emplace_back(text ? text : "");
    }
    return texts;
}

// Makes a name usable as an SQL identifier whatever characters it holds: a"b becomes "a""b".
std::string Quoted(const std::string& a_strName) {
    std::string out = "\"";
    for (const char c : a_strName) {
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    return out + "\"";
}

// Copies the rows of one table, in rowid order until the first unreadable page and then from the end back
// to it, so that a hole in the middle loses only what lies in it. The rows copied.
int CarryTable(sqlite3* a_from, sqlite3* a_to, const std::string& a_strTable) {
    // Only columns present in both files are carried, in the target's order. If the target has A,
    // B, C and the source A, C, then columns becomes "A", "C" and marks becomes ?, ?; B takes its
    // default in the new rows.
    const std::vector<std::string> ours =
        FirstColumn(a_to, "SELECT name FROM pragma_table_info(" + Quoted(a_strTable) + ")");
    const std::vector<std::string> theirs =
        FirstColumn(a_from, "SELECT name FROM pragma_table_info(" + Quoted(a_strTable) + ")");
    std::string columns;
    std::string marks;
    int count = 0;
    for (const std::string& column : ours) {
        if (std::find(theirs.begin(), theirs.end(), column) == theirs.end()) continue;
        columns += (count ? ", " : "") + Quoted(column);
        marks += count ? ", ?" : "?";
        ++count;
    }
    if (count == 0) return 0;
    const Statement insert = Compile(
        a_to, "INSERT OR REPLACE INTO " + Quoted(a_strTable) + "(" + columns + ") VALUES(" + marks + ")");
    if (!insert) return 0;
    int carried = 0;
    // Column 0 of the read is the rowid, so the data starts at 1. Parameters also start at 1, and
    // the same i + 1 serves both sides. a_last is set before the insert and thus marks how far
    // reading came, even if the target turned the row down.
    const auto copy = [&](sqlite3_stmt* a_read, int64_t& a_last) {
        while (sqlite3_step(a_read) == SQLITE_ROW) {
            a_last = sqlite3_column_int64(a_read, 0);
            for (int i = 0; i < count; ++i)
                sqlite3_bind_value(insert.get(), i + 1, sqlite3_column_value(a_read, i + 1));
            // A row the target refuses, for example over a constraint, is not counted and the
            // copying goes on. The reset must come before the next bind, because SQLite does not
            // accept values for a statement that is still running.
            if (sqlite3_step(insert.get()) == SQLITE_DONE) ++carried;
            sqlite3_reset(insert.get());
            sqlite3_clear_bindings(insert.get());
        }
    };
    const std::string from = " FROM " + Quoted(a_strTable);
    const Statement forward = Compile(a_from, "SELECT rowid, " + columns + from + " ORDER BY rowid");
    if (!forward) {
        // A table without rowids: as far as it reads.
        const Statement plain = Compile(a_from, "SELECT 0, " + columns + from);
        // The constant 0 stands in the rowid's place, so that copy finds the data at the same
        // positions. There is no rowid to resume from, hence no second pass.
        int64_t unused = 0;
        if (plain) copy(plain.get(), unused);
        return carried;
    }
    // The smallest value means that nothing was read yet; if the first row already fails, the
    // backward pass covers the table from its end.
    int64_t last = std::numeric_limits<int64_t>::min();
    copy(forward.get(), last);
    // Asks the source connection only, so failed inserts in the target do not start a second pass.
    // DONE means that the forward read reached the end.
    if (sqlite3_errcode(a_from) == SQLITE_DONE || sqlite3_errcode(a_from) == SQLITE_OK) return carried;
    // If rowids 1 to 100 exist and 41 to 60 are unreadable, the forward pass stops with last at 40
    // and this one copies 100 down to 61, giving 80 rows. The bound on rowid keeps it from copying
    // the first 40 again.
    const Statement backward =
        Compile(a_from, "SELECT rowid, " + columns + from + " WHERE rowid > ? ORDER BY rowid DESC");
    if (!backward) return carried;
    sqlite3_bind_int64(backward.get(), 1, last);
    int64_t first = 0;
    copy(backward.get(), first);
    return carried;
}

}  // namespace

// The target must already have its tables, since its schema decides what is carried; a table found
// only in the source is left behind. Returns the number of rows written, and 0 also when a file
// cannot be opened or the transaction fails.
int SqliteDatabase::CarryReadableRows(const fs::path& a_from, const fs::path& a_to) {
    const Connection from = OpenConnection(a_from, SQLITE_OPEN_READONLY);
    const Connection to = OpenConnection(a_to, SQLITE_OPEN_READWRITE);
    if (!from || !to) return 0;
    const std::vector<std::string> tables = FirstColumn(
        to.get(), "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%'");
    // One transaction for all tables: the target receives the rows together or not at all, and
    // SQLite need not sync the file for each insert.
    if (sqlite3_exec(to.get(), "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) return 0;
    int carried = 0;
    for (const std::string& table : tables) carried += CarryTable(from.get(), to.get(), table);
    // After a failed commit the transaction may still be open, so it is rolled back explicitly.
    // The count is dropped because none of those rows stayed in the target.
    if (sqlite3_exec(to.get(), "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_exec(to.get(), "ROLLBACK", nullptr, nullptr, nullptr);
        engine::Log::Error("the rows read from " + a_from.string() + " could not be written to " +
                           a_to.string());
        return 0;
    }
    engine::Log::Info("carried " + std::to_string(carried) + " readable rows from " + a_from.string());
    return carried;
}

}  // namespace vesko
