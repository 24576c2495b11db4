// The reminder requests of the bridge: one queue, so that each request's row change and native call finish
// before the next request begins.
#include <exception>

#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "app/device/native/NativeManager.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "platform/engine/Log.h"

namespace vesko {

// One queued reminder request, shared by both kinds: with bSet false it is a cancel and only
// nAlarmID is read. SetAlarm and CancelAlarm fill one and pass it to QueueAlarmRequest, and
// RunAlarmQueue hands it to RunSetAlarm or RunCancelAlarm when its turn comes. The values are
// copies, since the work may run after the caller has returned.
struct NativeManager::AlarmRequest {
    bool bSet = false;
    DateTime dateTime;
    int nAlarmID = 0;
    int nAlarmType = 0;
    int64_t nBabyID = 0;
    std::string strMessage;
    bool bIsNoti = false;
    bool bSoundOn = false;
};

namespace {

// The signed-in user's diary; a change fails (logged) while no diary is open.
class DiaryAlarmRows final : public AlarmRowStore {
public:
    engine::Task<bool> InsertAsync(HKeyValueData a_row) override {
        // The local shared_ptr keeps the diary object alive while the insert is awaited, even if
        // AppData drops its own pointer meanwhile.
        std::shared_ptr<DBFever> db = OpenDiary();
        if (!db) co_return false;
        co_return co_await db->InsertAlarmItemAsync(std::move(a_row));
    }
    engine::Task<bool> DeleteAsync(int64_t a_nAlarmID) override {
        std::shared_ptr<DBFever> db = OpenDiary();
        if (!db) co_return false;
        co_return co_await db->DeleteAlarmItemAsync(a_nAlarmID);
    }

private:
    static std::shared_ptr<DBFever> OpenDiary() {
        AppData* data = AppData::existing();
        std::shared_ptr<DBFever> db = data ? data->dbFever : nullptr;
        if (!db || !db->IsInit()) {
            engine::Log::Error("NativeManager: no diary is open for the reminder rows");
            return nullptr;
        }
        return db;
    }
};

}  // namespace

// Passing null makes the next AlarmRows call create a diary store again. A row change already
// under way holds its own pointer, so replacing the store does not destroy the one it is using.
void NativeManager::SetAlarmRowStore(std::shared_ptr<AlarmRowStore> a_store) {
    m_alarmRows = std::move(a_store);
}

std::shared_ptr<AlarmRowStore> NativeManager::AlarmRows() {
    if (!m_alarmRows) m_alarmRows = std::make_shared<DiaryAlarmRows>();
    return m_alarmRows;
}

void NativeManager::SetAlarm(const DateTime& a_dateTime, int a_nAlarmID, int a_nAlarmType, int64_t a_nBabyID,
                             const std::string& a_strMessage, bool a_bIsNoti, bool a_bSoundOn) {
    // A reminder in the past is dropped without a word, as callers expect: nothing stored, cancelled or sent.
    if (a_dateTime < HTime::Now()) return;
    auto request = std::make_shared<AlarmRequest>();
    request->bSet = true;
    request->dateTime = a_dateTime;
    request->nAlarmID = a_nAlarmID;
    request->nAlarmType = a_nAlarmType;
    request->nBabyID = a_nBabyID;
    request->strMessage = a_strMessage;
    request->bIsNoti = a_bIsNoti;
    request->bSoundOn = a_bSoundOn;
    QueueAlarmRequest(std::move(request));
}

void NativeManager::CancelAlarm(int a_nAlarmID) {
    auto request = std::make_shared<AlarmRequest>();
    request->nAlarmID = a_nAlarmID;
    QueueAlarmRequest(std::move(request));
}

// The running request has already left the queue, hence the extra one: with three requests made
// and the first in progress, this is 2 + 1 = 3.
size_t NativeManager::PendingAlarmRequests() { return m_alarmQueue.size() + (m_bAlarmQueueRunning ? 1 : 0); }

// Checks once per frame, so requests added during the wait prolong it.
engine::Task<void> NativeManager::WaitAlarmQueueAsync() {
    while (m_bAlarmQueueRunning || !m_alarmQueue.empty()) co_await engine::NextFrame{};
}

void NativeManager::QueueAlarmRequest(std::shared_ptr<AlarmRequest> a_request) {
    m_alarmQueue.push_back(std::move(a_request));
    if (m_bAlarmQueueRunning) return;
    // Set before the spawn: if the loop ran to its end inside Spawn, setting the flag afterwards
    // would leave it true and no later request would start a loop.
    m_bAlarmQueueRunning = true;
    engine::Spawn(RunAlarmQueue());
}

engine::Task<void> NativeManager::RunAlarmQueue() {
    while (!m_alarmQueue.empty()) {
        // Taken out before the await, so requests arriving meanwhile simply join the back, and the
        // local pointer keeps this one alive.
        std::shared_ptr<AlarmRequest> request = std::move(m_alarmQueue.front());
        m_alarmQueue.pop_front();
        // A failure ends only this request; the queue goes on with the next.
        try {
            if (request->bSet) {
                co_await RunSetAlarm(request);
            } else {
                co_await RunCancelAlarm(request->nAlarmID);
            }
        } catch (const std::exception& e) {
            engine::Log::Error(std::string("NativeManager: a reminder request failed: ") + e.what());
        } catch (...) {
            engine::Log::Error("NativeManager: a reminder request failed");
        }
    }
    // There is no suspension between the empty check and this line, so on the main thread no
    // request can be queued in between and left without a loop.
    m_bAlarmQueueRunning = false;
}

engine::Task<bool> NativeManager::RunSetAlarm(std::shared_ptr<AlarmRequest> a_request) {
    const AlarmRequest& r = *a_request;
    // Calls the cancel step directly, because CancelAlarm would queue it behind this request. An
    // id of 0 or less skips the step and goes straight to the insert.
    if (r.nAlarmID > 0) {
        // Without its cancel the old row of this id would stay beside the new one.
        if (!co_await RunCancelAlarm(r.nAlarmID)) co_return false;
    }
    // Seconds are cut off: 10:15:40 is stored and sent as 10:15:00.
    const DateTime minute(r.dateTime.Year(), r.dateTime.Month(), r.dateTime.Day(), r.dateTime.Hour(),
                          r.dateTime.Minute(), 0);
    HKeyValueData row;
    row.SetChild("alarm_id", std::to_string(r.nAlarmID));
    row.SetChild("baby_id", std::to_string(r.nBabyID));
    row.SetChild("type", std::to_string(r.nAlarmType));
    row.SetChild("message", r.strMessage);
    row.SetChild("date", HString::ToDateTimeToA(minute));
    std::shared_ptr<AlarmRowStore> rows = AlarmRows();
    // The store receives a separate object rebuilt from the JSON, so the switches added to row
    // further down go only to the Android side.
    auto insert = rows->InsertAsync(HKeyValueData::FromJsonString(row.ToJsonString()));
    // For a positive id the cancel has already run by now, and a failed insert does not bring the
    // old reminder back.
    if (!co_await insert) {
        engine::Log::Error("NativeManager: the reminder row " + std::to_string(r.nAlarmID) +
                           " was not stored; nothing sent");
        co_return false;
    }
    // Read when the request runs, not when it was queued, unlike the sound switch. Without AppData
    // vibration is sent as off.
    AppData* data = AppData::existing();
    const bool bVibrate = data && data->option.VibrateEnable();
    row.SetChild("isnoti", r.bIsNoti ? "1" : "0");
    row.SetChild("soundon", r.bSoundOn ? "1" : "0");
    row.SetChild("vibrateon", bVibrate ? "1" : "0");
    CallNative("SetAlarm", row.ToJsonString());
    co_return true;
}

// Serves both a plain cancel and the first step of a set. The rows go first, so a failed delete
// leaves the Android side untouched. The result of CallNative is not checked, so true means the
// row change succeeded, not that a call was sent.
engine::Task<bool> NativeManager::RunCancelAlarm(int a_nAlarmID) {
    std::shared_ptr<AlarmRowStore> rows = AlarmRows();
    auto remove = rows->DeleteAsync(a_nAlarmID);
    if (!co_await remove) {
        engine::Log::Error("NativeManager: the reminder rows of " + std::to_string(a_nAlarmID) +
                           " were not removed; nothing sent");
        co_return false;
    }
    HKeyValueData request;
    request.SetChild("alarm_id", std::to_string(a_nAlarmID));
    CallNative("CancelAlarm", request.ToJsonString());
    co_return true;
}

}  // namespace vesko
