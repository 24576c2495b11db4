#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/device/ads/AdBannerChoice.h"
#include "app/device/ads/AdEvent.h"
#include "framework/core/data/HKeyValueData.h"
#include "framework/core/dispatch/HGameObject.h"
#include "platform/engine/FrameTask.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/templates/ResourceRefs.h"
#include "platform/phone/ads/AdService.h"

namespace vesko {

class HDicMark;
class HPageView;
class HView;

// Places the application's advertising: loads the house-ad list (cached for offline starts) and splits it,
// refreshes the banner areas the current screen marks ("AdBannerAreaT" + kind, "AdBannerArea" for kind 1)
// whenever the screen changes, shows the start ad, runs the quit flow with the outside network's end ad
// or a house quit ad, shows the advertising service's interstitial, and queues every view and click of a
// house ad in the diary list "AdDataQueue". Banners, the start ad, the house quit ad and the outside
// network only under the locale "kr"; the interstitial everywhere. A component of the start scene; main
// thread only.
class AdManager : public HGameObject {
public:
    using AD_EVENT_TYPE = AdEvent::Type;
    // Asks the data sync to send the queued ad events now.
    using AdSync = std::function<void()>;

    static inline bool DEBUG_MODE = false;

    std::vector<int> m_nValidTypes{1, 11, 12};
    std::vector<engine::Vec2> m_viewSizes{{1080, 270}, {1080, 296}, {1080, 823}};
    engine::TemplateRefOf<HPageView> BannerViewObj;
    engine::TemplateRef BannerViewObjBetaNote;

    AdManager() = default;
    AdManager(const AdManager& a_other)
        : HGameObject(a_other),
          BannerViewObj(a_other.BannerViewObj),
          BannerViewObjBetaNote(a_other.BannerViewObjBetaNote) {}
    ~AdManager() override;

    static AdManager* current() { return s_current.Get(); }
    // What the quit flow calls to send the queued events; none logs and sends nothing.
    static void SetAdSync(AdSync a_sync) { s_adSync = std::move(a_sync); }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void InitAds(const std::string& a_strBannerAdid, const std::string& a_strFadAdid);
    void SetAdEnable(bool a_bEnable);
    void RefreshBanner(bool a_bIgnoreAdmob = false);
    void HideAdmobBanner();
    bool IsAdmobBannerOn() const { return m_bBannerShowing; }
    void ShowAdmobFad();
    void PushStartAd();
    void PushQuitAd();
    void DisableExtBanner();
    void OnExtBannerVisible();
    void AddAdEvent(int a_nAdID, AD_EVENT_TYPE a_eventType);
    void OnInitBannerList();
    void ShowAdmobBanner();

    void OnBannerLoadedCB();
    void OnAdFailedToLoad(const std::string& a_strError);
    void OnBannerCloseCB();
    void OnFadLoadedCB();
    void OnFadCloseCB();

    // Test reads.
    std::mt19937& Random() { return m_random; }
    bool IsInitList() const { return m_bInitList; }
    bool IsAdEnable() const { return m_bAdEnable; }
    bool IsExtBannerDisabled() const { return m_bDisableExtBanner; }
    bool IsRefreshing() const { return m_bRefreshingBanner; }
    const std::optional<HKeyValueData>& AdList() const { return m_adList; }
    std::optional<HKeyValueData>& AdBannerList() { return m_AdBannerList; }
    std::optional<HKeyValueData>& AdStartList() { return m_AdStartList; }
    std::optional<HKeyValueData>& AdQuitList() { return m_AdQuitList; }
    phone::AdBannerView* ServiceBanner() const { return bannerView.get(); }
    phone::AdInterstitial* Interstitial() const { return interstitialAd.get(); }
    // The main banner the last refresh chose, none before one ran or without a main area.
    std::optional<MainBannerKind> LastMainChoice() const { return m_lastMainChoice; }
    // The rotating banner in the area, inactive ones included; none when it has none.
    static HPageView* RotatingBannerIn(HDicMark& a_area);
    // Records a click and opens the link (http, https, "tel:" or "mailto:"; anything else is refused and
    // logged without its text).
    void OpenAdLink(int a_nAdID, const std::string& a_strLink);

    static void ResetForTests();

private:
    class ExtListener;
    struct Areas;

    engine::FrameTask OnInitAds();
    engine::FrameTask OnRefreshBanner(bool a_bIgnoreAdmob);
    engine::FrameTask OnPushStartAd();
    engine::FrameTask OnPushQuitAd();
    engine::FrameTask RefreshAfterSuspension();
    engine::FrameTask HideRotatingWhileOutsideShows(engine::Ref<HView> a_view);
    engine::FrameTask ShowSingleBanner(engine::Ref<HDicMark> a_area, HKeyValueDataNode::Ptr a_ad);
    void OnAdListReply(const std::string& a_strReply);
    void ReadCachedList();
    void ListenToViewChanges();
    void ShowMainBanner(HDicMark* a_area, bool a_bNoOutside, bool a_bIgnoreAdmob);
    void ShowHouseBanner(HDicMark& a_area);
    void FillBannerPage(int a_nPage, HGameObject* a_page);
    void ShowBetaNote(HDicMark& a_area);
    void ShowSingleBannerIn(HDicMark* a_area, int a_nKind);
    void ShowExtBanner(HDicMark& a_area);
    static void SetAreaHeight(HDicMark& a_area, float a_fHeight);
    HKeyValueDataNode* Groups(int a_nKind);

    static inline engine::Ref<AdManager> s_current;
    static inline AdSync s_adSync;

    std::optional<HKeyValueData> m_adList;
    std::optional<HKeyValueData> m_AdBannerList;
    std::optional<HKeyValueData> m_AdStartList;
    std::optional<HKeyValueData> m_AdQuitList;
    engine::Ref<HView> m_viewLastest;
    bool m_bInitList = false;
    bool m_bAdEnable = false;
    bool m_bDisableExtBanner = false;
    bool m_bRefreshingBanner = false;
    std::string m_strBannerAdid;
    std::string m_strFadAdid;
    bool m_bBannerShowing = false;
    bool m_bInitAdmobBanner = false;
    bool m_bInitAdmobFad = false;
    std::unique_ptr<phone::AdBannerView> bannerView;
    std::unique_ptr<phone::AdInterstitial> interstitialAd;
    bool m_bShowFadAfterLoaded = false;

    std::mt19937 m_random{std::random_device{}()};
    std::optional<MainBannerKind> m_lastMainChoice;
    std::shared_ptr<ExtListener> m_extListener;
    bool m_bListeningToViews = false;
    // Every view-changed subscription and page callback checks this before it touches the component.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace vesko
