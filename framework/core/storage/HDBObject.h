#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/data/DateTime.h"
#include "framework/core/data/HKeyValueData.h"
#include "framework/core/data/HParams.h"
#include "framework/core/storage/DataTable.h"
#include "framework/core/storage/SqliteDatabase.h"
#include "platform/engine/Task.h"

namespace vesko {

// A where text with "?" placeholders and the values bound to them, for conditions that hold a value from
// outside the program.
struct SqlWhere {
    SqlWhere(std::string a_strText, SqlParams a_params)
        : text(std::move(a_strText)), params(std::move(a_params)) {}
    std::string text;
    SqlParams params;
};

// The base of every database of the application: one SQLite file and the statements built from key/value
// trees, the list tables ("DataList": DataNo, Category, Value, SortOrder, RegDt) and the key/value table
// KeyValueData (DataNo, Key, Value). Stored texts are URI-escaped unless a caller turns that off; selects
// into a tree unescape them. No operation throws: failures are logged with the table and the error (never the
// values, which carry health data) and answered with false, none or the tree filled so far. Any thread may
// call the blocking forms; statements on one database are serialised by its lock.
class HDBObject {
public:
    // When on, every statement is logged before it runs, as its kind and table (and the columns it writes),
    // never its values or where text. SetFrameworkDebugMode switches it with the framework's other traces.
    static inline std::atomic<bool> DEBUG_MODE{false};

    // One list row in memory.
    struct ListDataItem {
        ListDataItem();
        ListDataItem(int32_t a_nDataNo, std::string a_strListName, std::string a_strSortOrder,
                     DateTime a_RegDt, HKeyValueDataNode::Ptr a_data);

        int32_t DataNo = -1;  // 0 or less: not stored yet
        std::string ListName = "def";
        std::string SortOrder;  // stored as "5000" when empty
        DateTime RegDt;
        HKeyValueDataNode::Ptr Data;
        HParams Params;  // the caller's own flags; never stored
    };
    using ListData = std::vector<ListDataItem>;

    HDBObject() = default;
    virtual ~HDBObject() = default;
    HDBObject(const HDBObject&) = delete;
    HDBObject& operator=(const HDBObject&) = delete;

    // Set-up. The database file lives in the data folder and is installed from the template of the packaged
    // assets folder; a later Init replaces the database object.
    virtual void Init(const std::string& a_strDBName) { Init(a_strDBName, a_strDBName); }
    void Init(const std::string& a_strDBName, const std::string& a_strSourceDBName);
    void Init(const std::string& a_strDBName, const std::string& a_strSourceDBName, SqliteFolders a_folders);
    // "" before Init.
    std::string GetDBPath() const;
    virtual std::string GetDBPath(const std::string& dbName) const;
    // Closes the connection if one is open (before the file is moved, for instance).
    void CloseDB();
    std::shared_ptr<SqliteDatabase> dbItem() const { return m_dbItem; }
    bool IsInit() const { return m_dbItem != nullptr; }
    // Why the latest statement on this database failed; None before Init and when it did not.
    engine::StoreFailure LastFailure() const {
        return m_dbItem ? m_dbItem->LastFailure() : engine::StoreFailure::None;
    }

    // What the open found: the file damaged (it then is kept aside and a new one made from the template, with
    // the rows that could still be read when asked for), or unusable for another reason.
    struct OpenCheck {
        engine::StoreFailure failure = engine::StoreFailure::None;
        std::filesystem::path setAside;  // empty when nothing was set aside
        int carriedRows = 0;
    };
    // None for a sound file; see SqliteDatabase::CheckIntact.
    engine::StoreFailure CheckIntact();
    // Sets the damaged file aside and makes a new one from the template of the last Init, carrying the
    // readable rows over when a_bCarryRows. A file that cannot be set aside stays open as it is.
    OpenCheck SetAsideAndRenew(bool a_bCarryRows);
    // Runs the work under the database's lock, so that a read and the write decided from it are one step
    // for every other user of this database object; the work's own statements run as usual. False, and the
    // work not run, before Init.
    bool RunLocked(const std::function<void()>& a_work);
    // Runs the work under the database's lock as one transaction (a part of one when it runs inside another):
    // its writes take effect together when it answers true and the commit holds, and none of them when it
    // answers false, a step fails or the process dies meanwhile. Answers whether they took effect; false,
    // and the work not run, before Init or when the transaction cannot begin.
    bool RunInTransaction(const std::function<bool()>& a_work);

