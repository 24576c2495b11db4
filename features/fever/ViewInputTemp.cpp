/*
 * Runs the screen where a temperature reading is entered, edited or deleted. OnInit wires the
 * widgets, takes the record to edit if one was passed, and calls Prefill, which fills m_temp, the
 * dates and the switches. The picker, the keyboard field and the NFC receiver then put values into
 * m_temp, and ShowTemp mirrors it to the widgets. OnBtnDone checks value and time before starting
 * SaveTask, which ends in RecordReading or, in companion mode, in OnSaveCovid. Callbacks hold a
 * Ref and look the screen up again, since it may be gone when they run.
 */
#include "features/fever/ViewInputTemp.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/diary/DBFever.h"
#include "app/core/diary/DiagnosisQuery.h"
#include "app/core/model/AppData.h"
#include "app/core/model/AppDataFunc.h"
#include "app/core/model/NumberText.h"
#include "app/core/settings/DataManager.h"
#include "app/device/native/AlarmManager.h"
#include "app/device/native/NativeManager.h"
#include "app/device/nfc/NFCManager.h"
#include "app/device/push/FirebaseManager.h"
#include "features/fever/FeverManager.h"
#include "features/fever/MainScreenHook.h"
#include "features/fever/PhoneSettingsCheck.h"
#include "features/fever/ViewInputTempText.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/dispatch/HProcManager.h"
#include "framework/core/text/Arrays.h"
#include "framework/core/text/Language.h"
#include "framework/core/text/Locale.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/pickers/PopupDatePicker.h"
#include "framework/ui/popups/PopupAlert.h"
#include "framework/ui/screens/HPopup.h"
#include "framework/ui/widgets/HDicMark.h"
#include "framework/ui/widgets/ToggleButton.h"
#include "framework/ui/widgets/ToggleButtonSelector.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Task.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/NativeKeyboardField.h"
#include "platform/engine/ui/Text.h"

