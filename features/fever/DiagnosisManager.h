#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "framework/core/data/DateTime.h"
#include "framework/core/data/HKeyValueData.h"
#include "framework/core/dispatch/HRunnable.h"

namespace vesko {

class AppData;

// Builds the assessment request of the selected child's fever episode from the diary and queues it for the
// data sync's assessment step, which sends the newest queued request and answers with the stored result. One
// instance for the process (current()). Main thread only: the request is built synchronously from reads of
// the diary's columns it uses.
class DiagnosisManager {
public:
    // The request; its fields in the order of the JSON text.
    struct FeverData {
        float temp = 0;
        float prevTemp = 0;
        float prevprevTemp = 0;
        int tempCnt = 0;
        float avgFever = 0;
        int born_to_day = 0;
        bool reducer2hours = false;
        int convulsion = 0;
        float above_volume_1 = 0;
        float above_volume_2 = 0;
        float onceAllowance = 0;
        int lastReducerKind = -1;
        int checkVaccination = 0;
        int lastVaccination = 0;
        int fever_pos = 0;
        std::string fever_unit = "C";
        int64_t baby_id = 0;
        std::string date;

        // One object of the eighteen fields, every value a text (numbers in their general form).
        std::string ToJsonString() const;
    };

    // The outcome of a request: ok and the stored result record (none when there is no usable result).
    using ResultCallback = HRunnable::FuncT<bool, HKeyValueDataNode::Ptr>;

    static DiagnosisManager& current();

    // Builds the request for a reading at the position at time t and, on the next dispatcher pass, queues it
    // and starts the sync step; the callback gets the sync's outcome, a result dated an hour ago or earlier
    // as none. Without a reading in the last four hours at the position the callback gets (false, none) at
    // once and nothing is queued.
    void SendDiagnosis(int a_nPos, const DateTime& a_dtTime, ResultCallback a_cb,
                       const std::string& a_strGroupID = "");
    // Sets avgFever of the request being built to the 12-hour mean when that is alarming.
    void Check12Emergency(int a_nPos, const DateTime& a_dtTime);
    // The time-weighted mean in Celsius of every reading of the hours before t, when at least four cover
    // them; else 0.
    float GetAvgTemp(int a_nPos, const DateTime& a_dtTime, int a_nHours);

    // The request of the latest call.
    const FeverData& feverData() const { return m_feverData; }

    DiagnosisManager(const DiagnosisManager&) = delete;
    DiagnosisManager& operator=(const DiagnosisManager&) = delete;

    // Forgets the instance; the next current() builds one on the model then current.
    static void ResetForTests();
    // What sends the queued request; none: the data sync's assessment step. Tests of the screens after it
    // hand in their own.
    using SyncStep = std::function<void(ResultCallback)>;
    void SetSyncStep(SyncStep a_step) { m_syncStep = std::move(a_step); }

private:
    DiagnosisManager();

    // The request for the reading, none without a reading in the last four hours at the position.
    std::optional<HKeyValueData> BuildRequest(int a_nPos, const DateTime& a_dtTime,
                                              const std::string& a_strGroupID);
    // The "covid19" block for the child; empty without companion-mode daily records of the last 14 days.
    HKeyValueData BuildCovidBlock(int64_t a_nBabyID, int a_nPos, const DateTime& a_dtTime);
    void SetDailyLimits(const DateTime& a_dtTime);
    void SetVaccination(int a_nPos, const DateTime& a_dtTime);
    // Queues the request and hands the sync's outcome on.
    void QueueAndSync(HKeyValueData a_request, int64_t a_nBabyID, ResultCallback a_cb);

    AppData& m_appData;
    FeverData m_feverData;
    // A request is being stored in the queue.
    std::shared_ptr<bool> m_storing = std::make_shared<bool>(false);
    SyncStep m_syncStep;
};

}  // namespace vesko
