#pragma once

#include <map>
#include <string>
#include <vector>

#include "app/core/pickers/TempWheelPicker.h"
#include "app/device/nfc/NFCReceivers.h"
#include "features/fever/CovidQuestionnaire.h"
#include "features/fever/EnteredTemp.h"
#include "framework/core/data/DateTime.h"
#include "framework/core/data/HKeyValueDataNode.h"
#include "framework/ui/pickers/PopupPicker.h"
#include "framework/ui/pickers/PopupSimplePicker.h"
#include "framework/ui/screens/ScreenScript.h"
#include "platform/engine/FrameTask.h"

namespace vesko {

namespace engine {
class NativeKeyboardField;
}
class HColorSelector;
class HSelector;
class ToggleButtonSelector;

// The temperature entry screen: one body temperature of the selected child, new or edited, with its
// measuring position and time, the start of the fever episode, the convulsion flag and the vaccination
// memo; saved through FeverManager::InputTemp, whose assessment opens the result screen by itself. While
// open it takes the patch's readings (NFCReceivers). Bag: "DataItem" (a reading to edit), "From"
// ("Timeline") and "Callback" (HParams). The same script serves the companion-mode template
// "ViewInputTemp_QV", which the four extension operations divert to.
class ViewInputTemp : public PublishedScript<ViewInputTemp, ScreenScript<HView>> {
public:
    static constexpr const char* QV_NAME = "ViewInputTemp_QV";
    static constexpr float kMinTempC = 30.0f;
    static constexpr double kYoungChildDays = 180.0;

    ViewInputTemp() = default;
    ViewInputTemp(const ViewInputTemp& a_other) : PublishedScript(a_other) {}

    void Awake() override;
    void OnInit() override;
    bool OnBtnEscape() override;
    void OnApplicationPause(bool a_bPaused) override;
    void OnDestroy() override;

    // A reading in degrees Celsius (the patch passes "NFC"): shown in the user's unit, the source kept.
    void SetTemperature(float a_fTemp, const std::string& a_strFrom);
    // Calls the bag's "Callback" with the answer, when there is one.
    void ProcCallback(HParams a_param);

    void OnBtnBack();
    void OnBtnDone();
    void OnBtnTrash();
    void OnBtnInputTemp();
    void OnBtnFeverDate();
    void OnBtnFeverTime();
    void OnBtnCheckDate();
    void OnBtnCheckTime();
    // A picker's OK: a date (a_bDate) or a time for the fever start (a_bFever) or the measuring time.
    void ApplyPicked(bool a_bFever, bool a_bDate, const DateTime& a_dtPicked);
    void OnBtnInputVaccine();
    void OnBtnMeasureTip();
    void OnBtnReadNFC();
    void OnBtnAlarmWarning();

    // The companion-mode entry points; plain screens pass through them.
    void OnInitExt();
    void OnUpdateViewExt();
    // True lets the screen close.
    bool OnBtnBackExt();
    // True when the companion mode has taken the save over.
    bool OnBtnDoneExt();

    // The companion-mode questionnaire (ViewInputTempCovid.cpp, its save in ViewInputTempCovidSave.cpp).
    void OnInitCovid();
    void OnUpdateViewCovid();
    void OnBtnPrevPage();
    void OnBtnNextPage();
    engine::FrameTask OnSaveCovid();
    void OnBtnDateCovid();
    void OnBtnDateL12();
    void OnBtnDateL15();
    void OnBtnCountry();
    // A press of a symptom button, which changes only through the rules of its kind.
    void OnBtnSymptom(ToggleButton* a_button);
    // The selected page, 0 to 2.
    int CovidPage() const;
    // A question's answer index; -1 while unanswered.
    int CovidAnswer(const std::string& a_strQuestion);

    bool IsCompanionMode() const;
    const DateTime& checkDateTime() const { return m_dateCheckDateTime; }
    const DateTime& feverDateTime() const { return m_dateFeverDateTime; }
    const HKeyValueDataNode::Ptr& vaccineMemo() const { return m_dataVaccine; }
    const std::string& inputFrom() const { return m_strInputFrom; }
    bool initialised() const { return m_bInit; }

