/*
 * Attaches handlers to the home screen's buttons and carries out what a tap or a widget intent
 * asks for, mostly by pushing a view or popup through the current Navigation. Callbacks that touch
 * the screen after the handler has returned hold an engine::Ref and check it, since the screen may
 * be gone by then. Two results flow back: a changed or saved child refreshes the screen through
 * UpdateView, and a view opened for an intent runs the caller's callback when it is about to
 * close.
 */
#include "app/core/controller/AppManager.h"
#include "app/core/diary/DBFever.h"
#include "app/core/diary/DiagnosisQuery.h"
#include "app/core/model/AppData.h"
#include "app/core/settings/DataManager.h"
#include "app/device/ads/AdManager.h"
#include "app/device/native/NativeManager.h"
#include "app/device/push/FirebaseManager.h"
#include "features/home/ViewMain.h"
#include "framework/core/data/HString.h"
#include "framework/core/dispatch/HProcManager.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/popups/PopupAlert.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"
#include "platform/engine/ui/Button.h"
#include "platform/phone/nfc/NfcReader.h"

namespace vesko {

namespace {

using Code = PopupAlert::ResultCode;

// The screen pushed by name, after its analytics event when it has one.
void Push(const char* a_szEvent, const char* a_szView) {
    if (a_szEvent) FirebaseManager::LogEvent(a_szEvent);
    if (Navigation* nav = Navigation::current()) nav->PushView(a_szView);
}

// Only an "UPDATED" that is present and true refreshes the screen; a missing or false one leaves
// the shown values as they are.
HRunnable::FuncT<HParams> RefreshOnUpdated(engine::Ref<ViewMain> a_self) {
    return [a_self](HParams a_params) {
        ViewMain* v = a_self.Get();
        const bool* updated = a_params.TryGet<bool>("UPDATED");
        if (v && updated && *updated) v->UpdateView();
    };
}

}  // namespace

void ViewMain::WireButtons() {
    const engine::Ref<ViewMain> self(this);
    // A name without a button is skipped. The listener finds the screen through the Ref at each
    // tap; the raw pointer serves only the lookup in Buttons during wiring.
    auto bind = [this, self](const char* a_szName, void (ViewMain::*a_fn)()) {
        if (engine::Button* button = Buttons[a_szName])
            button->onClick().AddListener([self, a_fn] {
                if (ViewMain* v = self.Get()) (v->*a_fn)();
            });
    };
    bind("BtnMenu", &ViewMain::OnBtnMenu);
    bind("BtnChild", &ViewMain::OnBtnChild);
    bind("BtnBabyPhoto", &ViewMain::OnBtnBabyPhoto);
    bind("BtnAddChild", &ViewMain::OnBtnAddBaby);
    bind("BtnRecentReport", &ViewMain::OnBtnRecentReport);
    bind("ImgRecentReportIcon", &ViewMain::OnBtnRecentReport);
    bind("TextRecentReport", &ViewMain::OnBtnRecentReport);
    bind("BtnMeasureHistory", &ViewMain::OnBtnMeasureHistory);
    bind("BtnGraph", &ViewMain::OnBtnGraph);
    bind("BtnTimeline", &ViewMain::OnBtnTimeline);
    bind("BtnReport", &ViewMain::OnBtnReport);
    bind("BtnInputTemp", &ViewMain::OnBtnInputTemp);
    bind("BtnMedicine", &ViewMain::OnBtnMedicine);
    bind("BtnMemo", &ViewMain::OnBtnMemo);
    bind("BtnReducerInfo", &ViewMain::OnBtnReducerInfo);
    bind("BtnReducerInfoBG", &ViewMain::OnBtnReducerInfoBG);
    bind("BtnNFC", &ViewMain::OnBtnNFC);
    bind("BtnBLE", &ViewMain::OnBtnBluetooth);
    OnInitCovid();
}

void ViewMain::OnInitCovid() {
    if (engine::Button* button = Buttons["BtnQuarelvine"]) {
        const engine::Ref<ViewMain> self(this);
        button->onClick().AddListener([self] {
            if (ViewMain* v = self.Get()) v->OnBtnQuarelvine();
        });
    }
}

void ViewMain::OnBtnMenu() {
    if (Navigation* nav = Navigation::current()) nav->PushPopup("PopupMenu", HParams::Create(), false);
}

void ViewMain::OnBtnChild() {
    Navigation* nav = Navigation::current();
    if (!nav) return;
    const engine::Ref<ViewMain> self(this);
    HRunnable::FuncT<bool> changed = [self](bool a_bChanged) {
        if (ViewMain* v = self.Get(); v && a_bChanged) v->UpdateView();
    };
    nav->PushPopup("PopupChild", HParams::Create().Set("cb", changed), false);
}

void ViewMain::OnBtnAddBaby() {
    Navigation* nav = Navigation::current();
    if (!nav) return;
    nav->PushView("ViewAddBaby", HParams::Create()
                                     .SetString("Mode", "Add")
                                     .Set("Callback", RefreshOnUpdated(engine::Ref<ViewMain>(this))));
}

void ViewMain::OnBtnRecentReport() {
    // The flag says that a reading is shown, not that it was assessed, so the result list can
    // still be empty and is checked again before the push.
    if (!m_bExistRecentReport) return;
    FirebaseManager::LogEvent("M_RecentReport");
    HKeyValueData& results =
        m_appData->DataCache.GetResultListCache("LATEST", "", "order by date desc limit 0, 1", true);
    const HKeyValueDataNode::Ptr result = results.Count() > 0 ? results[0] : nullptr;
    if (!result) return;
    if (Navigation* nav = Navigation::current())
        nav->PushView("ViewResult", HParams::Create().Set("DataItem", result));
}

void ViewMain::OnBtnMeasureHistory() {
    if (!m_bExistRecentReport) return;
    if (Navigation* nav = Navigation::current())
        nav->PushView("ViewNotice", HParams::Create().SetInt("InitTab", 1));
}

void ViewMain::OnBtnGraph() { Push("M_TemperatureGraph", "ViewTimelineChart"); }
void ViewMain::OnBtnTimeline() { Push("M_Timeline", "ViewTimeline"); }
void ViewMain::OnBtnReport() { Push("M_ComprehensiveReport", "ViewReport"); }
void ViewMain::OnBtnInputTemp() { Push("M_TemperatureInput", "ViewInputTemp"); }
void ViewMain::OnBtnMedicine() { Push("M_FeverReducerMedicine", "ViewInputMedicine"); }
void ViewMain::OnBtnMemo() { Push("M_SymptomMemo", "ViewSymptomMgt"); }

void ViewMain::OnBtnReducerInfo() {
    if (engine::Object* info = Marked("CanvasReducerInfo")) info->SetActive(!info->activeSelf());
}

void ViewMain::OnBtnReducerInfoBG() { ShowObject("CanvasReducerInfo", false); }

void ViewMain::OnBtnNFC() {
    Navigation* nav = Navigation::current();
    engine::Engine* engine = engine::Engine::current();
    if (!nav || !engine) return;
    const phone::NfcReader& reader = phone::NfcReader::Of(*engine);
    // The guide needs both the reader and NDEF push. With the reader on but push off, the tap
    // falls through to the settings question at the end.
    if (reader.IsNFCEnabled() && reader.IsNDEFPushEnabled()) {
        if (DataManager::GetBool("NFC_GUIDE_SHOWN")) {
            nav->PushView("ViewGuideNFC", HParams::Create().SetBool("POPUP_MODE", true));
            return;
        }
        // Stored before the question is answered, so a No counts as well: the next tap opens the
        // guide directly in popup mode instead of asking again.
        DataManager::SetBool("NFC_GUIDE_SHOWN", true);
        nav->PushPopupAlert(
            Language::GetString("msg_is_show_nfc_guide"),
            [](Code a_code, const HParams&) {
                if (a_code != Code::OK) return;
                if (Navigation* n = Navigation::current()) n->PushView("ViewGuideNFC");
            },
            Language::GetString("title_nfc_guide"), Language::GetString("BTN_YES"),
            Language::GetString("BTN_NO"));
        return;
    }
    nav->PushPopupAlert(
        Language::GetString("setting_nfc"),
        [](Code a_code, const HParams&) {
            if (a_code == Code::OK) NativeManager::OpenNFCSetting();
        },
        Language::GetString("title_nfc_guide"), Language::GetString("BTN_YES"),
        Language::GetString("BTN_NO"));
}

void ViewMain::OnBtnBluetooth() { StartFrameTask(BluetoothTask()); }

engine::FrameTask ViewMain::BluetoothTask() {
    if (!co_await NativeManager::IsBLEEnableAsync()) NativeManager::RequestBLEEnable();
}

void ViewMain::OnBtnQuarelvine() {
    Navigation* nav = Navigation::current();
    if (!nav) return;
    if (m_appData->DataCache.BabyList().Count() > 0) {
        nav->PushView("ViewInputTemp_QV");
        return;
    }
    const engine::Ref<ViewMain> self(this);
    nav->PushPopupAlert(
        Language::GetString("non_baby"),
        [self](Code a_code, const HParams&) {
            if (ViewMain* v = self.Get(); v && a_code == Code::OK) v->AddBabyLater();
        },
        "", Language::GetString("yes"), Language::GetString("no"));
}

void ViewMain::AddBabyLater() {
    // The screen can close within the tenth of a second, so the Ref is checked when the delay ends
    // and not only when Yes is pressed.
    const engine::Ref<ViewMain> self(this);
    HProcManager::RunOnMainThread(
        [self] {
            if (ViewMain* v = self.Get()) v->OnBtnAddBaby();
        },
        0.1);
}

void ViewMain::OnBtnBack() {
    if (Navigation* nav = Navigation::current()) nav->PopView(ViewComponent.Get(), true);
}

bool ViewMain::OnBtnEscape() {
    AppManager* app = AppManager::current();
    // False as well when there is no AppManager, so the quit ad still gets its turn.
    const bool shown = app && app->PushReviewPopup(AppManager::REVIEW_POPUP_TYPE::QUIT, false);
    if (!shown)
        if (AdManager* ads = AdManager::current()) ads->PushQuitAd();
    return false;
}

// Ties the callback to the pushed view: it runs when that view is about to close, so whatever
// waits for the intent continues after the user has left it. If nothing could be pushed it runs at
// once, because otherwise the caller would wait forever.
void ViewMain::PushAndEnd(const char* a_szView, HRunnable::Func a_cbProcEnd) {
    Navigation* nav = Navigation::current();
    HView* view = nav ? nav->PushView(a_szView) : nullptr;
    if (!view) {
        if (a_cbProcEnd) a_cbProcEnd();
        return;
    }
    if (a_cbProcEnd) view->OnViewWillClose.AddListener(std::move(a_cbProcEnd));
}

void ViewMain::ProcIntentParams(HRunnable::Func a_cbProcEnd) {
    // Captures the callback by reference, so it may run only before this function returns and
    // before the callback is moved into PushAndEnd; each path does one or the other.
    auto end = [&a_cbProcEnd] {
        if (a_cbProcEnd) a_cbProcEnd();
    };
    // A missing "call_id" reads as -1, which is also the starting value of m_nLastCallWidgetID, so
    // a plain start ends here. An intent with id 7 passes once; checked again, 7 equals the stored
    // id and the callback runs straight away.
    const int id = NativeData::Android::GetIntentIntExtra("call_id", -1);
    if (id == m_nLastCallWidgetID) return end();
    // Stored before anything is opened, so a further check while the pushed view is still up does
    // not open it a second time.
    m_nLastCallWidgetID = id;
    const int widget = NativeData::Android::GetIntentIntExtra("call_widget", -1);
    if (widget < 0) return end();

    int position = NativeData::Android::GetIntentIntExtra("SelectBabyWidget", -1);
    if (position < 0) position = NativeData::Android::GetIntentIntExtra("SelectBabyWidgetTwo", -1);
    AppDataCache& cache = m_appData->DataCache;
    HKeyValueData& children = cache.BabyList();
    const int count = children.Count();
    // Positions count from the end of the list: with three children, position 0 is index 2 and
    // position 2 is index 0. A position of 3 or more changes nothing.
    if (position >= 0 && position < count)
        if (const HKeyValueDataNode::Ptr child = children[count - 1 - position]) {
            // The selection comes before the view is pushed, so that view opens with the widget's
            // child already selected. An id that does not parse selects 0.
            cache.SetSelBabyID(DBFever::ParseId(DiagnosisQuery::Member(*child, "_id")).value_or(0));
            UpdateView();
        }

    // Values other than 1, 3 and 4 open nothing, but a child chosen above stays selected.
    switch (widget) {
        case 1:
            return PushAndEnd("ViewInputTemp", std::move(a_cbProcEnd));
        case 3:
            return PushAndEnd("ViewInputMedicine", std::move(a_cbProcEnd));
        case 4:
            return PushAndEnd("ViewReport", std::move(a_cbProcEnd));
        default:
            return end();
    }
}

}  // namespace vesko