    // Statements. False when the statement is refused or fails, also when installing the database failed.
    bool InsertQuery(const HKeyValueData& a_param, const std::string& a_strTableName,
                     bool a_bUpdateOnDup = true, bool a_bEscapeString = true);
    bool InsertQuery(HKeyValueDataNode& a_param, const std::string& a_strTableName,
                     bool a_bUpdateOnDup = true, bool a_bEscapeString = true);
    // The node's children are the rows, written in one statement; callers write at most 100 rows per call
    // (SQLite unites at most 500 selects). Identical rows collapse into one.
    bool InsertMultiRowsQuery(HKeyValueDataNode& a_dataList, const std::string& a_strTableName,
                              bool a_bUpdateOnDup = true, bool a_bEscapeString = true);
    // a_strWhere includes the word where.
    bool UpdateQuery(const HKeyValueData& a_param, const std::string& a_strWhere,
                     const std::string& a_strTableName, bool a_bEscapeString = true);
    bool UpdateQuery(const HKeyValueData& a_param, const SqlWhere& a_where, const std::string& a_strTableName,
                     bool a_bEscapeString = true);
    // a_strWhere is the bare condition.
    bool DeleteQuery(const std::string& a_strWhere, const std::string& a_strTableName);
    bool DeleteQuery(const SqlWhere& a_where, const std::string& a_strTableName);
    // Rows keyed by row number, or by the text of the primary-key column (rows of one key merge); texts
    // unescaped, NULL as "". None for an empty select list or from-clause; empty when installing failed.
    std::optional<HKeyValueData> SelectQuery(const std::string& a_strSelect, const std::string& a_strWhere,
                                             const std::string& a_strFrom,
                                             const std::string& a_strPrimaryKey = "");
    std::optional<HKeyValueData> SelectQuery(const std::string& a_strSelect, const SqlWhere& a_where,
                                             const std::string& a_strFrom,
                                             const std::string& a_strPrimaryKey = "");
    // The rows as the library gave them (texts still escaped); none on failure.
    std::optional<DataTable> SelectQueryRetDataTable(const std::string& a_strSelect,
                                                     const std::string& a_strWhere,
                                                     const std::string& a_strFrom);
    std::optional<DataTable> SelectQueryRetDataTable(const std::string& a_strSelect, const SqlWhere& a_where,
                                                     const std::string& a_strFrom);

    // List tables.
    bool AddListData(const ListDataItem& a_dataItem, const std::string& a_strTableName = "DataList");
    // Every row of the table when the list name is empty; else the list's rows in DataNo order, narrowed by
    // the program's where text. None when the select fails.
    std::optional<ListData> GetListData(const std::string& a_strWhere = "", bool a_bSortDesc = false,
                                        const std::string& a_strListName = "def",
                                        const std::string& a_strTableName = "DataList");
    // The list's rows whose JSON text holds the keyword (ASCII letters in any case), of any length; "%" and
    // "_" match themselves. Table names that are not identifiers are refused (none), as by the builders.
    std::optional<ListData> SearchListData(const std::string& a_strKeyward, bool a_bSortDesc = false,
                                           const std::string& a_strListName = "def",
                                           const std::string& a_strTableName = "DataList");

    // The key/value table. Keys are stored as given, URI-escaped; a key is written in one statement, so that
    // it has one row whatever the threads writing it. A failing statement is logged and answers the default
    // (reads) or false (writes).
    std::string GetString(const std::string& a_strKey, const std::string& a_strDefaultValue = "");
    bool SetString(const std::string& a_strKey, const std::string& a_strValue);
    int32_t GetInt(const std::string& a_strKey, int32_t a_nDefaultValue = 0);
    bool SetInt(const std::string& a_strKey, int32_t a_nValue);
    DateTime GetDateTime(const std::string& a_strKey, const DateTime& a_dateDefaultValue);
    bool SetDateTime(const std::string& a_strKey, const DateTime& a_dateTime);

    // Awaitable forms: the blocking form runs on a dispatcher worker under the tag, and the result is taken
    // on the main thread, where the awaiting code resumes; work that fails answers the failure value. Await
    // them from main-thread code only.
    engine::Task<bool> InsertQueryAsync(HKeyValueData a_param, std::string a_strTableName,
                                        bool a_bUpdateOnDup = true, bool a_bEscapeString = true);
    engine::Task<bool> InsertMultiRowsQueryAsync(HKeyValueDataNode::Ptr a_param, std::string a_strTableName,
                                                 bool a_bUpdateOnDup = true, bool a_bEscapeString = true);
    engine::Task<bool> UpdateQueryAsync(HKeyValueData a_param, std::string a_strWhere,
                                        std::string a_strTableName, bool a_bEscapeString = true,
                                        std::string a_strFuncTag = "none");
    engine::Task<bool> DeleteQueryAsync(std::string a_strWhere, std::string a_strTableName,
                                        std::string a_strFuncTag = "none");
    // Rows keyed by row number, whatever the table's key.
    engine::Task<std::optional<HKeyValueData>> SelectQueryAsync(std::string a_strSelect,
                                                                std::string a_strWhere, std::string a_strFrom,
                                                                std::string a_strFuncTag = "none");

