/*
 * Supplies the parts in which this finder differs from FacilityFinder: the cache slot, the request
 * options, the server call, the row's look and the tap. The options are built from the current
 * tab, sub-tab, code and sort members, then handed to SendQuery as text. Rows are drawn by the
 * hospital finder's own binder, so a change there shows here too.
 */
#include "features/maps/mask/ViewMaskFind.h"

#include <utility>

#include "app/core/server/ApiManager.h"
#include "features/maps/hospital/HospitalRow.h"
#include "features/maps/hospital/ViewHospitalFind.h"
#include "framework/core/data/HParams.h"
#include "framework/ui/navigation/Navigation.h"
#include "platform/engine/Registry.h"

namespace vesko {

FacilityFinder::RowPtr ViewMaskFind::CacheNode(int a_nTab, int a_nFilter, int a_nSort) {
    // Tab 0 with filter 2 and sort 1 gives "1_2_1"; the underscores keep filter 1, sort 12 apart
    // from filter 11, sort 2.
    return m_dataList.GetChild(std::to_string(a_nTab + 1) + "_" + std::to_string(a_nFilter) + "_" +
                               std::to_string(a_nSort));
}

std::optional<std::string> ViewMaskFind::RequestOptions() {
    return hospital::FinderOptions(m_nTabIndex, m_nSelTabSubIndex, m_strSelCode, m_nSelSortIndex, nullptr);
}

void ViewMaskFind::SendQuery(double a_dLat, double a_dLng, int a_nPage, std::string a_strOptions,
                             ReplyCallback a_cb) {
    ApiManager::current().GetHospitalMapWithPosCorona(a_dLat, a_dLng, std::move(a_cb), a_nPage,
                                                      std::move(a_strOptions));
}

void ViewMaskFind::BindRow(HScrollItem& a_item, const RowPtr& a_row) {
    // The row is dereferenced unchecked, so it must not be null.
    ViewHospitalFind::BindHospitalRow(a_item, *a_row);
}

void ViewMaskFind::OnTapRow(HScrollItem&, const RowPtr& a_row) {
    Navigation* nav = Navigation::current();
    if (!nav) return;
    HParams params;
    // The row pointer itself is passed, not a rebuilt set of fields, under the name "DataItem".
    params.SetObject("DataItem", a_row);
    nav->PushView(kDetailView, std::move(params));
}

VESKO_COMPONENT(ViewMaskFind, .Base<HDicObject>()
                                  .Field("ViewComponent", &ViewMaskFind::ViewComponent)
                                  .Method("OnBtnBack", &ViewMaskFind::OnBtnBack)
                                  .Method("OnBtnSelectSort", &ViewMaskFind::OnBtnSelectSort)
                                  .Method("OnBtnShowMap", &ViewMaskFind::OnBtnShowMap)
                                  .Method("OnBtnShareInfo", &ViewMaskFind::OnBtnShareInfo));

}  // namespace vesko
