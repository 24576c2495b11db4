#include "app/core/logs/StatisticsQueue.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <optional>
#include <utility>
#include <vector>

#include "app/core/settings/DataManager.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/dispatch/HProcManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace vesko {

using engine::Log;

namespace {

// A second object on a database handle, for work on a worker.
class HandleTwin : public HDBObject {
public:
    explicit HandleTwin(std::shared_ptr<SqliteDatabase> a_handle) : HDBObject(std::move(a_handle)) {}
};

std::string Member(const HKeyValueDataNode::Ptr& a_row, std::string_view a_key) {
    const HKeyValueDataNode* child = a_row ? a_row->FindChild(a_key) : nullptr;
    return child ? child->Value() : std::string();
}

std::string Today() {
    const DateTime now = HTime::Now();
    char text[16];
    std::snprintf(text, sizeof text, "%04d%02d%02d", now.Year(), now.Month(), now.Day());
    return text;
}

}  // namespace

// One step's place in the queue's order: the next step starts once this one is dropped.
class StatisticsQueue::Turn {
public:
    Turn(std::shared_ptr<bool> a_done, std::shared_ptr<int> a_pending)
        : m_done(std::move(a_done)), m_pending(std::move(a_pending)) {}
    ~Turn() {
        *m_done = true;
        --*m_pending;
    }
    Turn(const Turn&) = delete;
    Turn& operator=(const Turn&) = delete;

private:
    std::shared_ptr<bool> m_done;
    std::shared_ptr<int> m_pending;
};

StatisticsQueue::StatisticsQueue(Source a_source, int& a_counter)
    : m_source(std::move(a_source)), m_counter(a_counter) {}

void StatisticsQueue::Trace(const std::string& a_strLine) const {
    if (m_source.debug && m_source.debug()) Log::Info(a_strLine);
}

engine::Task<std::shared_ptr<StatisticsQueue::Turn>> StatisticsQueue::TakeTurnAsync() {
    std::shared_ptr<bool> before = m_lastDone;
    m_lastDone = std::make_shared<bool>(false);
    ++*m_pendingCount;
    auto turn = std::make_shared<Turn>(m_lastDone, m_pendingCount);
    if (!*before) {
        // A named wait: g++ 12 destroys a temporary awaiter with a capturing condition twice.
        engine::Until previousDone{[before] { return *before; }};
        co_await previousDone;
    }
    co_return turn;
}

engine::Task<std::shared_ptr<HDBObject>> StatisticsQueue::OpenDatabaseAsync() {
    const auto open = [this] {
        std::shared_ptr<HDBObject> db = m_source.database ? m_source.database() : nullptr;
        return db && db->IsInit() ? db : nullptr;
    };
    std::shared_ptr<HDBObject> db = open();
    while (!db) {
        co_await engine::NextFrame{};
        db = open();
    }
    co_return db;
}

void StatisticsQueue::Report(std::string a_strName, std::string a_strCategory, int a_nAmount) {
    if (!engine::Engine::current()) return;
    engine::Spawn(ReportAsync(std::move(a_strName), std::move(a_strCategory), a_nAmount));
}

void StatisticsQueue::WriteReports(HDBObject& a_db, const std::vector<PendingReport>& a_reports,
                                   const std::string& a_strToday, const std::string& a_strType) {
    // Reports of one name and category share a row: one write for all of them.
    std::vector<PendingReport> merged;
    for (const PendingReport& report : a_reports) {
        auto same = std::find_if(merged.begin(), merged.end(), [&](const PendingReport& a_other) {
            return a_other.name == report.name && a_other.category == report.category;
        });
        if (same == merged.end()) {
            merged.push_back(report);
        } else {
            same->amount += report.amount;
        }
    }
    for (const PendingReport& report : merged) {
        std::optional<HDBObject::ListDataItem> row;
        if (auto found = a_db.SearchListData(report.name, false, kListName)) {
            for (auto& item : *found) {
                if (Member(item.Data, "name") == report.name &&
                    Member(item.Data, "category") == report.category &&
                    Member(item.Data, "date") == a_strToday) {
                    row = std::move(item);
                    break;
                }
            }
        }
        if (row) {
            const int amount = HString::ToAtoi(Member(row->Data, "amount"), 0) + report.amount;
            row->Data->SetChild("amount", HString::ToItoa(amount));
            row->RegDt = HTime::Now();
            a_db.AddListData(*row);  // a row with its number replaces the stored one
        } else {
            HDBObject::ListDataItem item;
            item.ListName = kListName;
            item.Data->SetChild("name", report.name);
            item.Data->SetChild("category", report.category);
            item.Data->SetChild("amount", HString::ToItoa(report.amount));
            item.Data->SetChild("type", a_strType);
            item.Data->SetChild("date", a_strToday);
            a_db.AddListData(item);
        }
    }
}

