#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/storage/DataTable.h"
#include "platform/engine/StoreFiles.h"

struct sqlite3;
struct sqlite3_stmt;

namespace vesko {

// Values bound, in order, to the "?" placeholders of a statement. Texts are bound as they are given.
using SqlParams = std::vector<DataValue>;

// Where database files live and where their packaged templates come from.
struct SqliteFolders {
    std::filesystem::path data;
    std::filesystem::path assets;
    // The running engine's data folder and packaged-assets folder (both empty without an engine).
    static SqliteFolders FromEngine();
};

// A failure of one statement's life cycle. The message is the fixed text of the failing step (or the
// library's message for a statement that does not compile); LibraryMessage adds what the library said.
class SqliteException : public std::runtime_error {
public:
    SqliteException(const std::string& a_strMessage, std::string a_strLibraryMessage = {},
                    engine::StoreFailure a_kind = engine::StoreFailure::Other)
        : std::runtime_error(a_strMessage),
          m_strLibraryMessage(std::move(a_strLibraryMessage)),
          m_kind(a_kind) {}
    const std::string& LibraryMessage() const { return m_strLibraryMessage; }
    // Full disk, read-only or damaged file, as the library's code tells.
    engine::StoreFailure Kind() const { return m_kind; }
    // The message, followed by the library's when it says more.
    std::string FullText() const;

private:
    std::string m_strLibraryMessage;
    engine::StoreFailure m_kind;
};

// One SQLite database file in the data folder, installed from its packaged template on creation. Every
// statement runs in a life cycle of its own (open, compile, step, finalize, close) under the object's lock,
// so no connection outlives a statement (or the transaction it runs in) and statements on one database never
// interleave; the file keeps SQLite's rollback journal. Only the first statement of a text runs. Failures
// throw SqliteException, which HDBObject catches at its edge.
class SqliteDatabase {
public:
    // How long a statement waits for another connection's lock on the file before it fails.
    static constexpr int kBusyTimeoutMs = 5000;
    // Both names are plain file names ("dataFever.bytes"). A name with a folder part is refused: the object
    // is then unusable, as when the template is missing.
    SqliteDatabase(std::string dbName, std::string sourceDbName);
    SqliteDatabase(std::string dbName, std::string sourceDbName, SqliteFolders a_folders);
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    // False when installing the template failed; every statement is then refused with a log line.
    bool CanExQuery() const { return m_bCanExQuery; }
    const std::string& GetDBPath() const { return m_pathDB; }
    // The path a database of that name would have; nothing is created.
    std::string GetDBPath(std::string_view dbName) const;
    bool IsConnectionOpen() const { return m_bConnectionOpen; }
    // Closes the connection if one is open; waits for a running statement first.
    void Close();

    // Runs a statement that returns no rows. False (logged) when the object is unusable; throws
    // SqliteException when the statement fails, also when it returns a row.
    bool ExecuteNonQuery(std::string_view query, const SqlParams& a_params = {});
    // Runs a statement and collects its rows. None (logged) when the object is unusable; throws
    // SqliteException when the statement fails.
    std::optional<DataTable> ExecuteQuery(std::string_view query, const SqlParams& a_params = {});
    // Why the latest statement on this database failed (None when it did not), so that the parent can be
    // told what to do about it.
    engine::StoreFailure LastFailure() const { return m_lastFailure; }
    // None when the file reads as a sound database (SQLite's quick check); Damaged when it does not or
    // cannot be opened as one; the failure's kind when the check itself could not run.
    engine::StoreFailure CheckIntact();
    // Copies every row that can still be read from the tables of the damaged file into the same tables of
    // the database file a_to, in the columns both have; a row of an existing key replaces it. The number of
    // rows copied; 0 when nothing could be read.
    static int CarryReadableRows(const std::filesystem::path& a_from, const std::filesystem::path& a_to);

    // Runs the work with the object's lock held: the statements it runs on this thread take the lock again,
    // and no other thread's statement comes between them (a read and the write decided from it).
    void RunLocked(const std::function<void()>& a_work);

    // A guard that makes the statements this thread runs while it lives one transaction (a savepoint within
    // an enclosing one): they take effect together at Commit, and none of them when the guard goes without
    // it, a kill included (the journal rolls them back at the next open). It holds the object's lock and one
    // connection for its whole life. The constructor and Commit throw SqliteException when they fail.
    class Transaction {
    public:
        explicit Transaction(SqliteDatabase& a_db);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        void Commit();

    private:
        SqliteDatabase& m_db;
        std::unique_lock<std::recursive_mutex> m_lock;
        std::string m_strName;
        bool m_bOpen = false;  // the savepoint is begun and neither committed nor rolled back
    };

    // Whether the name can be a database or template file name: not empty, no folder part, not "." or "..".
    static bool IsPlainFileName(std::string_view a_strName);

private:
    class Cycle;

    void Install(const std::string& a_strSourceDbName);
    void OpenLocked();
    void CloseLocked();
    // Runs statements that return no rows on the open connection; throws SqliteException on failure.
    void ExecLocked(const std::string& a_strSql);
    void Refused() const;
    // Runs the statement's work, noting the kind of a failure it throws.
    template <class Work>
    auto Noted(Work&& a_work) -> decltype(a_work());
    bool RunNonQuery(std::string_view query, const SqlParams& a_params);
    std::optional<DataTable> RunQuery(std::string_view query, const SqlParams& a_params);

    bool m_bCanExQuery = true;
    std::filesystem::path m_dataFolder;
    std::filesystem::path m_assetsFolder;
    std::string m_pathDB;
    sqlite3* _connection = nullptr;
    std::atomic<bool> m_bConnectionOpen{false};
    int m_nTransactionDepth = 0;  // transactions begun and not ended; under m_objLock
    std::atomic<engine::StoreFailure> m_lastFailure{engine::StoreFailure::None};
    // Recursive, so that the statements of a RunLocked work can take it again.
    std::recursive_mutex m_objLock;
};

}  // namespace vesko
