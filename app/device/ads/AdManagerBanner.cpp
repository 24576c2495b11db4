// The banner refresh of AdManager: the areas of the current screen, the main banner choice and its showing,
// the single banners and the outside banner's feedback.
#include <utility>

#include "app/core/model/AppData.h"
#include "app/device/ads/AdFields.h"
#include "app/device/ads/AdLists.h"
#include "app/device/ads/AdManager.h"
#include "app/device/native/NativeManager.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/resources/HResLoader.h"
#include "framework/core/resources/HUtil.h"
#include "framework/core/text/HColor.h"
#include "framework/core/text/Locale.h"
#include "framework/ui/lists/HPageView.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/screens/HView.h"
#include "framework/ui/screens/TemplateInstance.h"
#include "framework/ui/widgets/HDicMark.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/LayoutElement.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/phone/ads/AdService.h"

namespace vesko {

namespace {

// ShowBetaNote gives this name to the note it creates and looks for it later, so an area gets one
// note however often it is refreshed.
constexpr const char* kBetaNoteName = "AdBannerBetaNote";
constexpr float kHouseHeight = 270;
constexpr float kOutsideHeight = 338;
constexpr float kDesignWidth = 1080;
// How long DisableExtBanner keeps the outside banner out of the main choice.
constexpr double kExtSuspendSeconds = 5.0;

using namespace ad_fields;

// Fills the parent's rectangle exactly, at scale 1.
void FitToParent(engine::Object& a_object) {
    engine::RectTransform* rect = engine::RectTransform::Ensure(a_object);
    rect->Set({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    rect->SetLocalScale({1, 1, 1});
}

// Runs InitDicMarks on each call, so callers can read DicMarks straight away. Null when the view
// carries no HDicObject.
HDicObject* ScreenIndex(HView& a_view) {
    HDicObject* dic = a_view.object().GetComponent<HDicObject>();
    if (dic) dic->InitDicMarks();
    return dic;
}

// The first ad of a group, none for an empty group.
HKeyValueDataNode::Ptr FirstAd(HKeyValueDataNode& a_group) {
    return a_group.Count() > 0 ? a_group[0] : nullptr;
}

}  // namespace

HPageView* AdManager::RotatingBannerIn(HDicMark& a_area) {
    return a_area.object().GetComponentInChildren<HPageView>(true);
}

// Sets the minimum and the preferred height together, so the layout has one value to work with. An
// area without a LayoutElement keeps its height.
void AdManager::SetAreaHeight(HDicMark& a_area, float a_fHeight) {
    if (engine::LayoutElement* layout = a_area.object().GetComponent<engine::LayoutElement>()) {
        layout->SetMinHeight(a_fHeight);
        layout->SetPreferredHeight(a_fHeight);
    }
}

// Waits for the house-ad list, then goes through m_nValidTypes and fills the areas marked on the
// current view. The view is read after the wait, because the user may have moved to another screen
// by then.
engine::FrameTask AdManager::OnRefreshBanner(bool a_bIgnoreAdmob) {
    // A request that arrives while a refresh is running is dropped, not queued;
    // RefreshAfterSuspension waits for the flag for that reason.
    if (!m_bAdEnable || m_bRefreshingBanner) co_return;
    while (!m_bInitList) co_await engine::NextFrame{};
    // The wait may have lasted many frames, so the flag is read again. From here to its reset
    // nothing suspends, so it guards against a refresh started from within this one.
    if (!m_adList || m_bRefreshingBanner) co_return;
    m_bRefreshingBanner = true;
    if (!m_AdBannerList) OnInitBannerList();

    Navigation* nav = Navigation::current();
    // An open popup or a missing connection rules the outside networks out for the main area; the
    // parameter EXCLUDE_EXT_BANNER on the area's mark does the same below.
    bool noOutside = (nav && nav->GetPopupCount() > 0) || !HUtil::IsConnectedInternet();
    HView* view = nav ? nav->GetCurView() : nullptr;
    HDicObject* dic = view ? ScreenIndex(*view) : nullptr;
    if (dic) {
        const bool kr = Locale::current() == "kr";
        for (int kind : m_nValidTypes) {
            HDicMark* area = dic->DicMarks["AdBannerAreaT" + HString::ToItoa(kind)];
            // Kind 1 may also be marked with the plain name, which is tried when "AdBannerAreaT1"
            // is absent. The other kinds have no second name.
            if (!area && kind == 1) area = dic->DicMarks["AdBannerArea"];
            if (kind == 1 && area) {
                for (const std::string& param : area->StringParams) {
                    if (param != "EXCLUDE_EXT_BANNER") continue;
                    if (DEBUG_MODE) engine::Log::Info("AdManager: EXCLUDE_EXT_BANNER");
                    noOutside = true;
                }
            }
            if (!area) {
                // Without a main area there is nothing to hold the outside or the service banner,
                // so both are taken down and LastMainChoice reports none.
                if (kind == 1) {
                    NativeManager::HideExtAdBanner();
                    HideAdmobBanner();
                    m_lastMainChoice.reset();
                }
                continue;
            }
            // Under a locale other than "kr", each area found gets the note instead of an ad.
            if (!kr) {
                ShowBetaNote(*area);
            } else if (kind == 1) {
                ShowMainBanner(area, noOutside, a_bIgnoreAdmob);
            } else {
                ShowSingleBannerIn(area, kind);
            }
        }
    }
    m_bRefreshingBanner = false;
}

void AdManager::ShowBetaNote(HDicMark& a_area) {
    if (a_area.object().FindChild(kBetaNoteName)) return;
    engine::Object* note = InstantiateTemplateObject(BannerViewObjBetaNote, &a_area.object());
    if (!note) return;
    note->SetName(kBetaNoteName);
    FitToParent(*note);
}

// Collects the configured ratios and the present state into an AdBannerChoice, draws one of the
// three kinds with m_random and shows it. Each branch hides the banners it replaces.
void AdManager::ShowMainBanner(HDicMark* a_area, bool a_bNoOutside, bool a_bIgnoreAdmob) {
    // Switched off, not destroyed: if the choice falls on the house banner, ShowHouseBanner finds
    // it again and keeps its listeners.
    if (HPageView* rotating = RotatingBannerIn(*a_area)) rotating->object().SetActive(false);
    Navigation* nav = Navigation::current();
    HKeyValueDataNode* groups = Groups(1);
    AdBannerChoice choice;
    choice.autoRatio = AppValueDouble("USE_AUTO_BANNER_RATIO");
    choice.defaultRatio = AppValueDouble("DEFAULT_BANNER_RATIO");
    choice.admobRatio = AppValueDouble("ADMOB_BANNER_RATIO");
    choice.dcampRatio = AppValueDouble("DCAMP_BANNER_RATIO");
    choice.houseGroups = groups ? groups->Count() : 0;
    choice.noOutside = a_bNoOutside;
    // Passed apart from noOutside, which can also be set by a missing connection or by the area's
    // mark.
    choice.popupOpen = nav && nav->GetPopupCount() > 0;
    choice.outsideSuspended = m_bDisableExtBanner;
    choice.ignoreService = a_bIgnoreAdmob;
    choice.serviceReady = m_bInitAdmobBanner;
    const MainBannerKind kind = choice.Choose(m_random);
    m_lastMainChoice = kind;
    switch (kind) {
        case MainBannerKind::Service:
            NativeManager::HideExtAdBanner();
            ShowAdmobBanner();
            break;
        case MainBannerKind::Outside:
            ShowExtBanner(*a_area);
            break;
        case MainBannerKind::House:
            ShowHouseBanner(*a_area);
            break;
    }
}

// Takes down both outside banners before asking for a new one, then sets the area to 338 instead
// of the 270 of a house banner.
void AdManager::ShowExtBanner(HDicMark& a_area) {
    NativeManager::HideExtAdBanner();
    HideAdmobBanner();
    NativeManager::ShowExtAdBanner(AppValueText("DCAMP_API_KEY"), AppValueText("DCAMP_APP_ID"),
                                   AppValueText("DCAMP_API_PACKAGE_NAME"),
                                   HString::ToAtoi(AppValueText("CHECK_AD_INTERVAL")));
    SetAreaHeight(a_area, kOutsideHeight);
}

// Creates the rotating banner the first time an area needs it. Later calls reuse it, with the
// groups shuffled again and expired ads dropped.
void AdManager::ShowHouseBanner(HDicMark& a_area) {
    NativeManager::HideExtAdBanner();
    HideAdmobBanner();
    SetAreaHeight(a_area, kHouseHeight);
    HPageView* rotating = RotatingBannerIn(a_area);
    if (!rotating) {
        rotating = InstantiateTemplate<HPageView>(BannerViewObj, &a_area.object());
        if (!rotating) return;
        FitToParent(rotating->object());
        rotating->fAutoRotateInterval = AppData::current().appValue.BannerTimer;
        // The banner belongs to the screen and may outlive this component, so its callbacks hold a
        // Ref and a weak flag and do nothing once either is gone.
        engine::Ref<AdManager> self(this);
        std::weak_ptr<bool> alive = m_alive;
        rotating->OnItemUpdate.AddListener([self, alive](int a_nPage, HGameObject* a_page, HPageView*) {
            AdManager* owner = alive.expired() ? nullptr : self.Get();
            if (owner) owner->FillBannerPage(a_nPage, a_page);
        });
        rotating->cbPageChanged = [self, alive](int a_nPage) {
            AdManager* owner = alive.expired() ? nullptr : self.Get();
            // The groups are read afresh because a later refresh may have shortened them; an index
            // outside the list records no view.
            HKeyValueDataNode* groups = owner ? owner->Groups(1) : nullptr;
            if (!groups || a_nPage < 0 || a_nPage >= groups->Count()) return;
            if (HKeyValueDataNode::Ptr ad = FirstAd(*(*groups)[a_nPage]))
                owner->AddAdEvent(AdIdOf(*ad), AD_EVENT_TYPE::VIEW);
        };
        if (Navigation* nav = Navigation::current()) nav->AddFrameCheckerItem(&rotating->object());
    }
    rotating->object().SetActive(true);
    HKeyValueDataNode* groups = Groups(1);
    if (!groups) return;
    // Has to come before UpdateList: pages are filled and views recorded by index, so the order
    // must be settled by then.
    AdLists::ShuffleAndExpire(*groups, HTime::Now(), m_random);
    if (groups->Count() > 0) rotating->UpdateList(groups->Count(), 0);
}

// Fills page n with the first ad of group n when the rotating banner asks for it. The view is not
// recorded here but in cbPageChanged, when the page is turned to.
void AdManager::FillBannerPage(int a_nPage, HGameObject* a_page) {
    HKeyValueDataNode* groups = Groups(1);
    if (!a_page || !groups || a_nPage < 0 || a_nPage >= groups->Count()) return;
    HKeyValueDataNode::Ptr ad = FirstAd(*(*groups)[a_nPage]);
    if (!ad) return;
    engine::Object& page = a_page->object();
    if (engine::RectTransform* rect = page.GetComponent<engine::RectTransform>()) {
        const engine::Vec2 size = rect->size();
        // Narrow pages keep the 1080 to 270 proportion. A page of 720 by 270 gets 720 / 1080 * 270
        // = 180, so 90 is lost: the height drops by 90 and the position by 45. Filled again at
        // height 180, it loses 0 and stays put. A width of zero is left alone.
        if (size.x > 0 && size.x < kDesignWidth) {
            const float height = size.x / kDesignWidth * kHouseHeight;
            const float lost = size.y - height;
            rect->SetSizeDelta({rect->sizeDelta().x, rect->sizeDelta().y - lost});
            rect->SetAnchoredPosition({rect->anchoredPosition().x, rect->anchoredPosition().y - lost / 2});
        }
    }
    const int id = AdIdOf(*ad);
    const std::string link = TextOf(*ad, "link_url");
    if (engine::Button* button = page.GetComponentInChildren<engine::Button>(true)) {
        // A page is filled again for other ads; without clearing, one tap would also open and
        // record the earlier ones.
        button->onClick().RemoveAllListeners();
        engine::Ref<AdManager> self(this);
        button->onClick().AddListener([self, id, link] {
            if (AdManager* o = self.Get()) o->OpenAdLink(id, link);
        });
    }
    engine::Image* image = page.GetComponentInChildren<engine::Image>(true);
    if (!image) return;
    engine::Ref<engine::Image> target(image);
    engine::Spawn(HResLoader::LoadSpriteAsync(TextOf(*ad, "img_url")),
                  std::function<void(engine::SpriteHandle)>([target](engine::SpriteHandle a_sprite) {
                      // A page destroyed meanwhile takes nothing.
                      if (engine::Image* img = target.Get(); img && a_sprite)
                          img->SetSprite(std::move(a_sprite));
                  }));
}

// Shows the first ad of the kind's first group, without rotation. An area with no ads is switched
// off, and back on once a refresh finds some.
void AdManager::ShowSingleBannerIn(HDicMark* a_area, int a_nKind) {
    HKeyValueDataNode* groups = Groups(a_nKind);
    if (!groups || groups->Count() == 0) {
        a_area->object().SetActive(false);
        return;
    }
    NativeManager::HideExtAdBanner();
    HideAdmobBanner();
    a_area->object().SetActive(true);
    engine::Image* image = a_area->object().GetComponent<engine::Image>();
    if (!image) image = a_area->object().AddComponent<engine::Image>();
    // The old sprite gives way to a grey placeholder while the image loads; ShowSingleBanner turns
    // the colour to white together with the sprite.
    image->SetSprite(nullptr);
    image->SetColor(HColor::Create().FromHexString("#c9c9c9").ToColor());
    HKeyValueDataNode::Ptr ad = FirstAd(*(*groups)[0]);
    if (ad) StartFrameTask(ShowSingleBanner(engine::Ref<HDicMark>(a_area), ad));
}

// Loads the image, waits until the area is active in the hierarchy and then records the view, so
// an ad in a hidden area does not count. The parameters are taken by value because they must last
// across the waits.
engine::FrameTask AdManager::ShowSingleBanner(engine::Ref<HDicMark> a_area, HKeyValueDataNode::Ptr a_ad) {
    engine::SpriteHandle sprite = co_await HResLoader::LoadSpriteAsync(TextOf(*a_ad, "img_url"));
    while (a_area.Get() && !a_area->object().activeInHierarchy()) co_await engine::NextFrame{};
    HDicMark* area = a_area.Get();
    // A failed image keeps the placeholder, and without the image the ad does not count as seen.
    if (!area || !sprite) co_return;
    engine::Image* image = area->object().GetComponent<engine::Image>();
    if (!image) co_return;
    image->SetSprite(std::move(sprite));
    image->SetColor(engine::Color::White());
    const int id = AdIdOf(*a_ad);
    AddAdEvent(id, AD_EVENT_TYPE::VIEW);
    engine::Button* button = area->object().GetComponent<engine::Button>();
    // The first ad in an area adds the button; later refreshes find it and replace its listener.
    if (!button) {
        button = area->object().AddComponent<engine::Button>();
        button->SetTargetGraphic(image);
    }
    button->onClick().RemoveAllListeners();
    engine::Ref<AdManager> self(this);
    const std::string link = TextOf(*a_ad, "link_url");
    button->onClick().AddListener([self, id, link] {
        if (AdManager* o = self.Get()) o->OpenAdLink(id, link);
    });
}

// ---- the outside banner's feedback ----

void AdManager::DisableExtBanner() {
    m_bDisableExtBanner = true;
    engine::Ref<AdManager> self(this);
    RunOnMainThread(
        [self] {
            if (AdManager* o = self.Get()) o->m_bDisableExtBanner = false;
        },
        kExtSuspendSeconds);
    StartFrameTask(RefreshAfterSuspension());
}

engine::FrameTask AdManager::RefreshAfterSuspension() {
    while (m_bRefreshingBanner) co_await engine::NextFrame{};
    co_await engine::Seconds{0.1};
    RefreshBanner(false);
}

// Reacts to the outside banner appearing. With a popup open it is hidden at once and the rotating
// house banner comes back, or, if the area has none, a suspension and a refresh find a
// replacement. Without a popup the house banner makes way.
void AdManager::OnExtBannerVisible() {
    Navigation* nav = Navigation::current();
    HView* view = nav ? nav->GetCurView() : nullptr;
    HDicObject* dic = view ? ScreenIndex(*view) : nullptr;
    HDicMark* area = dic ? dic->DicMarks["AdBannerArea"] : nullptr;
    if (nav && nav->GetPopupCount() > 0) {
        NativeManager::HideExtAdBanner();
        if (HPageView* rotating = area ? RotatingBannerIn(*area) : nullptr) {
            rotating->object().SetActive(true);
        } else {
            DisableExtBanner();
        }
        return;
    }
    if (area) StartFrameTask(HideRotatingWhileOutsideShows(engine::Ref<HView>(view)));
}

engine::FrameTask AdManager::HideRotatingWhileOutsideShows(engine::Ref<HView> a_view) {
    // The rotating banner may still be on its way in; look for it a little while.
    for (int i = 0; i < 30; ++i) {
        Navigation* nav = Navigation::current();
        HView* view = a_view.Get();
        // Stops once the user has left the screen, so a banner on the next one is not hidden by
        // mistake.
        if (!nav || !view || nav->GetCurView() != view) co_return;
        HDicObject* dic = ScreenIndex(*view);
        HDicMark* area = dic ? dic->DicMarks["AdBannerArea"] : nullptr;
        if (HPageView* rotating = area ? RotatingBannerIn(*area) : nullptr) {
            rotating->object().SetActive(false);
            co_return;
        }
        co_await engine::Seconds{0.05};
    }
}

}  // namespace vesko
