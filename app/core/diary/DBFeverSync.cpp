// The data sync's writes: a child renumbered with the server's id, uploaded records marked as sent.
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "app/core/diary/DBFever.h"
#include "framework/core/storage/UriEscape.h"
#include "platform/engine/Log.h"

namespace vesko {

namespace {

const std::string kBabyTable = "md_baby";
const std::string kDataTable = "md_data";
const std::string kAlarmTable = "md_alarm";
const std::string kDataMarkPrefix = "LATEST_DATA_DATE_";
const std::string kDiagnosisQueuePrefix = "DiagnosisQueue_";

// The renumberings of each open database (local id -> server id), for the rows screens still hold. Local ids
// are never handed out twice, so one map serves children and records. An entry is dropped once its
// database is gone.
class Renumberings {
public:
    void Note(const std::shared_ptr<SqliteDatabase>& a_db, int64_t a_nOldID, int64_t a_nNewID) {
        std::lock_guard guard(m_lock);
        for (auto it = m_byDb.begin(); it != m_byDb.end();)
            it = it->second.db.expired() ? m_byDb.erase(it) : std::next(it);
        Entry& entry = m_byDb[a_db.get()];
        entry.db = a_db;
        entry.ids[a_nOldID] = a_nNewID;
    }
    int64_t Find(const std::shared_ptr<SqliteDatabase>& a_db, int64_t a_nID) const {
        if (a_nID >= 0 || !a_db) return a_nID;  // only local ids are renumbered
        std::lock_guard guard(m_lock);
        const auto entry = m_byDb.find(a_db.get());
        if (entry == m_byDb.end() || entry->second.db.lock() != a_db) return a_nID;
        const auto id = entry->second.ids.find(a_nID);
        return id == entry->second.ids.end() ? a_nID : id->second;
    }

private:
    struct Entry {
        std::weak_ptr<SqliteDatabase> db;
        std::map<int64_t, int64_t> ids;
    };
    mutable std::mutex m_lock;
    std::map<const SqliteDatabase*, Entry> m_byDb;
};

Renumberings& Renumbered() {
    static Renumberings s_renumbered;
    return s_renumbered;
}

// The child's download mark and assessment queue under the new id; called under the diary's lock. A mark
// already under the new id is kept when it is the later one (marks are "yyyy-MM-dd HH:mm:ss" texts).
bool MoveChildKeys(DBFever& a_db, int64_t a_nOldID, int64_t a_nNewID) {
    const std::string oldMark = a_db.GetString(kDataMarkPrefix + std::to_string(a_nOldID));
    if (!oldMark.empty()) {
        const std::string newKey = kDataMarkPrefix + std::to_string(a_nNewID);
        if (a_db.GetString(newKey) < oldMark && !a_db.SetString(newKey, oldMark)) return false;
        if (!a_db.SetString(kDataMarkPrefix + std::to_string(a_nOldID), "")) return false;
    }
    const std::string oldQueue = kDiagnosisQueuePrefix + std::to_string(a_nOldID);
    const std::optional<HDBObject::ListData> queued = a_db.GetListData("", false, oldQueue);
    if (!queued) return false;
    for (HDBObject::ListDataItem item : *queued) {
        if (!item.Data) continue;  // unreadable: it could not be sent under either id
        // The same row (its number and registration time kept), under the new list and naming the new id.
        item.ListName = kDiagnosisQueuePrefix + std::to_string(a_nNewID);
        if (item.Data->FindChild("baby_id")) item.Data->SetChild("baby_id", std::to_string(a_nNewID));
        if (!a_db.AddListData(item)) return false;
    }
    return true;
}

}  // namespace

int64_t DBFever::RenumberedId(int64_t a_nID) const { return Renumbered().Find(dbItem(), a_nID); }

bool DBFever::FollowRenumbering(HKeyValueDataNode& a_row) const {
    bool changed = false;
    for (const char* key : {"_id", "baby_id"}) {
        HKeyValueDataNode* node = a_row.FindChild(key);
        const std::optional<int64_t> id = node ? ParseId(node->Value()) : std::nullopt;
        if (!id) continue;
        const int64_t now = RenumberedId(*id);
        if (now == *id) continue;
        node->SetValue(std::to_string(now));
        changed = true;
    }
    return changed;
}

void DBFever::NoteRenumbered(int64_t a_nOldID, int64_t a_nNewID) {
    if (a_nOldID != a_nNewID) Renumbered().Note(dbItem(), a_nOldID, a_nNewID);
}

bool DBFever::RenumberBaby(int64_t a_nOldID, HKeyValueData a_row) {
    const HKeyValueDataNode* idNode = a_row.FindChild("_id");
    const std::optional<int64_t> newId = idNode ? ParseId(idNode->Value()) : std::nullopt;
    if (!newId || *newId <= 0) {
        engine::Log::Error("DBFever: refused to renumber a child to an id that is no positive integer");
        return false;
    }
    a_row["is_modified"].SetValue(std::string("N"));
    // One transaction: a crash midway must not leave both children, nor the records split between them.
    const bool ok = RunInTransaction([&] {
        if (!InsertQuery(a_row, kBabyTable)) return false;
        if (*newId == a_nOldID) return true;
        HKeyValueData moved;
        moved["baby_id"].SetValue(std::to_string(*newId));
        const std::string where = "where baby_id=" + std::to_string(a_nOldID);
        return UpdateQuery(moved, where, kDataTable) && UpdateQuery(moved, where, kAlarmTable) &&
               MoveChildKeys(*this, a_nOldID, *newId) &&
               DeleteQuery("_id=" + std::to_string(a_nOldID), kBabyTable);
    });
    if (ok)
        NoteRenumbered(a_nOldID, *newId);
    else
        engine::Log::Error("DBFever: renumbering the child " + std::to_string(a_nOldID) + " to " +
                           std::to_string(*newId) + " failed; the diary is as it was");
    return ok;
}

int DBFever::MarkRecordsSent(const std::vector<SentRecord>& a_records) {
    int updated = 0;
    std::vector<std::pair<int64_t, int64_t>> renumbered;
    // One transaction, so that a crash leaves the whole batch marked or none of it; a record that cannot be
    // marked stays as it was.
    const bool committed = RunInTransaction([&] {
        for (const SentRecord& record : a_records) {
            const std::string where = "where _id=" + std::to_string(record.nOldID);
            const auto stored = SelectQueryRetDataTable("last_update_de", where, kDataTable);
            if (!stored || stored->Rows.empty()) continue;
            const std::string stamp =
                UriEscape::Unescape(DataValueText(stored->Rows.front()["last_update_de"]));
            HKeyValueData values;
            if (record.nNewID && *record.nNewID != record.nOldID)
                values["_id"].SetValue(std::to_string(*record.nNewID));
            if (stamp == record.strSentStamp) values["is_modified"].SetValue(std::string("N"));
            if (values.Count() == 0) continue;
            if (!UpdateQuery(values, where, kDataTable)) continue;
            ++updated;
            if (record.nNewID) renumbered.emplace_back(record.nOldID, *record.nNewID);
        }
        return true;
    });
    if (!committed) return 0;
    for (const auto& [oldId, newId] : renumbered) NoteRenumbered(oldId, newId);
    return updated;
}

bool DBFever::WriteDownloadedRecords(HKeyValueDataNode& a_rows) {
    return RunInTransaction([&] {
        std::string ids;
        for (int i = 0; i < a_rows.Count(); ++i) {
            const auto row = a_rows[i];
            const HKeyValueDataNode* idNode = row ? row->FindChild("_id") : nullptr;
            const std::optional<int64_t> id = idNode ? ParseId(idNode->Value()) : std::nullopt;
            if (!id) continue;
            ids += ids.empty() ? "" : ",";
            ids += std::to_string(*id);
        }
        // The stamps of the unsent local copies as they stand now, under the same lock as the write.
        std::map<int64_t, std::string> unsent;
        if (!ids.empty()) {
            const auto stored = SelectQueryRetDataTable(
                "_id, last_update_de", "where is_modified='Y' and _id in (" + ids + ")", kDataTable);
            if (!stored) return false;
            for (const DataRow& row : stored->Rows)
                if (const auto id = ParseId(DataValueText(row["_id"])))
                    unsent[*id] = UriEscape::Unescape(DataValueText(row["last_update_de"]));
        }
        const HKeyValueDataNode::Ptr written = HKeyValueDataNode::Create();
        for (int i = 0; i < a_rows.Count(); ++i) {
            const auto row = a_rows[i];
            if (!row) continue;
            const HKeyValueDataNode* idNode = row->FindChild("_id");
            const std::optional<int64_t> id = idNode ? ParseId(idNode->Value()) : std::nullopt;
            const auto local = id ? unsent.find(*id) : unsent.end();
            const HKeyValueDataNode* stamp = row->FindChild("last_update_de");
            if (local != unsent.end() && (stamp ? stamp->Value() : std::string()) < local->second) continue;
            written->SetChild(row->Key(), row);
        }
        return written->Count() == 0 || InsertMultiRowsQuery(*written, kDataTable);
    });
}

std::vector<std::string> DBFever::TableColumns(const std::string& a_strTable) {
    std::vector<std::string> columns;
    // The name goes into the statement: only the diary's own identifiers.
    if (a_strTable.empty() ||
        a_strTable.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_") !=
            std::string::npos)
        return columns;
    const auto rows =
        SelectQueryRetDataTable("name", SqlWhere("", {}), "pragma_table_info('" + a_strTable + "')");
    if (!rows) return columns;
    for (const DataRow& row : rows->Rows) columns.push_back(DataValueText(row["name"]));
    return columns;
}

}  // namespace vesko