    HKeyValueDataNode::Ptr m_dataCur;
    DateTime m_dateCheckDateTime;
    DateTime m_dateFeverDateTime;
    DateTime m_dateTimeWhenFeverInit;
    HKeyValueDataNode::Ptr m_dataWhenFever;
    HKeyValueDataNode::Ptr m_dataVaccine;
    // The test and daily records held: the edited entry's, or for a new entry the newest ones.
    HKeyValueDataNode::Ptr m_dataCurCovid101;
    HKeyValueDataNode::Ptr m_dataCurCovid;
    // The companion records a save that failed later has written: a retry writes them again, not anew.
    HKeyValueDataNode::Ptr m_dataWrittenCovid;
    HKeyValueDataNode::Ptr m_dataWrittenCovid101;
    // Set by the confirmation question or an edited test record that had it; then stored as 10.
    bool m_bIsFullRec = false;
    DateTime m_dateCovid;
    DateTime m_dateCovidL12;
    DateTime m_dateCovidL15;
    std::vector<engine::Ref<ToggleButton>> m_ltSymptomToggleItems;
    PopupPicker::ItemList m_ltPickerCountryItems;
    engine::Ref<HSelector> m_selPageCovid;
    std::string m_strInputFrom;
    bool m_bInit = false;
    TempWheelPicker m_colTempItems;
    EnteredTemp m_temp;

private:
    void Wire(const char* a_szButton, void (ViewInputTemp::*a_method)());
    void SetActive(const std::string& a_strName, bool a_bActive);
    engine::Object* Marked(const std::string& a_strName);
    engine::NativeKeyboardField* InputField();
    ToggleButton* Toggle(const std::string& a_strName);
    int MeasurePos();

    // Checks the edited record; none (after one log line) when its date or value does not read.
    HKeyValueDataNode::Ptr UsableRecord(HKeyValueDataNode::Ptr a_item);
    void Prefill();
    void ApplyInputManually(bool a_bOn);
    void UpdateDateView();
    void LoadVaccineMemo();
    // The vaccination row's button as a switch: on with a vaccination of the last day, else off.
    void ShowVaccinationButton(bool a_bRecorded);
    // A value of the user's unit as its shortest decimal text.
    static std::string ShortestText(float a_fValue);
    // A value the parent set here.
    void SetEntered(const std::string& a_strText);
    // The end of an edit in the keyboard field.
    void TakeTyped(const std::string& a_strTyped);
    // The value set here, else the hint, in the text and the field.
    void ShowTemp();
    std::string TempText();
    void PickDate(bool a_bFever, bool a_bDate);
    void Close();
    // The value and measuring-time checks of a save; false after the alert.
    bool CheckValueAndTime();
    // FeverManager::InputTemp with the screen's answers and its completion.
    void RecordReading(const std::string& a_strInputFrom, const std::string& a_strGroupID);

    ToggleButtonSelector* Question(const std::string& a_strName);
    HColorSelector* ColorOf(const std::string& a_strText);
    int ColorState(const std::string& a_strText);
    void SetColorState(const std::string& a_strText, int a_nState);
    void PresetAnswer(const std::string& a_strQuestion, int a_nAnswer);
    void ShowWhenAnswered(const std::string& a_strQuestion, std::vector<std::string> a_objects);
    void BuildSymptomButtons(const std::vector<CovidQuestionnaire::Symptom>& a_recorded);
    void BuildCountryItems(const std::vector<std::string>& a_checked);
    void WriteCovidDates();
    void SelectCovidPage(int a_nPage);
    void ScrollCovid(float a_fPosition);
    // The question asked before a first confirmed test is stored; true when it has to be asked.
    bool NeedsConfirmation();
    // The confirmation of the last page, then the save.
    void ConfirmSave();
    void PickCovidDate(DateTime* a_date, const char* a_szText, bool a_bDaily);
    void TakeSymptom(ToggleButton& a_button, int a_nDegree, const std::string& a_strExtra);
    void SetSymptomOff(ToggleButton& a_button);
    HKeyValueDataNode::Ptr SymptomRow(const std::string& a_strID);

    std::map<std::string, PopupSimplePicker::Items> m_levelLists;

    engine::FrameTask SaveTask();
    engine::FrameTask DeleteTask();
    void StartOptionsCheck();

    NFCReceivers::Registration m_registration;
    engine::FrameTaskHandle m_optionsTask;
    bool m_bSaving = false;
};

}  // namespace vesko
