// The two downloads: the children, and the selected child's records with the loading popup.
#include <map>
#include <set>

#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "app/core/server/ApiManager.h"
#include "app/core/sync/DataSyncManager.h"
#include "app/core/sync/DataSyncRows.h"
#include "framework/core/data/HString.h"
#include "framework/core/text/Language.h"
#include "platform/engine/Log.h"

namespace vesko {

namespace {

// The upper limit for one write; a batch goes out earlier when the next row does not fit. If all
// fit, 250 rows are written as 100, 100 and 50.
constexpr int kRowsPerStatement = 100;
const char* const kBabyMark = "LATEST_BABY_DATA_DATE";
const char* const kDataMarkPrefix = "LATEST_DATA_DATE_";

// The from-time of a download: the mark, or the minimum for a first sync (an empty or unreadable mark).
DateTime FromTime(const std::string& a_strMark) {
    return HString::TryParseDateTime(a_strMark).value_or(DateTime::MinValue());
}

std::set<std::string> ColumnSet(std::vector<std::string> a_columns) {
    return std::set<std::string>(a_columns.begin(), a_columns.end());
}

// Hands the reply's tree to a worker to free however the download ends.
struct FreedOnWorker {
    HKeyValueData& tree;
    ~FreedOnWorker() { DataSyncRows::FreeOnWorker(std::move(tree)); }
};

// Hides the loading popup however the download ends.
struct LoadingShown {
    DataSyncView& view;
    ~LoadingShown() { view.HideLoading(); }
};

}  // namespace

// Asks for the children changed since the mark, merges them one by one and then moves the mark to
// the newest stamp seen. Answers false without a user and for an empty or refused reply.
engine::Task<bool> DataSyncManager::GetBabyDataAsync() {
    if (!HasUser()) co_return false;
    std::shared_ptr<DBFever> db = m_appData.dbFever;
    auto readMark = db->GetStringAsync(kBabyMark, "");
    const std::string mark = co_await readMark;
    const DateTime from = FromTime(mark);
    const bool firstSync = from == DateTime::MinValue();
    auto call = ApiManager::current().GetBabyDataAsync(from, firstSync);
    const std::string reply = co_await call;
    bool ok = false;
    HKeyValueData response = DataSyncRows::Response(reply);
    if (!reply.empty() && DataSyncRows::Accepted(response)) {
        ok = true;
        HKeyValueDataNode& data = response["data"];
        HKeyValueDataNode& list = data["baby_list"];
        // An accepted reply without children still answers true, but it leaves the mark where it
        // was.
        if (HString::ToAtoi(DataSyncRows::Member(data, "baby_cnt"), 0) > 0 && list.Count() > 0) {
            auto readColumns = db->TableColumnsAsync("md_baby");
            const std::set<std::string> columns = ColumnSet(co_await readColumns);
            // Stamps are compared as text, which follows time only while both sides share one
            // fixed-width form with the largest unit first. On a first sync the empty text sorts
            // before any stamp.
            std::string newest = firstSync ? std::string() : HString::ToDateTimeToA(from);
            DataSyncRows::Dropped dropped;
            for (int i = 0; i < list.Count(); ++i) {
                const HKeyValueDataNode::Ptr incoming = list[i];
                const HKeyValueDataNode::Ptr row =
                    incoming ? DataSyncRows::ServerRow(*incoming, columns, false, dropped) : nullptr;
                if (!row) continue;
                const std::string stamp = DataSyncRows::Member(*row, "last_update_de");
                if (stamp > newest) newest = stamp;
                auto merge = db->FromBabyDataStringAsync(row->ToJsonString(), true);
                co_await merge;
            }
            DataSyncRows::LogDropped("children", dropped);
            // Still empty when a first sync brought no stamp; the mark then stays unset and the
            // next call is a first sync again.
            if (!newest.empty()) {
                auto store = db->SetStringAync(kBabyMark, newest);
                co_await store;
            }
        }
    }
    // Runs after a refused reply too, so the cached list is rebuilt from the database either way.
    auto reload = m_appData.DataCache.UpdateBabyListCacheAsync();
    co_await reload;
    co_return ok;
}

engine::Task<bool> DataSyncManager::GetFeverDataAsync() {
    if (!HasUser()) co_return false;
    std::shared_ptr<DBFever> db = m_appData.dbFever;
    // Read once, before the first await, so the mark, the local query and the server call stay
    // with one child even if the selection changes meanwhile. Child 7 has its mark under
    // "LATEST_DATA_DATE_7".
    const int64_t babyId = m_appData.DataCache.SelBabyID();
    const std::string markKey = kDataMarkPrefix + std::to_string(babyId);
    auto readMark = db->GetStringAsync(markKey, "");
    const std::string mark = co_await readMark;
    const DateTime from = FromTime(mark);
    const bool firstSync = from == DateTime::MinValue();
    const std::string fromText = HString::ToDateTimeToA(from);

    auto readUnsent = db->GetMDDataItemsAsync(
        0, babyId,
        DBFever::Where("last_update_de > ? AND is_modified = 'Y'", {DBFever::StoredText(fromText)}),
        "order by last_update_de desc", true);
    HKeyValueData unsent = co_await readUnsent;
    // Filled by row key but searched below with the server row's "_id", so both must name the same
    // record.
    std::map<std::string, std::string> unsentStamps;
    for (int i = 0; i < unsent.Count(); ++i)
        if (const auto row = unsent[i])
            unsentStamps[row->Key()] = DataSyncRows::Member(*row, "last_update_de");

    auto call = ApiManager::current().GetDataListAsync(babyId, ApiManager::GET_DATA_TYPE::DATA_TYPE_ALL, from,
                                                       firstSync);
    std::string reply = co_await call;
    auto reading = DataSyncRows::ResponseAsync(std::move(reply));
    HKeyValueData response = co_await reading;
    // Declared after the response, so it is destroyed first and can still move the tree out; it
    // covers each return below.
    const FreedOnWorker freed{response};
    if (!DataSyncRows::Accepted(response)) co_return false;
    // Only the rows present can be written, whatever the count says.
    HKeyValueDataNode& list = response["data_list"];
    const int total = list.Count();
    if (total <= 0) co_return true;

    auto readColumns = db->TableColumnsAsync("md_data");
    const std::set<std::string> columns = ColumnSet(co_await readColumns);
    DataSyncView& view = View();
    // Comes after the early returns, so a refused or empty reply does not flash the popup.
    view.ShowLoading();
    LoadingShown shown{view};
    const std::string progress = Language::GetString("LOADING_DATA_SYNC_PROGRESS");
    const std::string maxText = std::to_string(total);
    std::string newest = firstSync ? std::string() : fromText;
    DataSyncRows::Batch batch;
    DataSyncRows::Dropped dropped;
    bool written = true;
    for (int i = 0; i < total && written; ++i) {
        // Set before the row is examined, so the progress also counts rows that are then skipped:
        // the first of 250 shows 1 and 250.
        std::string message = progress;
        HString::ReplaceAll(message, "[CUR]", std::to_string(i + 1));
        HString::ReplaceAll(message, "[MAX]", maxText);
        view.SetLoadingMessage(message);
        const HKeyValueDataNode::Ptr incoming = list[i];
        HKeyValueDataNode::Ptr row =
            incoming ? DataSyncRows::ServerRow(*incoming, columns, true, dropped) : nullptr;
        if (!row) continue;
        const std::string id = DataSyncRows::Member(*row, "_id");
        const std::string stamp = DataSyncRows::Member(*row, "last_update_de");
        // Only a strictly older server row gives way; with equal stamps the server's row is taken.
        const auto local = unsentStamps.find(id);
        // The local change is newer: it wins and goes up with the next records upload. A change made since
        // this read is kept by the write's own check.
        if (local != unsentStamps.end() && stamp < local->second) continue;
        // Marks the row as having nothing to send; with 'Y' the query for unsent rows above would
        // pick it up as a local change.
        row->SetChild("is_modified", std::string("N"));
        if (stamp > newest) newest = stamp;
        // A full batch is written first and this row starts the next one. If that write fails the
        // row is still added, but the loop ends and nothing more is written.
        if (!batch.Fits(*row)) {
            auto write = db->WriteDownloadedRecordsAsync(batch.Take());
            written = co_await write;
        }
        batch.Add(id, row);
        // The check of written matters: a second write here could succeed and hide the failure
        // just before it, and the mark would then move past rows that were lost.
        if (written && batch.Count() >= kRowsPerStatement) {
            auto write = db->WriteDownloadedRecordsAsync(batch.Take());
            written = co_await write;
        }
    }
    if (written && batch.Count() > 0) {
        auto write = db->WriteDownloadedRecordsAsync(batch.Take());
        written = co_await write;
    }
    DataSyncRows::LogDropped("records", dropped);
    if (!written) {
        // The mark stays, so the next download asks for these rows again.
        engine::Log::Error("DataSyncManager: a batch of downloaded records was not written");
        // Earlier batches may already be in the database, so the cache is dropped on failure as
        // well.
        m_appData.DataCache.ClearCache();
        co_return false;
    }
    if (!newest.empty()) {
        // Stored only after the last batch is written; storing it sooner would make a failed
        // download skip its missing rows next time.
        auto store = db->SetStringAync(markKey, newest);
        co_await store;
    }
    m_appData.DataCache.ClearCache();
    co_return true;
}

}  // namespace vesko
