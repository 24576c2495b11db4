#pragma once

#include <string>

#include "app/core/pickers/TempWheelPicker.h"
#include "app/device/nfc/NFCReceivers.h"
#include "features/fever/EnteredTemp.h"
#include "features/vaccine/DiaryEditor.h"
#include "framework/core/data/DateTime.h"
#include "framework/core/data/HKeyValueDataNode.h"
#include "framework/ui/screens/ScreenScript.h"
#include "platform/engine/FrameTask.h"
#include "platform/engine/Task.h"

namespace vesko {

// A body temperature of the selected child measured after a vaccination, new or edited (a reading with
// data_5 "1"): the value (wheels, typed text or the patch, whose readings it takes while open), the
// position, the fever start and the measuring time. Saved through FeverManager::InputTemp without
// assessment or reminders; a reading of 38.5 °C or more warns (more strongly after two days of fever) and
// offers the reporting site, any other opens the follow-up page. Bag: "DataItem", "From" ("Timeline"),
// "Callback".
class ViewVaccineInputInoculationFever
    : public PublishedScript<ViewVaccineInputInoculationFever, ScreenScript<HView>> {
public:
    static constexpr float kMinTempC = 30.0f;
    static constexpr float kFeverC = 38.5f;
    static constexpr double kLongFeverDays = 2.0;
    static constexpr double kOpenEpisodeHours = 96.0;
    static constexpr const char* QNA_VIEW = "ViewVaccineInoculationFeverQna";

    ViewVaccineInputInoculationFever() = default;
    ViewVaccineInputInoculationFever(const ViewVaccineInputInoculationFever& a_other)
        : PublishedScript(a_other) {}

    void Awake() override;
    void OnInit() override;
    bool OnBtnEscape() override {
        OnBtnBack();
        return false;
    }
    void OnApplicationPause(bool a_bPaused) override;
    void OnDestroy() override;

    // A reading in degrees Celsius: shown in the user's unit with one decimal, its source kept ("NFC").
    void SetTemperature(float a_fTemp, const std::string& a_strFrom);

    void OnBtnBack();
    void OnBtnDone();
    void OnBtnTrash();
    void OnBtnInputTemp();
    void OnBtnReadNFC();
    void OnBtnThermometer();
    void OnBtnFeverDate();
    void OnBtnFeverTime();
    void OnBtnCheckDate();
    void OnBtnCheckTime();
    // A picker's OK for the fever start (a_bFever) or the measuring time, its date (a_bDate) or its time.
    void ApplyPicked(bool a_bFever, bool a_bDate, const DateTime& a_dtPicked);

    std::string TempText();
    int MeasurePos();
    bool IsSaving() const { return m_editor.IsSaving(); }

    HKeyValueDataNode::Ptr m_dataCur;
    HKeyValueDataNode::Ptr m_dataWhenFever;
    DateTime m_dateFeverDateTime;
    DateTime m_dateCheckDateTime;
    std::string m_strInputFrom;
    TempWheelPicker m_colTempItems;
    bool m_bInit = false;

private:
    void Prefill();
    void UpdateDateView();
    // A value the parent set here.
    void SetEntered(const std::string& a_strText);
    // The value set here; the hint while there is none.
    void ShowTemp();
    void PickDate(bool a_bFever, bool a_bDate);
    void SetActive(const char* a_szName, bool a_bActive);
    void StartOptionsCheck();
    // What a written reading leads to, with its Celsius value.
    void Saved(float a_fTempC);
    static void ShowWarning(bool a_bTwoDays);
    engine::Task<void> DeleteAsync();
    void Close();
    // Closes without the timeline reopened, as a warning leaves the parent where it was below it.
    void CloseOnly();

    EnteredTemp m_temp;
    DiaryEditor m_editor;
    NFCReceivers::Registration m_registration;
    engine::FrameTaskHandle m_optionsTask;
    bool m_bClosed = false;
};

}  // namespace vesko
