// The companion-mode save: the daily record, then the test record, then the reading, one group id for all
// three.

#include <algorithm>
#include <string>
#include <vector>

#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "app/device/push/FirebaseManager.h"
#include "features/fever/CovidQuestionnaire.h"
#include "features/fever/ViewInputTemp.h"
#include "features/fever/ViewInputTempText.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/widgets/HColorSelector.h"
#include "framework/ui/widgets/ToggleButton.h"
#include "platform/engine/Log.h"

namespace vesko {

namespace {

using Q = CovidQuestionnaire;

// The record an earlier try of this save wrote; else the held record when editing; a new one otherwise, and
// for an edited entry whose group lacks it.
HKeyValueDataNode::Ptr RecordToWrite(const HKeyValueDataNode::Ptr& a_written,
                                     const HKeyValueDataNode::Ptr& a_held, bool a_bEditing, int32_t a_nType) {
    // The already written record wins over the held one, so a retry after a failed test record
    // goes on with the daily record stored before instead of making a second one.
    if (a_written) return a_written;
    if (a_bEditing && a_held) return a_held;
    return AppData::current().dbFever->NewMDDataItem(a_nType);
}

// A record that was not written stops the save: the parent is told and the entry stays for another try.
void WriteFailed(const char* a_szWhat) {
    engine::Log::Warning(std::string("ViewInputTemp: the ") + a_szWhat + " record was not written");
    if (Navigation* nav = Navigation::current())
        nav->PushPopupAlert(Language::GetString("COMMON_ERROR_ALERT_ERROR"), {}, "",
                            Language::GetString("BTN_OK"));
}

}  // namespace

// The writes run strictly one after another, and each record is filled only once the one before it
// is stored. m_dataWrittenCovid and m_dataWrittenCovid101 remember the finished steps across
// tries. Both failure exits clear m_bSaving; the successful path leaves the flag alone and hands
// over to RecordReading.
engine::FrameTask ViewInputTemp::OnSaveCovid() {
    FirebaseManager::LogEvent("M_RespirationCare");
    // Taken once from the current time, not from the entry's own date. A retry makes a new id, and
    // since the daily record is then filled and written again, it takes the new id too and the
    // group stays together.
    const std::string group = ViewInputTempText::GroupID(HTime::Now());
    const std::string date = HString::ToDateTimeToA(m_dateCheckDateTime);
    const bool editing = m_dataCur != nullptr;

    std::vector<std::string> countries;
    for (const PopupPicker::ItemPtr& item : m_ltPickerCountryItems)
        if (item && item->Check) countries.push_back(item->Extra.GetString("ID").value_or(""));
    std::string countryText;
    // No comma goes before the first id: "A" and "B" give "A,B", and no checked country gives an
    // empty text.
    for (const std::string& id : countries) countryText += (countryText.empty() ? "" : ",") + id;
    std::vector<Q::Symptom> symptoms;
    for (const engine::Ref<ToggleButton>& ref : m_ltSymptomToggleItems) {
        const ToggleButton* b = ref.Get();
        if (!b || !b->On()) continue;
        // A toggle without a "DEGREE" entry counts as degree 0; toggles that are off never reach
        // the list.
        const int* degree = b->Extra.TryGet<int>("DEGREE");
        symptoms.push_back({b->Extra.GetString("ID").value_or(""), degree ? *degree : 0,
                            b->Extra.GetString("EXTRA").value_or("")});
    }
    // A day counts as entered only while its text shows colour state 1. Otherwise an empty text is
    // stored, so a date merely held in the member is not saved as an answer.
    auto dayIfSet = [this](const char* a_szText, const DateTime& a_dt) {
        return ColorState(a_szText) == 1 ? Q::DayText(a_dt) : std::string();
    };

    const HKeyValueDataNode::Ptr daily =
        RecordToWrite(m_dataWrittenCovid, m_dataCurCovid, editing, Q::DAILY_RECORD);
    daily->SetChild("data_1", std::to_string(CovidAnswer("BtnSelL11")));
    daily->SetChild("data_2", dayIfSet("TextL12", m_dateCovidL12));
    daily->SetChild("data_3", std::to_string(CovidAnswer("BtnSelL13")));
    daily->SetChild("data_4", countryText);
    daily->SetChild("data_5", dayIfSet("TextL15", m_dateCovidL15));
    daily->SetChild("data_6", Q::SymptomsText(symptoms));
    // A negative answer is raised to 0 here, while data_1 and data_3 store what CovidAnswer
    // returns unchanged.
    daily->SetChild("data_7", std::to_string(std::max(CovidAnswer("BtnSelL22"), 0)));
    daily->SetChild("date", date);
    daily->SetChild("group_id", group);
    if (!co_await AppData::current().dbFever->UpdateMDDataItemAsync(daily)) {
        WriteFailed("daily");
        m_bSaving = false;
        co_return;
    }
    // Set only after the write succeeded, since RecordToWrite takes this member as proof that the
    // record exists.
    m_dataWrittenCovid = daily;

    const HKeyValueDataNode::Ptr test =
        RecordToWrite(m_dataWrittenCovid101, m_dataCurCovid101, editing, Q::TEST_RECORD);
    test->SetChild("data_1", std::to_string(CovidAnswer("BtnSelL101")));
    // With m_bIsFullRec set, the answer is fixed to the confirmed one and the "BtnSelL102" choice
    // is not read.
    test->SetChild("data_2", std::to_string(m_bIsFullRec ? Q::kConfirmedAnswer : CovidAnswer("BtnSelL102")));
    test->SetChild("data_3", dayIfSet("TextDateCovid", m_dateCovid));
    test->SetChild("date", date);
    test->SetChild("group_id", group);
    if (!co_await AppData::current().dbFever->UpdateMDDataItemAsync(test)) {
        WriteFailed("test");
        m_bSaving = false;
        co_return;
    }
    m_dataWrittenCovid101 = test;

    RecordReading("", group);
}

}  // namespace vesko
