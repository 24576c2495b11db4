#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "framework/core/data/DateTime.h"
#include "framework/core/data/HKeyValueData.h"
#include "framework/core/dispatch/HRunnable.h"
#include "platform/engine/Task.h"

namespace vesko {

class AppData;

// What the sync shows: the loading popup of the records download and the toast of a stored assessment. The
// view stack's own unless a test puts another in place.
class DataSyncView {
public:
    virtual ~DataSyncView() = default;
    virtual void ShowLoading() = 0;
    virtual void SetLoadingMessage(const std::string& a_strMessage) = 0;
    virtual void HideLoading() = 0;
    virtual void ShowToast(const std::string& a_strMessage, float a_fSeconds) = 0;
    // The view stack's loading popup (no close button) and toast.
    static std::shared_ptr<DataSyncView> ViewStack();
};

// Keeps the signed-in user's diary and the server in step: downloads the children and the selected child's
// records changed since the last download, uploads every locally changed child and record and renumbers
// local rows with the server's ids, sends the newest queued assessment request, uploads the hospital
// favourites and the queued ad events, and hands over to the statistics upload. One per process, bound to
// the model current at its creation. Every step runs on the main thread and can run on its own; an upload
// step or the assessment step started while it runs waits (a frame at a time) until the first has ended.
class DataSyncManager {
public:
    using BoolCallback = std::function<void(bool)>;
    using ResultCallback = HRunnable::FuncT<bool, HKeyValueDataNode::Ptr>;
    using StatisticsUpload = std::function<engine::Task<void>()>;

    static DataSyncManager& current();

    // The full sync; false only when offline at its start (a sync after the offline switch's back-off tries
    // the network again), true after every step whatever their outcomes.
    // Forcing it (or a SyncMinutes of 0 or less) makes every download and the ad upload due.
    engine::Task<bool> TrySyncAllDataAsync(bool a_bForce = false);
    // The downloads: true when the server accepted the request.
    engine::Task<bool> GetBabyDataAsync();
    engine::Task<bool> GetFeverDataAsync();
    // The uploads; the callbacks (may be empty) are called once when the step ends.
    engine::Task<void> TrySyncBabyDataAsync(BoolCallback a_cb);
    engine::Task<void> TrySyncFeverDataAsync(BoolCallback a_cb);
    engine::Task<void> TrySyncUserDataExtraAsync(BoolCallback a_cb);
    // Sends the selected child's newest request queued within the hour and answers with the stored result.
    // A call made while another call of the step runs answers with that call's result when that call sent
    // the newest request of the same queue (the one this call was made for), so that whichever road sends a
    // reading's request, the caller that just saved it gets the result.
    engine::Task<void> TrySyncDiagnosisDataAsync(ResultCallback a_cb);
    void TrySyncDiagnosisData(ResultCallback a_cb);
    // Sends up to 21 queued ad events, oldest first.
    engine::Task<void> TrySyncAdDataAsync(BoolCallback a_cb);
    void TrySyncAdData(BoolCallback a_cb);

    // The view the sync shows through; none puts the view stack's back.
    void SetView(std::shared_ptr<DataSyncView> a_view);
    // The last step of the full sync; none: the server API client's statistics upload.
    void SetStatisticsUpload(StatisticsUpload a_upload) { m_statisticsUpload = std::move(a_upload); }

    bool m_bSyncingBabyData = false;
    bool m_bSyncingMDData = false;
    bool m_bSyncingUserDataExtra = false;
    bool m_bSyncingDiagnosis = false;
    bool m_bSyncingAdData = false;
    DateTime m_dtLastCheckBabyData;
    DateTime m_dtLastCheckFeverData;
    DateTime m_dtLastCheckAdData;

    DataSyncManager(const DataSyncManager&) = delete;
    DataSyncManager& operator=(const DataSyncManager&) = delete;

    // Forgets the instance; the next current() builds one on the model then current.
    static void ResetForTests();

private:
    DataSyncManager();

    // More than SyncMinutes have passed since the time.
    bool IsDue(const DateTime& a_dtLastCheck) const;
    bool HasUser() const;
    // Clears a step's busy flag however the step ends.
    struct FlagRelease {
        bool& flag;
        ~FlagRelease() { flag = false; }
    };
    // Waits until the flag is clear, then takes it.
    static engine::Task<void> TakeFlag(bool& a_bFlag);
    // The photo of a child uploaded when its path is a file of the data folder; the child saved with the
    // address the file server gave.
    engine::Task<void> UploadPhotoAsync(HKeyValueDataNode::Ptr a_child);
    // The server's copy of a child in place of the local row; reminders re-keyed when the id changes.
    engine::Task<void> ApplyChildReplyAsync(HKeyValueDataNode::Ptr a_child, std::string a_strReply);
    DataSyncView& View();

    AppData& m_appData;
    // The last result the assessment step stored: its queue and a count of results stored so far.
    struct DeliveredDiagnosis {
        uint64_t nCount = 0;
        std::string strList;
        HKeyValueDataNode::Ptr result;
    };
    DeliveredDiagnosis m_deliveredDiagnosis;
    std::shared_ptr<DataSyncView> m_view;
    StatisticsUpload m_statisticsUpload;
};

}  // namespace vesko
