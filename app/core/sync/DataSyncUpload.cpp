// The two row uploads: the changed children (with their photos and the renumbering of a new child) and the
// changed records.
#include <filesystem>
#include <set>
#include <system_error>

#include "app/core/diary/DBFever.h"
#include "app/core/hooks/DeviceHooks.h"
#include "app/core/model/AppData.h"
#include "app/core/server/ApiManager.h"
#include "app/core/sync/DataSyncManager.h"
#include "app/core/sync/DataSyncRows.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/resources/HUtil.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Url.h"

namespace vesko {

namespace {

namespace fs = std::filesystem;

void Call(const DataSyncManager::BoolCallback& a_cb, bool a_bOk) {
    if (a_cb) a_cb(a_bOk);
}

// The path as a regular file inside the application's data folder, links resolved; none otherwise. A child
// row may come from the server, so its photo path is outside input and must not name any other file.
std::optional<std::string> PhotoInDataFolder(const std::string& a_strPath) {
    // Without an engine there is no data folder to compare with, so the path is refused.
    const engine::Engine* engine = engine::Engine::current();
    if (!engine || a_strPath.empty()) return std::nullopt;
    std::error_code error;
    // Both paths are made canonical, which resolves links and ".." parts, so the comparison below
    // is between real locations. A path that does not exist reports an error here and yields none.
    const fs::path root = fs::canonical(engine->dataFolder(), error);
    if (error) return std::nullopt;
    const fs::path file = fs::canonical(fs::path(a_strPath), error);
    if (error || !fs::is_regular_file(file, error) || error) return std::nullopt;
    const fs::path below = file.lexically_relative(root);
    // With the root /data/app, /data/app/photos/a.jpg gives photos/a.jpg and passes, while
    // /data/other/a.jpg gives ../other/a.jpg and is refused. The result is empty when no relative
    // path can be formed.
    if (below.empty() || *below.begin() == ".." || below.is_absolute()) return std::nullopt;
    return file.string();
}

}  // namespace

engine::Task<void> DataSyncManager::UploadPhotoAsync(HKeyValueDataNode::Ptr a_child) {
    const std::string photo = DataSyncRows::Member(*a_child, "url_baby_photo");
    // A web address means the photo is already on a server.
    if (photo.empty() || engine::IsWebAddress(photo)) co_return;
    const std::optional<std::string> path = PhotoInDataFolder(photo);
    if (!path) {
        engine::Log::Warning(
            "DataSyncManager: a child's photo path is not a file of the data folder; not read");
        co_return;
    }
    auto upload = ApiManager::current().UploadFileAsync(*path, "PHOTO");
    const std::string reply = co_await upload;
    const std::string url = HString::ParsingXml(reply, "url").Str();
    // A failed photo upload does not hold the child back: the caller still sends the row, with the
    // path unchanged.
    if (reply.empty() || url.empty()) co_return;
    // The caller's row is changed in place, and the caller clones it for sending after this step,
    // so the new address goes up with the child.
    a_child->SetChild("url_baby_photo", url);
    // Saved at once rather than after the child's own upload, so that the address is kept even if
    // that call fails.
    auto save = m_appData.dbFever->UpdateBabyDataItemAsync(a_child->AllocClone());
    co_await save;
}

// Both parameters are taken by value, because the coroutine still needs them after it has been
// suspended.
engine::Task<void> DataSyncManager::ApplyChildReplyAsync(HKeyValueDataNode::Ptr a_child,
                                                         std::string a_strReply) {
    const std::string oldText = DataSyncRows::Member(*a_child, "_id");
    const int64_t oldId = DBFever::ParseId(oldText).value_or(0);
    HKeyValueData response = DataSyncRows::Response(a_strReply);
    HKeyValueDataNode& update = response["update_data"];
    const std::optional<int64_t> newId = DBFever::ParseId(DataSyncRows::Member(update, "_id"));
    // Without a positive id the local row is left as it is, since ids below 1 belong to rows the
    // server has not numbered.
    if (!newId || *newId <= 0) {
        engine::Log::Warning("DataSyncManager: the server accepted the child " + oldText +
                             " without a usable id; it stays to be sent again");
        co_return;
    }
    std::shared_ptr<DBFever> db = m_appData.dbFever;
    auto readColumns = db->TableColumnsAsync("md_baby");
    const std::vector<std::string> columnList = co_await readColumns;
    const std::set<std::string> columns(columnList.begin(), columnList.end());
    // The row sent, overlaid with the server's copy: a reply that carries only some members loses no other.
    HKeyValueDataNode::Ptr row = a_child->AllocClone();
    DataSyncRows::Dropped dropped;
    // The false marks a child row, for which a positive _id is enough; a record would need a
    // baby_id as well.
    if (const HKeyValueDataNode::Ptr server = DataSyncRows::ServerRow(update, columns, false, dropped)) {
        // The server's _id is copied over too. For a child sent as -2 and numbered 57, the row now
        // says 57, which is why the old id is passed to RenumberBabyAsync separately.
        for (int i = 0; i < server->Count(); ++i)
            if (const auto member = (*server)[i]) row->SetChild(member->Key(), member->Value());
    }
    DataSyncRows::LogDropped("child", dropped);
    HKeyValueData alarmRows;
    if (*newId != oldId) {
        // Read before the renumbering, while the reminders can still be looked up under the old
        // id.
        auto readAlarms = db->GetAlarmItemsAsync("baby_id=" + std::to_string(oldId) + " and is_delete=0");
        alarmRows = co_await readAlarms;
    }
    auto renumber = db->RenumberBabyAsync(oldId, HKeyValueData(row));
    // If the renumbering fails, reminders and selection keep the old id and still match the
    // database. With an unchanged id the call above has stored the server's copy and there is
    // nothing to re-key.
    if (!co_await renumber || *newId == oldId) co_return;
    DeviceHooks::Get()->RekeyBabyAlarms(oldId, *newId, std::move(alarmRows));
    AppDataCache& cache = m_appData.DataCache;
    // Otherwise the selection would point to an id that no longer exists, and steps that start
    // from the selected child would miss it.
    if (cache.SelBabyID() == oldId) cache.SetSelBabyID(*newId);
}

engine::Task<void> DataSyncManager::TrySyncBabyDataAsync(BoolCallback a_cb) {
    if (!HUtil::IsConnectedInternet() || !HasUser()) {
        Call(a_cb, false);
        co_return;
    }
    auto take = TakeFlag(m_bSyncingBabyData);
    co_await take;
    FlagRelease release{m_bSyncingBabyData};
    std::shared_ptr<DBFever> db = m_appData.dbFever;
    auto readChildren = db->GetBabyItemsAsync("is_modified='Y'");
    HKeyValueData children = co_await readChildren;
    for (int i = 0; i < children.Count(); ++i) {
        const HKeyValueDataNode::Ptr child = children[i];
        if (!child) continue;
        const std::optional<int64_t> id = DBFever::ParseId(DataSyncRows::Member(*child, "_id"));
        if (!id) continue;
        // The photo goes first so that the clone made below carries its new address.
        auto photo = UploadPhotoAsync(child);
        co_await photo;
        HKeyValueData sent(child->AllocClone());
        // The time is set on the copy being sent. It reaches the local row through
        // ApplyChildReplyAsync, which starts from this copy, so a refused child keeps its old
        // time.
        sent.SetChild("last_update_de", HString::ToDateTimeToA(HTime::Now()));
        auto call = ApiManager::current().UpdateBabyDataAsync(*id, sent);
        const std::string reply = co_await call;
        // A refused child stays marked as modified for the next sync, and the remaining children
        // are still sent.
        if (reply.empty() || !DataSyncRows::Accepted(DataSyncRows::Response(reply))) continue;
        auto apply = ApplyChildReplyAsync(sent.ToKeyValueDataNode(), reply);
        co_await apply;
    }
    // Reloaded once after the loop, since ids and photo addresses may have changed.
    auto reload = m_appData.DataCache.UpdateBabyListCacheAsync();
    co_await reload;
    // True says that the step ran to its end, not that the server accepted each child.
    Call(a_cb, true);
}

engine::Task<void> DataSyncManager::TrySyncFeverDataAsync(BoolCallback a_cb) {
    if (!HUtil::IsConnectedInternet() || !HasUser()) {
        Call(a_cb, false);
        co_return;
    }
    auto take = TakeFlag(m_bSyncingMDData);
    co_await take;
    FlagRelease release{m_bSyncingMDData};
    std::shared_ptr<DBFever> db = m_appData.dbFever;
    // Records of a child that still has a local id wait until the child has been uploaded and
    // numbered.
    auto readRows = db->SelectQueryAsync("*", "where baby_id > 0 and is_modified='Y'", "md_data");
    std::optional<HKeyValueData> rows = co_await readRows;
    if (!rows || rows->Count() == 0) {
        Call(a_cb, false);
        co_return;
    }
    HKeyValueData list;
    for (int i = 0; i < rows->Count(); ++i)
        if (const auto row = (*rows)[i]) list.SetChild(std::to_string(i), row->AllocClone());
    // All records go up in one call, so a refusal leaves the whole list marked for the next sync.
    auto call = ApiManager::current().InsertMDDataListAsync(list);
    const std::string reply = co_await call;
    HKeyValueData response = DataSyncRows::Response(reply);
    if (reply.empty() || !DataSyncRows::Accepted(response)) {
        Call(a_cb, false);
        co_return;
    }
    HKeyValueDataNode& result = response["result"];
    std::vector<DBFever::SentRecord> sent;
    int unmapped = 0;
    for (int i = 0; i < list.Count(); ++i) {
        const HKeyValueDataNode::Ptr row = list[i];
        if (!row) continue;
        const std::string oldText = DataSyncRows::Member(*row, "_id");
        const std::optional<int64_t> oldId = DBFever::ParseId(oldText);
        if (!oldId) continue;
        DBFever::SentRecord record;
        record.nOldID = *oldId;
        // The stamp comes from the copy made before the call, so it describes the version that was
        // sent even if the record has been edited since.
        record.strSentStamp = DataSyncRows::Member(*row, "last_update_de");
        // A record with a local id needs the server's number: for -5 the result must hold a member
        // "-5", and a value of 812 there becomes nNewID. A record that already has id 300 is
        // listed without a new one.
        if (*oldId < 1) {
            const std::optional<int64_t> newId = DBFever::ParseId(DataSyncRows::Member(result, oldText));
            // Never renumbered to an id the server did not give: the row goes up again next time.
            if (!newId || *newId <= 0) {
                ++unmapped;
                continue;
            }
            record.nNewID = newId;
        }
        sent.push_back(std::move(record));
    }
    if (unmapped > 0)
        engine::Log::Warning("DataSyncManager: the server gave no id for " + std::to_string(unmapped) +
                             " uploaded local records; they stay to be sent again");
    // Rows left out above are not in this list, so they are not reported as sent.
    auto mark = db->MarkRecordsSentAsync(std::move(sent));
    co_await mark;
    Call(a_cb, true);
}

}  // namespace vesko
