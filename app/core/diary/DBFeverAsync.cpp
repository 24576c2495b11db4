// The worker forms of the diary and its reminder rows. What comes from the caller's nodes is read on the main
// thread before the work starts, so that a worker never touches a tree the screens hold.
#include "app/core/diary/DBFever.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/dispatch/HProcManager.h"
#include "platform/engine/Log.h"

namespace vesko {

namespace {

// Runs the diary's blocking calls on a worker and hands their results back as tasks. The methods
// gather their arguments during the call and pass them with a failure value to OnWorker, where the
// lambda calls the synchronous form on a second DBFever over the same database. Because the tasks
// are lazy, stamps, id checks and copies are made at the call, while the database work waits for
// the await. Refused input comes back through Ready without using a worker.
template <class T>
engine::Task<T> Ready(T a_value) {
    co_return a_value;
}

}  // namespace

// Static, and handed the database when called: a lazy task that read it from this object when first
// awaited could find the object gone.
template <class T, class Work>
engine::Task<T> DBFever::OnWorker(std::shared_ptr<SqliteDatabase> a_db, T a_failure, Work a_work,
                                  std::string a_strTag) {
    // The result lives in shared state and the twin holds the database, so that a worker finishing after
    // its awaiter, or after this object, writes into nothing that died.
    auto result = std::make_shared<T>(std::move(a_failure));
    // g++ 12 may destroy temporaries of a co_await expression twice: the awaitable is built beforehand.
    auto run = HProcManager::RunAsync(
        [result, db = std::move(a_db), work = std::move(a_work)]() mutable {
            // The renumberings are looked up by database, so this second object follows the same
            // id changes as the caller's.
            DBFever twin(db);
            *result = work(twin);
        },
        0, 0, std::move(a_strTag));
    // The outcome of the run is not looked at: if the work never got to assign, *result still
    // holds a_failure.
    co_await run;
    co_return std::move(*result);
}

// 0 stands for failure and cannot pass for a record's id, since MergeRow refuses an _id of 0.
engine::Task<int64_t> DBFever::GetNextLocalIndexAsync() {
    return OnWorker<int64_t>(
        dbItem(), 0, [](DBFever& a_db) { return a_db.GetNextLocalIndex(); }, "none");
}

engine::Task<bool> DBFever::FromBabyDataStringAsync(std::string a_strJson, bool a_bFromServer) {
    return OnWorker<bool>(
        dbItem(), false,
        [json = std::move(a_strJson), a_bFromServer](DBFever& a_db) {
            return a_db.FromBabyDataString(json, a_bFromServer);
        },
        "none");
}

engine::Task<bool> DBFever::FromMDDataStringAsync(std::string a_strJson, bool a_bFromServer) {
    return OnWorker<bool>(
        dbItem(), false,
        [json = std::move(a_strJson), a_bFromServer](DBFever& a_db) {
            return a_db.FromMDDataString(json, a_bFromServer);
        },
        "none");
}

// Stamps the caller's node during the call, so it shows the new last_update_de and any renumbered
// ids even if the write later fails; the worker gets only the JSON text made from it.
engine::Task<bool> DBFever::UpdateBabyDataItemAsync(HKeyValueDataNode::Ptr a_item) {
    if (!a_item) return Ready(false);
    return OnWorker<bool>(
        dbItem(), false,
        [json = StampForSave(*a_item)](DBFever& a_db) { return a_db.FromBabyDataString(json, false); },
        "none");
}

engine::Task<bool> DBFever::UpdateBabyDataItemAsync(HKeyValueData a_item) {
    return UpdateBabyDataItemAsync(a_item.ToKeyValueDataNode());
}

engine::Task<bool> DBFever::UpdateMDDataItemAsync(HKeyValueDataNode::Ptr a_item) {
    if (!a_item) return Ready(false);
    return OnWorker<bool>(
        dbItem(), false,
        [json = StampForSave(*a_item)](DBFever& a_db) { return a_db.FromMDDataString(json, false); }, "none");
}

engine::Task<bool> DBFever::DeleteBabyItemAsync(int64_t a_nBabyID) {
    // The delete time is the time of the call, but the id is resolved on the worker: if -5 was
    // renumbered to 812 in between, the update goes to _id=812.
    return OnWorker<bool>(
        dbItem(), false,
        [values = DeletedValues(HString::ToDateTimeToA(HTime::Now())), a_nBabyID](DBFever& a_db) {
            return a_db.UpdateQuery(values, "where _id=" + std::to_string(a_db.RenumberedId(a_nBabyID)),
                                    "md_baby");
        },
        "none");
}

engine::Task<bool> DBFever::DeleteMDDataItemAsync(HKeyValueDataNode::Ptr a_item) {
    if (!a_item) return Ready(false);
    // One set of values serves both the caller's node and the database rows, so both carry the
    // same stamp. MarkDeleted changes the node before the write is tried, and a failed update does
    // not undo that.
    const HKeyValueData values = DeletedValues(HString::ToDateTimeToA(HTime::Now()));
    std::optional<SqlWhere> where = MarkDeleted(*a_item, values);
    if (!where) return Ready(false);
    return OnWorker<bool>(
        dbItem(), false,
        [values, where = std::move(*where)](DBFever& a_db) {
            return a_db.UpdateQuery(values, where, "md_data");
        },
        "none");
}

engine::Task<HKeyValueData> DBFever::GetBabyItemsAsync(Where a_where) {
    return OnWorker<HKeyValueData>(
        dbItem(), HKeyValueData(),
        [where = std::move(a_where)](DBFever& a_db) { return a_db.GetBabyItems(where); }, "none");
}

engine::Task<HKeyValueData> DBFever::GetMDDataItemsAsync(int32_t a_nType, int64_t a_nBabyID, Where a_where,
                                                         std::string a_strOrder, bool a_bIncludeDeleted) {
    return OnWorker<HKeyValueData>(
        dbItem(), HKeyValueData(),
        [a_nType, a_nBabyID, where = std::move(a_where), order = std::move(a_strOrder),
         a_bIncludeDeleted](DBFever& a_db) {
            return a_db.GetMDDataItems(a_nType, a_nBabyID, where, order, a_bIncludeDeleted);
        },
        "none");
}

engine::Task<HKeyValueData> DBFever::GetResultDataItemsAsync(int64_t a_nBabyID, Where a_where,
                                                             std::string a_strOrder, bool a_bIncludeDeleted) {
    return GetMDDataItemsAsync(3, a_nBabyID, std::move(a_where), std::move(a_strOrder), a_bIncludeDeleted);
}

// Rows come newest first and a_nFirstRow counts from 0: 0 and 20 give the first page, 20 and 20
// the next. Companion rows hung under a reading do not count towards a_nRowCount.
engine::Task<HKeyValueData> DBFever::GetReportDetailDataListAsync(int64_t a_nBabyID, DateTime a_dtFrom,
                                                                  DateTime a_dtTo, int32_t a_nFirstRow,
                                                                  int32_t a_nRowCount) {
    return OnWorker<HKeyValueData>(
        dbItem(), HKeyValueData(),
        [a_nBabyID, a_dtFrom, a_dtTo, a_nFirstRow, a_nRowCount](DBFever& a_db) {
            return a_db.GetReportDetailDataList(a_nBabyID, a_dtFrom, a_dtTo, a_nFirstRow, a_nRowCount);
        },
        "none");
}

engine::Task<HKeyValueData> DBFever::GetAlarmItemsAsync(Where a_where) {
    return OnWorker<HKeyValueData>(
        dbItem(), HKeyValueData(),
        [where = std::move(a_where)](DBFever& a_db) {
            // The condition comes without the word "where": "alarm_id=7" becomes "where alarm_id=7
            // order by _id asc", and a blank one selects all the reminders.
            const std::string text = (where.text.find_first_not_of(" \t\r\n") == std::string::npos)
                                         ? std::string(" order by _id asc")
                                         : "where " + where.text + " order by _id asc";
            return a_db.SelectQuery("*", SqlWhere(text, where.params), "md_alarm").value_or(HKeyValueData());
        },
        "none");
}

engine::Task<bool> DBFever::InsertAlarmItemAsync(HKeyValueData a_item) {
    for (const char* key : {"alarm_id", "baby_id"}) {
        const HKeyValueDataNode* id = a_item.FindChild(key);
        if (!id || !ParseId(id->Value())) {
            engine::Log::Error(std::string("DBFever: refused a reminder row without an integer ") + key);
            return Ready(false);
        }
    }
    return OnWorker<bool>(
        dbItem(), false,
        [row = a_item.ToKeyValueDataNode()->AllocClone()](DBFever& a_db) {
            return a_db.InsertQuery(*row, "md_alarm");
        },
        "none");
}

engine::Task<bool> DBFever::DeleteAlarmItemAsync(int64_t a_nAlarmID) {
    return OnWorker<bool>(
        dbItem(), false,
        [a_nAlarmID](DBFever& a_db) {
            // DeleteQuery takes its condition without "where", unlike UpdateQuery. The match is on
            // alarm_id, not on the row's _id.
            return a_db.DeleteQuery("alarm_id=" + std::to_string(a_nAlarmID), "md_alarm");
        },
        "none");
}

engine::Task<bool> DBFever::RenumberBabyAsync(int64_t a_nOldID, HKeyValueData a_row) {
    // RenumberBaby sets is_modified on the row it is given, so it works on a clone and the
    // caller's tree keeps its value.
    return OnWorker<bool>(
        dbItem(), false,
        [a_nOldID, row = a_row.ToKeyValueDataNode()->AllocClone()](DBFever& a_db) {
            return a_db.RenumberBaby(a_nOldID, HKeyValueData(row));
        },
        "none");
}

// 0 covers both a batch in which nothing needed marking and a transaction that did not commit.
engine::Task<int> DBFever::MarkRecordsSentAsync(std::vector<SentRecord> a_records) {
    return OnWorker<int>(
        dbItem(), 0,
        [records = std::move(a_records)](DBFever& a_db) { return a_db.MarkRecordsSent(records); }, "none");
}

engine::Task<bool> DBFever::WriteDownloadedRecordsAsync(HKeyValueDataNode::Ptr a_rows) {
    // Null rows give false, while a batch whose rows are all passed over as older than unsent
    // local copies gives true.
    return OnWorker<bool>(
        dbItem(), false,
        [rows = std::move(a_rows)](DBFever& a_db) { return rows && a_db.WriteDownloadedRecords(*rows); },
        "none");
}

// A name with anything but ASCII letters and underscores gives an empty list, as does a failed
// query.
engine::Task<std::vector<std::string>> DBFever::TableColumnsAsync(std::string a_strTable) {
    return OnWorker<std::vector<std::string>>(
        dbItem(), {}, [table = std::move(a_strTable)](DBFever& a_db) { return a_db.TableColumns(table); },
        "none");
}

}  // namespace vesko
