/*
 * Loads the house-ad list, shows the start and quit ads from it, and drives the advertising
 * service's banner and interstitial. The list comes from the server or from the saved copy;
 * m_bInitList then releases the start and quit tasks, which wait for it frame by frame and split
 * the list on first use. Views and clicks are queued in the diary database. Callbacks handed to
 * services, popups and Navigation hold an engine::Ref and check it, because they may run after the
 * component is gone.
 */
#include "app/device/ads/AdManager.h"

#include <chrono>
#include <utility>

#include "app/core/diary/DBFever.h"
#include "app/core/hooks/DeviceHooks.h"
#include "app/core/model/AppData.h"
#include "app/core/server/ApiManager.h"
#include "app/core/settings/DataManager.h"
#include "app/device/ads/AdFields.h"
#include "app/device/ads/AdLists.h"
#include "app/device/native/NativeManager.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/resources/HUtil.h"
#include "framework/core/text/Locale.h"
#include "framework/ui/lists/HPageView.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/screens/HView.h"
#include "framework/ui/widgets/HDicMark.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/SystemOpener.h"
#include "platform/phone/ads/AdService.h"

namespace vesko {

namespace {

// OnAdListReply writes this key and ReadCachedList reads it, so both must agree on the format: the
// JSON of the list alone.
constexpr const char* kLastAdList = "LAST_AD_LIST";

// Prints only in debug mode; warnings in this component go to the log directly and appear
// regardless.
void Trace(const std::string& a_strText) {
    if (AdManager::DEBUG_MODE) engine::Log::Info("AdManager: " + a_strText);
}

using namespace ad_fields;

}  // namespace

// Hands the bridge's outside-banner events to the component while it lives.
class AdManager::ExtListener final : public ExtAdBannerListener {
public:
    explicit ExtListener(AdManager* a_owner) : m_owner(a_owner) {}
    void DisableExtBanner() override {
        if (AdManager* owner = m_owner.Get()) owner->DisableExtBanner();
    }
    void OnExtBannerVisible() override {
        if (AdManager* owner = m_owner.Get()) owner->OnExtBannerVisible();
    }

private:
    // The bridge is given a shared listener, so a call may come late; when the Ref yields null the
    // event is dropped.
    engine::Ref<AdManager> m_owner;
};

// Defaulted here, where the service's banner and interstitial are complete types, as deleting them
// requires.
AdManager::~AdManager() = default;

// The component that wakes last takes s_current. The member keeps the listener alive for as long
// as the component, whatever the bridge holds.
void AdManager::Awake() {
    s_current.Reset(this);
    m_extListener = std::make_shared<ExtListener>(this);
    NativeManager::SetExtAdBannerListener(m_extListener);
}

void AdManager::Start() { StartFrameTask(OnInitAds()); }

void AdManager::OnDestroy() {
    *m_alive = false;
    // A newer component may have taken the slot in its own Awake, so it is cleared only while it
    // still names this one.
    if (s_current.Get() == this) s_current.Reset(nullptr);
    // Both service objects go before the base class tears down, and the callbacks stored in them
    // go with them.
    bannerView.reset();
    interstitialAd.reset();
    HGameObject::OnDestroy();
}

void AdManager::ResetForTests() {
    s_current.Reset(nullptr);
    s_adSync = nullptr;
    DEBUG_MODE = false;
}

// ---- the list ----

engine::FrameTask AdManager::OnInitAds() {
    if (!m_adList) {
        // Online, m_bInitList is set only when the reply arrives, so the start and quit tasks wait
        // for the request. Offline, the saved list is read at once and the flag follows
        // immediately.
        if (HUtil::IsConnectedInternet()) {
            engine::Ref<AdManager> self(this);
            ApiManager::current().GetAdList([self](std::string a_strReply) {
                if (AdManager* owner = self.Get()) owner->OnAdListReply(a_strReply);
            });
        } else {
            ReadCachedList();
            m_bInitList = true;
        }
    }
    while (!Navigation::current()) co_await engine::NextFrame{};
    // Without a Navigation this call would return and register nothing, hence the wait before it.
    ListenToViewChanges();
}

void AdManager::ReadCachedList() {
    const std::string cached = DataManager::GetString(kLastAdList);
    if (cached.empty()) return;
    HKeyValueData list;
    // The text is parsed into a local list first, so a saved text that does not parse leaves
    // m_adList as it was.
    if (list.SetJsonString(cached)) m_adList = std::move(list);
}

// The reply is XML whose "response" element holds JSON. It counts only when "rc" is 1 and
// "ad_list" is present: from {"rc":1,"ad_list":[...]} just the [...] part is saved and used.
// Anything else falls back to the saved list, which a bad reply does not overwrite.
void AdManager::OnAdListReply(const std::string& a_strReply) {
    const std::string json = HString::ParsingXml(a_strReply, "response").ToString();
    HKeyValueData reply;
    const bool parsed = !json.empty() && reply.SetJsonString(json);
    HKeyValueDataNode* rc = parsed ? reply.FindChild("rc") : nullptr;
    HKeyValueDataNode* list = parsed ? reply.FindChild("ad_list") : nullptr;
    if (rc && HString::ToAtoi(rc->Value()) == 1 && list) {
        const std::string text = list->ToJsonString();
        DataManager::SetString(kLastAdList, text);
        // Parsing the text again gives m_adList a tree of its own, independent of the local reply.
        HKeyValueData fresh;
        if (fresh.SetJsonString(text)) m_adList = std::move(fresh);
    } else {
        engine::Log::Warning("AdManager: the ad list was not given; the cached one is used");
        ReadCachedList();
    }
    // Set after good and bad replies alike, or the waiting tasks would never go on. It says that
    // loading has ended, not that a list exists, so those tasks test m_adList as well.
    m_bInitList = true;
}

void AdManager::ListenToViewChanges() {
    Navigation* nav = Navigation::current();
    // The flag keeps a second call from adding the listener twice, which would double the
    // refreshes.
    if (!nav || m_bListeningToViews) return;
    m_bListeningToViews = true;
    engine::Ref<AdManager> self(this);
    std::weak_ptr<bool> alive = m_alive;
    nav->OnViewChangedListener.AddListener([self, alive](HView*) {
        if (alive.expired()) return;
        AdManager* owner = self.Get();
        Navigation* current = Navigation::current();
        if (!owner || !current) return;
        HView* view = current->GetCurView();
        // A repeated report of the same view is ignored: the views A, A, B lead to two refreshes,
        // not three.
        if (view == owner->m_viewLastest.Get()) return;
        owner->m_viewLastest.Reset(view);
        // The refresh is queued instead of running inside the view-change event. The component may
        // go in between, so the queued function checks the Ref again.
        owner->RunNextFrameOnMainThread(
            [self] {
                if (AdManager* o = self.Get()) o->RefreshBanner(false);
            },
            1);
    });
}

// Replaces all three lists together, so a call made for the start ads also fills the quit ads.
// Without an ad list the three are set but empty, which lets callers read Count() straight
// afterwards. A new split also undoes earlier shuffling.
void AdManager::OnInitBannerList() {
    HKeyValueData empty;
    AdLists lists = AdLists::Build(m_adList ? *m_adList : empty);
    m_AdBannerList = std::move(lists.banner);
    m_AdStartList = std::move(lists.start);
    m_AdQuitList = std::move(lists.quit);
}

HKeyValueDataNode* AdManager::Groups(int a_nKind) {
    // Null means either that the list has not been split yet or that it has no node for this kind;
    // callers must expect both.
    if (!m_AdBannerList) return nullptr;
    return m_AdBannerList->FindChild("T" + HString::ToItoa(a_nKind));
}

// ---- switches and the advertising service ----

void AdManager::SetAdEnable(bool a_bEnable) {
    m_bAdEnable = a_bEnable;
    if (a_bEnable) RefreshBanner(false);
}

void AdManager::RefreshBanner(bool a_bIgnoreAdmob) { StartFrameTask(OnRefreshBanner(a_bIgnoreAdmob)); }

// Either id may be empty, which leaves that kind of ad uninitialised. The banner id is only stored
// for ShowAdmobBanner, while the interstitial is created and loaded right away. A later call keeps
// an interstitial that already exists.
void AdManager::InitAds(const std::string& a_strBannerAdid, const std::string& a_strFadAdid) {
    m_strBannerAdid = a_strBannerAdid;
    m_strFadAdid = a_strFadAdid;
    if (!a_strBannerAdid.empty()) {
        Trace("Admob Banner Init - " + a_strBannerAdid);
        m_bInitAdmobBanner = true;
    }
    if (!a_strFadAdid.empty() && !interstitialAd) {
        Trace("Admob Interstitial Ad Init - " + a_strFadAdid);
        interstitialAd = std::make_unique<phone::AdInterstitial>(a_strFadAdid);
        engine::Ref<AdManager> self(this);
        // The callbacks are set before LoadAd, so that even an immediate answer finds them.
        interstitialAd->OnAdLoaded = [self] {
            if (AdManager* o = self.Get()) o->OnFadLoadedCB();
        };
        interstitialAd->OnAdClosed = [self] {
            if (AdManager* o = self.Get()) o->OnFadCloseCB();
        };
        // This first load is only a preload: with the flag false, OnFadLoadedCB leaves the ad
        // waiting for ShowAdmobFad.
        m_bShowFadAfterLoaded = false;
        interstitialAd->LoadAd();
        m_bInitAdmobFad = true;
    }
}

void AdManager::ShowAdmobBanner() {
    if (!m_bInitAdmobBanner) return;
    // The old view is hidden and destroyed first, so at most one is held. m_bBannerShowing stays
    // false until the new view reports that it has loaded.
    HideAdmobBanner();
    bannerView = std::make_unique<phone::AdBannerView>(m_strBannerAdid);
    engine::Ref<AdManager> self(this);
    bannerView->OnAdLoaded = [self] {
        if (AdManager* o = self.Get()) o->OnBannerLoadedCB();
    };
    bannerView->OnAdFailedToLoad = [self](const std::string& a_strError) {
        if (AdManager* o = self.Get()) o->OnAdFailedToLoad(a_strError);
    };
    bannerView->OnAdClosed = [self] {
        if (AdManager* o = self.Get()) o->OnBannerCloseCB();
    };
    bannerView->LoadAd();
}

void AdManager::HideAdmobBanner() {
    if (bannerView) bannerView->Hide();
    bannerView.reset();
    m_bBannerShowing = false;
}

void AdManager::OnBannerLoadedCB() { m_bBannerShowing = true; }

void AdManager::OnAdFailedToLoad(const std::string& a_strError) {
    Trace("banner failed: " + a_strError);
    m_bBannerShowing = false;
    // Passing true asks the refresh to leave the service out, so a failed load does not lead
    // straight back to the same service. OnBannerCloseCB does likewise.
    RefreshBanner(true);
}

void AdManager::OnBannerCloseCB() {
    m_bBannerShowing = false;
    RefreshBanner(true);
}

// Shows a loaded interstitial at once. Otherwise it sets m_bShowFadAfterLoaded and starts a load,
// and OnFadLoadedCB shows the ad on arrival.
void AdManager::ShowAdmobFad() {
    if (!m_bInitAdmobFad || !interstitialAd) return;
    if (interstitialAd->IsLoaded()) {
        interstitialAd->Show();
        return;
    }
    m_bShowFadAfterLoaded = true;
    interstitialAd->LoadAd();
}

void AdManager::OnFadLoadedCB() {
    if (!m_bShowFadAfterLoaded || !interstitialAd) return;
    // Cleared before showing, so one request shows one ad and later preloads stay hidden.
    m_bShowFadAfterLoaded = false;
    interstitialAd->Show();
}

void AdManager::OnFadCloseCB() {
    m_bShowFadAfterLoaded = false;
    // The next ad is loaded as soon as one closes, so that a later ShowAdmobFad can find it ready.
    if (interstitialAd) interstitialAd->LoadAd();
}

// ---- events and links ----

void AdManager::AddAdEvent(int a_nAdID, AD_EVENT_TYPE a_eventType) {
    AppData& app = AppData::current();
    // Held in a local pointer because Build receives only the raw one. It may be null, in which
    // case Build uses its default gender and age.
    HKeyValueDataNode::Ptr child = app.DataCache.SelBabyData();
    HKeyValueData event = AdEvent::Build(a_nAdID, a_eventType, app.user.UserNo, child.get(), HTime::Now());
    std::shared_ptr<DBFever> db = app.dbFever;
    if (!db || !db->IsInit()) {
        engine::Log::Warning("AdManager: no diary is open; the ad event is dropped");
        return;
    }
    // The database is held by the task until the worker has written.
    engine::Spawn([](std::shared_ptr<DBFever> a_db, HKeyValueData a_event) -> engine::Task<void> {
        // The database and the event arrive as parameters because a coroutine keeps those in its
        // frame. Captures would live in the lambda, a temporary that is gone at the end of the
        // statement.
        co_await a_db->AddListDataAsync(std::move(a_event), "AdDataQueue");
    }(db, std::move(event)));
}

void AdManager::OpenAdLink(int a_nAdID, const std::string& a_strLink) {
    // The click is recorded first, so it counts even when the link is empty or refused.
    AddAdEvent(a_nAdID, AD_EVENT_TYPE::CLICK);
    if (a_strLink.empty()) return;
    if (!engine::OpenURL(a_strLink)) engine::Log::Warning("AdManager: the ad's link was refused");
}

// ---- start and quit ----

void AdManager::PushStartAd() { StartFrameTask(OnPushStartAd()); }

engine::FrameTask AdManager::OnPushStartAd() {
    if (Locale::current() != "kr") co_return;
    while (!m_bInitList) co_await engine::NextFrame{};
    if (!m_adList) co_return;
    if (!m_AdStartList) OnInitBannerList();
    if (m_AdStartList->Count() == 0) co_return;
    // Shuffling and then taking the first entry picks one start ad at random. The list is known to
    // be non-empty here.
    AdLists::Shuffle(*m_AdStartList->ToKeyValueDataNode(), m_random);
    HKeyValueDataNode::Ptr ad = (*m_AdStartList)[0];
    const int id = AdIdOf(*ad);
    AddAdEvent(id, AD_EVENT_TYPE::VIEW);
    Navigation* nav = Navigation::current();
    if (!nav) co_return;
    engine::Ref<AdManager> self(this);
    const std::string link = TextOf(*ad, "link_url");
    HParams params;
    params.SetString("IMG_URL", TextOf(*ad, "img_url"));
    // The id and link are copied into the callback, since the popup may call it after this task
    // and its ad pointer are gone.
    params.SetCallback("cb", HRunnable::Func([self, id, link] {
                           if (AdManager* o = self.Get()) o->OpenAdLink(id, link);
                       }));
    nav->PushPopup("PopupStartAd", std::move(params), true);
}

void AdManager::PushQuitAd() { StartFrameTask(OnPushQuitAd()); }

// Outside the "kr" locale the app quits at once. Otherwise an outside end ad may be tried first,
// then a house quit ad, and with no house ad to show the app quits directly.
engine::FrameTask AdManager::OnPushQuitAd() {
    if (Locale::current() != "kr") {
        DeviceHooks::Get()->FinishApp();
        co_return;
    }
    while (!m_bInitList) co_await engine::NextFrame{};
    const double rate = AppValueDouble("EXT_ENDING_AD_RATE");
    // The rate is a chance between 0 and 1: at 0.3 the outside ad is tried when the draw falls
    // below 0.3, about three times in ten. A missing or unreadable value reads as 0 and skips the
    // draw.
    if (rate > 0 && rate > std::uniform_real_distribution<double>(0.0, 1.0)(m_random)) {
        struct Answer {
            bool came = false;
            std::optional<HKeyValueData> first;
        };
        // Shared with the callback, which may be called again after this task has ended. Only the
        // first reply decides how the task goes on, but each reply is checked for "AD_FINISH",
        // which quits the app.
        auto answer = std::make_shared<Answer>();
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
        NativeManager::ShowExtEndAd(AppValueText("DCAMP_API_KEY"), AppValueText("DCAMP_APP_ID_END_AD"),
                                    AppValueText("DCAMP_API_PACKAGE_NAME"), std::to_string(seconds),
                                    AppValueDouble("DCAMP_IME_BID"), [answer](HKeyValueData a_reply) {
                                        if (!answer->came) {
                                            answer->came = true;
                                            answer->first = a_reply;
                                        }
                                        const HKeyValueDataNode* status = a_reply.FindChild("status");
                                        if (status && status->Value() == "AD_FINISH")
                                            DeviceHooks::Get()->FinishApp();
                                    });
        while (!answer->came) co_await engine::NextFrame{};
        HKeyValueDataNode* isError = answer->first ? answer->first->FindChild("isError") : nullptr;
        const bool noObject = !answer->first || answer->first->Count() == 0;
        // A non-empty first reply without "isError" set to "Y" means the outside ad has taken
        // over, and quitting is left to the callback. An empty reply or {"isError":"Y"} continues
        // to the house ad.
        if (!noObject && !(isError && isError->Value() == "Y")) co_return;
        Trace(answer->first ? answer->first->ToJsonString() : std::string("no end-ad answer"));
    }
    if (!m_adList) {
        // The user has asked to quit, so having no ad must still end the app instead of just
        // ending the task.
        DeviceHooks::Get()->FinishApp();
        co_return;
    }
    if (!m_AdQuitList) OnInitBannerList();
    if (m_AdQuitList->Count() == 0) {
        DeviceHooks::Get()->FinishApp();
        co_return;
    }
    AdLists::Shuffle(*m_AdQuitList->ToKeyValueDataNode(), m_random);
    HKeyValueDataNode::Ptr ad = (*m_AdQuitList)[0];
    const int id = AdIdOf(*ad);
    AddAdEvent(id, AD_EVENT_TYPE::VIEW);
    // InstallDeviceServices sets this function; it may be empty, and the popup follows either way.
    if (s_adSync) {
        s_adSync();
    } else {
        Trace("no ad sync installed");
    }
    Navigation* nav = Navigation::current();
    if (!nav) co_return;
    engine::Ref<AdManager> self(this);
    const std::string link = TextOf(*ad, "link_url");
    HParams params;
    params.SetInt("Type", 0);
    params.SetString("IMG_URL", TextOf(*ad, "img_url"));
    params.SetCallback("cb", HRunnable::Func([self, id, link] {
                           if (AdManager* o = self.Get()) o->OpenAdLink(id, link);
                       }));
    // This path does not call FinishApp itself; the popup receives just its type, the image and
    // the link callback.
    nav->PushPopup("PopupQuitAd", std::move(params), true);
}

VESKO_COMPONENT(AdManager, .Base<HGameObject>()
                               .Field("BannerViewObj", &AdManager::BannerViewObj)
                               .Field("BannerViewObjBetaNote", &AdManager::BannerViewObjBetaNote));

}  // namespace vesko
