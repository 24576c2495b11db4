#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "framework/core/data/DateTime.h"
#include "framework/core/data/HKeyValueDataNode.h"
#include "framework/core/dispatch/HGameObject.h"
#include "framework/core/storage/HDBObject.h"
#include "platform/engine/FrameTask.h"
#include "platform/engine/Log.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Task.h"

namespace vesko {

// The application's error log keeper, on a scene object of its own that lives from start to quit. It keeps
// every error, assertion and exception the engine reports, from any thread, in its own SQLite database
// (dataLog.bytes), deletes entries older than one month at start, and sends new entries to the server in
// batches of at most five ("WriteLogs"), once the controller has its launch data and then only when
// something was written since the previous batch. On request it uploads the log file and the diary file to
// the file server. Without the parents' controller (the clinic edition) entries are kept but never sent.
//
// The log hook runs on the reporting thread and only queues; everything else runs on the main thread, the
// database statements on the dispatcher's workers.
class LogManager : public HGameObject {
public:
    static constexpr const char* kObjectName = "LogManager";
    static constexpr const char* kDBName = "dataLog.bytes";
    static constexpr const char* kTableName = "Log";
    static constexpr const char* kLatestLogNoKey = "LATEST_LOG_NO";

    std::string API_URL;
    std::string SECRET_KEY;
    std::string FILE_API_URL;
    int SERVER_SYNC_INTERVAL_SEC = 5;

    // The keeper; the first call creates its scene object, kept across scene changes. None without a running
    // engine.
    static LogManager* shared();
    static LogManager* current() { return shared(); }
    static LogManager* Init() { return shared(); }
    // The keeper when it exists; never creates it.
    static LogManager* existing() { return m_instance.Get(); }
    // Whether the upload may start (the phone controller's launch call has been made): the controller
    // installs it, since it lies above the keeper. Without one, entries are stored but never sent.
    static void SetUploadGate(std::function<bool()> a_gate);

    LogManager() = default;
    LogManager(const LogManager& a_other) : HGameObject(a_other) {}

    // The engine's threaded log hook: passes errors, assertions and exceptions on to WriteDBLog and drops
    // the rest. Any thread; returns at once.
    void OnLogMessage(const std::string& condition, const std::string& stackTrace, engine::LogLevel type);
    // Starts writing one entry and returns at once; any thread. The entry is written on the main thread
    // once the log database and the view stack exist; a failing write loses it.
    void WriteDBLog(std::string a_msg, engine::LogLevel a_type);
    // Uploads the log file and the signed-in user's diary file to the file server and answers the address
    // of every stored file; empty when the log file cannot be read or the server named none.
    engine::Task<std::vector<std::string>> UploadLogFile();
    // "" before the database is opened.
    std::string GetDBPath() const;
    void InitDB();
    void CloseDB();

    // The engine's name of the type, as "Type" stores it: "Error", "Assert", "Warning", "Log", "Exception".
    static const char* StoredTypeName(engine::LogLevel a_type);
    // Errors, assertions and exceptions are kept; warnings and plain lines are not.
    static bool IsKept(engine::LogLevel a_type);
    // One calendar month before the time, the day clamped to the shorter month (March 31 gives the last of
    // February).
    static DateTime OneMonthBefore(const DateTime& a_time);

    bool IsSendingLogToServer() const { return m_bSendLogToServer; }
    bool IsCheckLogDB() const { return m_bCheckLogDB; }
    // Upload batches queued, and ended whatever their outcome, since creation.
    int BatchesQueued() const { return m_nBatchesQueued; }
    int BatchCount() const { return m_nBatchCount; }
    // Entries written since creation (each after its insert succeeded).
    int WrittenCount() const { return m_nWrittenCount; }
    // Reports queued by the hook and not yet taken by the main thread; any thread.
    size_t PendingCount() const;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    struct Report {
        std::string message;
        engine::LogLevel type;
    };
    // What the hook fills from any thread and the main thread empties once a frame. Shared with the
    // engine's subscriber list, so that a report racing the keeper's destruction lands in memory that still
    // exists.
    struct Inbox {
        mutable std::mutex lock;
        std::vector<Report> reports;
    };
    static void Queue(Inbox& a_inbox, const std::string& a_condition, const std::string& a_stackTrace,
                      engine::LogLevel a_type);

    engine::FrameTask OnSendLogToServer();
    engine::FrameTask WriteEntries(std::vector<SqlParams> a_rows);
    // One upload batch; sets a_done when it ends, however it ends.
    engine::FrameTask SendBatch(std::shared_ptr<bool> a_done);
    engine::Task<void> RunBatch();
    bool CanStartUpload() const;
    void ReadExcludeKeywords();

    static inline engine::Ref<LogManager> m_instance;
    static inline engine::Ref<engine::Object> m_container;
    // Shared with the work in flight, which keeps it alive when the database is closed meanwhile.
    std::shared_ptr<HDBObject> m_dbLog;
    bool m_bSendLogToServer = true;
    bool m_bCheckLogDB = true;
    static constexpr int m_nSendAmountAtOnce = 5;
    HKeyValueDataNode::Ptr m_dataExcludeKeywords;

    std::shared_ptr<Inbox> m_inbox = std::make_shared<Inbox>();
    // Taken from the inbox, waiting for the database and the view stack; main thread.
    std::vector<Report> m_ltWaiting;
    int m_nLogSubscription = 0;
    int m_nBatchesQueued = 0;
    int m_nBatchCount = 0;
    int m_nWrittenCount = 0;
};

}  // namespace vesko
