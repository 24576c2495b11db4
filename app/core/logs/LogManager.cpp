/*
 * Stores error reports in a local database and uploads them to the server in batches. Reports
 * gather in a locked inbox, Update turns them into rows, and a worker inserts them; a successful
 * insert raises m_bCheckLogDB. The loop begun in Start watches that flag, sends entries above the
 * last acknowledged LogNo and moves that number on only when the server answers rc 1.
 * UploadLogFile is a separate path that sends the log and diary database files whole.
 */
#include "app/core/logs/LogManager.h"

#include <algorithm>
#include <exception>
#include <fstream>
#include <iterator>
#include <optional>
#include <utility>

#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "app/core/settings/DataManager.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/data/KeyValueJsonWriter.h"
#include "framework/core/dispatch/HProcManager.h"
#include "framework/core/net/CurlEasy.h"
#include "framework/core/net/HURLRequest.h"
#include "framework/core/storage/SqliteDatabase.h"
#include "framework/core/text/Config.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/screens/HView.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"

namespace vesko {

using engine::Log;
using engine::LogLevel;

namespace {

constexpr float kRequestTimeoutSeconds = 10;
// Inserts name this one worker so that batches from successive frames keep their order.
constexpr int kWriteWorker = 0;

// Values are bound, never spliced: a message is outside text of any size and content.
constexpr const char* kInsertSql =
    "insert or replace into Log(Type, Message, Extra, RegDt) values (?, ?, ?, ?)";
// The strict comparison resumes just after the last acknowledged entry, and the ascending order
// lets a batch stop early with only higher numbers left behind.
constexpr const char* kSelectSql = "select * from Log where LogNo>? order by LogNo";

using Db = std::shared_ptr<SqliteDatabase>;

void ReplaceChar(std::string& a_text, char a_from, char a_to) {
    std::replace(a_text.begin(), a_text.end(), a_from, a_to);
}

std::string Backquoted(std::string a_text) {
    ReplaceChar(a_text, '\'', '`');
    ReplaceChar(a_text, '"', '`');
    return a_text;
}

std::string ApostrophesBackquoted(std::string a_text) {
    ReplaceChar(a_text, '\'', '`');
    return a_text;
}

// Values go out as JSON strings, numbers included: user number 7 becomes "UserNo":"7".
void AppendMember(std::string& a_out, bool a_bFirst, std::string_view a_name, std::string_view a_value) {
    if (!a_bFirst) a_out += ',';
    KeyValueJsonWriter::AppendString(a_out, a_name);
    a_out += ':';
    KeyValueJsonWriter::AppendString(a_out, a_value);
}

// A failing statement loses the entry without a word: a log line here would be an entry of its own and, on a
// database that cannot be written, one more failing write every frame.
bool InsertRow(const Db& a_db, const SqlParams& a_params) {
    if (!a_db || !a_db->CanExQuery()) return false;
    try {
        return a_db->ExecuteNonQuery(kInsertSql, a_params);
    } catch (const std::exception&) {
        return false;
    }
}

std::optional<DataTable> SelectRows(const Db& a_db, int64_t a_nAfterLogNo) {
    if (!a_db || !a_db->CanExQuery()) return std::nullopt;
    try {
        return a_db->ExecuteQuery(kSelectSql, {DataValue(a_nAfterLogNo)});
    } catch (const SqliteException& e) {
        Log::Error("LogManager: the new log entries cannot be read: " + e.FullText());
        return std::nullopt;
    }
}

int64_t IntOf(const DataValue& a_value) {
    // An integer is taken directly; other kinds go through their text, with 0 when that does not
    // parse.
    if (const auto* number = std::get_if<int64_t>(&a_value)) return *number;
    return HString::ToAtoi(DataValueText(a_value), 0);
}

// The whole file, read while no statement of its database runs, so that the copy is never caught halfway
// through a write. None when it cannot be read.
std::optional<std::vector<uint8_t>> ReadFileLocked(const Db& a_db, const std::string& a_strPath) {
    std::optional<std::vector<uint8_t>> bytes;
    auto read = [&] {
        std::ifstream in(a_strPath, std::ios::binary);
        if (!in) return;
        std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (in.bad()) return;
        // The result is set only after the whole file was read, so a failed read cannot pass for a
        // short file.
        bytes = std::move(data);
    };
    if (a_strPath.empty()) return bytes;
    if (a_db)
        a_db->RunLocked(read);
    else
        read();
    return bytes;
}

engine::Task<std::optional<std::vector<uint8_t>>> ReadFileAsync(Db a_db, std::string a_strPath) {
    // The worker and this coroutine share ownership of the slot, so it exists for whichever of
    // them uses it last.
    auto result = std::make_shared<std::optional<std::vector<uint8_t>>>();
    auto run = HProcManager::RunAsync(
        [result, db = std::move(a_db), path = std::move(a_strPath)] { *result = ReadFileLocked(db, path); });
    co_await run;
    co_return std::move(*result);
}

// Taking the database by shared pointer keeps it alive through the wait, even if the keeper closes
// its own meanwhile. RegDt is compared as text in the same date form that Update writes.
engine::Task<void> Purge(std::shared_ptr<HDBObject> a_db) {
    const std::string before = HString::ToDateTimeToA(LogManager::OneMonthBefore(HTime::Now()));
    co_await a_db->DeleteQueryAsync("RegDt<'" + before + "'", LogManager::kTableName);
}

// Reads one value back out of the JSON that Update stored in Extra; text that yields no node, or a
// missing name, gives "".
std::string ExtraMember(const std::string& a_strExtra, std::string_view a_strName) {
    const HKeyValueDataNode::Ptr extra = HKeyValueDataNode::CreateFromJsonString(a_strExtra);
    if (!extra) return "";
    const HKeyValueDataNode* member = extra->FindChild(a_strName);
    return member ? member->Value() : "";
}

}  // namespace

// ---- the keeper

LogManager* LogManager::shared() {
    if (LogManager* existing = m_instance.Get()) return existing;
    // Without an engine there is nothing to create the component in, so callers must be ready for
    // null.
    if (!engine::Engine::current()) return nullptr;
    engine::Object* container = engine::Object::Create(kObjectName);
    auto* component = container->AddComponent<LogManager>();
    if (engine::Engine::isPlaying()) engine::Object::DontDestroyOnLoad(container);
    m_container.Reset(container);
    m_instance.Reset(component);
    return component;
}

void LogManager::Awake() {
    HGameObject::Awake();
    // A keeper that was not made by shared() registers itself here, and a second one does not
    // displace the first.
    if (!m_instance.Get()) m_instance.Reset(this);
    API_URL = Config::GetString("API_URL");
    SECRET_KEY = Config::GetString("ENCRYPT_SECRET_KEY");
    FILE_API_URL = Config::GetString("FILE_API_URL");
    // The subscriber holds the inbox, not the keeper: a report may still arrive while the keeper goes.
    std::shared_ptr<Inbox> inbox = m_inbox;
    // Subscribing before InitDB lets errors raised while the database opens reach the inbox too;
    // they wait there until Update can store them.
    m_nLogSubscription =
        Log::Subscribe([inbox](LogLevel a_type, const std::string& a_message, const std::string& a_stack) {
            Queue(*inbox, a_message, a_stack, a_type);
        });
    InitDB();
    m_bSendLogToServer = true;
    // Starting raised makes the first round look for entries left unsent by an earlier run,
    // without waiting for a new report.
    m_bCheckLogDB = true;
}

void LogManager::Start() { StartFrameTask(OnSendLogToServer()); }

void LogManager::OnDestroy() {
    if (m_nLogSubscription != 0) {
        Log::Unsubscribe(m_nLogSubscription);
        m_nLogSubscription = 0;
    }
    // The upload loop tests this at the top of its next round and ends.
    m_bSendLogToServer = false;
    m_bCheckLogDB = false;
    // Only the registered keeper clears the shared pointers, so destroying a spare one leaves the
    // real one reachable.
    if (m_instance.Get() == this) {
        m_instance.Reset();
        m_container.Reset();
    }
    HGameObject::OnDestroy();
}

const char* LogManager::StoredTypeName(LogLevel a_type) {
    switch (a_type) {
        case LogLevel::Error:
            return "Error";
        case LogLevel::Assert:
            return "Assert";
        case LogLevel::Warning:
            return "Warning";
        case LogLevel::Info:
            return "Log";
        case LogLevel::Exception:
            return "Exception";
    }
    return "Log";
}

// Info and warning reports are dropped, which also keeps this class's own Info lines about uploads
// from becoming new entries.
bool LogManager::IsKept(LogLevel a_type) {
    return a_type == LogLevel::Error || a_type == LogLevel::Assert || a_type == LogLevel::Exception;
}

// Steps back one calendar month, keeps the time of day and shortens the day where the target month
// is shorter: 31 March 2024 gives 29 February 2024, and 15 January 2024 gives 15 December 2023.
DateTime LogManager::OneMonthBefore(const DateTime& a_time) {
    int year = a_time.Year();
    int month = a_time.Month() - 1;
    if (month < 1) {
        month = 12;
        --year;
    }
    // January of year 1 has no month before it, so the earliest date stands in.
    if (year < 1) return DateTime::MinValue();
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // The table counts 28 days for February, so a leap year needs its own case before the day is
    // clamped.
    const int days = month == 2 && leap ? 29 : kDays[month - 1];
    return DateTime(year, month, std::min(a_time.Day(), days), a_time.Hour(), a_time.Minute(),
                    a_time.Second(), a_time.Millisecond());
}

// ---- reports and entries

void LogManager::Queue(Inbox& a_inbox, const std::string& a_condition, const std::string& a_stackTrace,
                       LogLevel a_type) {
    if (!IsKept(a_type)) return;
    std::string message;
    message.reserve(a_condition.size() + 1 + a_stackTrace.size());
    // The text is put together before the lock is taken, so a reporting thread holds it just for
    // the push.
    message.append(a_condition).append("\n").append(a_stackTrace);
    // Only this lock: the hook may run while the dispatcher holds its own.
    std::lock_guard guard(a_inbox.lock);
    a_inbox.reports.push_back(Report{std::move(message), a_type});
}

void LogManager::OnLogMessage(const std::string& condition, const std::string& stackTrace, LogLevel type) {
    Queue(*m_inbox, condition, stackTrace, type);
}

// Skips the IsKept filter, so a direct call stores an entry of whatever level it names.
void LogManager::WriteDBLog(std::string a_msg, LogLevel a_type) {
    std::lock_guard guard(m_inbox->lock);
    m_inbox->reports.push_back(Report{std::move(a_msg), a_type});
}

// Counts the inbox alone; reports that Update has already moved to m_ltWaiting are not included.
size_t LogManager::PendingCount() const {
    std::lock_guard guard(m_inbox->lock);
    return m_inbox->reports.size();
}

void LogManager::Update() {
    {
        std::lock_guard guard(m_inbox->lock);
        // With nothing waiting, a swap empties the inbox in one step. Otherwise the new reports go
        // behind the older ones, so the reporting order survives a wait of many frames.
        if (m_ltWaiting.empty()) {
            m_ltWaiting.swap(m_inbox->reports);
        } else {
            for (auto& report : m_inbox->reports) m_ltWaiting.push_back(std::move(report));
            m_inbox->reports.clear();
        }
    }
    // Reports made during start-up wait here for the view stack.
    if (m_ltWaiting.empty() || !m_dbLog || !Navigation::current()) return;

    std::string top = "null";
    if (HView* view = Navigation::current()->GetTopView()) top = view->object().name();
    const AppData* model = AppData::existing();
    // Reports made before the application model exists are filed under user number 0.
    const int32_t userNo = model ? model->user.UserNo : 0;
    std::string extra = "{";
    AppendMember(extra, true, "UserNo", HString::ToItoa(userNo));
    AppendMember(extra, false, "AppVer",
                 Config::GetString(DataManager::bIsIOS() ? "APP_VER_IOS" : "APP_VER"));
    extra += '}';
    // One time serves the whole group: it is when the reports are turned into rows, which for
    // start-up reports is later than when they were made.
    const std::string regDt = HString::ToDateTimeToA(HTime::Now());
    std::vector<SqlParams> rows;
    rows.reserve(m_ltWaiting.size());
    for (auto& report : m_ltWaiting) {
        // The values must follow the column order of kInsertSql: Type, Message, Extra, RegDt. With
        // a view named Main on top, the message "can't open" is stored as "[Main] can`t open".
        rows.push_back({DataValue(std::string(StoredTypeName(report.type))),
                        DataValue("[" + top + "] " + Backquoted(std::move(report.message))), DataValue(extra),
                        DataValue(regDt)});
    }
    m_ltWaiting.clear();
    StartFrameTask(WriteEntries(std::move(rows)));
}

engine::FrameTask LogManager::WriteEntries(std::vector<SqlParams> a_rows) {
    // The entries of one frame go to the worker as one piece of work, each in a statement of its own, and
    // one worker takes them all, so that entries are numbered in the order they were reported.
    auto written = std::make_shared<int>(0);
    // The worker gets the database handle and the rows but not the keeper, so its work does not
    // depend on the keeper's lifetime.
    auto insert = HProcManager::RunAsync(
        [written, db = m_dbLog->dbItem(), rows = std::move(a_rows)] {
            for (const SqlParams& row : rows)
                if (InsertRow(db, row)) ++*written;
        },
        0, 0, "LogManager", kWriteWorker);
    co_await insert;
    // When no row was stored there is nothing new to upload, so the flag is left as it is.
    if (*written == 0) co_return;
    m_nWrittenCount += *written;
    m_bCheckLogDB = true;
}

// ---- the database

std::string LogManager::GetDBPath() const { return m_dbLog ? m_dbLog->GetDBPath() : ""; }

void LogManager::InitDB() {
    m_dbLog = std::make_shared<HDBObject>();
    m_dbLog->Init(kDBName);
    std::shared_ptr<HDBObject> db = m_dbLog;
    // The purge of entries older than a month waits for the next frame and holds its own reference
    // to the database.
    RunNextFrameOnMainThread([db] { engine::Spawn(Purge(db)); });
}

// With m_dbLog gone, Update keeps reports waiting and the upload loop skips its batches until
// InitDB makes a new database.
void LogManager::CloseDB() {
    if (!m_dbLog) return;
    m_dbLog->CloseDB();
    m_dbLog.reset();
}

// ---- the upload

namespace {

std::function<bool()>& uploadGate() {
    static std::function<bool()> s;
    return s;
}

}  // namespace

// An empty function removes the gate, and CanStartUpload then answers no.
void LogManager::SetUploadGate(std::function<bool()> a_gate) { uploadGate() = std::move(a_gate); }

bool LogManager::CanStartUpload() const {
    const AppData* model = AppData::existing();
    const std::function<bool()>& gate = uploadGate();
    // The model must have finished its initial data because ReadExcludeKeywords reads the keywords
    // from it right afterwards.
    return gate && gate() && model && model->InitJsonDataEnd();
}

void LogManager::ReadExcludeKeywords() {
    HKeyValueDataNode* node = AppData::current().Data["APPDATA"].FindChild("LOG_EXCLUDE_KEYWORDS");
    // A clone is kept for the batches to search; without the node the pointer is null and no entry
    // is excluded.
    m_dataExcludeKeywords = node ? node->AllocClone() : nullptr;
}

engine::FrameTask LogManager::OnSendLogToServer() {
    while (!CanStartUpload()) co_await engine::NextFrame{};
    co_await engine::Seconds{static_cast<double>(SERVER_SYNC_INTERVAL_SEC)};
    // The keywords are read once, before the loop, so a later change to them does not affect this
    // run.
    ReadExcludeKeywords();
    while (!IsDestroyed() && m_bSendLogToServer) {
        if (m_dbLog && m_bCheckLogDB) {
            // Lowered before the batch starts, so an insert that finishes while the batch is under
            // way raises it again and gets a round of its own.
            m_bCheckLogDB = false;
            ++m_nBatchesQueued;
            // SendBatch sets this shared flag when it finishes. The loop waits for it, so two
            // batches never overlap and send the same entries twice.
            auto done = std::make_shared<bool>(false);
            RunNextFrameOnMainThread([this, done] { StartFrameTask(SendBatch(done)); });
            while (!*done) co_await engine::NextFrame{};
        }
        co_await engine::Seconds{static_cast<double>(SERVER_SYNC_INTERVAL_SEC)};
    }
}

engine::FrameTask LogManager::SendBatch(std::shared_ptr<bool> a_done) {
    try {
        co_await RunBatch();
    } catch (const std::exception& e) {
        // The exception must stop here: if it escaped, a_done would stay false and the upload loop
        // would wait on it forever.
        Log::Exception(std::string("LogManager: the log upload failed: ") + e.what());
    }
    ++m_nBatchCount;
    *a_done = true;
}

engine::Task<void> LogManager::RunBatch() {
    // This copy keeps the database object alive across the waits below, whatever CloseDB does to
    // the member.
    std::shared_ptr<HDBObject> db = m_dbLog;
    if (!db) co_return;
    const std::string tag = ApostrophesBackquoted(Config::GetString("APP_PKG_NAME"));
    const std::string deviceInfo = ApostrophesBackquoted(co_await DataManager::GetDeviceInfoAsync());
    // With no number stored yet this is 0, and the read starts from the first entry.
    const int32_t latest = co_await db->GetIntAsync(kLatestLogNoKey, 0);

    auto rows = std::make_shared<std::optional<DataTable>>();
    auto select =
        HProcManager::RunAsync([rows, handle = db->dbItem(), latest] { *rows = SelectRows(handle, latest); });
    co_await select;
    if (!*rows || (*rows)->Rows.empty()) co_return;
    const std::vector<DataRow>& found = (*rows)->Rows;
    Log::Info(std::to_string(found.size()) + " Logs founded!");

    std::string logData = "{";
    int members = 0;
    int64_t highest = latest;
    // The limit applies to entries sent, not rows examined, so excluded rows do not use up places
    // in the batch.
    for (size_t p = 0; p < found.size() && members < m_nSendAmountAtOnce; ++p) {
        const DataRow& row = found[p];
        const std::string message = ApostrophesBackquoted(DataValueText(row["Message"]));
        bool excluded = false;
        if (m_dataExcludeKeywords) {
            for (int k = 0; k < m_dataExcludeKeywords->Count() && !excluded; ++k) {
                const HKeyValueDataNode::Ptr keyword = (*m_dataExcludeKeywords)[k];
                // An empty keyword is found in every message.
                if (keyword && message.find(keyword->Value()) != std::string::npos) excluded = true;
            }
        }
        // Raised before the exclusion test so that excluded entries count as dealt with and are
        // not read again after a success. With latest at 10 and rows 11, 12 and 13, of which 12 is
        // excluded, the number ends at 13.
        highest = std::max(highest, IntOf(row["LogNo"]));
        if (excluded) continue;
        const std::string extra = DataValueText(row["Extra"]);
        const std::string regDt = DataValueText(row["RegDt"]);
        const std::optional<DateTime> regTime = HString::TryParseDateTime(regDt);
        std::string member = "{";
        AppendMember(member, true, "LogFrom", ExtraMember(extra, "UserNo"));
        AppendMember(member, false, "Type", DataValueText(row["Type"]));
        AppendMember(member, false, "Tag", tag);
        AppendMember(member, false, "Message", message);
        AppendMember(member, false, "Extra", ExtraMember(extra, "AppVer") + " / " + deviceInfo);
        // A date that does not parse is sent as it was stored.
        AppendMember(member, false, "RegDt", regTime ? HString::ToDateTimeToA(*regTime) : regDt);
        member += '}';
        if (members > 0) logData += ',';
        // The key is the row's position in the result, so exclusions leave gaps: three rows with
        // the middle one excluded give "0" and "2".
        KeyValueJsonWriter::AppendString(logData, std::to_string(p));
        logData += ':';
        logData += member;
        ++members;
    }
    // If every row was excluded this is "{}", which is still sent, so that an accepted reply can
    // move the number past those rows.
    logData += '}';

    // Straight to the server: no common fields and no offline bookkeeping.
    HURLRequest request(API_URL, SECRET_KEY);
    request.AddArgument("f", "WriteLogs");
    request.AddArgument("logData", logData);
    const std::string reply = co_await request.RequestAsync(true, kRequestTimeoutSeconds);
    // Counts and codes only: the reply and the entries may carry what the user typed.
    const int rc = HString::ParsingXml(reply, "rc").ToAtoi(0);
    Log::Info(" Logs reporte response => " + std::to_string(reply.size()) + " bytes, rc " +
              std::to_string(rc));
    // On another answer, or an unreadable one, the stored number stays put and a later batch reads
    // the same entries again.
    if (rc != 1) co_return;
    Log::Info(std::to_string(members) + " Logs reported!");
    co_await db->SetIntAsync(kLatestLogNoKey, static_cast<int32_t>(highest));
}

engine::Task<std::vector<std::string>> LogManager::UploadLogFile() {
    // Everything the upload needs is taken now: the keeper is not touched after the first wait.
    std::vector<std::string> urls;
    const std::string url = FILE_API_URL;
    const std::string logPath = GetDBPath();
    const Db logDb = m_dbLog ? m_dbLog->dbItem() : nullptr;
    std::string diaryPath;
    Db diaryDb;
    int32_t userNo = 0;
    std::string sessionKey;
    if (const AppData* model = AppData::existing()) {
        if (model->dbFever) {
            diaryPath = model->dbFever->GetDBPath();
            diaryDb = model->dbFever->dbItem();
        }
        userNo = model->user.UserNo;
        sessionKey = model->user.SessionKey;
    }
    try {
        std::optional<std::vector<uint8_t>> logBytes = co_await ReadFileAsync(logDb, logPath);
        // The log file is required, so without it the answer is an empty list and no request is
        // made. An unreadable diary file only reduces the upload to one part.
        if (!logBytes) co_return urls;
        std::optional<std::vector<uint8_t>> diaryBytes;
        if (!diaryPath.empty()) diaryBytes = co_await ReadFileAsync(diaryDb, diaryPath);

        HURLRequest request(url);  // the file server is plain
        const std::string uno = HString::ToItoa(userNo);
        request.AddArgument("f", "UploadFile");
        request.AddArgument("uno", uno);
        request.AddArgument("dn", "LOG");
        request.AddArgument("fh", uno);
        // The file server accepts uploads of a user number only with that user's session.
        request.AddArgument("ssk", sessionKey);
        // The sizes are added up before the contents are moved into the request below.
        const size_t bytes = logBytes->size() + (diaryBytes ? diaryBytes->size() : 0);
        request.AddFile("file1", "Log.db", std::move(*logBytes));
        const int parts = diaryBytes ? 2 : 1;
        if (diaryBytes) request.AddFile("file2", "Main.db", std::move(*diaryBytes));
        request.AddArgument("fc", parts);
        // The address without its query and the sizes; never the fields, which carry the session.
        Log::Info("UploadFile => " + http::AddressForLog(url) + " (" + std::to_string(parts) + " files, " +
                  std::to_string(bytes) + " bytes)");
        const std::string reply = co_await request.RequestAsync(true, kRequestTimeoutSeconds);
        for (const HString& node : HString::ParsingXmlAllNodes(reply, "url")) urls.push_back(node.Str());
        Log::Info("OnUploadFileResponse => " + std::to_string(reply.size()) + " bytes, " +
                  std::to_string(urls.size()) + " url");
    } catch (const std::exception& e) {
        Log::Exception(std::string("LogManager: the log file upload failed: ") + e.what());
        // A failure partway through yields an empty list, not some of the addresses.
        urls.clear();
    }
    co_return urls;
}

}  // namespace vesko
