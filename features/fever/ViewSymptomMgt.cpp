/*
 * Drives the hub screen for the notes: OnInit wires the buttons, fills the view and schedules the
 * tutorial, and UpdateView decides from the fever list cache whether the episode line and the
 * report button show. The note buttons share PushNotePopup, whose callback needs no screen object
 * because a saved note moves on to the timeline. The report button asks for confirmation first and
 * then opens a popup whose callback comes back to UpdateView. Callbacks that do need the screen
 * hold a Ref and test Get() when they run, since they run after the method that created them has
 * returned.
 */
#include "features/fever/ViewSymptomMgt.h"

#include "app/core/diary/DiagnosisQuery.h"
#include "app/core/model/AppData.h"
#include "app/core/settings/DataManager.h"
#include "app/device/push/FirebaseManager.h"
#include "features/fever/NoteText.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/dispatch/HProcManager.h"
#include "framework/core/dispatch/HRunnable.h"
#include "framework/core/text/Language.h"
#include "framework/core/text/Locale.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/popups/ClosePopup.h"
#include "framework/ui/widgets/HDicMark.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"

namespace vesko {

namespace {

// A null from TryGet counts as false, so an answer without the flag changes nothing for either
// caller.
bool Updated(const HParams& a_result) {
    const bool* updated = a_result.TryGet<bool>("UPDATED");
    return updated && *updated;
}

}  // namespace

void ViewSymptomMgt::OnInit() {
    TakeBag();
    InitDicObject();
    FirebaseManager::LogEvent("P_SymptomMemo");
    const engine::Ref<ViewSymptomMgt> self(this);
    // The listener copies self and a_fn, so it does not depend on the locals of OnInit once that
    // has returned. A button name with no entry in Buttons is skipped.
    const auto bind = [&](const char* a_szName, void (ViewSymptomMgt::*a_fn)()) {
        if (engine::Button* button = Buttons[a_szName])
            button->onClick().AddListener([self, a_fn] {
                if (ViewSymptomMgt* v = self.Get()) (v->*a_fn)();
            });
    };
    bind("BtnBack", &ViewSymptomMgt::OnBtnBack);
    bind("BtnTimeline", &ViewSymptomMgt::OnBtnTimeline);
    bind("BtnToday", &ViewSymptomMgt::OnBtnToday);
    bind("BtnSymptom", &ViewSymptomMgt::OnBtnSymptom);
    bind("BtnVaccine", &ViewSymptomMgt::OnBtnVaccine);
    bind("BtnHospital", &ViewSymptomMgt::OnBtnHospital);
    bind("BtnReport", &ViewSymptomMgt::OnBtnReport);
    // Just the visibility depends on the locale; the listener above is bound in every case.
    if (engine::Button* vaccine = Buttons["BtnVaccine"])
        vaccine->object().SetActive(Locale::current() == "kr");
    UpdateView();

    // The tutorial waits for kTutorialDelay and then one more frame. The view can be gone after
    // either wait, so self is tested in both steps. An unset skip value reads as -1 and lets the
    // popup through; 1 suppresses it.
    HProcManager::RunOnMainThread(
        [self] {
            if (!self.Get() || DataManager::GetInt("TUTORIAL_04_SKIP", -1) == 1) return;
            HProcManager::RunNextFrameOnMainThread([self] {
                if (!self.Get()) return;
                if (Navigation* nav = Navigation::current())
                    nav->PushPopup("PopupTutorial", HParams::Create().SetInt("Index", 4));
            });
        },
        kTutorialDelay);
}

// Hides the line and the report area first and shows them again at the end, so the early return
// for no open episode leaves both hidden. That makes it fit for repeated calls, such as the one
// after a report.
void ViewSymptomMgt::UpdateView() {
    engine::Text* start = Texts["TextFeverStartDate"];
    engine::Object* line = start ? start->object().parent() : nullptr;
    HDicMark* area = DicMarks["ReportButtonArea"];
    if (line) line->SetActive(false);
    if (area) area->object().SetActive(false);
    AppDataCache& cache = AppData::current().DataCache;
    // With kEpisodeDays at 4, a refresh on 10 May asks for episodes dated from 6 May on.
    const DateTime since = HTime::Now().AddDays(-kEpisodeDays);
    const HKeyValueDataNode::Ptr episode = cache.GetWhenFeverListCache(
        "TMP", "date>='" + DiagnosisQuery::StoredDate(since) + "'", "order by date desc limit 0, 1", true)[0];
    // data_2 holds the episode's end, so a non-empty one means the episode is over and nothing is
    // shown.
    if (!episode || !DiagnosisQuery::Member(*episode, "data_2").empty()) return;
    const std::optional<DateTime> began =
        HString::TryParseDateTime(DiagnosisQuery::Member(*episode, "data_1"));
    // A start that cannot be parsed is shown as the stored text instead of being dropped.
    if (start)
        start->SetText(began ? NoteText::DateText(*began) + " " + NoteText::TimeText(*began)
                             : DiagnosisQuery::Member(*episode, "data_1"));
    if (line) line->SetActive(true);
    if (area) area->object().SetActive(true);
}

// Static, so it works from the popup's callback even when the hub no longer exists.
void ViewSymptomMgt::OnNoteResult(const HParams& a_result) {
    if (!Updated(a_result)) return;
    if (Navigation* nav = Navigation::current()) nav->PushView("ViewTimeline");
}

// The popup must hand its answer to the "Callback" parameter; OnNoteResult then decides whether
// the timeline opens. Without a current Navigation the tap does nothing.
void ViewSymptomMgt::PushNotePopup(const char* a_szName) {
    Navigation* nav = Navigation::current();
    if (!nav) return;
    HRunnable::FuncT<HParams> cb = [](HParams a_result) { OnNoteResult(a_result); };
    nav->PushPopup(a_szName, HParams::Create().Set("Callback", cb));
}

void ViewSymptomMgt::OnBtnBack() { CloseView(ViewComponent.Get()); }

void ViewSymptomMgt::OnBtnTimeline() {
    if (Navigation* nav = Navigation::current()) nav->PushView("ViewTimeline");
}

void ViewSymptomMgt::OnBtnToday() { PushNotePopup("PopupInputToday"); }
void ViewSymptomMgt::OnBtnSymptom() { PushNotePopup("PopupSymptom"); }
void ViewSymptomMgt::OnBtnVaccine() { PushNotePopup("PopupVaccination"); }
void ViewSymptomMgt::OnBtnHospital() { PushNotePopup("PopupInputHospital"); }

void ViewSymptomMgt::OnBtnReport() {
    Navigation* nav = Navigation::current();
    if (!nav) return;
    const engine::Ref<ViewSymptomMgt> self(this);
    nav->PushPopupAlert(
        Language::GetString("msg_confirm_create_report"),
        [self](PopupAlert::ResultCode a_code, const HParams&) {
            // Fetched again instead of captured, because the answer arrives after OnBtnReport has
            // returned.
            Navigation* n = Navigation::current();
            if (a_code != PopupAlert::ResultCode::OK || !n || !self.Get()) return;
            // Unlike the notes, a finished report stays on this screen and reads the episode
            // again, so the callback needs the view and does nothing once it is gone.
            HRunnable::FuncT<HParams> refresh = [self](HParams a_result) {
                ViewSymptomMgt* v = self.Get();
                if (v && Updated(a_result)) v->UpdateView();
            };
            n->PushPopup("PopupReport", HParams::Create().Set("Callback", refresh));
        },
        Language::GetString("msg_are_you_ok"), Language::GetString("BTN_CONFIRM_BLANK"),
        Language::GetString("BTN_CANCEL_BLANK"));
}

// The names are plain strings: renaming a method leaves its registered name as it was until the
// string is changed too.
VESKO_COMPONENT(ViewSymptomMgt, .Base<HDicObject>()
                                    .Field("ViewComponent", &ViewSymptomMgt::ViewComponent)
                                    .Method("OnInit", &ViewSymptomMgt::OnInit)
                                    .Method("OnBtnEscape", &ViewSymptomMgt::OnBtnEscape)
                                    .Method("OnBtnBack", &ViewSymptomMgt::OnBtnBack)
                                    .Method("OnBtnTimeline", &ViewSymptomMgt::OnBtnTimeline)
                                    .Method("OnBtnToday", &ViewSymptomMgt::OnBtnToday)
                                    .Method("OnBtnSymptom", &ViewSymptomMgt::OnBtnSymptom)
                                    .Method("OnBtnVaccine", &ViewSymptomMgt::OnBtnVaccine)
                                    .Method("OnBtnHospital", &ViewSymptomMgt::OnBtnHospital)
                                    .Method("OnBtnReport", &ViewSymptomMgt::OnBtnReport));

}  // namespace vesko
