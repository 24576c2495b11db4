/*
 * Drives the main screen: it binds the template's widgets, shows the selected child's photo, name
 * and values, and keeps them current. UpdateView redraws from the cached data and UpdateData
 * starts a sync, whose end leads through AfterSync to another redraw. Both run when the screen
 * shows again or the app resumes. m_nViewBabyID remembers whose values are on screen and so
 * decides between a light refresh and a full switch of child. The banners and notices are helper
 * objects, made on first use and then kept.
 */
#include "features/home/ViewMain.h"

#include "app/core/controller/AppManager.h"
#include "app/core/diary/DBFever.h"
#include "app/core/diary/DiagnosisQuery.h"
#include "app/core/diary/StorageTexts.h"
#include "app/core/model/AppData.h"
#include "app/core/model/AppDataFunc.h"
#include "app/core/settings/DataManager.h"
#include "app/core/sync/DataSyncManager.h"
#include "app/device/native/NativeManager.h"
#include "app/device/push/FirebaseManager.h"
#include "features/fever/MainScreenHook.h"
#include "features/home/MainLocationPopup.h"
#include "features/home/MainReviewBanner.h"
#include "features/home/MainStartSequence.h"
#include "features/home/MainTopNotice.h"
#include "features/home/MainTopText.h"
#include "framework/core/dispatch/HProcManager.h"
#include "framework/core/resources/HResLoader.h"
#include "framework/core/text/Locale.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/widgets/Gauge.h"
#include "framework/ui/widgets/HDicMark.h"
#include "framework/ui/widgets/HSpriteSelector.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Task.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"
#include "platform/phone/nfc/NfcReader.h"