namespace vesko {

namespace {

using Code = PopupAlert::ResultCode;

bool IsKorea() { return Locale::current() == "kr"; }

int64_t ChildID() { return AppData::current().DataCache.SelBabyID(); }

void Alert(const std::string& a_strKey) {
    if (Navigation* nav = Navigation::current())
        nav->PushPopupAlert(Language::GetString(a_strKey), {}, "", Language::GetString("BTN_OK"));
}

// Returns a reference, so a null row needs a string that outlives the call; the static one serves.
// Callers can therefore read fields of a record that was not found and get empty text.
const std::string& Field(const HKeyValueDataNode::Ptr& a_row, const char* a_szKey) {
    static const std::string empty;
    return a_row ? DiagnosisQuery::Member(*a_row, a_szKey) : empty;
}

}  // namespace

void ViewInputTemp::Awake() {
    PublishedScript::Awake();
    // From creation on, so that a reading arriving before the first frame is not sent elsewhere.
    const engine::Ref<ViewInputTemp> self(this);
    // The reading comes in Celsius, whatever unit the screen shows. The registration lives in
    // m_registration until OnDestroy resets it.
    m_registration = NFCReceivers::RegisterInputTemp([self](float a_fTemp, const std::string& a_strFrom) {
        if (ViewInputTemp* v = self.Get()) v->SetTemperature(a_fTemp, a_strFrom);
    });
}

// rfind with position 0 tests only the start of the name, so a name with something appended after
// QV_NAME still counts.
bool ViewInputTemp::IsCompanionMode() const { return object().name().rfind(QV_NAME, 0) == 0; }

void ViewInputTemp::OnInit() {
    FirebaseManager::LogEvent("P_TemperatureInput");
    TakeBag();
    AppData& model = AppData::current();
    // Without a child there is nothing to record for. The early return leaves the buttons unwired
    // and m_bInit false, so a later resume does not start the options check either.
    if (model.DataCache.BabyList().Count() == 0) {
        Close();
        // The alert is pushed a frame after Close and captures nothing of this screen, so it does
        // not depend on the screen still existing.
        HProcManager::RunNextFrameOnMainThread([] {
            Navigation* nav = Navigation::current();
            if (!nav) return;
            nav->PushPopupAlert(
                Language::GetString("non_baby"),
                [](Code a_code, const HParams&) {
                    if (a_code != Code::OK) return;
                    HProcManager::RunOnMainThread([] { MainScreenHook::OpenAddChild(); }, 0.1);
                },
                "", Language::GetString("yes"), Language::GetString("no"));
        });
        return;
    }

    InitDicObject();
    InitToggleButtons();
    Wire("BtnInputTemp", &ViewInputTemp::OnBtnInputTemp);
    Wire("BtnFeverDate", &ViewInputTemp::OnBtnFeverDate);
    Wire("BtnFeverTime", &ViewInputTemp::OnBtnFeverTime);
    Wire("BtnCheckDate", &ViewInputTemp::OnBtnCheckDate);
    Wire("BtnCheckTime", &ViewInputTemp::OnBtnCheckTime);
    Wire("BtnInputVaccine", &ViewInputTemp::OnBtnInputVaccine);
    Wire("BtnTrash", &ViewInputTemp::OnBtnTrash);
    Wire("BtnDone", &ViewInputTemp::OnBtnDone);
    Wire("BtnBack", &ViewInputTemp::OnBtnBack);
    Wire("btn_ViewMeasureTip", &ViewInputTemp::OnBtnMeasureTip);
    Wire("BtnReadNFC", &ViewInputTemp::OnBtnReadNFC);
    Wire("BtnAlarmWarning", &ViewInputTemp::OnBtnAlarmWarning);

    SetActive("BtnReadNFC", false);
    if (ToggleButton* manual = Toggle("ToggleInputManually")) manual->object().SetActive(true);
    // SL5 and SL6 are alternatives: the locale "kr" shows the first, any other locale the second.
    SetActive("SL5", IsKorea());
    SetActive("SL6", !IsKorea());

    // Both times start at one and the same moment. This has to come before Prefill, which
    // overwrites them only where it finds a record or an episode and otherwise relies on them.
    m_dateFeverDateTime = HTime::Now();
    m_dateCheckDateTime = m_dateFeverDateTime;
    // Also needed before Prefill: whether m_dataCur is set decides there between editing and a new
    // reading.
    if (const HKeyValueDataNode::Ptr* item = Params.TryGet<HKeyValueDataNode::Ptr>("DataItem"))
        m_dataCur = UsableRecord(*item);

    ScrollAutoEnable();
    Prefill();
    StartOptionsCheck();
    FirebaseManager::LogEvent("M_TemperaturePopup");
    // Set last, because OnApplicationPause uses it to ignore a resume that comes before the screen
    // is built.
    m_bInit = true;
}

// Returns the row itself if both its date and its data_1 can be parsed, otherwise null. With null
// the screen behaves as for a new reading: no trash button, and RecordReading passes no record to
// replace. Prefill relies on this check when it converts the date without testing it again.
HKeyValueDataNode::Ptr ViewInputTemp::UsableRecord(HKeyValueDataNode::Ptr a_item) {
    if (!a_item) return nullptr;
    const bool dateReads = HString::TryParseDateTime(Field(a_item, "date")).has_value();
    const bool valueReads = HString::TryParseDouble(Field(a_item, "data_1"), false).has_value();
    if (dateReads && valueReads) return a_item;
    engine::Log::Warning("ViewInputTemp: the record to edit does not read, opened as a new reading");
    return nullptr;
}

// Fills the screen from the record being edited, or from recent diary entries for a new reading.
// The two branches settle m_temp, the dates and the measuring position; what follows them, such as
// the age test and the labels, uses those results.
void ViewInputTemp::Prefill() {
    AppData& model = AppData::current();
    const int unit = model.option.UnitTemp();

    if (ToggleButton* manual = Toggle("ToggleInputManually")) {
        manual->SetOn(DataManager::GetBool(ViewInputTempText::INPUT_MANUALLY_KEY, false));
        const engine::Ref<ViewInputTemp> self(this);
        manual->OnToggleChanged.AddListener([self](bool a_bOn, ToggleButton*) {
            ViewInputTemp* v = self.Get();
            if (!v) return;
            DataManager::SetBool(ViewInputTempText::INPUT_MANUALLY_KEY, a_bOn);
            v->ApplyInputManually(a_bOn);
            if (engine::NativeKeyboardField* field = v->InputField(); field && a_bOn) field->Select();
        });
        // The listener was added after SetOn, so the stored choice is applied here directly rather
        // than through it. This also avoids writing the setting back and selecting the field on
        // opening.
        ApplyInputManually(manual->On());
    }

    int pos = 0;
    if (m_dataCur) {
        SetActive("BtnTrash", true);
        m_dateCheckDateTime = HString::ToAtoDateTime(Field(m_dataCur, "date"));
        // Set, not Hint: the old value counts as entered, so an edit that changes only the time
        // can be saved without typing the temperature again.
        m_temp.Set(AppDataFunc::TempConvertor::Create()
                       .Set(AppDataFunc::ReadingTemp(*m_dataCur, unit), unit)
                       .GetTempStr(unit, false));
        ShowTemp();
        // Position 1 if data_4 is "1" or data_3 holds any text. A row with data_4 "0" and data_3
        // empty gives 0.
        pos = (Field(m_dataCur, "data_4") == "1" || !Field(m_dataCur, "data_3").empty()) ? 1 : 0;
        // Finds the latest episode dated no later than this reading. With episodes of 1 and 5
        // March and a reading of 3 March, the one of 1 March is taken.
        HKeyValueData episodes = model.DataCache.GetWhenFeverListCache(
            "TMP", "date<='" + DiagnosisQuery::StoredDate(m_dateCheckDateTime) + "'",
            "order by date desc limit 0, 1", true);
        m_dataWhenFever = episodes[0];
        const std::optional<DateTime> start = HString::TryParseDateTime(Field(m_dataWhenFever, "data_1"));
        // Without an episode, or with a start that cannot be parsed, the fever is taken to start
        // at the time of measuring.
        m_dateFeverDateTime = m_dataWhenFever && start ? *start : m_dateCheckDateTime;
        // The companion records are tied to the reading by its group_id, so a reading without one
        // has none to load.
        if (IsCompanionMode() && !Field(m_dataCur, "group_id").empty()) {
            const DBFever::Where where("group_id=?", {DBFever::StoredText(Field(m_dataCur, "group_id"))});
            m_dataCurCovid101 =
                model.dbFever->GetCovidRecordDataItems(ChildID(), where, "order by date desc limit 0,1")[0];
            m_dataCurCovid =
                model.dbFever->GetCovidSymptomDataItems(ChildID(), where, "order by date desc limit 0,1")[0];
        }
    } else {
        HKeyValueData readings = model.DataCache.GetFeverListCache("TMP", 24, "order by date desc", true);
        // The newest reading of the day is where the parent starts from, not a value Save records.
        const HKeyValueDataNode::Ptr newest = readings[0];
        m_temp.Hint(newest ? ShortestText(AppDataFunc::ReadingTemp(*newest, unit)) : "0.0");
        ShowTemp();
        HKeyValueData episodes =
            model.DataCache.GetWhenFeverListCache("TMP", 96, "order by date desc limit 0, 1", true);
        // Only an episode whose data_2 is still empty is carried on. Otherwise m_dataWhenFever is
        // left alone and the fever start stays at the time the screen was opened.
        if (const HKeyValueDataNode::Ptr episode = episodes[0]; episode && Field(episode, "data_2").empty()) {
            m_dataWhenFever = episode;
            if (const std::optional<DateTime> start = HString::TryParseDateTime(Field(episode, "data_1")))
                m_dateFeverDateTime = *start;
        }
        SetActive("BtnTrash", false);
        // Falls back to the position SaveTask stored last; a stored number other than 1 becomes 0,
        // so the selector gets just 0 or 1.
        pos = DataManager::GetInt(ViewInputTempText::LAST_PART_KEY, 0) == 1 ? 1 : 0;
    }
    if (engine::Object* part = Marked("ToggleButtonSelPart"))
        if (auto* selector = part->GetComponent<ToggleButtonSelector>()) selector->Select(pos, true);

    const HKeyValueDataNode::Ptr child = model.DataCache.SelBabyData();
    const std::optional<DateTime> birthday = HString::TryParseDateTime(Field(child, "birthday"));
    // Age on the day of measuring, not today: the difference in milliseconds divided by the
    // 86400000 of a day. 864000000 ms gives 10.0 days. An unreadable birthday yields
    // kYoungChildDays itself, which fails the strict comparison below and so hides SL4.
    const double ageDays = birthday ? static_cast<double>(m_dateCheckDateTime.ToLocalMilliseconds() -
                                                          birthday->ToLocalMilliseconds()) /
                                          86400000.0
                                    : kYoungChildDays;
    SetActive("SL4", ageDays < kYoungChildDays);

    // The switch starts from the child's row, not from the reading, also when an old reading is
    // edited.
    if (ToggleButton* convulsion = Toggle("ToggleButtonConvulsion"))
        convulsion->SetOn(HString::ToAtoi(Field(child, "convulsion"), 0) == 1);
    if (engine::Text* label = Texts["TextUnitTemp"])
        label->SetText(Language::GetString(unit == 1 ? "F" : "C"));
    if (engine::Text* done = Texts["TextBtnDone"])
        done->SetText(Language::GetString(m_dataCur ? "edit_device_info" : "input_ok"));

    // Remembers the fever start apart from the shown one. ApplyPicked may pull the shown start
    // back to an earlier measuring time and needs this value to restore it.
    m_dateTimeWhenFeverInit = m_dateFeverDateTime;
    OnInitExt();
    UpdateDateView();
    LoadVaccineMemo();
}

// Swaps the keyboard field and the picker button, of which one is active at a time. It runs on
// opening and again on each change of the switch, so the old listeners are removed first;
// otherwise every switch would add another pair and one edit would be handled several times.
void ViewInputTemp::ApplyInputManually(bool a_bOn) {
    engine::NativeKeyboardField* field = InputField();
    if (field) field->object().SetActive(a_bOn);
    SetActive("BtnInputTemp", !a_bOn);
    if (!field || !a_bOn) return;
    const engine::Ref<ViewInputTemp> self(this);
    // Typing replaces what the field shows: from the first key on the text is the parent's alone.
    field->onBeginEdit().RemoveAllListeners();
    // Only the widget is emptied; m_temp keeps its value, and the shown text moves to the
    // placeholder. That is what lets TakeTyped restore the field if the edit ends without a key.
    field->onBeginEdit().AddListener([self](std::string) {
        ViewInputTemp* v = self.Get();
        engine::NativeKeyboardField* f = v ? v->InputField() : nullptr;
        if (!f) return;
        f->SetPlaceholder(v->m_temp.Shown());
        f->SetText("");
    });
    field->onEndEdit().RemoveAllListeners();
    field->onEndEdit().AddListener([self](std::string a_strTyped) {
        if (ViewInputTemp* v = self.Get()) v->TakeTyped(a_strTyped);
    });
}

// Sorts the end of an edit into three cases: no text restores the display, refused text clears
// m_temp, and valid text is entered in the form ToValidTemp returns.
void ViewInputTemp::TakeTyped(const std::string& a_strTyped) {
    // Left without a key: what was there before stays.
    if (a_strTyped.empty()) {
        ShowTemp();
        return;
    }
    const std::string valid = AppDataFunc::ToValidTemp(a_strTyped);
    if (valid.empty()) {
        // Refused: nothing is recorded until a value is set, and the field keeps what was typed.
        m_temp.Clear();
        // Only the label is refreshed. ShowTemp would also overwrite the field and wipe the text
        // the parent may want to correct.
        if (engine::Text* text = Texts["TextInputTemp"]) text->SetText(m_temp.Shown());
        return;
    }
    SetEntered(valid);
}

// Converts from Celsius to the unit on display before entering the value: 37.5 becomes "99.5" with
// Fahrenheit selected and stays "37.5" with Celsius. The source is kept for SaveTask to pass on
// with the reading.
void ViewInputTemp::SetTemperature(float a_fTemp, const std::string& a_strFrom) {
    const int unit = AppData::current().option.UnitTemp();
    SetEntered(ShortestText(AppDataFunc::TempConvertor::Create().SetC(a_fTemp).Get(unit)));
    m_strInputFrom = a_strFrom;
}

std::string ViewInputTemp::ShortestText(float a_fValue) {
    std::string text = NumberText::Fixed(a_fValue, 1);
    // Drops a trailing ".0": "38.0" becomes "38", while "38.5" stays. The size test keeps the
    // unsigned subtraction from wrapping on shorter text and leaves at least one character.
    if (text.size() > 2 && text.compare(text.size() - 2, 2, ".0") == 0) text.resize(text.size() - 2);
    return text;
}

// The picker, valid typing and device readings all end here, so m_temp and the widgets change
// together.
void ViewInputTemp::SetEntered(const std::string& a_strText) {
    m_temp.Set(a_strText);
    ShowTemp();
}

void ViewInputTemp::ShowTemp() {
    if (engine::Text* text = Texts["TextInputTemp"]) text->SetText(m_temp.Shown());
    if (engine::NativeKeyboardField* field = InputField()) {
        // A hint waits as the placeholder, so that typing never runs on behind it.
        field->SetPlaceholder(m_temp.Shown());
        field->SetText(m_temp.value());
    }
}

std::string ViewInputTemp::TempText() {
    engine::Text* text = Texts["TextInputTemp"];
    return text ? text->text() : "";
}

// Has to be called after a change to either date, since the labels are not bound to the members.
// The companion pages are refreshed in the same go.
void ViewInputTemp::UpdateDateView() {
    if (engine::Text* t = Texts["TextFeverDate"])
        t->SetText(ViewInputTempText::DateText(m_dateFeverDateTime));
    if (engine::Text* t = Texts["TextFeverTime"])
        t->SetText(ViewInputTempText::TimeText(m_dateFeverDateTime));
    if (engine::Text* t = Texts["TextCheckDate"])
        t->SetText(ViewInputTempText::DateText(m_dateCheckDateTime));
    if (engine::Text* t = Texts["TextCheckTime"])
        t->SetText(ViewInputTempText::TimeText(m_dateCheckDateTime));
    OnUpdateViewExt();
}

void ViewInputTemp::LoadVaccineMemo() {
    // Each piece opens a quote that the next one closes, so the order of the appends matters. An
    // edited reading of 10:00 on 5 March searches from 10:00 on 4 March up to its own time; a new
    // reading has no upper limit. In both cases data_1 must be '5', and the newest match wins.
    std::string where = "date>='" + DiagnosisQuery::StoredDate(m_dateCheckDateTime.AddHours(-24));
    if (m_dataCur) where += "' and date<='" + DiagnosisQuery::StoredDate(m_dateCheckDateTime);
    where += "' and data_1='" + std::to_string(5) + "'";
    HKeyValueData memos =
        AppData::current().DataCache.GetMemoListCache("TMP", where, "order by date desc limit 0, 1", true);
    const HKeyValueDataNode::Ptr memo = memos[0];
    ToggleButton* vaccination = Toggle("ToggleButtonVaccination");
    ShowVaccinationButton(memo != nullptr);
    if (!memo) {
        m_dataVaccine = nullptr;
        SetActive("ObjVaccine", false);
        if (vaccination) vaccination->SetOn(false);
        return;
    }
    m_dataVaccine = memo;
    // Outside Korea the switch itself matters: SaveTask deletes the note held in m_dataVaccine if
    // it is off by then. In Korea the note's vaccine names are shown instead.
    if (!IsKorea()) {
        if (vaccination) vaccination->SetOn(true);
        return;
    }
    if (engine::Text* names = Texts["TextVaccine"])
        names->SetText(ViewInputTempText::VaccinationNames(Field(memo, "data_2")));
    SetActive("ObjVaccine", true);
}

void ViewInputTemp::ShowVaccinationButton(bool a_bRecorded) {
    // The button sits where the other rows have their switches, so it reads and looks like one.
    constexpr engine::Color kOnFace{0x2C / 255.f, 0x69 / 255.f, 0xDF / 255.f, 1};
    // Color channels run from 0 to 1, hence the division: 0xE6 is 230, and 230 / 255 is about
    // 0.90.
    constexpr engine::Color kOffFace{0xE6 / 255.f, 0xE6 / 255.f, 0xE6 / 255.f, 1};
    constexpr engine::Color kOnLabel{1, 1, 1, 1};
    constexpr engine::Color kOffLabel{0x33 / 255.f, 0x33 / 255.f, 0x33 / 255.f, 1};
    if (engine::Text* label = Texts["TextInputVaccine"]) {
        label->SetText(Language::GetString(a_bRecorded ? "toggle_on" : "toggle_off"));
        label->SetColor(a_bRecorded ? kOnLabel : kOffLabel);
    }
    if (engine::Button* button = Buttons["BtnInputVaccine"])
        if (auto* face = button->object().GetComponent<engine::Image>())
            face->SetColor(a_bRecorded ? kOnFace : kOffFace);
}

void ViewInputTemp::OnBtnInputVaccine() {
    Navigation* nav = Navigation::current();
    if (!nav) return;
    HParams params;
    params.SetBool("FROM_INPUTTEMP", true);
    // With a note already found, the popup receives it as its item; without one it gets only the
    // date.
    if (m_dataVaccine) params.Set("DataItem", m_dataVaccine);
    params.Set("InputDate", m_dateCheckDateTime);
    const engine::Ref<ViewInputTemp> self(this);
    params.SetCallback<HParams>("Callback", [self](HParams a_answer) {
        ViewInputTemp* v = self.Get();
        if (!v) return;
        if (const bool* deleted = a_answer.TryGet<bool>("DELETED"); deleted && *deleted)
            v->m_dataVaccine = nullptr;
        // Queries again after any answer, so the note, the button and the switch follow what the
        // diary now holds.
        v->LoadVaccineMemo();
    });
    nav->PushPopup("PopupVaccination", std::move(params), true);
}

void ViewInputTemp::OnBtnInputTemp() {
    const engine::Ref<ViewInputTemp> self(this);
    // Opens at the label's text, which may be just the hint. What the picker returns goes through
    // SetEntered and so counts as entered, even if it equals the hint.
    m_colTempItems.Open(TempText(), [self](const std::string& a_strText) {
        if (ViewInputTemp* v = self.Get()) v->SetEntered(a_strText);
    });
}

void ViewInputTemp::OnBtnFeverDate() { PickDate(true, true); }
void ViewInputTemp::OnBtnFeverTime() { PickDate(true, false); }
void ViewInputTemp::OnBtnCheckDate() { PickDate(false, true); }
void ViewInputTemp::OnBtnCheckTime() { PickDate(false, false); }

// The first flag chooses between fever start and measuring time, the second between date and time
// picker. Both travel with the callback so that ApplyPicked knows which value the answer belongs
// to.
void ViewInputTemp::PickDate(bool a_bFever, bool a_bDate) {
    Navigation* nav = Navigation::current();
    if (!nav) return;
    const engine::Ref<ViewInputTemp> self(this);
    auto answer = [self, a_bFever, a_bDate](PopupDatePicker::ResultCode a_code, DateTime a_picked) {
        ViewInputTemp* v = self.Get();
        if (v && a_code == PopupDatePicker::ResultCode::OK) v->ApplyPicked(a_bFever, a_bDate, a_picked);
    };
    nav->PushPopupDatePicker(a_bFever ? m_dateFeverDateTime : m_dateCheckDateTime, answer,
                             a_bDate ? PopupDatePicker::PickerType::DATE : PopupDatePicker::PickerType::TIME,
                             "OK", "Cancel", "", true);
}

void ViewInputTemp::ApplyPicked(bool a_bFever, bool a_bDate, const DateTime& a_dtPicked) {
    // Only a picked date is tested here. A time later today gets through, and CheckValueAndTime
    // refuses it on saving if it is the measuring time.
    if (a_bDate && ViewInputTempText::IsLaterDay(a_dtPicked, HTime::Now())) {
        Alert("over_time");
        return;
    }
    if (a_bFever) {
        m_dateFeverDateTime = a_dtPicked;
        // A start chosen by hand becomes the new value to return to.
        m_dateTimeWhenFeverInit = a_dtPicked;
    } else {
        m_dateCheckDateTime = a_dtPicked;
        // The fever cannot start after this measurement. With a remembered start of 09:00, picking
        // 08:00 moves the start to 08:00; picking 10:00 afterwards brings it back to 09:00,
        // because the minimum is taken against the remembered start and not the shown one.
        m_dateFeverDateTime = std::min(a_dtPicked, m_dateTimeWhenFeverInit);
    }
    UpdateDateView();
}

// Yields 1 only for the second choice; a missing selector or any other index counts as 0.
int ViewInputTemp::MeasurePos() {
    engine::Object* part = Marked("ToggleButtonSelPart");
    auto* selector = part ? part->GetComponent<ToggleButtonSelector>() : nullptr;
    return selector && selector->SelectedIndex() == 1 ? 1 : 0;
}

// Stops at the first failure and shows its alert, so the user sees one message per tap. A hint
// alone is not recordable and ends in the first case.
bool ViewInputTemp::CheckValueAndTime() {
    const int unit = AppData::current().option.UnitTemp();
    const std::optional<float> value = m_temp.Recordable(unit);
    if (!value) {
        Alert("null_fever");
        return false;
    }
    // Asked before the save starts: the save may delete the vaccination note first.
    if (!FeverManager::IsPlausible(*value, unit)) {
        Alert("temp_not_recorded");
        return false;
    }
    if (m_dateCheckDateTime > HTime::Now()) {
        Alert("over_time");
        return false;
    }
    return true;
}

void ViewInputTemp::OnBtnDone() {
    // A second tap while the first save runs would record the reading twice.
    if (m_bSaving || !CheckValueAndTime()) return;
    // Set after the check has passed, so that a refused value leaves the button working for the
    // next try.
    m_bSaving = true;
    StartFrameTask(SaveTask());
}

engine::FrameTask ViewInputTemp::SaveTask() {
    AppData& model = AppData::current();
    const bool fromTimeline = Params.GetString("From").value_or("") == "Timeline";
    if (fromTimeline)
        if (Navigation* nav = Navigation::current()) nav->PopView("ViewTimeline");
    ToggleButton* vaccination = Toggle("ToggleButtonVaccination");
    if (!IsKorea() && vaccination && !vaccination->On() && m_dataVaccine) {
        const int64_t child = ChildID();
        // The child and the note are copied before the wait, because both the selection and
        // m_dataVaccine can change while the deletion runs. If it fails, m_dataVaccine stays and
        // the reading is saved all the same.
        const HKeyValueDataNode::Ptr memo = m_dataVaccine;
        // The reminder goes only with the note it was armed for; a note that stays keeps it.
        if (co_await model.dbFever->DeleteMDDataItemAsync(memo)) {
            if (DataManager::GetString(ViewInputTempText::VACCINATION_ALARM_DATE_KEY +
                                       std::to_string(child)) == Field(memo, "date"))
                AlarmManager::CancelVaccinationAlarm(child);
            m_dataVaccine = nullptr;
        }
    }
    const int pos = MeasurePos();
    // Remembered as the starting position for the next new reading, and stored in companion mode
    // too, as it comes before the branch.
    DataManager::SetInt(ViewInputTempText::LAST_PART_KEY, pos);
    // True means that OnSaveCovid has been started and takes over the save, so this task must not
    // record the reading as well.
    if (OnBtnDoneExt()) co_return;
    RecordReading(m_strInputFrom, ViewInputTempText::GroupID(HTime::Now()));
}

// Hands the entered state to FeverManager. m_dataCur is null for a new reading and otherwise names
// the entry being edited. CheckValueAndTime has asked m_temp for a recordable value before the
// save starts; the 0.0 only covers the empty optional.
void ViewInputTemp::RecordReading(const std::string& a_strInputFrom, const std::string& a_strGroupID) {
    const int unit = AppData::current().option.UnitTemp();
    const float value = m_temp.Recordable(unit).value_or(0.0f);
    const bool fromTimeline = Params.GetString("From").value_or("") == "Timeline";
    bool convulsion = false;
    if (ToggleButton* t = Toggle("ToggleButtonConvulsion")) convulsion = t->On();
    const engine::Ref<ViewInputTemp> self(this);
    FeverManager::current().InputTemp(
        AppDataFunc::TempConvertor::Create().Set(value, unit).Get(unit), MeasurePos(), m_dateFeverDateTime,
        m_dateCheckDateTime, a_strInputFrom, convulsion, m_dataCur,
        // false also answers a saved reading whose assessment failed: the screen closes either way.
        [self, fromTimeline](bool, HKeyValueDataNode::Ptr) {
            ViewInputTemp* v = self.Get();
            if (!v) return;
            // Opened from the timeline, the screen brings that view back; otherwise it tells its
            // opener through the callback. Close comes last and names its own view, so it does not
            // depend on which view is on top.
            if (fromTimeline) {
                if (Navigation* nav = Navigation::current()) nav->PushView("ViewTimeline");
            } else {
                v->ProcCallback(HParams().SetBool("UPDATED", true));
            }
            v->Close();
        },
        a_strGroupID, "", true, true);
}

// Works only on an existing record and starts the deletion only after the question is answered
// with OK.
void ViewInputTemp::OnBtnTrash() {
    Navigation* nav = Navigation::current();
    if (!nav || !m_dataCur) return;
    const engine::Ref<ViewInputTemp> self(this);
    nav->PushPopupAlert(
        Language::GetString("really_delete"),
        [self](Code a_code, const HParams&) {
            ViewInputTemp* v = self.Get();
            if (v && a_code == Code::OK) v->StartFrameTask(v->DeleteTask());
        },
        Language::GetString("warning"), Language::GetString("BTN_YES"), Language::GetString("BTN_NO"));
}

engine::FrameTask ViewInputTemp::DeleteTask() {
    // Read before the wait, so that the reminder check below concerns the child the entry belonged
    // to, even if another is selected meanwhile.
    const int64_t child = ChildID();
    // The diary removes the whole entry: companion records and result share the reading's group.
    const HKeyValueDataNode::Ptr record = m_dataCur;
    if (!co_await AppData::current().dbFever->DeleteMDDataItemAsync(record)) {
        // Still recorded: its re-check reminder stays, and so does the screen.
        engine::Log::Warning("ViewInputTemp: the entry was not deleted");
        Alert("COMMON_ERROR_ALERT_ERROR");
        co_return;
    }
    // Cancels the reminder only if it was armed for this very reading. Deleting the 08:00 reading
    // leaves a reminder stored with the date of the 10:00 one.
    if (DataManager::GetString(ViewInputTempText::FEVER_ALARM_DATE_KEY + std::to_string(child)) ==
        Field(record, "date"))
        AlarmManager::CancelFeverAlarm(child);
    // UPDATED is sent as well, so an opener that looks only for changes also hears of the
    // deletion.
    ProcCallback(HParams().SetBool("DELETED", true).SetBool("UPDATED", true));
    // Closed on any page: a questionnaire page left open would save the deleted entry again.
    Close();
}

void ViewInputTemp::ProcCallback(HParams a_param) {
    // The callback is optional: both a missing parameter and an empty function end quietly.
    const auto* cb = Params.TryGet<HRunnable::FuncT<HParams>>("Callback");
    if (cb && *cb) (*cb)(std::move(a_param));
}

// Stops a check still under way, so that two do not run side by side. The warning button is hidden
// first and returns only if the new check reports a setting that is off.
void ViewInputTemp::StartOptionsCheck() {
    if (IsFrameTaskRunning(m_optionsTask)) StopFrameTask(m_optionsTask);
    SetActive("BtnAlarmWarning", false);
    const engine::Ref<ViewInputTemp> self(this);
    PhoneSettingsCheck::Hooks hooks;
    hooks.read = ViewInputTempText::OptionAnswer;
    hooks.onSettingOff = [self] {
        if (ViewInputTemp* v = self.Get()) v->SetActive("BtnAlarmWarning", true);
    };
    m_optionsTask = StartFrameTask(PhoneSettingsCheck::Run(std::move(hooks)));
}

// Checks again on each return to the app, since the phone's settings can be changed while it is in
// the background.
void ViewInputTemp::OnApplicationPause(bool a_bPaused) {
    if (!a_bPaused && m_bInit) StartOptionsCheck();
}

void ViewInputTemp::OnBtnBack() {
    if (OnBtnBackExt()) Close();
}

bool ViewInputTemp::OnBtnEscape() {
    OnBtnBack();
    return false;
}

void ViewInputTemp::OnBtnMeasureTip() {
    if (Navigation* nav = Navigation::current()) nav->PushView("ViewMeasureTip");
}

void ViewInputTemp::OnBtnReadNFC() {
    if (NFCManager* nfc = NFCManager::current()) nfc->StartNFCRead();
}

void ViewInputTemp::OnBtnAlarmWarning() {
    if (Navigation* nav = Navigation::current()) nav->PushView("ViewSettingAlarm");
}

void ViewInputTemp::OnInitExt() {
    if (IsCompanionMode()) OnInitCovid();
}

void ViewInputTemp::OnUpdateViewExt() {
    if (IsCompanionMode()) OnUpdateViewCovid();
}

// True tells OnBtnBack to close the screen. In companion mode a page above 0 steps back one page
// instead, so from page 2 it takes more than one tap to leave.
bool ViewInputTemp::OnBtnBackExt() {
    if (!IsCompanionMode() || CovidPage() <= 0) return true;
    OnBtnPrevPage();
    return false;
}

bool ViewInputTemp::OnBtnDoneExt() {
    if (!IsCompanionMode()) return false;
    StartFrameTask(OnSaveCovid());
    return true;
}

// Does nothing if the navigation or the view is already gone, so a late callback can call it.
void ViewInputTemp::Close() {
    Navigation* nav = Navigation::current();
    if (HView* view = ViewComponent.Get(); nav && view) nav->PopView(view, true);
}

// A button absent from the layout is skipped, so one list of calls can serve layouts that differ.
void ViewInputTemp::Wire(const char* a_szButton, void (ViewInputTemp::*a_method)()) {
    engine::Button* button = Buttons[a_szButton];
    if (!button) return;
    const engine::Ref<ViewInputTemp> self(this);
    button->onClick().AddListener([self, a_method] {
        if (ViewInputTemp* v = self.Get()) (v->*a_method)();
    });
}

engine::Object* ViewInputTemp::Marked(const std::string& a_strName) {
    if (HDicMark* mark = DicMarks[a_strName]) return &mark->object();
    return nullptr;
}

// Marked objects come first and buttons second; a name found in neither is ignored without a
// message.
void ViewInputTemp::SetActive(const std::string& a_strName, bool a_bActive) {
    if (engine::Object* o = Marked(a_strName)) {
        o->SetActive(a_bActive);
    } else if (engine::Button* button = Buttons[a_strName]) {
        button->object().SetActive(a_bActive);
    }
}

engine::NativeKeyboardField* ViewInputTemp::InputField() {
    engine::Object* o = Marked("InputFieldTemp");
    return o ? o->GetComponent<engine::NativeKeyboardField>() : nullptr;
}

ToggleButton* ViewInputTemp::Toggle(const std::string& a_strName) { return ToggleButtons[a_strName]; }

void ViewInputTemp::OnDestroy() {
    // Ends the delivery of readings before the base class tears down.
    m_registration.Reset();
    PublishedScript::OnDestroy();
}

VESKO_COMPONENT(ViewInputTemp, .Base<HDicObject>()
                                   .Field("ViewComponent", &ViewInputTemp::ViewComponent)
                                   .Method("OnInit", &ViewInputTemp::OnInit)
                                   .Method("OnBtnEscape", &ViewInputTemp::OnBtnEscape)
                                   .Method("OnBtnBack", &ViewInputTemp::OnBtnBack)
                                   .Method("OnBtnDone", &ViewInputTemp::OnBtnDone)
                                   .Method("OnBtnTrash", &ViewInputTemp::OnBtnTrash)
                                   .Method("OnBtnInputTemp", &ViewInputTemp::OnBtnInputTemp));

}  // namespace vesko
