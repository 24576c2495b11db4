/*
 * Runs inserts, updates, deletes and selects on one SQLite database and turns failures into log
 * entries and plain results. Init creates the shared database object m_dbItem; without it the
 * methods answer with false, an empty value or a failure code. The query overloads pass m_dbItem
 * to common helpers, which let HDBStatement build the text. Writes then go through Execute, while
 * Select and SelectTable run their own queries. Values in a where text are either part of it or
 * bound as SqlParams.
 */
#include "framework/core/storage/HDBObject.h"

#include "framework/core/storage/HDBStatement.h"
#include "framework/core/storage/UriEscape.h"
#include "platform/engine/Log.h"

namespace vesko {

namespace {

void LogFailure(const char* a_szOperation, const std::string& a_strTableName, const std::string& a_strError) {
    engine::Log::Error(std::string(a_szOperation) + " " + a_strTableName + " => " + a_strError);
}

// Callers build the trace text in any case; DEBUG_MODE decides only whether it is logged.
void Trace(const std::string& a_strTrace) {
    if (HDBObject::DEBUG_MODE) engine::Log::Info("HDBObject: " + a_strTrace);
}

const char* kNotInit = "the database is not initialised";

}  // namespace

void HDBObject::Init(const std::string& a_strDBName, const std::string& a_strSourceDBName) {
    Init(a_strDBName, a_strSourceDBName, SqliteFolders::FromEngine());
}

// The names and folders are kept so that SetAsideAndRenew can open the same database again.
// Calling this again replaces m_dbItem; other holders of the former object keep it alive.
void HDBObject::Init(const std::string& a_strDBName, const std::string& a_strSourceDBName,
                     SqliteFolders a_folders) {
    m_strDBName = a_strDBName;
    m_strSourceDBName = a_strSourceDBName;
    m_folders = a_folders;
    m_dbItem = std::make_shared<SqliteDatabase>(a_strDBName, a_strSourceDBName, std::move(a_folders));
}

engine::StoreFailure HDBObject::CheckIntact() {
    return m_dbItem ? m_dbItem->CheckIntact() : engine::StoreFailure::Other;
}

// Replaces a damaged file by a new database. The result tells how far it got: setAside is filled
// only once the old file has been moved, carriedRows only once the new database takes queries.
// failure stays Damaged throughout, as it names the reason for the renewal.
HDBObject::OpenCheck HDBObject::SetAsideAndRenew(bool a_bCarryRows) {
    OpenCheck check;
    check.failure = engine::StoreFailure::Damaged;
    if (!m_dbItem) return check;
    // Taken now because m_dbItem is replaced below, while the path is needed for the move and
    // again for carrying the rows.
    const std::filesystem::path file = m_dbItem->GetDBPath();
    std::optional<std::filesystem::path> aside;
    // Under the lock, so that no statement of a twin runs on the file while it moves.
    m_dbItem->RunLocked([&] {
        // The connection is closed before the move, so that it does not keep working on the file
        // that was set aside.
        m_dbItem->Close();
        aside = engine::SetAsideDamaged(file);
    });
    if (!aside) return check;
    check.setAside = *aside;
    // The arguments are this object's own members; Init assigns them to themselves, which changes
    // nothing, and gets its own copy of the folders.
    Init(m_strDBName, m_strSourceDBName, m_folders);
    if (!m_dbItem->CanExQuery()) return check;
    if (a_bCarryRows) check.carriedRows = SqliteDatabase::CarryReadableRows(*aside, file);
    return check;
}

std::string HDBObject::GetDBPath() const { return m_dbItem ? m_dbItem->GetDBPath() : std::string(); }

std::string HDBObject::GetDBPath(const std::string& dbName) const {
    return m_dbItem ? m_dbItem->GetDBPath(dbName) : std::string();
}

void HDBObject::CloseDB() {
    if (m_dbItem) m_dbItem->Close();
}

// True means that there was a database to lock, not that the work succeeded. An exception from the
// work is not caught here.
bool HDBObject::RunLocked(const std::function<void()>& a_work) {
    if (!m_dbItem) return false;
    m_dbItem->RunLocked(a_work);
    return true;
}

// Commits only when the work returns true. The query methods report a failed statement by
// returning false and do not throw, so the work has to check their results and return false
// itself; otherwise the statements that did succeed are committed.
bool HDBObject::RunInTransaction(const std::function<bool()>& a_work) {
    if (!m_dbItem) {
        LogFailure("Transaction", "", kNotInit);
        return false;
    }
    try {
        SqliteDatabase::Transaction transaction(*m_dbItem);
        // An empty function counts as failed work. Returning here destroys the transaction without
        // a Commit.
        if (!a_work || !a_work()) return false;
        transaction.Commit();
        // Reached only after Commit came back without an exception; a commit that throws is logged
        // below and answers false.
        return true;
    } catch (const SqliteException& e) {
        LogFailure("Transaction", m_dbItem->GetDBPath(), e.FullText());
    }
    return false;
}

// The common end of Insert, InsertMultiRows, Update and Delete. a_strSql is what runs, a_strTrace
// is only logged. A false from ExecuteNonQuery is passed on without a log entry of its own;
// exceptions are logged and become false.
bool HDBObject::Execute(const Db& a_db, const char* a_szOperation, const std::string& a_strTableName,
                        const std::string& a_strSql, const std::string& a_strTrace,
                        const SqlParams& a_params) {
    if (!a_db) {
        LogFailure(a_szOperation, a_strTableName, kNotInit);
        return false;
    }
    Trace(a_strTrace);
    try {
        return a_db->ExecuteNonQuery(a_strSql, a_params);
    } catch (const SqliteException& e) {
        LogFailure(a_szOperation, a_strTableName, e.FullText());
    } catch (const std::exception& e) {
        LogFailure(a_szOperation, a_strTableName, e.what());
    }
    return false;
}

// The statement is built before the database is looked at, so unusable data is logged with
// HDBStatement's reason even when Init has not run.
bool HDBObject::Insert(const Db& a_db, HKeyValueDataNode& a_param, const std::string& a_strTableName,
                       bool a_bUpdateOnDup, bool a_bEscapeString) {
    std::string error;
    const auto text = HDBStatement::Insert(a_param, a_strTableName, a_bUpdateOnDup, a_bEscapeString, &error);
    if (!text) {
        LogFailure("InsertQuery", a_strTableName, error);
        return false;
    }
    // No parameters are bound, as the values are already part of the built text. That makes
    // a_bEscapeString matter: it is the caller's choice how they get into it.
    return Execute(a_db, "InsertQuery", a_strTableName, text->sql, text->trace, {});
}

// The whole list becomes one text and one Execute call, so a single result stands for all its
// rows.
bool HDBObject::InsertMultiRows(const Db& a_db, HKeyValueDataNode& a_dataList,
                                const std::string& a_strTableName, bool a_bUpdateOnDup,
                                bool a_bEscapeString) {
    std::string error;
    const auto text =
        HDBStatement::InsertMultiRows(a_dataList, a_strTableName, a_bUpdateOnDup, a_bEscapeString, &error);
    if (!text) {
        LogFailure("InsertMultiRowsQuery", a_strTableName, error);
        return false;
    }
    return Execute(a_db, "InsertMultiRowsQuery", a_strTableName, text->sql, text->trace, {});
}

// The new column values go into the built text, while a_params reaches only Execute and serves the
// placeholders in a_strWhere.
bool HDBObject::Update(const Db& a_db, HKeyValueDataNode& a_param, const std::string& a_strWhere,
                       const SqlParams& a_params, const std::string& a_strTableName, bool a_bEscapeString) {
    std::string error;
    const auto text = HDBStatement::Update(a_param, a_strWhere, a_strTableName, a_bEscapeString, &error);
    if (!text) {
        LogFailure("UpdateQuery", a_strTableName, error);
        return false;
    }
    return Execute(a_db, "UpdateQuery", a_strTableName, text->sql, text->trace, a_params);
}

// A condition that HDBStatement::Delete refuses is logged with its reason, and nothing is run.
bool HDBObject::Delete(const Db& a_db, const std::string& a_strWhere, const SqlParams& a_params,
                       const std::string& a_strTableName) {
    std::string error;
    const auto text = HDBStatement::Delete(a_strWhere, a_strTableName, &error);
    if (!text) {
        LogFailure("DeleteQuery", a_strTableName, error);
        return false;
    }
    return Execute(a_db, "DeleteQuery", a_strTableName, text->sql, text->trace, a_params);
}

// Gives the values as the database delivered them; unlike Select, it does not unescape texts. No
// value means failure, and a query without matches is left to ExecuteQuery's result.
std::optional<DataTable> HDBObject::SelectTable(const Db& a_db, const std::string& a_strSelect,
                                                const std::string& a_strWhere, const SqlParams& a_params,
                                                const std::string& a_strFrom) {
    const auto text = HDBStatement::Select(a_strSelect, a_strWhere, a_strFrom);
    // The one failure that leaves no log entry here: no statement could be built from the
    // arguments.
    if (!text) return std::nullopt;
    if (!a_db) {
        LogFailure("SelectQuery", a_strFrom, kNotInit);
        return std::nullopt;
    }
    Trace(text->trace);
    try {
        return a_db->ExecuteQuery(text->sql, a_params);
    } catch (const SqliteException& e) {
        LogFailure("SelectQuery", a_strFrom, e.FullText());
    } catch (const std::exception& e) {
        LogFailure("SelectQuery", a_strFrom, e.what());
    }
    return std::nullopt;
}

// Builds one child per row, with the columns as its children. No value is returned only for an
// empty select or from text; later failures are logged and return the tree as far as it was
// filled, so an empty tree can mean no rows or a failed query.
std::optional<HKeyValueData> HDBObject::Select(const Db& a_db, const std::string& a_strSelect,
                                               const std::string& a_strWhere, const SqlParams& a_params,
                                               const std::string& a_strFrom,
                                               const std::string& a_strPrimaryKey) {
    if (a_strSelect.empty() || a_strFrom.empty()) return std::nullopt;
    HKeyValueData tree;
    if (!a_db) {
        LogFailure("SelectQuery", a_strFrom, kNotInit);
        return tree;
    }
    const auto text = HDBStatement::Select(a_strSelect, a_strWhere, a_strFrom);
    Trace(text->trace);
    try {
        const std::optional<DataTable> table = a_db->ExecuteQuery(text->sql, a_params);
        if (!table) return tree;
        for (size_t i = 0; i < table->Rows.size(); ++i) {
            const DataRow& row = table->Rows[i];
            std::string key;
            if (a_strPrimaryKey.empty()) {
                // Without a key column the rows are named by position: "0", "1", "2".
                key = std::to_string(i);
            } else {
                // The row is const, so this reads without adding a column. A key column that is
                // not among the selected ones reads as null and stops the loop at the first row.
                const DataValue& id = row[a_strPrimaryKey];
                if (IsNull(id)) {
                    LogFailure("SelectQuery", a_strFrom,
                               "a row without a value in its key column " + a_strPrimaryKey);
                    // Rows before this one stay in the returned tree; this one and those after it
                    // are left out.
                    return tree;
                }
                // An integer key 42 becomes "42". Key values should be unique, since rows with
                // equal key text address the same tree[key].
                key = DataValueText(id);
            }
            HKeyValueDataNode& child = tree[key];
            for (const std::string& column : table->Columns)
                child.SetChild(column, UriEscape::Unescape(DataValueText(row[column])));
        }
    } catch (const SqliteException& e) {
        LogFailure("SelectQuery", a_strFrom, e.FullText());
    } catch (const std::exception& e) {
        LogFailure("SelectQuery", a_strFrom, e.what());
    }
    return tree;
}

bool HDBObject::InsertQuery(const HKeyValueData& a_param, const std::string& a_strTableName,
                            bool a_bUpdateOnDup, bool a_bEscapeString) {
    // A temporary returned by ToKeyValueDataNode lives until the end of this statement, which
    // covers the whole insert.
    return Insert(m_dbItem, *a_param.ToKeyValueDataNode(), a_strTableName, a_bUpdateOnDup, a_bEscapeString);
}

// Hands the caller's own node to the helper without the conversion the other overload makes.
bool HDBObject::InsertQuery(HKeyValueDataNode& a_param, const std::string& a_strTableName,
                            bool a_bUpdateOnDup, bool a_bEscapeString) {
    return Insert(m_dbItem, a_param, a_strTableName, a_bUpdateOnDup, a_bEscapeString);
}

bool HDBObject::InsertMultiRowsQuery(HKeyValueDataNode& a_dataList, const std::string& a_strTableName,
                                     bool a_bUpdateOnDup, bool a_bEscapeString) {
    return InsertMultiRows(m_dbItem, a_dataList, a_strTableName, a_bUpdateOnDup, a_bEscapeString);
}

// The condition is used as written, with nothing bound; a condition with placeholders needs the
// SqlWhere overload.
bool HDBObject::UpdateQuery(const HKeyValueData& a_param, const std::string& a_strWhere,
                            const std::string& a_strTableName, bool a_bEscapeString) {
    return Update(m_dbItem, *a_param.ToKeyValueDataNode(), a_strWhere, {}, a_strTableName, a_bEscapeString);
}

// SqlWhere keeps the condition and its values together, so they are passed on as a matching pair.
bool HDBObject::UpdateQuery(const HKeyValueData& a_param, const SqlWhere& a_where,
                            const std::string& a_strTableName, bool a_bEscapeString) {
    return Update(m_dbItem, *a_param.ToKeyValueDataNode(), a_where.text, a_where.params, a_strTableName,
                  a_bEscapeString);
}

bool HDBObject::DeleteQuery(const std::string& a_strWhere, const std::string& a_strTableName) {
    return Delete(m_dbItem, a_strWhere, {}, a_strTableName);
}

// The values are bound when the statement runs and never become part of the SQL text, so they need
// no quoting.
bool HDBObject::DeleteQuery(const SqlWhere& a_where, const std::string& a_strTableName) {
    return Delete(m_dbItem, a_where.text, a_where.params, a_strTableName);
}

// An empty a_strPrimaryKey names the children by row position; otherwise that column has to be
// among the selected ones.
std::optional<HKeyValueData> HDBObject::SelectQuery(const std::string& a_strSelect,
                                                    const std::string& a_strWhere,
                                                    const std::string& a_strFrom,
                                                    const std::string& a_strPrimaryKey) {
    return Select(m_dbItem, a_strSelect, a_strWhere, {}, a_strFrom, a_strPrimaryKey);
}

std::optional<HKeyValueData> HDBObject::SelectQuery(const std::string& a_strSelect, const SqlWhere& a_where,
                                                    const std::string& a_strFrom,
                                                    const std::string& a_strPrimaryKey) {
    return Select(m_dbItem, a_strSelect, a_where.text, a_where.params, a_strFrom, a_strPrimaryKey);
}

// For callers that need the column order, the value types or repeated keys, which the tree of
// SelectQuery does not keep.
std::optional<DataTable> HDBObject::SelectQueryRetDataTable(const std::string& a_strSelect,
                                                            const std::string& a_strWhere,
                                                            const std::string& a_strFrom) {
    return SelectTable(m_dbItem, a_strSelect, a_strWhere, {}, a_strFrom);
}

// Like the overload above, but with the values of the condition bound at execution.
std::optional<DataTable> HDBObject::SelectQueryRetDataTable(const std::string& a_strSelect,
                                                            const SqlWhere& a_where,
                                                            const std::string& a_strFrom) {
    return SelectTable(m_dbItem, a_strSelect, a_where.text, a_where.params, a_strFrom);
}

}  // namespace vesko
