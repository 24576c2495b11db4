#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/core/data/DateTime.h"
#include "framework/core/data/HKeyValueData.h"
#include "framework/core/storage/HDBObject.h"
#include "platform/engine/Task.h"

namespace vesko {

// The signed-in user's diary: one SQLite file per user, copied from the packaged template "dataFever.bytes",
// with the children (md_baby), every record of every child (md_data), the reminder rows (md_alarm), small
// state (KeyValueData) and the local queues (DataList). Rows travel as trees of texts named after the
// columns; stored texts are percent-encoded, so a condition compares a text column with the stored form of
// its value (StoredText). Ids are 64-bit integers: negative ones are local (one counter for children and
// records), positive ones the server's. Deletes are soft. The blocking forms may run on any thread; the
// Async forms run the same work on a dispatcher worker and answer on the main thread, and keep the database
// alive until their work has run.
class DBFever : public HDBObject {
public:
    // A condition on diary rows: program text, with a "?" for each bound value. Texts are bound in their
    // stored form (StoredText); ids go in as integers.
    struct Where {
        Where() = default;
        Where(const char* a_szText) : text(a_szText) {}
        Where(std::string a_strText) : text(std::move(a_strText)) {}
        Where(std::string a_strText, SqlParams a_params)
            : text(std::move(a_strText)), params(std::move(a_params)) {}
        Where(const SqlWhere& a_where) : text(a_where.text), params(a_where.params) {}
        std::string text;
        SqlParams params;
    };

    static constexpr const char* TEMPLATE_NAME = "dataFever.bytes";
    static constexpr int32_t DB_VERSION = 1;

    DBFever() = default;

    // Opens the user's file in the data folder (a copy of the template when missing), then brings its
    // schema to DB_VERSION. A damaged file (it fails the integrity check or its version cannot be read) is
    // kept aside, and a new diary made from the template holds the rows that could still be read; a file
    // that cannot be set aside or replaced is left as it is, and every statement answers its failure value.
    void Init(int32_t a_nUserNo);
    void Init(int32_t a_nUserNo, SqliteFolders a_folders);
    // The same for a file of that name (".bytes" included).
    void OpenDiaryFile(const std::string& a_strFileName, SqliteFolders a_folders);

    // What the last open of the diary found, for the parent to be told once.
    enum class OpenNotice {
        None,
        Renewed,       // damaged: kept aside, the readable rows carried into a new diary
        RenewedEmpty,  // damaged: kept aside, nothing could be read, a new empty diary
        Unusable,      // the diary cannot be used; openFailure() says why
    };
    // Answers the notice of the last open once, then None.
    OpenNotice TakeOpenNotice() { return std::exchange(m_openNotice, OpenNotice::None); }
    engine::StoreFailure openFailure() const { return m_openCheck.failure; }
    const OpenCheck& openCheck() const { return m_openCheck; }

    // The user's file name without ".bytes": the MD5 of the user number, "_" and the stamp kept under
    // "USER_DB_DATE_" + user number (created when missing). For 0 or less (the local guest) the MD5 of the
    // text kept under the user number itself ("-1"), created once and written back on every call; when that
    // text is gone, the guest's existing diary in the data folder (the newest one whose DIARY_USER_NO, which
    // every open writes, is the number) keeps its name, and a new one is made only when there is none. Main
    // thread (the settings store).
    static std::string GetDBFileName(int32_t a_nUserNo);
    using HDBObject::GetDBPath;
    // The full path of that user's file; "" while no database is open.
    std::string GetDBPath(int32_t a_nUserNo) const;

    // The next local id (-1, -2, ...) from "LOCAL_AI_INDEX", read and written back as one step under the
    // database's lock. 0 (logged) when the counter cannot be read or written, or holds no integer.
    int64_t GetNextLocalIndex();
    engine::Task<int64_t> GetNextLocalIndexAsync();

    // A new unsaved record keyed by a new local id: _id, baby_id (the selected child), app_code 100, type,
    // weight, lat and lng (only when both are nonzero), is_test "1" (only in test mode), date and
    // last_update_de now.
    HKeyValueDataNode::Ptr NewMDDataItem(int32_t a_nType);
    // The same keyed by an id already taken (GetNextLocalIndexAsync), so that the counter's write runs on a
    // worker.
    HKeyValueDataNode::Ptr NewMDDataItem(int32_t a_nType, int64_t a_nLocalID);

