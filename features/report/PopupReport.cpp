/*
 * Creates or edits a report made of a title and a first and last day, and stores it in the fever
 * database. OnInit decides between the two modes by whether a record came in, and m_dataCur
 * carries that choice through the rest of the code. The date buttons change the two dates,
 * OnBtnMake checks them together with the title, and SaveAsync writes the report first and then,
 * for a new one, the end of the fever episode it covers. The saving coroutine and the date picker
 * outlast the call that starts them, so both reach the popup through a reference that can turn up
 * empty.
 */
#include "features/report/PopupReport.h"

#include <optional>
#include <utility>
#include <vector>

#include "app/core/diary/DBFever.h"
#include "app/core/diary/DiagnosisQuery.h"
#include "app/core/model/AppData.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/dispatch/HProcManager.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/popups/ClosePopup.h"
#include "framework/ui/popups/PopupBag.h"
#include "framework/ui/popups/PopupScript.h"
#include "platform/engine/Log.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/Text.h"

namespace vesko {

namespace {

// The first ten characters of the date's text form. The labels and the stored data_1 and data_2
// both use it, so the day shown is the day saved.
std::string DayText(const DateTime& a_dt) { return HString::ToDateTimeToA(a_dt).substr(0, 10); }
// Drops the time of day, so that two moments of one day compare as equal.
DateTime DayOf(const DateTime& a_dt) { return DateTime(a_dt.Year(), a_dt.Month(), a_dt.Day()); }

// A stored day as its midnight; now (logged) when it does not read.
DateTime StoredDay(const HKeyValueDataNode& a_report, const char* a_szKey, const DateTime& a_dtNow) {
    const std::string& text = DiagnosisQuery::Member(a_report, a_szKey);
    if (const std::optional<DateTime> day = HString::TryParseDateTime(text)) return DayOf(*day);
    engine::Log::Warning("PopupReport: the report's " + std::string(a_szKey) + " \"" + text +
                         "\" is no day; now is taken");
    return a_dtNow;
}

}  // namespace

void PopupReport::OnInit() {
    TakeBag();
    InitDicObject();
    if (const Callback* cb = popup_bag::Read<Callback>(Params, "Callback", "PopupReport")) m_cb = *cb;
    if (const auto* item = popup_bag::Read<HKeyValueDataNode::Ptr>(Params, "DataItem", "PopupReport"))
        m_dataCur = *item;
    m_textStartDate = Texts["TextStartDate"];
    m_textEndDate = Texts["TextEndDate"];
    popup_script::Wire(*this, "BtnClose", &PopupReport::OnBtnClose);
    popup_script::Wire(*this, "BtnCancel", &PopupReport::OnBtnClose);
    popup_script::Wire(*this, "BtnStartDate", &PopupReport::OnBtnStartDate);
    popup_script::Wire(*this, "BtnEndDate", &PopupReport::OnBtnEndDate);
    popup_script::Wire(*this, "BtnMake", &PopupReport::OnBtnMake);

    // One reading of the clock serves both dates and the episode search, so an untouched new
    // report starts and ends at the same moment and passes the order check.
    const DateTime now = HTime::Now();
    m_dateStartDate = m_dateEndDate = now;
    if (m_dataCur) {
        if (engine::InputField* title = InputFields["InputFieldTitle"])
            title->SetText(DiagnosisQuery::Member(*m_dataCur, "data_3"));
        m_dateStartDate = StoredDay(*m_dataCur, "data_1", now);
        m_dateEndDate = StoredDay(*m_dataCur, "data_2", now);
    } else {
        AppDataCache& cache = AppData::current().DataCache;
        // Counts back kEpisodeDays from now: a popup opened on the 10th looks for episodes dated
        // from the 6th on. The newest comes first and only that one is read.
        const DateTime since = now.AddDays(-kEpisodeDays);
        HKeyValueData& episodes =
            cache.GetWhenFeverListCache("TMP", "date>='" + DiagnosisQuery::StoredDate(since) + "'",
                                        "order by date desc limit 0, 1", true);
        m_dataWhenFever = episodes.Count() > 0 ? episodes[0] : nullptr;
        // Only an episode with an empty data_2, one still open, moves the start date. A closed one
        // stays in m_dataWhenFever all the same, which is why ClosesEpisode tests data_2 again.
        if (m_dataWhenFever && DiagnosisQuery::Member(*m_dataWhenFever, "data_2").empty())
            if (const auto began =
                    HString::TryParseDateTime(DiagnosisQuery::Member(*m_dataWhenFever, "data_1")))
                m_dateStartDate = *began;
    }
    if (engine::Text* make = Texts["TextBtnMake"])
        make->SetText(Language::GetString(m_dataCur ? "edit_report" : "create_report"));
    UpdateView();
}

bool PopupReport::OnBtnEscape() {
    OnBtnClose();
    return false;
}

void PopupReport::UpdateView() {
    if (m_textStartDate) m_textStartDate->SetText(DayText(m_dateStartDate));
    if (m_textEndDate) m_textEndDate->SetText(DayText(m_dateEndDate));
}

void PopupReport::OnBtnClose() { ClosePopup(ViewComponent.Get()); }
void PopupReport::OnBtnStartDate() { Pick(true); }
void PopupReport::OnBtnEndDate() { Pick(false); }

void PopupReport::Alert(const char* a_szKey) {
    if (Navigation* nav = Navigation::current())
        nav->PushPopupAlert(Language::GetString(a_szKey), {}, "", Language::GetString("BTN_OK"));
}

void PopupReport::Pick(bool a_bStart) {
    Navigation* nav = Navigation::current();
    if (!nav) return;
    // The picker answers later, when the popup may be gone; this reference then gives null, where
    // a captured this would dangle.
    const engine::Ref<PopupReport> self(this);
    nav->PushPopupDatePicker(
        a_bStart ? m_dateStartDate : m_dateEndDate,
        [self, a_bStart](PopupDatePicker::ResultCode a_code, DateTime a_dtPicked) {
            PopupReport* p = self.Get();
            if (!p || a_code != PopupDatePicker::ResultCode::OK) return;
            // A date after the present moment is refused and the old one stays. Start and end are
            // not compared here but in Check, so the user may change them in either order, even if
            // the period is the wrong way round in between.
            if (a_dtPicked > HTime::Now()) {
                Alert("over_time");
                return;
            }
            (a_bStart ? p->m_dateStartDate : p->m_dateEndDate) = a_dtPicked;
            p->UpdateView();
        },
        PopupDatePicker::PickerType::DATE, "OK", "Cancel", "", true);
}

std::string PopupReport::Title() const {
    const engine::InputField* title = InputFields["InputFieldTitle"];
    return title ? title->text() : "";
}

// The tests run from title to dates to order, and the caller shows just the one alert for the key
// returned.
std::string PopupReport::Check(const DateTime& a_dtNow) const {
    if (Title().empty()) return "null_title";
    // Even the present moment itself is refused. The dates of a new report still pass, because
    // they were taken when the popup opened and a_dtNow is read at the tap on the button.
    if (m_dateStartDate >= a_dtNow) return "over_time";
    if (m_dateEndDate >= a_dtNow) return "over_time";
    // Only the days are stored, so a start later in the day than the end's time of day is the same day.
    if (DayOf(m_dateStartDate) > DayOf(m_dateEndDate)) return "msg_check_date";
    return "";
}

// Editing a report leaves episodes alone, since OnInit looks for one only when there is no record.
bool PopupReport::ClosesEpisode() const {
    if (m_dataCur || !m_dataWhenFever) return false;
    if (!DiagnosisQuery::Member(*m_dataWhenFever, "data_2").empty()) return false;
    const auto began = HString::TryParseDateTime(DiagnosisQuery::Member(*m_dataWhenFever, "data_1"));
    // Unlike the order test in Check, this one counts the time of day: an episode begun at 14:00
    // is closed by an end value of 16:00 that day, but not by one of 09:00. A start that cannot be
    // read closes nothing.
    return began && m_dateEndDate >= *began;
}

void PopupReport::OnBtnMake() {
    // m_bBusy stands for a save still running, m_bAnswered for one that has succeeded; either
    // makes a further tap do nothing, so one popup does not store the report twice.
    if (m_bBusy || m_bAnswered) return;
    const std::string failed = Check(HTime::Now());
    if (!failed.empty()) {
        Alert(failed.c_str());
        return;
    }
    engine::Spawn(SaveAsync());
}

engine::Task<void> PopupReport::SaveAsync() {
    const std::shared_ptr<DBFever> db = AppData::current().dbFever;
    if (!db) co_return;
    const engine::Ref<PopupReport> self(this);
    m_bBusy = true;
    HKeyValueDataNode::Ptr record = m_dataCur ? m_dataCur : db->NewMDDataItem(5);
    // An edited record is the list's own node: what it held comes back when the save fails.
    std::vector<std::pair<std::string, std::string>> before;
    // last_update_de is remembered along with the three fields set below, although this method
    // does not write it itself.
    for (const char* key : {"data_1", "data_2", "data_3", "last_update_de"})
        if (const HKeyValueDataNode* f = record->FindChild(key)) before.emplace_back(key, f->Value());
    record->SetChild("data_3", Title());
    record->SetChild("data_1", DayText(m_dateStartDate));
    record->SetChild("data_2", DayText(m_dateEndDate));
    // The decision, the episode and its end text are all taken before the first wait, so a date
    // changed while the save runs cannot alter them. The episode's end keeps the time of day,
    // whereas the report stores only the day.
    const bool closeEpisode = ClosesEpisode();
    HKeyValueDataNode::Ptr episode = m_dataWhenFever;
    const std::string episodeEnd = HString::ToDateTimeToA(m_dateEndDate);

    const bool saved = co_await db->UpdateMDDataItemAsync(record);
    // The popup can disappear during the wait, so it is fetched anew before a member is touched;
    // the same holds after the second wait.
    PopupReport* p = self.Get();
    if (!p) co_return;
    if (!saved) {
        for (const auto& [key, value] : before) record->SetChild(key, value);
        // Clearing the flag lets the user try again: the popup stays open with the title and dates
        // as entered.
        p->m_bBusy = false;
        Alert("COMMON_ERROR_ALERT_ERROR");
        co_return;
    }
    // The episode comes second, so a report that could not be saved leaves it open. If closing it
    // fails, that is only logged, because the report is already stored and the answer is still
    // due.
    if (closeEpisode && episode) {
        episode->SetChild("data_2", episodeEnd);
        const bool closed = co_await db->UpdateMDDataItemAsync(episode);
        if (!closed)
            engine::Log::Error("PopupReport: the fever episode " + episode->Key() + " could not be closed");
        p = self.Get();
        if (!p) co_return;
    }
    p->m_bBusy = false;
    // A local copy, so that the answer does not depend on a member of a popup that is about to
    // close.
    Callback cb = p->m_cb;
    popup_script::AnswerOnce(*p, p->m_bAnswered, [&cb] {
        if (cb) cb(HParams::Create().SetBool("UPDATED", true));
    });
    // Holds the record alone and not the popup, which is closed by then.
    HProcManager::RunNextFrameOnMainThread([record] {
        if (Navigation* nav = Navigation::current())
            nav->PushView("ViewReportDetail", HParams::Create().SetObject("DataItem", record));
    });
}

VESKO_COMPONENT(PopupReport, .Base<HDicObject>()
                                 .Field("ViewComponent", &PopupReport::ViewComponent)
                                 .Method("OnInit", &PopupReport::OnInit)
                                 .Method("OnBtnEscape", &PopupReport::OnBtnEscape)
                                 .Method("OnBtnClose", &PopupReport::OnBtnClose)
                                 .Method("OnBtnStartDate", &PopupReport::OnBtnStartDate)
                                 .Method("OnBtnEndDate", &PopupReport::OnBtnEndDate)
                                 .Method("OnBtnMake", &PopupReport::OnBtnMake));

}  // namespace vesko
