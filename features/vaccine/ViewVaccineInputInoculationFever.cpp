/*
 * Screen for entering or editing one temperature reading, with two moments beside it: when it was
 * measured and when the fever began. OnInit has m_editor read the row to edit, and Prefill fills
 * the widgets from that row or, for a new entry, from hints and a still open episode. Typed and
 * received temperatures meet in SetEntered, picked dates and times in ApplyPicked, and both then
 * refresh the labels. Callbacks hold an engine::Ref to the view and do nothing once it is gone.
 * Close and CloseOnly share m_bClosed, so the view is left once.
 */
#include "features/vaccine/ViewVaccineInputInoculationFever.h"

#include <optional>
#include <utility>

#include "app/core/diary/DiagnosisQuery.h"
#include "app/core/model/AppData.h"
#include "app/core/model/AppDataFunc.h"
#include "app/core/settings/DataManager.h"
#include "app/device/native/AlarmManager.h"
#include "features/fever/MainScreenHook.h"
#include "features/fever/NoteText.h"
#include "features/fever/PhoneSettingsCheck.h"
#include "features/fever/ViewInputTempText.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/dispatch/HProcManager.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/pickers/PopupDatePicker.h"
#include "framework/ui/popups/PopupAlert2.h"
#include "framework/ui/widgets/HDicMark.h"
#include "framework/ui/widgets/ToggleButtonSelector.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"