    // Merges a child given as JSON. A child is replaced by an equal or newer last_update_de; a live child
    // turning deleted has its reminders cancelled on the main thread. True when the row was written; false
    // when the stored row was kept, the text holds no usable _id, or the write failed.
    bool FromBabyDataString(const std::string& a_strJson, bool a_bFromServer = true);
    engine::Task<bool> FromBabyDataStringAsync(std::string a_strJson, bool a_bFromServer = true);
    // Merges a record given as JSON: server data replaces a stored record only when strictly newer, a local
    // save when equal or newer (two saves within one second keep the second). True when the row was
    // written; false when the stored row was kept, the record lacks a usable _id or baby_id, or the write
    // failed.
    bool FromMDDataString(const std::string& a_strJson, bool a_bFromServer = true);
    engine::Task<bool> FromMDDataStringAsync(std::string a_strJson, bool a_bFromServer = true);

    // Local saves: stamp the node's last_update_de with now and merge it as a local change (is_modified
    // "Y"). The stamp is set on the caller's node before the work starts.
    bool UpdateBabyDataItem(HKeyValueDataNode& a_item);
    engine::Task<bool> UpdateBabyDataItemAsync(HKeyValueDataNode::Ptr a_item);
    engine::Task<bool> UpdateBabyDataItemAsync(HKeyValueData a_item);
    bool UpdateMDDataItem(HKeyValueDataNode& a_item);
    engine::Task<bool> UpdateMDDataItemAsync(HKeyValueDataNode::Ptr a_item);

    // Soft deletes: last_update_de now, is_delete 1, is_modified "Y". A child's records stay as they are.
    // A record with a group id takes every record of its group (of the same child) with it; the values
    // are first copied onto the caller's node. False when the statement fails or the id is no integer; a
    // condition that matches nothing changes nothing and answers true.
    bool DeleteBabyItem(int64_t a_nBabyID);
    engine::Task<bool> DeleteBabyItemAsync(int64_t a_nBabyID);
    bool DeleteMDDataItem(HKeyValueDataNode& a_item);
    engine::Task<bool> DeleteMDDataItemAsync(HKeyValueDataNode::Ptr a_item);

    // md_baby rows matching the condition (every row for an empty one), by _id ascending, keyed "0", "1", ...
    HKeyValueData GetBabyItems(const Where& a_where = "is_delete=0");
    engine::Task<HKeyValueData> GetBabyItemsAsync(Where a_where = "is_delete=0");

    // One child's md_data rows of one type (0: any), keyed by _id text in result order. The condition is
    // and-ed in; the order text may carry a limit. Deleted rows only when asked for. Empty on failure.
    HKeyValueData GetMDDataItems(int32_t a_nType, int64_t a_nBabyID, const Where& a_where = {},
                                 const std::string& a_strOrder = "order by date desc",
                                 bool a_bIncludeDeleted = false);
    // The same, with none when the query fails, for a caller that must not read a failure as no rows.
    std::optional<HKeyValueData> TryGetMDDataItems(int32_t a_nType, int64_t a_nBabyID,
                                                   const Where& a_where = {},
                                                   const std::string& a_strOrder = "order by date desc");
    // Chosen result columns (a select list such as "count(*)" or "data_6") over the same rows, as the library
    // gives them: texts still in their stored form. For a reader that needs a few values of many rows
    // without a tree per row; none when the query fails.
    std::optional<DataTable> GetMDDataColumns(const std::string& a_strColumns, int32_t a_nType,
                                              int64_t a_nBabyID, const Where& a_where = {},
                                              const std::string& a_strOrder = "");
    engine::Task<HKeyValueData> GetMDDataItemsAsync(int32_t a_nType, int64_t a_nBabyID, Where a_where = {},
                                                    std::string a_strOrder = "order by date desc",
                                                    bool a_bIncludeDeleted = false);
    // GetMDDataItems for one type each.
    HKeyValueData GetFeverDataItems(int64_t a_nBabyID, const Where& a_where = {},
                                    const std::string& a_strOrder = "order by date desc",
                                    bool a_bIncludeDeleted = false);
    HKeyValueData GetReducerDataItems(int64_t a_nBabyID, const Where& a_where = {},
                                      const std::string& a_strOrder = "order by date desc",
                                      bool a_bIncludeDeleted = false);
    HKeyValueData GetResultDataItems(int64_t a_nBabyID, const Where& a_where = {},
                                     const std::string& a_strOrder = "order by date desc",
                                     bool a_bIncludeDeleted = false);
    engine::Task<HKeyValueData> GetResultDataItemsAsync(int64_t a_nBabyID, Where a_where = {},
                                                        std::string a_strOrder = "order by date desc",
                                                        bool a_bIncludeDeleted = false);
    HKeyValueData GetMemoDataItems(int64_t a_nBabyID, const Where& a_where = {},
                                   const std::string& a_strOrder = "order by date desc",
                                   bool a_bIncludeDeleted = false);
    HKeyValueData GetReportDataItems(int64_t a_nBabyID, const Where& a_where = {},
                                     const std::string& a_strOrder = "order by date desc",
                                     bool a_bIncludeDeleted = false);
    HKeyValueData GetWhenFeverDataItems(int64_t a_nBabyID, const Where& a_where = {},
                                        const std::string& a_strOrder = "order by date desc",
                                        bool a_bIncludeDeleted = false);
    HKeyValueData GetCovidRecordDataItems(int64_t a_nBabyID, const Where& a_where = {},
                                          const std::string& a_strOrder = "order by date desc",
                                          bool a_bIncludeDeleted = false);
    HKeyValueData GetCovidSymptomDataItems(int64_t a_nBabyID, const Where& a_where = {},
                                           const std::string& a_strOrder = "order by date desc",
                                           bool a_bIncludeDeleted = false);

