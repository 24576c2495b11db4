#pragma once

#include <cstdint>
#include <string>

#include "framework/core/data/DateTime.h"
#include "framework/core/data/HKeyValueData.h"
#include "framework/core/dispatch/HRunnable.h"
#include "platform/engine/Task.h"

namespace vesko {

class AppData;

// The one road of a body temperature into the diary: the child's fever episode, the reading, the child's
// convulsion flag and next-measurement code, the reminders, the plausibility warning and the assessment
// whose result screen opens a second after it is delivered. One instance for the process (current()).
// Main thread only; every save is awaited before the next step, and the steps' reads run on a worker.
class FeverManager {
public:
    // ok and the result record of the assessment (none without one).
    using InputCallback = HRunnable::FuncT<bool, HKeyValueDataNode::Ptr>;

    // Next-measurement codes, stored in the child's sensing_gaps.
    static constexpr int kNoFever = 0;
    static constexpr int kFever = 3;
    static constexpr int kHigh = 4;
    static constexpr int kLow = 6;
    static constexpr int kHospitalAlarmOffset = 80000;

    static FeverManager& current();

    // Whether a reading of that value in that unit (0 Celsius, 1 Fahrenheit) can be recorded.
    static bool IsPlausible(float a_fValue, int a_nUnit);

    // Starts the run and returns at once. The callback always runs once: (false, none) for a value or
    // position that is not plausible (nothing written, after the "temp_not_recorded" alert), without a
    // selected child and for a failed save (after one error alert).
    void InputTemp(float a_fInputTemp, int a_nMeasurePos, DateTime a_dtFeverTime, DateTime a_dtCheckTime,
                   std::string a_strInputFrom, bool a_bConvulsion,
                   HKeyValueDataNode::Ptr a_dataModify = nullptr, InputCallback a_cb = {},
                   std::string a_strGroupID = "", std::string a_strInputType = "", bool a_bShowGuide = true,
                   bool a_bSendAlarm = true);

    // The code for a reading of T Celsius at the position after the reading before it at that position
    // within 12 hours (none without one).
    static int GetMeasureType(const HKeyValueDataNode* a_previous, float a_fTempC, int a_nMeasurePos);

    // Counts the readings written in this process, so that a screen showing the newest one knows to refresh.
    static uint64_t SavedCount();
    // The runs started and not yet ended, so that a test can let them end before it resets the instance.
    static int RunsInFlight();

    FeverManager(const FeverManager&) = delete;
    FeverManager& operator=(const FeverManager&) = delete;

    // Forgets the instance; the next current() takes the model then current.
    static void ResetForTests();

private:
    struct Input;
    explicit FeverManager(AppData& a_appData);

    engine::Task<void> RunAsync(Input a_input);
    // Ends the run after a failed save: the error alert and (false, none).
    static void Fail(const InputCallback& a_cb);
    void SetHospitalAlarm();
    // The reminder steps, a frame apiece; false when the reading was entered for an earlier time and nothing
    // was armed.
    engine::Task<bool> RunAlarmStepsAsync(const Input& a_input, float a_fTempC);
    void SetFeverAlarm(int a_nCode, const DateTime& a_dtCheckTime);
    // The warning of a jump of two degrees within the hour.
    engine::Task<void> CheckErrorAsync(float a_fTempC, std::string a_strReadingID);
    void RequestAssessment(const Input& a_input);

    AppData& m_appData;
};

}  // namespace vesko
