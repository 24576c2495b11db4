// The data sync's writes: a child renumbered with the server's id, uploaded records marked as sent.
#include "app/core/diary/DBFever.h"
#include "framework/core/storage/UriEscape.h"
#include "platform/engine/Log.h"

namespace vesko {

namespace {

const std::string kBabyTable = "md_baby";
const std::string kDataTable = "md_data";
const std::string kAlarmTable = "md_alarm";

}  // namespace

bool DBFever::RenumberBaby(int64_t a_nOldID, HKeyValueData a_row) {
    const HKeyValueDataNode* idNode = a_row.FindChild("_id");
    const std::optional<int64_t> newId = idNode ? ParseId(idNode->Value()) : std::nullopt;
    if (!newId || *newId <= 0) {
        engine::Log::Error("DBFever: refused to renumber a child to an id that is no positive integer");
        return false;
    }
    a_row["is_modified"].SetValue(std::string("N"));
    bool ok = false;
    RunLocked([&] {
        if (!InsertQuery(a_row, kBabyTable)) return;
        if (*newId == a_nOldID) {
            ok = true;
            return;
        }
        HKeyValueData moved;
        moved["baby_id"].SetValue(std::to_string(*newId));
        const std::string where = "where baby_id=" + std::to_string(a_nOldID);
        if (!UpdateQuery(moved, where, kDataTable) || !UpdateQuery(moved, where, kAlarmTable)) return;
        ok = DeleteQuery("_id=" + std::to_string(a_nOldID), kBabyTable);
    });
    if (!ok)
        engine::Log::Error("DBFever: renumbering the child " + std::to_string(a_nOldID) + " to " +
                           std::to_string(*newId) + " stopped midway");
    return ok;
}

int DBFever::MarkRecordsSent(const std::vector<SentRecord>& a_records) {
    int updated = 0;
    for (const SentRecord& record : a_records) {
        RunLocked([&] {
            const std::string where = "where _id=" + std::to_string(record.nOldID);
            const auto stored = SelectQueryRetDataTable("last_update_de", where, kDataTable);
            if (!stored || stored->Rows.empty()) return;
            const std::string stamp =
                UriEscape::Unescape(DataValueText(stored->Rows.front()["last_update_de"]));
            HKeyValueData values;
            if (record.nNewID && *record.nNewID != record.nOldID)
                values["_id"].SetValue(std::to_string(*record.nNewID));
            if (stamp == record.strSentStamp) values["is_modified"].SetValue(std::string("N"));
            if (values.Count() == 0) return;
            if (UpdateQuery(values, where, kDataTable)) ++updated;
        });
    }
    return updated;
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