namespace vesko {

void ViewMain::Awake() {
    PublishedScript::Awake();
    m_appData = &AppData::current();
}

// InitDicObject has to run before any lookup in Texts, DicMarks or Buttons. Each lookup may give
// null, and the code using these references tests them.
void ViewMain::OnInit() {
    FirebaseManager::LogEvent("P_Main");
    TakeBag();
    InitDicObject();
    m_textBabyName.Reset(Texts["TextBabyName"]);
    if (HDicMark* photo = DicMarks["ImgBabyPhoto"]) m_sprBabyPhoto.Reset(photo->hSpriteSelector());
    m_textRecentBabyTemp.Reset(Texts["TextRecentTemp"]);
    m_textMeasureHistory.Reset(Texts["TextMeasureHistory"]);
    m_textMedicineHistory.Reset(Texts["TextMedicineHistory"]);
    for (size_t i = 0; i < 2; ++i) {
        // The template counts from 01, so index 0 is bound to "GaugeMedicine01" and
        // "TextMedicine01".
        const std::string n = "0" + std::to_string(i + 1);
        if (HDicMark* gauge = DicMarks["GaugeMedicine" + n]) m_gaugeMedicine[i].Reset(gauge->gauge());
        m_textMedicine[i].Reset(Texts["TextMedicine" + n]);
    }
    m_btnNFC.Reset(Buttons["BtnNFC"]);
    m_btnBLE.Reset(Buttons["BtnBLE"]);

    const bool korea = Locale::current() == "kr";
    ShowObject("TextTitle", korea);
    ShowObject("ImgTitleBeta", !korea);

    WireButtons();
    ShowObject("CanvasReducerInfo", false);
    const engine::Ref<ViewMain> self(this);
    // The hook lives outside this screen and can outlast it, hence the reference that is tested on
    // each call. OnDestroy clears the hook again.
    MainScreenHook::InstallAddChild([self] {
        if (ViewMain* v = self.Get()) v->OnBtnAddBaby();
    });
    if (HView* view = ViewComponent.Get()) {
        // Seen again after a screen above closed (shown again), or a popup above closed (active again).
        // At the next pass: the screen's own tasks start only once its object is active again.
        const auto refresh = [self] {
            HProcManager::RunNextFrameOnMainThread([self] {
                ViewMain* v = self.Get();
                if (!v || !v->m_bInit) return;
                v->UpdateView();
                v->UpdateData(false);
            });
        };
        view->OnViewVisibleListener.AddListener(refresh);
        view->OnViewActiveListener.AddListener(refresh);
    }

    AppDataCache& cache = m_appData->DataCache;
    HKeyValueData& children = cache.UpdateBabyListCache();
    // With no child selected yet, the first in the list is taken. An "_id" that cannot be parsed
    // gives 0, which still counts as none selected.
    if (cache.SelBabyID() <= 0 && children.Count() > 0)
        if (const HKeyValueDataNode::Ptr first = children[0])
            cache.SetSelBabyID(DBFever::ParseId(DiagnosisQuery::Member(*first, "_id")).value_or(0));

    if (DataManager::bIsIOS()) ShowObject("BtnBLE", false);

    // Set before the first UpdateView, which returns at once without it.
    m_bInit = true;
    if (AppManager* app = AppManager::current()) app->UpdateLocation();
    UpdateView();
    // A damaged or unusable diary is told before anything else, so that it never reads as no child.
    if (m_appData->dbFever)
        if (const std::string notice = TakeDiaryOpenNoticeText(*m_appData->dbFever); !notice.empty())
            if (Navigation* nav = Navigation::current()) nav->PushPopupAlert(notice, {}, "", "OK");
    m_startSequence = MainStartSequence::Start(*this);
}

void ViewMain::OnDestroy() {
    // Null if the screen goes before OnInit reached its end.
    if (m_startSequence) m_startSequence->Stop();
    // Only the current main screen clears the hook. If a newer one has taken over, the hook is its
    // own and must survive this screen.
    if (current() == this) MainScreenHook::InstallAddChild({});
    PublishedScript::OnDestroy();
}

void ViewMain::OnApplicationPause(bool a_bPaused) {
    HView* view = ViewComponent.Get();
    // A screen that is destroyed, inactive or not visible ignores both pausing and resuming; its
    // listeners refresh it when it shows again.
    if (IsDestroyed() || !object().activeInHierarchy() || !view || !view->IsVisible()) return;
    if (a_bPaused) {
        NativeManager::UpdateAppWidgets();
        return;
    }
    if (!m_bInit) return;
    // The user may have switched NFC or Bluetooth while the app was away, and UpdateView reads
    // both states anew.
    UpdateView();
    UpdateData(false);
    // Only while nothing covers the main screen: another screen's intent is not this screen's to act on.
    Navigation* nav = Navigation::current();
    if (m_bInitProc && nav && nav->GetTopView() == view) ProcIntentParams({});
}

// Searches the marks, then the buttons, then the texts, so a name used in more than one list gives
// the mark's object. Null means that the template has no such name, and ShowObject then does
// nothing.
engine::Object* ViewMain::Marked(const char* a_szName) {
    if (HDicMark* mark = DicMarks[a_szName]) return &mark->object();
    if (engine::Button* button = Buttons[a_szName]) return &button->object();
    if (engine::Text* text = Texts[a_szName]) return &text->object();
    return nullptr;
}

void ViewMain::ShowObject(const char* a_szName, bool a_bActive) {
    if (engine::Object* o = Marked(a_szName)) o->SetActive(a_bActive);
}

std::string ViewMain::ChildNameText() {
    const HKeyValueDataNode::Ptr child = AppData::current().DataCache.SelBabyData();
    return child ? DiagnosisQuery::Member(*child, "name") : "";
}

// Handles three cases: no child, the child already shown, and another child. The parts after them,
// from the NFC button to the review banner, are refreshed in each case.
void ViewMain::UpdateView() {
    if (!m_bInit) return;
    OnInitTopNotice();
    OnInitLocationPopup();
    AppDataCache& cache = m_appData->DataCache;
    if (cache.BabyList().Count() == 0) {
        ShowObject("InputBoxDefault", false);
        ShowObject("InputBoxNoChild", true);
        // A first sign-in on this phone learns of its children only through the sync.
        if (m_nViewBabyID != kNoChild) {
            // Recorded before the sync starts, so that later refreshes without a child do not
            // force a sync each time. If the sync brings children, AfterSync calls UpdateView
            // again.
            m_nViewBabyID = kNoChild;
            UpdateData(true);
        }
    } else if (const HKeyValueDataNode::Ptr child = cache.SelBabyData()) {
        UpdatePhoto(DiagnosisQuery::Member(*child, "url_baby_photo"));
        if (engine::Text* name = m_textBabyName.Get())
            name->SetPlainText(DiagnosisQuery::Member(*child, "name"));
        // Going from child 3 to child 5, m_nViewBabyID still holds 3 here, so the full switch runs
        // once. The next refresh finds 5 on both sides and takes the light path.
        const int64_t selected = cache.SelBabyID();
        if (selected == m_nViewBabyID) {
            UpdateFeverView();
            UpdateReducerView();
        } else {
            ShowObject("InputBoxDefault", true);
            ShowObject("InputBoxNoChild", false);
            m_nViewBabyID = selected;
            if (Navigation* nav = Navigation::current()) nav->UpdateLanguage();
            // What shows is another child's (or nothing yet): the new child's values come in this frame.
            UpdateFeverView(DiaryRead::InFrame);
            UpdateReducerView(DiaryRead::InFrame);
            UpdateData(true);
        }
    }
    UpdateNFCButton();
    const engine::Ref<ViewMain> self(this);
    // Put off by a frame through the dispatcher, because the screen's own tasks start only while
    // its object is active.
    HProcManager::RunNextFrameOnMainThread([self] {
        if (ViewMain* v = self.Get()) v->StartFrameTask(v->BluetoothStateTask());
    });
    UpdateBadge();
    UpdateTopText();
    CheckReviewBanner();
}

// Made once and started again at each UpdateView, so the helper keeps its state between refreshes.
// The three methods after this one work the same way.
void ViewMain::OnInitTopNotice() {
    if (!m_topNotice) m_topNotice = std::make_shared<MainTopNotice>();
    m_topNotice->Start(*this);
}

void ViewMain::OnInitLocationPopup() {
    if (!m_locationPopup) m_locationPopup = std::make_shared<MainLocationPopup>();
    m_locationPopup->Start(*this);
}

void ViewMain::UpdateTopText() {
    if (!m_topText) m_topText = std::make_shared<MainTopText>();
    m_topText->Update(*this);
}

void ViewMain::CheckReviewBanner() {
    if (!m_reviewBanner) m_reviewBanner = std::make_shared<MainReviewBanner>();
    m_reviewBanner->Check(*this);
}

void ViewMain::UpdatePhoto(const std::string& a_strUrl) {
    HSpriteSelector* photo = m_sprBabyPhoto.Get();
    // Without an address the default picture shows. Clearing the remembered address also makes a
    // load still on its way drop its result.
    if (a_strUrl.empty()) {
        if (photo) photo->Select(0);
        m_strPhotoUrlCur.clear();
        return;
    }
    // The same address is loaded or loading already, so the frequent refreshes do not fetch it
    // again.
    if (a_strUrl == m_strPhotoUrlCur) return;
    // Hidden under another screen (whose callback refreshes this one) no load can start; the refresh when
    // this screen shows again loads it.
    if (!object().activeInHierarchy()) return;
    // Remembered only once a load can really start, and before it does, because PhotoTask compares
    // its own address with this one.
    m_strPhotoUrlCur = a_strUrl;
    StartFrameTask(PhotoTask(a_strUrl));
}

// The address is taken by value, since the coroutine goes on after the caller's string may be
// gone.
engine::FrameTask ViewMain::PhotoTask(std::string a_strUrl) {
    engine::SpriteHandle sprite = co_await HResLoader::LoadSpriteAsync(a_strUrl, true);
    // A later address (or none) took over while this one loaded.
    if (a_strUrl != m_strPhotoUrlCur) co_return;
    // The selector's target image is preferred; without one, the image on the selector's own
    // object takes the picture.
    if (HSpriteSelector* photo = m_sprBabyPhoto.Get())
        if (engine::Image* image = photo->TargetImage.Get() ? photo->TargetImage.Get()
                                                            : photo->object().GetComponent<engine::Image>())
            image->SetSprite(sprite);
}

void ViewMain::UpdateNFCButton() {
    engine::Button* nfc = m_btnNFC.Get();
    engine::Engine* engine = engine::Engine::current();
    if (!nfc || !engine) return;
    const phone::NfcReader& reader = phone::NfcReader::Of(*engine);
    // A phone without NFC reading loses the button altogether. Otherwise face 1 needs both NFC and
    // NDEF push switched on, and face 0 stands for every other state.
    if (!reader.IsNDEFReadSupported()) {
        nfc->object().SetActive(false);
        return;
    }
    if (HSpriteSelector* face = nfc->object().GetComponent<HSpriteSelector>())
        face->Select(reader.IsNFCEnabled() && reader.IsNDEFPushEnabled() ? 1 : 0);
}

engine::FrameTask ViewMain::BluetoothStateTask() {
    const bool on = co_await NativeManager::IsBLEEnableAsync();
    // Read after the wait and not before, as the button may have gone while the state was being
    // asked.
    if (engine::Button* ble = m_btnBLE.Get())
        if (HSpriteSelector* face = ble->object().GetComponent<HSpriteSelector>()) face->Select(on ? 1 : 0);
}

void ViewMain::UpdateBadge() {
    // One mark on the menu button stands for the two badges that the side menu shows separately.
    const bool show = AppDataFunc::IsShowNoticeNewBadge() || AppDataFunc::IsShowHealthInfoNewBadge();
    ShowObject("MenuNew", show);
}

void ViewMain::UpdateData(bool a_bForceUpdate) {
    // Owned by the dispatcher, not by this screen: a sync must not stop halfway when a screen covers this
    // one.
    const engine::Ref<ViewMain> self(this);
    // Counted up before the spawn, so that even a sync that ends at once finds its own count to
    // take back.
    ++s_nSyncsRunning;
    engine::Spawn(DataSyncManager::current().TrySyncAllDataAsync(a_bForceUpdate),
                  std::function<void(bool)>([self](bool a_bSynced) {
                      // Lowered before the screen is tested, so the count stays right when the
                      // screen has been destroyed meanwhile. A failed sync changes the count but
                      // redraws nothing.
                      --s_nSyncsRunning;
                      if (ViewMain* v = self.Get(); v && a_bSynced) v->AfterSync();
                  }));
}

void ViewMain::AfterSync() {
    // The sync brought the first children. UpdateView then switches to the selected child and
    // forces one more sync, whose end finds m_nViewBabyID set and goes on to the plain refresh
    // below.
    if (m_nViewBabyID == kNoChild && m_appData->DataCache.BabyList().Count() > 0) {
        UpdateView();
        return;
    }
    // The same child stays on screen, so its values are refreshed without asking for
    // DiaryRead::InFrame as a change of child does.
    UpdateFeverView();
    UpdateReducerView();
}

VESKO_COMPONENT(ViewMain, .Base<HDicObject>()
                              .Field("ViewComponent", &ViewMain::ViewComponent)
                              .Method("OnInit", &ViewMain::OnInit)
                              .Method("OnBtnEscape", &ViewMain::OnBtnEscape)
                              .Method("OnBtnMenu", &ViewMain::OnBtnMenu)
                              .Method("OnBtnChild", &ViewMain::OnBtnChild)
                              .Method("OnBtnBabyPhoto", &ViewMain::OnBtnBabyPhoto)
                              .Method("OnBtnAddBaby", &ViewMain::OnBtnAddBaby)
                              .Method("OnBtnRecentReport", &ViewMain::OnBtnRecentReport)
                              .Method("OnBtnMeasureHistory", &ViewMain::OnBtnMeasureHistory)
                              .Method("OnBtnGraph", &ViewMain::OnBtnGraph)
                              .Method("OnBtnTimeline", &ViewMain::OnBtnTimeline)
                              .Method("OnBtnReport", &ViewMain::OnBtnReport)
                              .Method("OnBtnInputTemp", &ViewMain::OnBtnInputTemp)
                              .Method("OnBtnMedicine", &ViewMain::OnBtnMedicine)
                              .Method("OnBtnMemo", &ViewMain::OnBtnMemo)
                              .Method("OnBtnNFC", &ViewMain::OnBtnNFC)
                              .Method("OnBtnBluetooth", &ViewMain::OnBtnBluetooth)
                              .Method("OnBtnQuarelvine", &ViewMain::OnBtnQuarelvine)
                              .Method("OnInitCovid", &ViewMain::OnInitCovid));

}  // namespace vesko