namespace vesko {

namespace {

std::string Text(std::string_view a_strKey) { return Language::GetString(a_strKey); }

// A null row reads as an empty string, so Prefill can ask for the start of an episode it did not
// find. The static gives the returned reference something that outlives the call.
const std::string& Field(const HKeyValueDataNode::Ptr& a_row, const char* a_szKey) {
    static const std::string empty;
    return a_row ? DiagnosisQuery::Member(*a_row, a_szKey) : empty;
}

// Folds the option to two values: 1 stays 1 and is labelled "F", anything else becomes 0 and is
// labelled "C".
int Unit() { return AppData::current().option.UnitTemp() == 1 ? 1 : 0; }

// "No child yet" on the next dispatcher pass, over whatever the close leaves on top; yes opens the main
// screen's add-child entry a tenth of a second later.
void OfferAddChild() {
    HProcManager::RunNextFrameOnMainThread([] {
        Navigation* nav = Navigation::current();
        if (!nav) return;
        nav->PushPopupAlert2(
            Text("non_baby"),
            [](PopupAlert2::ResultCode a_code, const HParams&) {
                if (a_code != PopupAlert2::ResultCode::OK) return;
                HProcManager::RunOnMainThread([] { MainScreenHook::OpenAddChild(); }, 0.1);
            },
            "", Text("yes"), Text("no"));
    });
}

}  // namespace

void ViewVaccineInputInoculationFever::Awake() {
    PublishedScript::Awake();
    // From creation on, so that a reading arriving before the first frame is not lost.
    const engine::Ref<ViewVaccineInputInoculationFever> self(this);
    // Kept in a member so that the receiver stays registered until OnDestroy resets it. The
    // callback goes through the Ref, not a raw pointer.
    m_registration =
        NFCReceivers::RegisterVaccineInputFever([self](float a_fTemp, const std::string& a_strFrom) {
            if (ViewVaccineInputInoculationFever* v = self.Get()) v->SetTemperature(a_fTemp, a_strFrom);
        });
}

void ViewVaccineInputInoculationFever::OnInit() {
    TakeBag();
    // Without a child the view leaves before m_editor has been read, hence CloseOnly and not
    // Close. m_bInit stays false on this path, so a later resume starts no settings check.
    if (AppData::current().DataCache.BabyList().Count() == 0) {
        CloseOnly();
        OfferAddChild();
        return;
    }
    InitDicObject();
    InitToggleButtons();
    const engine::Ref<ViewVaccineInputInoculationFever> self(this);
    // A button missing from the layout is skipped. The raw this serves only the lookup during this
    // call; the listener keeps just the Ref and the method pointer.
    auto wire = [this, self](const char* a_szButton, void (ViewVaccineInputInoculationFever::*a_method)()) {
        engine::Button* button = Buttons[a_szButton];
        if (!button) return;
        button->onClick().AddListener([self, a_method] {
            if (ViewVaccineInputInoculationFever* v = self.Get()) (v->*a_method)();
        });
    };
    wire("BtnBack", &ViewVaccineInputInoculationFever::OnBtnBack);
    wire("BtnInputTemp", &ViewVaccineInputInoculationFever::OnBtnInputTemp);
    wire("BtnReadNFC", &ViewVaccineInputInoculationFever::OnBtnReadNFC);
    wire("BtnDone", &ViewVaccineInputInoculationFever::OnBtnDone);
    wire("BtnThermometer", &ViewVaccineInputInoculationFever::OnBtnThermometer);
    wire("BtnTrash", &ViewVaccineInputInoculationFever::OnBtnTrash);
    wire("BtnFeverDate", &ViewVaccineInputInoculationFever::OnBtnFeverDate);
    wire("BtnFeverTime", &ViewVaccineInputInoculationFever::OnBtnFeverTime);
    wire("BtnCheckDate", &ViewVaccineInputInoculationFever::OnBtnCheckDate);
    wire("BtnCheckTime", &ViewVaccineInputInoculationFever::OnBtnCheckTime);

    // Both moments start from a single Now, so they are exactly equal until Prefill or a pick
    // changes one. They must be set before Prefill, which overwrites them only where it finds a
    // stored date that parses.
    m_dateFeverDateTime = HTime::Now();
    m_dateCheckDateTime = m_dateFeverDateTime;
    m_editor.Read(Params, "ViewVaccineInputInoculationFever");
    // Null here means a new entry; Prefill and OnBtnTrash branch on it.
    m_dataCur = m_editor.DataItem();
    ScrollAutoEnable();
    Prefill();
    StartOptionsCheck();
    // Set last, so that a resume can restart the settings check only after the whole setup has
    // run.
    m_bInit = true;
}

// Fills the screen in one of two modes. With a row, its own temperature and date are loaded and
// the trash button is shown; without one, the temperature is only hinted and the fever start comes
// from an open episode, if there is one. The measuring part, unit label and date labels are common
// to both.
void ViewVaccineInputInoculationFever::Prefill() {
    AppData& model = AppData::current();
    const int unit = Unit();
    if (m_dataCur) {
        SetActive("BtnTrash", true);
        if (const std::optional<DateTime> date = HString::TryParseDateTime(Field(m_dataCur, "date")))
            m_dateCheckDateTime = *date;
        else
            engine::Log::Warning("ViewVaccineInputInoculationFever: the reading has no date; now is taken");
        // The same unit goes into reading, converting and formatting, so the text agrees with the
        // unit label set at the end.
        m_temp.Set(AppDataFunc::TempConvertor::Create()
                       .Set(AppDataFunc::ReadingTemp(*m_dataCur, unit), unit)
                       .GetTempStr(unit, false));
        ShowTemp();
        // Takes the newest episode dated no later than the reading. With episodes on the 1st, 5th
        // and 9th, a reading of the 6th gets the one of the 5th. This must follow the parsing of
        // the reading's date, which is the limit of the query. Unlike for a new entry, data_2 is
        // not tested, so a finished episode can match too.
        HKeyValueData episodes = model.DataCache.GetWhenFeverListCache(
            "TMP", "date<='" + DiagnosisQuery::StoredDate(m_dateCheckDateTime) + "'",
            "order by date desc limit 0, 1", true);
        m_dataWhenFever = episodes[0];
        const std::optional<DateTime> start = HString::TryParseDateTime(Field(m_dataWhenFever, "data_1"));
        // With no episode, or a data_1 that does not parse, the fever is taken to start at the
        // reading itself.
        m_dateFeverDateTime = start ? *start : m_dateCheckDateTime;
        if (engine::Text* done = Texts["TextBtnDone"])
            done->SetText(Text("VIEW_INPUT_INOCULATION_FEVER_TEXT02"));
    } else {
        SetActive("BtnTrash", false);
        // The value waits empty under its hint; the newest reading of the day is only where the wheels
        // start, never a value Save records.
        HKeyValueData readings = model.DataCache.GetFeverListCache("TMP", 24, "order by date desc", true);
        const HKeyValueDataNode::Ptr newest = readings[0];
        m_temp.Hint(newest ? AppDataFunc::TempConvertor::Create()
                                 .Set(AppDataFunc::ReadingTemp(*newest, unit), unit)
                                 .GetTempStr(unit, false)
                           : "");
        ShowTemp();
        HKeyValueData episodes = model.DataCache.GetWhenFeverListCache(
            "TMP", HTime::Now().AddHours(-kOpenEpisodeHours), "order by date desc limit 0, 1", true);
        // Only the newest episode inside the window counts, and only while its data_2 is empty. If
        // that one is filled, no older episode is tried: m_dataWhenFever is left alone and the
        // fever start stays at the time OnInit took.
        if (const HKeyValueDataNode::Ptr episode = episodes[0]; episode && Field(episode, "data_2").empty()) {
            m_dataWhenFever = episode;
            if (const std::optional<DateTime> start = HString::TryParseDateTime(Field(episode, "data_1")))
                m_dateFeverDateTime = *start;
        }
        if (engine::Text* done = Texts["TextBtnDone"])
            done->SetText(Text("VIEW_INPUT_INOCULATION_FEVER_TEXT01"));
    }
    // The last part is remembered under a key of ViewInputTempText. Only a stored 1 selects the
    // second button; 0, a missing value or anything else selects the first.
    const int pos = DataManager::GetInt(ViewInputTempText::LAST_PART_KEY, 0) == 1 ? 1 : 0;
    if (HDicMark* part = DicMarks["ToggleButtonSelPart"])
        if (ToggleButtonSelector* selector = part->toggleButtonSelector()) selector->Select(pos, true);
    if (engine::Text* label = Texts["TextUnitTemp"]) label->SetText(Text(unit == 1 ? "F" : "C"));
    // Comes after both branches, since either may have moved the two moments.
    UpdateDateView();
}

void ViewVaccineInputInoculationFever::SetTemperature(float a_fTemp, const std::string& a_strFrom) {
    SetEntered(AppDataFunc::TempConvertor::Create().SetC(a_fTemp).GetTempStr(Unit(), false));
    m_strInputFrom = a_strFrom;
}

// Common end of typed and received values. The text must already be in the displayed unit, as
// nothing is converted here.
void ViewVaccineInputInoculationFever::SetEntered(const std::string& a_strText) {
    m_temp.Set(a_strText);
    ShowTemp();
}

void ViewVaccineInputInoculationFever::ShowTemp() {
    if (engine::Text* text = Texts["TextInputTemp"]) text->SetText(m_temp.value());
    // The hint label gives way as soon as a value is set, so a suggested temperature is not
    // mistaken for an entered one.
    if (engine::Text* hint = Texts["TextInputTempHint"]) hint->object().SetActive(!m_temp.IsSet());
}

// Reads the text back from the label, not from m_temp, so it follows the last ShowTemp. A missing
// label gives an empty string.
std::string ViewVaccineInputInoculationFever::TempText() {
    engine::Text* text = Texts["TextInputTemp"];
    return text ? text->text() : "";
}

// Returns only 0 or 1, the same range Prefill selects from. A missing widget or any selection
// other than index 1 counts as 0.
int ViewVaccineInputInoculationFever::MeasurePos() {
    HDicMark* part = DicMarks["ToggleButtonSelPart"];
    ToggleButtonSelector* selector = part ? part->toggleButtonSelector() : nullptr;
    return selector && selector->SelectedIndex() == 1 ? 1 : 0;
}

void ViewVaccineInputInoculationFever::UpdateDateView() {
    if (engine::Text* t = Texts["TextFeverDate"]) t->SetText(NoteText::DateText(m_dateFeverDateTime));
    if (engine::Text* t = Texts["TextFeverTime"]) t->SetText(NoteText::TimeText(m_dateFeverDateTime));
    if (engine::Text* t = Texts["TextCheckDate"]) t->SetText(NoteText::DateText(m_dateCheckDateTime));
    if (engine::Text* t = Texts["TextCheckTime"]) t->SetText(NoteText::TimeText(m_dateCheckDateTime));
}

void ViewVaccineInputInoculationFever::OnBtnInputTemp() {
    const engine::Ref<ViewVaccineInputInoculationFever> self(this);
    // Opening the wheels leaves m_temp as it is; a shown suggestion becomes the value only when
    // the callback delivers a text.
    m_colTempItems.Open(m_temp.Shown(), [self](const std::string& a_strText) {
        if (ViewVaccineInputInoculationFever* v = self.Get()) v->SetEntered(a_strText);
    });
}

// No callback is passed to the guide view: a reading comes in through the receiver registered in
// Awake.
void ViewVaccineInputInoculationFever::OnBtnReadNFC() {
    if (Navigation* nav = Navigation::current()) nav->PushView("ViewGuideNFC");
}

void ViewVaccineInputInoculationFever::OnBtnThermometer() {
    if (Navigation* nav = Navigation::current()) nav->PushView("ViewVaccineReaction");
}

// The first flag picks the fever start (true) or the measurement (false), the second the date
// wheel (true) or the time wheel (false).
void ViewVaccineInputInoculationFever::OnBtnFeverDate() { PickDate(true, true); }
void ViewVaccineInputInoculationFever::OnBtnFeverTime() { PickDate(true, false); }
void ViewVaccineInputInoculationFever::OnBtnCheckDate() { PickDate(false, true); }
void ViewVaccineInputInoculationFever::OnBtnCheckTime() { PickDate(false, false); }

// The full moment goes in for both picker types, and ApplyPicked stores the result whole. A time
// pick therefore depends on the picker handing back the day it was given.
void ViewVaccineInputInoculationFever::PickDate(bool a_bFever, bool a_bDate) {
    Navigation* nav = Navigation::current();
    if (!nav) return;
    const engine::Ref<ViewVaccineInputInoculationFever> self(this);
    nav->PushPopupDatePicker(
        a_bFever ? m_dateFeverDateTime : m_dateCheckDateTime,
        [self, a_bFever, a_bDate](PopupDatePicker::ResultCode a_code, DateTime a_picked) {
            ViewVaccineInputInoculationFever* v = self.Get();
            if (v && a_code == PopupDatePicker::ResultCode::OK) v->ApplyPicked(a_bFever, a_bDate, a_picked);
        },
        a_bDate ? PopupDatePicker::PickerType::DATE : PopupDatePicker::PickerType::TIME, "OK", "Cancel", "",
        true);
}

void ViewVaccineInputInoculationFever::ApplyPicked(bool a_bFever, bool a_bDate, const DateTime& a_dtPicked) {
    // A refused date returns before any assignment, so both moments and their labels keep their
    // former values.
    if (a_bDate && a_dtPicked > HTime::Now()) {
        DiaryEditor::Refuse("over_time");
        return;
    }
    if (a_bFever) {
        m_dateFeverDateTime = a_dtPicked;
    } else {
        m_dateCheckDateTime = a_dtPicked;
        // Moving the measurement before the fever start pulls the start back with it. With a start
        // of 09:00, changing the measurement from 10:00 to 08:00 sets both to 08:00.
        if (m_dateCheckDateTime < m_dateFeverDateTime) m_dateFeverDateTime = m_dateCheckDateTime;
    }
    UpdateDateView();
}

void ViewVaccineInputInoculationFever::OnBtnTrash() {
    if (!m_dataCur) return;
    const engine::Ref<ViewVaccineInputInoculationFever> self(this);
    DiaryEditor::ConfirmDelete(engine::Ref<engine::Component>(this), [self] {
        if (ViewVaccineInputInoculationFever* v = self.Get()) engine::Spawn(v->DeleteAsync());
    });
}

engine::Task<void> ViewVaccineInputInoculationFever::DeleteAsync() {
    // When the editor declines to begin, nothing is touched, the alarm included.
    if (!m_editor.BeginSave(false)) co_return;
    const int64_t child = AppData::current().DataCache.SelBabyID();
    // The alarm date is stored per child, the child's ID being appended to the key. The alarm is
    // cancelled only if that text equals this reading's date exactly, so deleting another reading
    // leaves it running.
    if (DataManager::GetString(ViewInputTempText::FEVER_ALARM_DATE_KEY + std::to_string(child)) ==
        Field(m_dataCur, "date"))
        AlarmManager::CancelFeverAlarm(child);
    const engine::Ref<ViewVaccineInputInoculationFever> self(this);
    const bool deleted = co_await m_editor.DeleteAsync(m_dataCur, engine::Ref<engine::Component>(this));
    // The view may have been destroyed during the await, so it is fetched again from the Ref and
    // members are reached through v from here on.
    ViewVaccineInputInoculationFever* v = self.Get();
    if (!deleted || !v) co_return;
    // The answer is set before Close, which hands the view over to m_editor.Close.
    v->m_editor.AnswerUpdated();
    v->Close();
}

// Stops a check still in progress before starting the next, so repeated resumes do not stack them
// up.
void ViewVaccineInputInoculationFever::StartOptionsCheck() {
    if (IsFrameTaskRunning(m_optionsTask)) StopFrameTask(m_optionsTask);
    m_optionsTask = StartFrameTask(PhoneSettingsCheck::Run({}));
}

void ViewVaccineInputInoculationFever::OnApplicationPause(bool a_bPaused) {
    // Acts on resume only, and not before OnInit has finished.
    if (!a_bPaused && m_bInit) StartOptionsCheck();
}

void ViewVaccineInputInoculationFever::OnBtnBack() { Close(); }

void ViewVaccineInputInoculationFever::Close() {
    // The flag is shared with CloseOnly: whichever runs first wins, and a second back press or a
    // close after deletion does nothing.
    if (m_bClosed) return;
    m_bClosed = true;
    m_editor.Close(ViewComponent.Get());
}

// Pops the view directly, without m_editor, for the exit OnInit takes before the editor is read.
void ViewVaccineInputInoculationFever::CloseOnly() {
    if (m_bClosed) return;
    m_bClosed = true;
    Navigation* nav = Navigation::current();
    if (HView* view = ViewComponent.Get(); nav && view) nav->PopView(view);
}

// A mark takes precedence over a button of the same name; a name found in neither is ignored.
void ViewVaccineInputInoculationFever::SetActive(const char* a_szName, bool a_bActive) {
    engine::Object* o = nullptr;
    if (HDicMark* mark = DicMarks[a_szName])
        o = &mark->object();
    else if (engine::Button* b = Buttons[a_szName])
        o = &b->object();
    if (o) o->SetActive(a_bActive);
}

void ViewVaccineInputInoculationFever::OnDestroy() {
    // Released before the base class is torn down, so the receiver does not stay registered for a
    // view being destroyed.
    m_registration.Reset();
    PublishedScript::OnDestroy();
}

VESKO_COMPONENT(ViewVaccineInputInoculationFever,
                .Base<HDicObject>()
                    .Field("ViewComponent", &ViewVaccineInputInoculationFever::ViewComponent)
                    .Method("OnInit", &ViewVaccineInputInoculationFever::OnInit)
                    .Method("OnBtnEscape", &ViewVaccineInputInoculationFever::OnBtnEscape)
                    .Method("OnBtnBack", &ViewVaccineInputInoculationFever::OnBtnBack)
                    .Method("OnBtnDone", &ViewVaccineInputInoculationFever::OnBtnDone)
                    .Method("OnBtnTrash", &ViewVaccineInputInoculationFever::OnBtnTrash)
                    .Method("OnBtnInputTemp", &ViewVaccineInputInoculationFever::OnBtnInputTemp)
                    .Method("OnBtnReadNFC", &ViewVaccineInputInoculationFever::OnBtnReadNFC)
                    .Method("OnBtnThermometer", &ViewVaccineInputInoculationFever::OnBtnThermometer));

}  // namespace vesko
