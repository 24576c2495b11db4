/*
 * Supplies the pharmacy-specific steps of the finder frame: the sort options, the server query,
 * the filling of a list row and the opening of the detail view. The selected sort index becomes a
 * small JSON text, which SendQuery hands on with the position and page. A row returned by the
 * query is later drawn by BindRow and passed on by OnTapRow.
 */
#include "features/maps/pharmacy/ViewPharmacyFind.h"

#include <utility>

#include "app/core/controller/AppManager.h"
#include "app/core/server/ApiManager.h"
#include "app/device/push/FirebaseManager.h"
#include "features/maps/hospital/HospitalRow.h"
#include "framework/core/data/HParams.h"
#include "framework/ui/navigation/Navigation.h"
#include "platform/engine/Registry.h"

namespace vesko {

std::string ViewPharmacyFind::SortOptions(int a_nSortIndex) {
    return a_nSortIndex == 0 ? R"({"sort":"distance"})" : R"({"sort":"dutyName"})";
}

void ViewPharmacyFind::OnInit() {
    FacilityFinder::OnInit();
    FirebaseManager::LogEvent(kOpenedEvent);
}

std::optional<std::string> ViewPharmacyFind::RequestOptions() { return SortOptions(m_nSelSortIndex); }

void ViewPharmacyFind::SendQuery(double a_dLat, double a_dLng, int a_nPage, std::string a_strOptions,
                                 ReplyCallback a_cb) {
    // The callback and options are moved into the request, so neither may be used here afterwards.
    ApiManager::current().GetPharmacyMap(a_dLat, a_dLng, std::move(a_cb), a_nPage, std::move(a_strOptions));
}

void ViewPharmacyFind::BindRow(HScrollItem& a_item, const RowPtr& a_row) {
    const HKeyValueDataNode& row = *a_row;
    const HKeyValueDataNode* name = row.FindChild("dutyName");
    const HKeyValueDataNode* address = row.FindChild("dutyAddr");
    // The distance is measured from the position held at binding time, which need not be the one
    // the query was sent with.
    const AppManager::Position here = AppManager::PositionOrDefault();
    SetRowTexts(a_item, name ? name->Value() : "", address ? address->Value() : "",
                hospital::DistanceText(here.latitude, here.longitude, row));
    SetMarkActive(a_item, "ImgFavorite", false);
    // Turns off the marks Icon00 to Icon05, as the favourite mark above, so a pharmacy row shows
    // texts only.
    for (int i = 0; i < 6; ++i) SetMarkActive(a_item, ("Icon0" + std::to_string(i)).c_str(), false);
}

void ViewPharmacyFind::OnTapRow(HScrollItem&, const RowPtr& a_row) {
    Navigation* nav = Navigation::current();
    // Without a current navigation the tap does nothing.
    if (!nav) return;
    HParams params;
    // The detail receives the row object itself under "DataItem", so it needs no query to find the
    // row.
    params.SetObject("DataItem", a_row);
    nav->PushView(kDetailView, std::move(params));
}

VESKO_COMPONENT(ViewPharmacyFind, .Base<HDicObject>()
                                      .Field("ViewComponent", &ViewPharmacyFind::ViewComponent)
                                      .Method("OnBtnBack", &ViewPharmacyFind::OnBtnBack)
                                      .Method("OnBtnSelectSort", &ViewPharmacyFind::OnBtnSelectSort)
                                      .Method("OnBtnShowMap", &ViewPharmacyFind::OnBtnShowMap)
                                      .Method("OnBtnShareInfo", &ViewPharmacyFind::OnBtnShareInfo));

}  // namespace vesko
