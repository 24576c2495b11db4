// The merges, the local saves and the soft deletes of the diary.
#include "app/core/diary/DBFever.h"
#include "app/core/hooks/DeviceHooks.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/dispatch/HProcManager.h"
#include "framework/core/storage/UriEscape.h"
#include "platform/engine/Log.h"

namespace vesko {

namespace {

// Decides whether an incoming child or record row replaces the stored one, and does the local
// saves and soft deletes. Rows arrive as JSON in MergeRow, which compares last_update_de with the
// stored stamp and writes the row only if it wins; a local save first gets a fresh stamp in
// StampForSave and then takes the same path. Soft deletes skip the comparison and update three
// fields in place, so the row stays in its table.
const std::string kBabyTable = "md_baby";
const std::string kDataTable = "md_data";

std::string Member(const HKeyValueData& a_row, std::string_view a_strKey) {
    const HKeyValueDataNode* node = a_row.FindChild(a_strKey);
    return node ? node->Value() : std::string();
}

std::string Member(const HKeyValueDataNode& a_row, std::string_view a_strKey) {
    const HKeyValueDataNode* node = a_row.FindChild(a_strKey);
    return node ? node->Value() : std::string();
}

std::string NowText() { return HString::ToDateTimeToA(HTime::Now()); }

}  // namespace

DBFever::Merge DBFever::MergeRow(const std::string& a_strTable, const std::string& a_strJson,
                                 bool a_bFromServer) {
    const bool child = a_strTable == kBabyTable;
    HKeyValueData row = HKeyValueData::FromJsonString(a_strJson);
    std::optional<int64_t> id = ParseId(Member(row, "_id"));
    if (!id || *id == 0) {
        engine::Log::Error(std::string("DBFever: refused a ") + (child ? "child" : "record") +
                           " without an integer _id");
        return Merge::Failed;
    }
    if (!child && !ParseId(Member(row, "baby_id"))) {
        engine::Log::Error("DBFever: refused the record " + std::to_string(*id) +
                           " without an integer baby_id");
        return Merge::Failed;
    }
    // Overrides whatever the JSON says: a local save is marked as unsent, a server row as already
    // in step.
    row["is_modified"].SetValue(std::string(a_bFromServer ? "N" : "Y"));

    Merge result = Merge::Failed;
    bool cancelReminders = false;
    // The stored row read and the row written as one step: no other writer's row comes in between.
    RunLocked([&] {
        // A row that still carries an id the sync has since renumbered goes to the renumbered row.
        FollowRenumbering(*row.ToKeyValueDataNode());
        // Read again because the id may just have changed: with -5 renumbered to 812, the lookup
        // below must use 812 or it would miss the stored row.
        id = ParseId(Member(row, "_id"));
        const auto stored = SelectQueryRetDataTable("last_update_de, is_delete",
                                                    "where _id=" + std::to_string(*id), a_strTable);
        if (!stored) return;
        if (!stored->Rows.empty()) {
            const DataRow& old = stored->Rows.front();
            const std::string storedStamp = UriEscape::Unescape(DataValueText(old["last_update_de"]));
            const std::string incoming = Member(row, "last_update_de");
            // Server records need a strictly newer stamp; children, and records saved here, win a tie, so
            // that the second of two saves within one second is kept.
            const bool strict = a_bFromServer && !child;
            // The stamps are fixed-width date texts, so text order is time order. With "2024-05-01
            // 10:00:00" on both sides, a server record is kept out, while a server child or a
            // local save is written.
            if (strict ? !(incoming > storedStamp) : incoming < storedStamp) {
                result = Merge::Kept;
                return;
            }
            // Only the step from live to deleted counts, so merging an already deleted child again
            // cancels nothing.
            cancelReminders = child && HString::ToAtoi(DataValueText(old["is_delete"]), 0) == 0 &&
                              HString::ToAtoi(Member(row, "is_delete"), 0) == 1;
        }
        result = InsertQuery(row, a_strTable) ? Merge::Written : Merge::Failed;
    });
    // Waits until the locked step is over and the deletion is really stored, so a failed write
    // leaves the reminders in place.
    if (result == Merge::Written && cancelReminders) {
        const int64_t babyId = *id;
        // The reminder code talks to the native bridge, which lives on the main thread.
        HProcManager::RunOnMainThread([babyId] { DeviceHooks::Get()->CancelAllAlarms(babyId); });
    }
    return result;
}

// False covers both a row that lost to the stored one and a failure.
bool DBFever::FromBabyDataString(const std::string& a_strJson, bool a_bFromServer) {
    return MergeRow(kBabyTable, a_strJson, a_bFromServer) == Merge::Written;
}

bool DBFever::FromMDDataString(const std::string& a_strJson, bool a_bFromServer) {
    return MergeRow(kDataTable, a_strJson, a_bFromServer) == Merge::Written;
}

// The stamp must be set before the JSON is made, or the merge would compare the old time.
std::string DBFever::StampForSave(HKeyValueDataNode& a_item) const {
    FollowRenumbering(a_item);
    a_item["last_update_de"].SetValue(NowText());
    return a_item.ToJsonString();
}

bool DBFever::UpdateBabyDataItem(HKeyValueDataNode& a_item) {
    return MergeRow(kBabyTable, StampForSave(a_item), false) == Merge::Written;
}

bool DBFever::UpdateMDDataItem(HKeyValueDataNode& a_item) {
    return MergeRow(kDataTable, StampForSave(a_item), false) == Merge::Written;
}

HKeyValueData DBFever::DeletedValues(const std::string& a_strNow) {
    HKeyValueData values;
    values["last_update_de"].SetValue(a_strNow);
    values["is_delete"].SetValue(std::string("1"));
    values["is_modified"].SetValue(std::string("Y"));
    return values;
}

// Picks the rows to delete and marks the node to match: with a group_id, the child's whole group;
// otherwise the single _id. A group "g7" of child 812 gives "where group_id=? and baby_id=812".
// When neither is usable, it returns nullopt and leaves the node unmarked.
std::optional<SqlWhere> DBFever::MarkDeleted(HKeyValueDataNode& a_item, const HKeyValueData& a_values) const {
    FollowRenumbering(a_item);
    std::optional<SqlWhere> where;
    const std::string group = Member(a_item, "group_id");
    if (!group.empty()) {
        // The entry's rows all belong to one child: another child's entry saved in the same second stays.
        std::string text = "where group_id=?";
        if (const auto babyId = ParseId(Member(a_item, "baby_id")))
            text += " and baby_id=" + std::to_string(*babyId);
        where.emplace(std::move(text), SqlParams{StoredText(group)});
    } else if (const auto id = ParseId(Member(a_item, "_id"))) {
        where.emplace("where _id=" + std::to_string(*id), SqlParams{});
    } else {
        engine::Log::Error("DBFever: refused to delete a record without an integer _id");
        return std::nullopt;
    }
    for (const char* key : {"last_update_de", "is_delete", "is_modified"})
        a_item[key].SetValue(Member(a_values, key));
    return where;
}

bool DBFever::DeleteMDDataItem(HKeyValueDataNode& a_item) {
    const HKeyValueData values = DeletedValues(NowText());
    const auto where = MarkDeleted(a_item, values);
    return where && UpdateQuery(values, *where, kDataTable);
}

bool DBFever::DeleteBabyItem(int64_t a_nBabyID) {
    // The caller may still hold the local id of a child renumbered since; an update under that id
    // would match no row.
    return UpdateQuery(DeletedValues(NowText()), "where _id=" + std::to_string(RenumberedId(a_nBabyID)),
                       kBabyTable);
}

}  // namespace vesko