    // One page of the report detail list: the child's live records dated from a_dtFrom to a_dtTo (both
    // included), newest first, skipping a_nFirstRow rows and taking at most a_nRowCount, keyed by _id. It
    // holds every type below 10 but reports (5) and fever episodes (7), and the companion records (101) of no
    // entry; the other companion types are never listed by themselves. A reading of an entry (a group id)
    // carries the entry's newest companion record as "covid_record" and its newest symptom record as
    // "covid_symptom"; an assessment result carries "subtype": "100" for a companion-mode result (data_1 of
    // exactly ten "_" fields, the tenth holding "CV"), else "3". A group id of NULL counts as none. Empty on
    // failure.
    HKeyValueData GetReportDetailDataList(int64_t a_nBabyID, const DateTime& a_dtFrom, const DateTime& a_dtTo,
                                          int32_t a_nFirstRow, int32_t a_nRowCount);
    engine::Task<HKeyValueData> GetReportDetailDataListAsync(int64_t a_nBabyID, DateTime a_dtFrom,
                                                             DateTime a_dtTo, int32_t a_nFirstRow,
                                                             int32_t a_nRowCount);
    // Writes the live child and its whole report detail list of the period as one JSON text (every value a
    // string) to the data folder's ".Export/export_" + now "yyyyMMddHHmmss" + n + ".dat", where n counts this
    // process's exports from 1: it is taken at the call, so an export that fails still uses its number up.
    // {"BabyInfo":{name, birthday, gender, weight, convulsion, sharedate}, "DataList":{_id: row, ...}}, with
    // "DataList" "" for a period without rows. The file is written under a temporary name and renamed, so a
    // failed write leaves no file. The path; "" when the child is not among the live children (nothing
    // written) or the write failed (logged). Main thread.
    engine::Task<std::string> ExportReportDetailDataAsync(int64_t a_nBabyID, DateTime a_dtFrom,
                                                          DateTime a_dtTo);
    // Starts the export numbers of the process again at 1.
    static void ResetExportCounterForTests();

    // Reminder rows: by _id ascending, keyed "0", "1", ...; an insert replaces a row of the same _id; a
    // delete removes every row of the reminder id. An insert whose alarm_id or baby_id is no integer is
    // refused.
    engine::Task<HKeyValueData> GetAlarmItemsAsync(Where a_where = "is_delete=0");
    engine::Task<bool> InsertAlarmItemAsync(HKeyValueData a_item);
    engine::Task<bool> DeleteAlarmItemAsync(int64_t a_nAlarmID);

