/*
 * Supplies the hospital side of the facility finder: the first tab, the request's options, the
 * drawing of a row and the answer to a tap. The favourites in m_dataFavorites decide both a row's
 * star and what the favourites tab asks for. A tap pushes the detail and remembers whether the row
 * was a favourite; when the detail closes, the state is read again, and a change updates the star,
 * drops the cached favourites list and reloads that tab if it is the one on show.
 */
#include "features/maps/hospital/ViewHospitalFind.h"

#include <utility>

#include "app/core/controller/AppManager.h"
#include "app/core/model/AppData.h"
#include "app/core/server/ApiManager.h"
#include "features/maps/hospital/HospitalRow.h"
#include "framework/core/data/HParams.h"
#include "framework/core/data/HString.h"
#include "framework/ui/lists/HScrollItem.h"
#include "framework/ui/lists/HScrollRect.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/widgets/HDicMark.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/HorizontalOrVerticalLayoutGroup.h"
#include "platform/engine/ui/RectTransform.h"

namespace vesko {

using engine::Ref;

// Taken once for the life of the screen. OnDetailClosed reads the same member again to notice a
// change made in the detail, so it has to stay the shared map and not become a private snapshot.
void ViewHospitalFind::OnFrameInit() {
    m_dataFavorites = AppData::current().DataCache.GetHospitalFavorites(false);
}

// Without a PARAMS text the finder opens on tab 0, and 0 is also the fallback handed to the number
// conversion.
int ViewHospitalFind::InitialTab() {
    const std::optional<std::string> params =
        Params.ContainKey("PARAMS") ? Params.GetString("PARAMS") : std::nullopt;
    if (!params) return 0;
    return HString::ToAtoi(HString::ParsingXml(*params, "TAB", 0, -1, "").ToString(), 0);
}

bool ViewHospitalFind::IsFavorite(const HKeyValueDataNode& a_row) const {
    const HKeyValueDataNode* hpid = a_row.FindChild("hpid");
    // A row without an identifier is never a favourite.
    return hpid && !hpid->Value().empty() && m_dataFavorites.ContainsKey(hpid->Value());
}

std::optional<std::string> ViewHospitalFind::RequestOptions() {
    // With no favourites the hpids text would be empty and name no hospital, so no options are
    // returned at all.
    if (m_nTabIndex == static_cast<int>(hospital::Tab::Favorites) && m_dataFavorites.Count() == 0)
        return std::nullopt;
    return hospital::FinderOptions(m_nTabIndex, m_nSelTabSubIndex, m_strSelCode, m_nSelSortIndex,
                                   &m_dataFavorites);
}

void ViewHospitalFind::SendQuery(double a_dLat, double a_dLng, int a_nPage, std::string a_strOptions,
                                 ReplyCallback a_cb) {
    ApiManager::current().GetHospitalMapWithPosCorona(a_dLat, a_dLng, std::move(a_cb), a_nPage,
                                                      std::move(a_strOptions));
}

// The star is set here and not in BindHospitalRow, which is static and has no favourites to look
// in.
void ViewHospitalFind::BindRow(HScrollItem& a_item, const RowPtr& a_row) {
    SetMarkActive(a_item, "ImgFavorite", IsFavorite(*a_row));
    BindHospitalRow(a_item, *a_row);
}

// Needs only the item, the row and the application's position, so it works without a finder
// instance. A missing name or address shows as an empty text.
void ViewHospitalFind::BindHospitalRow(HScrollItem& a_item, const HKeyValueDataNode& a_row) {
    const HKeyValueDataNode& row = a_row;
    const HKeyValueDataNode* name = row.FindChild("dutyName");
    const HKeyValueDataNode* address = row.FindChild("dutyAddr");
    const AppManager::Position here = AppManager::PositionOrDefault();
    SetRowTexts(a_item, name ? name->Value() : "", address ? address->Value() : "",
                hospital::DistanceText(here.latitude, here.longitude, row));
    const int tel = hospital::FlagTel(row);
    // The order is the contract: entry 0 drives the mark "Icon00", entry 5 "Icon05". The two
    // telephone icons exclude each other, and a level other than 3 or 4 lights neither.
    const bool icons[] = {hospital::IsFlag(row, "flagCheck"),
                          tel == 4,
                          tel == 3,
                          hospital::IsFlag(row, "flagCol"),
                          hospital::IsFlag(row, "flagResv"),
                          hospital::IsFlag(row, "flagDrive")};
    bool any = false;
    for (int i = 0; i < 6; ++i) {
        // Each icon is set on or off, not just on, so binding an item again leaves none of the
        // previous row's icons behind.
        SetMarkActive(a_item, ("Icon0" + std::to_string(i)).c_str(), icons[i]);
        any = any || icons[i];
    }
    if (engine::RectTransform* rect = engine::RectTransform::Of(a_item.object())) {
        engine::Vec2 size = rect->sizeDelta();
        size.y = any ? kRowHeightWithIcons : kRowHeight;
        rect->SetSizeDelta(size);
    }
}

void ViewHospitalFind::OnTapRow(HScrollItem& a_item, const RowPtr& a_row) {
    Navigation* nav = Navigation::current();
    if (!nav) return;
    // Read before the detail is pushed, since the favourite can be toggled there and the close
    // handler needs the state from before.
    const bool wasFavorite = IsFavorite(*a_row);
    HParams params;
    params.SetObject("DataItem", a_row);
    HView* detail = nav->PushView(kDetailView, std::move(params));
    if (!detail) return;
    // Finder and item are held by Ref because either may be gone by the time the detail closes;
    // the row is captured itself, so it is still there for the comparison.
    Ref<ViewHospitalFind> self(this);
    Ref<HScrollItem> item(&a_item);
    detail->OnViewClose.AddListener([self, item, a_row, wasFavorite] {
        if (ViewHospitalFind* s = self.Get()) s->OnDetailClosed(item.Get(), a_row, wasFavorite);
    });
}

// A null item only skips the star. The cached list is still corrected, since the change concerns
// the favourites and not just the visible row.
void ViewHospitalFind::OnDetailClosed(HScrollItem* a_item, const RowPtr& a_row, bool a_bWasFavorite) {
    if (!a_row) return;
    const bool favorite = IsFavorite(*a_row);
    // A favourite switched off and on again in the same visit ends up equal, and nothing is
    // reloaded.
    if (favorite == a_bWasFavorite) return;
    if (a_item) {
        SetMarkActive(*a_item, "ImgFavorite", favorite);
        HDicMark* star = a_item->DicMarks["ImgFavorite"];
        engine::Object* parent = star ? star->object().parent() : nullptr;
        if (engine::HorizontalLayoutGroup* group =
                parent ? parent->GetComponent<engine::HorizontalLayoutGroup>() : nullptr) {
            // The layout group is switched on just long enough to close or open the star's gap,
            // then off again through a Ref, as the row may have gone in between.
            group->SetEnabled(true);
            Ref<engine::HorizontalLayoutGroup> groupRef(group);
            RunNextFrameOnMainThread(
                [groupRef] {
                    if (engine::HorizontalLayoutGroup* g = groupRef.Get()) g->SetEnabled(false);
                },
                kStarLayoutFrames - 1);
        }
    }
    constexpr int kFavorites = static_cast<int>(hospital::Tab::Favorites);
    // Cached lists are keyed by tab index plus one, so the favourites tab, index 3, is dropped
    // under "4". This happens on whichever tab is showing, so that the outdated list is not used
    // on the next visit.
    m_dataList.RemoveKey(std::to_string(kFavorites + 1));
    if (m_nTabIndex == kFavorites) {
        // The current list still refers to the node just removed, so it is fetched again first.
        // Setting its page to 0 starts the paging over before the request goes out.
        m_dataListCur = CacheNode(m_nTabIndex, m_nSelTabSubIndex, m_nSelSortIndex);
        m_dataListCur->Params().SetInt("PageCur", 0);
        OnRequestItems(false);
    }
}

VESKO_COMPONENT(ViewHospitalFind, .Base<HDicObject>()
                                      .Field("ViewComponent", &ViewHospitalFind::ViewComponent)
                                      .Method("OnBtnBack", &ViewHospitalFind::OnBtnBack)
                                      .Method("OnBtnSelectSort", &ViewHospitalFind::OnBtnSelectSort)
                                      .Method("OnBtnShowMap", &ViewHospitalFind::OnBtnShowMap)
                                      .Method("OnBtnShareInfo", &ViewHospitalFind::OnBtnShareInfo));

}  // namespace vesko