engine::Task<void> StatisticsQueue::ReportAsync(std::string a_strName, std::string a_strCategory,
                                                int a_nAmount) {
    co_await OpenDatabaseAsync();
    PendingReport report{std::move(a_strName), std::move(a_strCategory), a_nAmount};
    if (m_waitingReports) {
        // A batch is waiting for its turn: this report goes with it.
        m_waitingReports->push_back(std::move(report));
        std::shared_ptr<bool> written = m_waitingWritten;
        engine::Until batchWritten{[written] { return *written; }};
        co_await batchWritten;
    } else {
        auto reports = std::make_shared<std::vector<PendingReport>>();
        auto written = std::make_shared<bool>(false);
        reports->push_back(std::move(report));
        m_waitingReports = reports;
        m_waitingWritten = written;
        {
            const std::shared_ptr<Turn> turn = co_await TakeTurnAsync();
            // Reports from now on make the next batch.
            if (m_waitingReports == reports) {
                m_waitingReports.reset();
                m_waitingWritten.reset();
            }
            // The diary may have changed hands while the batch waited for its turn.
            std::shared_ptr<HDBObject> db = co_await OpenDatabaseAsync();
            DataManager::shared();  // sets the platform identity behind the type
            const std::string type = HString::ToItoa(DataManager::nSystemType());
            // The worker writes through its own object on the database's handle, taken here: the diary
            // object may be opened on another file meanwhile, which replaces its handle under a worker
            // that read it from the object. Named: g++ 12 frees the temporaries of a co_await's operand
            // twice.
            HProcManager::Func work = [handle = db->dbItem(), reports, today = Today(), type] {
                HandleTwin twin(handle);
                WriteReports(twin, *reports, today, type);
            };
            engine::Task<bool> writing = HProcManager::RunAsync(std::move(work));
            co_await std::move(writing);
        }
        *written = true;
    }
    // A failed write is not the reporter's concern; the report still counts.
    ++m_counter;
    if (m_counter % kReportsPerUpload == 0) co_await SyncAsync();
}

engine::Task<void> StatisticsQueue::SyncAsync() {
    if (m_source.uploadsAllowed && !m_source.uploadsAllowed()) co_return;
    if (*m_uploading) co_return;
    *m_uploading = true;
    // Cleared however the upload ends, also when its task is dropped.
    const std::shared_ptr<void> uploading(nullptr, [flag = m_uploading](void*) { *flag = false; });
    co_await OpenDatabaseAsync();
    const std::shared_ptr<Turn> turn = co_await TakeTurnAsync();
    if (m_counter < kMinimumCount) co_return;
    std::shared_ptr<HDBObject> db = co_await OpenDatabaseAsync();
    const auto rows = co_await db->GetListDataAsync("", false, kListName);
    if (!rows || rows->empty()) co_return;
    const int nRead = static_cast<int>(rows->size());

    HKeyValueData batch;
    std::vector<int32_t> batchRows;
    for (int i = 0; i < nRead; ++i) {
        const HDBObject::ListDataItem& row = (*rows)[static_cast<size_t>(i)];
        batch.SetChild(HString::ToItoa(static_cast<int>(batchRows.size())), row.Data->AllocClone());
        batchRows.push_back(row.DataNo);
        if (static_cast<int>(batchRows.size()) < kBatchRows && i != nRead - 1) continue;
        bool bAccepted = false;
        try {
            const std::string statData = batch.ToJsonString();
            Trace(m_source.traceName + " => " + std::to_string(batchRows.size()) + " rows, " +
                  std::to_string(statData.size()) + " bytes");
            const std::string reply = co_await m_source.send(statData);
            bAccepted = m_source.accepted(reply);
            Trace("On" + m_source.traceName + "Response => " + std::to_string(reply.size()) + " bytes, " +
                  (bAccepted ? "accepted" : "refused"));
        } catch (const std::exception& e) {
            // The rows stay in the batch and go with the next send.
            Log::Exception(m_source.traceName + " => the batch cannot be sent: " + e.what());
            continue;
        }
        if (bAccepted) {
            Trace(m_source.traceName + " => Send Count : " + std::to_string(batchRows.size()));
            // Exactly this batch's rows: they follow each other in the list, and nothing else writes the
            // list while the upload holds it.
            co_await db->DeleteListDataAsync(batchRows.front(), batchRows.back(), kListName);
            m_counter = nRead - static_cast<int>(batchRows.size());
        }
        co_await engine::Seconds{kPauseSeconds};
        batch = HKeyValueData();
        batchRows.clear();
    }
}

}  // namespace vesko