    // The data sync's writes. The server's copy of a child (written with is_modified "N") replaces the
    // local child a_nOldID: the new row first, then the child's records and reminder rows moved to the new
    // id, with the child's own keys of the diary (its records' download mark "LATEST_DATA_DATE_" + id and
    // its assessment queue "DiagnosisQueue_" + id, whose requests take the new id), then the old row deleted,
    // all in one transaction: a failure or a crash midway leaves the diary as it was. False (logged) at the
    // first failed statement.
    bool RenumberBaby(int64_t a_nOldID, HKeyValueData a_row);
    engine::Task<bool> RenumberBabyAsync(int64_t a_nOldID, HKeyValueData a_row);
    // An uploaded record: it takes the server id when it has one, and is marked sent only while its stored
    // last_update_de still equals the stamp sent, so that a save made during the upload goes up again.
    struct SentRecord {
        int64_t nOldID = 0;
        std::optional<int64_t> nNewID;
        std::string strSentStamp;
    };
    // The number of records whose row was updated, in one transaction (0 when it cannot be committed);
    // failures are logged and the next record goes on.
    int MarkRecordsSent(const std::vector<SentRecord>& a_records);
    // Writes downloaded records (the node's children, at most 100), marked sent, in one transaction. A stored
    // record still waiting to be uploaded with a newer last_update_de than the downloaded copy is kept: the
    // check is made at the write, so that a save made while the download was on its way is not lost. False
    // when a statement fails; nothing is written then.
    bool WriteDownloadedRecords(HKeyValueDataNode& a_rows);
    engine::Task<bool> WriteDownloadedRecordsAsync(HKeyValueDataNode::Ptr a_rows);
    // The id a row of this database has now: the server's id of a child or record renumbered by the sync
    // since the database was opened, else the id itself. The local saves and deletes go through it, and
    // rewrite the row they are handed (its "_id" and "baby_id"), so that a screen that still holds a local id
    // writes the renumbered row and from then on holds the server's id.
    int64_t RenumberedId(int64_t a_nID) const;
    bool FollowRenumbering(HKeyValueDataNode& a_row) const;
    engine::Task<int> MarkRecordsSentAsync(std::vector<SentRecord> a_records);
    // The column names of a diary table; empty on failure.
    std::vector<std::string> TableColumns(const std::string& a_strTable);
    engine::Task<std::vector<std::string>> TableColumnsAsync(std::string a_strTable);

    // The stored (percent-encoded) form of a text, to bind in a condition against a text column.
    static DataValue StoredText(std::string_view a_strValue);
    // A local time as "yyyyMMddHHmmss", for file names and stamps.
    static std::string FileStamp(const DateTime& a_time);
    // The text as an id: an optional "-" and decimal digits only, within 64 bits.
    static std::optional<int64_t> ParseId(std::string_view a_strText);

private:
    enum class Merge { Written, Kept, Failed };

    // A twin on the same database, for the work of an Async form.
    explicit DBFever(std::shared_ptr<SqliteDatabase> a_dbItem) : HDBObject(std::move(a_dbItem)) {}
    // Runs a_work(twin on a_db) on a worker and answers its result, or a_failure when the work fails.
    template <class T, class Work>
    static engine::Task<T> OnWorker(std::shared_ptr<SqliteDatabase> a_db, T a_failure, Work a_work,
                                    std::string a_strTag);

    static std::string GetDBFileName(int32_t a_nUserNo, const SqliteFolders& a_folders);
    // The name (without ".bytes") of the newest diary in the data folder that says it is the user's.
    static std::optional<std::string> FindDiaryOf(int32_t a_nUserNo, const SqliteFolders& a_folders);
    void OnCheckDBUpdate();
    // The stored schema version (0 when unset); none when it cannot be read.
    std::optional<int32_t> ReadVersion();
    // Adds the column unless the table has it.
    void AddMissingColumn(const std::string& a_strTable, const std::string& a_strColumn,
                          const std::string& a_strDefinition);
    Merge MergeRow(const std::string& a_strTable, const std::string& a_strJson, bool a_bFromServer);
    // Takes the renumbered ids, stamps last_update_de with now and answers the row as JSON, for a local save.
    std::string StampForSave(HKeyValueDataNode& a_item) const;
    void NoteRenumbered(int64_t a_nOldID, int64_t a_nNewID);
    static HKeyValueData DeletedValues(const std::string& a_strNow);
    // The rows a record's delete takes, after copying the values onto the record; none (logged) for a
    // record without a group whose _id is no integer.
    std::optional<SqlWhere> MarkDeleted(HKeyValueDataNode& a_item, const HKeyValueData& a_values) const;
    static std::string RecordCondition(int32_t a_nType, int64_t a_nBabyID, const std::string& a_strWhere,
                                       const std::string& a_strOrder, bool a_bIncludeDeleted);

    OpenCheck m_openCheck;
    OpenNotice m_openNotice = OpenNotice::None;
};

}  // namespace vesko