    engine::Task<bool> AddListDataAsync(ListDataItem a_dataItem, std::string a_strTableName = "DataList",
                                        std::string a_strFuncTag = "none");
    // An item built from the tree: registered now when a_strRegDt is empty, else at that time (the minimum
    // date-time when it does not read as one).
    engine::Task<bool> AddListDataAsync(HKeyValueData a_data, std::string a_strListName = "def",
                                        std::string a_strTableName = "DataList", int32_t a_nDataNo = -1,
                                        std::string a_strSortOrder = "", std::string a_strRegDt = "",
                                        std::string a_strFuncTag = "none");
    // Stamps the item with the current time; replaces its row when it has a row number, else adds one.
    engine::Task<bool> UpdateListDataAsync(ListDataItem a_dataItem, std::string a_strTableName = "DataList",
                                           std::string a_strFuncTag = "none");
    // Both bounds included.
    engine::Task<bool> DeleteListDataAsync(int32_t a_nDataNoFrom, int32_t a_nDataNoTo,
                                           std::string a_strListName,
                                           std::string a_strTableName = "DataList");
    engine::Task<bool> ClearListDataAsync(std::string a_strListName, std::string a_strTableName = "DataList");
    engine::Task<std::optional<ListData>> GetListDataAsync(std::string a_strWhere = "",
                                                           bool a_bSortDesc = false,
                                                           std::string a_strListName = "def",
                                                           std::string a_strTableName = "DataList",
                                                           std::string a_strFuncTag = "none");
    engine::Task<std::optional<ListData>> SearchListDataAsync(std::string a_strKeyward,
                                                              bool a_bSortDesc = false,
                                                              std::string a_strListName = "def",
                                                              std::string a_strTableName = "DataList",
                                                              std::string a_strFuncTag = "none");

    engine::Task<std::string> GetStringAsync(std::string a_strKey, std::string a_strDefaultValue = "");
    engine::Task<bool> SetStringAync(std::string a_strKey, std::string a_strValue);
    engine::Task<int32_t> GetIntAsync(std::string a_strKey, int32_t a_nDefaultValue = 0);
    engine::Task<bool> SetIntAsync(std::string a_strKey, int32_t a_nValue);

    // The stored form of a list name, as Category holds it.
    static std::string StoredListName(std::string_view a_strListName);

protected:
    // A second object on the same database (its file and its lock), for work that may outlive the first.
    explicit HDBObject(std::shared_ptr<SqliteDatabase> a_dbItem) : m_dbItem(std::move(a_dbItem)) {}

private:
    using Db = std::shared_ptr<SqliteDatabase>;

    std::string m_strDBName;
    std::string m_strSourceDBName;
    SqliteFolders m_folders;

    // The blocking forms work on a database handle, so that work running on a worker keeps its database
    // alive whatever happens to the object meanwhile.
    static bool Insert(const Db& a_db, HKeyValueDataNode& a_param, const std::string& a_strTableName,
                       bool a_bUpdateOnDup, bool a_bEscapeString);
    static bool InsertMultiRows(const Db& a_db, HKeyValueDataNode& a_dataList,
                                const std::string& a_strTableName, bool a_bUpdateOnDup, bool a_bEscapeString);
    static bool Update(const Db& a_db, HKeyValueDataNode& a_param, const std::string& a_strWhere,
                       const SqlParams& a_params, const std::string& a_strTableName, bool a_bEscapeString);
    static bool Delete(const Db& a_db, const std::string& a_strWhere, const SqlParams& a_params,
                       const std::string& a_strTableName);
    static std::optional<HKeyValueData> Select(const Db& a_db, const std::string& a_strSelect,
                                               const std::string& a_strWhere, const SqlParams& a_params,
                                               const std::string& a_strFrom,
                                               const std::string& a_strPrimaryKey);
    static std::optional<DataTable> SelectTable(const Db& a_db, const std::string& a_strSelect,
                                                const std::string& a_strWhere, const SqlParams& a_params,
                                                const std::string& a_strFrom);
    // Runs a statement that returns no rows; false when refused or failed (logged under the operation's
    // name).
    static bool Execute(const Db& a_db, const char* a_szOperation, const std::string& a_strTableName,
                        const std::string& a_strSql, const std::string& a_strTrace,
                        const SqlParams& a_params);

    static bool AddList(const Db& a_db, const ListDataItem& a_dataItem, const std::string& a_strTableName);
    // The rows of a list read, the condition's "?" bound to a_params; none for a table name that is not an
    // identifier or a failed select.
    static std::optional<DataTable> ListRows(const Db& a_db, const char* a_szOperation,
                                             const std::string& a_strCondition, const SqlParams& a_params,
                                             bool a_bSortDesc, const std::string& a_strListName,
                                             const std::string& a_strTableName);
    static std::optional<ListData> GetList(const Db& a_db, const std::string& a_strWhere, bool a_bSortDesc,
                                           const std::string& a_strListName,
                                           const std::string& a_strTableName);
    static std::optional<ListData> SearchList(const Db& a_db, const std::string& a_strKeyward,
                                              bool a_bSortDesc, const std::string& a_strListName,
                                              const std::string& a_strTableName);
    static std::string GetKeyValue(const Db& a_db, const std::string& a_strKey,
                                   const std::string& a_strDefault);
    static bool SetKeyValue(const Db& a_db, const std::string& a_strKey, const std::string& a_strValue);

    Db m_dbItem;
};

}  // namespace vesko
