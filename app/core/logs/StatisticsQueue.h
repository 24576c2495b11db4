#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/storage/HDBObject.h"
#include "platform/engine/Task.h"

namespace vesko {

// The usage counters of one edition: one row per name, category and local day in the list
// "REPORT_STATISTICS" of a database, and their upload in batches of at most five rows. What differs between
// the editions comes in the Source: the queue's database, whether uploads may run, the request that sends a
// batch and the test of its reply. The counter belongs to the edition's server client.
//
// Work on one queue runs one step at a time, in the order it was asked for: reports wait for the steps before
// them (the reports that come while they wait are written with them, in one worker job), and an upload waits
// for the reports before it and holds the queue until it ends, so no increment falls between an upload's
// read and its delete. Main thread only; the database work runs on the dispatcher's workers.
class StatisticsQueue {
public:
    static constexpr const char* kListName = "REPORT_STATISTICS";
    static constexpr int kBatchRows = 5;
    static constexpr int kReportsPerUpload = 10;
    static constexpr int kMinimumCount = 5;
    static constexpr double kPauseSeconds = 1.0;

    struct Source {
        // The queue's database; none, or one not open, while nobody is signed in.
        std::function<std::shared_ptr<HDBObject>()> database;
        // Whether an upload may start now (online, and the edition's switch).
        std::function<bool()> uploadsAllowed;
        // Sends one batch, the JSON text of {"0": row, "1": row, ...}, and answers the reply.
        std::function<engine::Task<std::string>(std::string a_strStatData)> send;
        // Whether the reply accepts the batch.
        std::function<bool(const std::string& a_strReply)> accepted;
        // The name in the debug traces: "ReportStatistics => ..." and "OnReportStatisticsResponse => ...".
        std::string traceName = "ReportStatistics";
        // Whether the debug traces are written.
        std::function<bool()> debug;
    };

    // a_counter is the client's counter and must outlive the queue.
    StatisticsQueue(Source a_source, int& a_counter);
    StatisticsQueue(const StatisticsQueue&) = delete;
    StatisticsQueue& operator=(const StatisticsQueue&) = delete;

    // Returns at once; the report runs in the background (nothing without an engine).
    void Report(std::string a_strName, std::string a_strCategory, int a_nAmount);
    // Waits for the database, adds the amount to today's row, counts the report and, on every tenth count,
    // runs an upload to its end.
    engine::Task<void> ReportAsync(std::string a_strName, std::string a_strCategory, int a_nAmount);
    // The upload; returns at once while another one runs.
    engine::Task<void> SyncAsync();

    bool IsUploading() const { return *m_uploading; }
    // Steps asked for and not finished yet (reports and uploads).
    int PendingSteps() const { return *m_pendingCount; }

private:
    class Turn;
    struct PendingReport {
        std::string name;
        std::string category;
        int amount = 0;
    };
    // Adds each report to today's row of its name and category, one after another; on a worker.
    static void WriteReports(HDBObject& a_db, const std::vector<PendingReport>& a_reports,
                             const std::string& a_strToday, const std::string& a_strType);
    // Waits for the steps asked for before this one; the turn passes on when the answer is dropped.
    engine::Task<std::shared_ptr<Turn>> TakeTurnAsync();
    engine::Task<std::shared_ptr<HDBObject>> OpenDatabaseAsync();
    void Trace(const std::string& a_strLine) const;

    Source m_source;
    int& m_counter;
    // Shared with the running upload, which may be dropped after the queue.
    std::shared_ptr<bool> m_uploading = std::make_shared<bool>(false);
    std::shared_ptr<int> m_pendingCount = std::make_shared<int>(0);
    // The reports waiting for their turn, written together in one step, and the flag set once they are.
    std::shared_ptr<std::vector<PendingReport>> m_waitingReports;
    std::shared_ptr<bool> m_waitingWritten;
    // Set when the last step asked for so far has finished.
    std::shared_ptr<bool> m_lastDone = std::make_shared<bool>(true);
};

}  // namespace vesko
