/*
 * Turns the inherited finder into one for respiratory clinics by filling in its clinic-specific
 * steps. The selected sort index becomes an options text, which travels with the position and page
 * into the server query. Each row of the reply is written into a list item, measured from the
 * position known at that moment. A tapped row, or the first row of the current list, is handed to
 * the next screen as "DataItem".
 */
#include "features/maps/respiratory/ViewRespHospitalFind.h"

#include <utility>

#include "app/core/controller/AppManager.h"
#include "app/core/server/ApiManager.h"
#include "app/device/push/FirebaseManager.h"
#include "features/maps/respiratory/RespClinicRow.h"
#include "framework/core/data/HParams.h"
#include "framework/ui/lists/HScrollItem.h"
#include "framework/ui/lists/HScrollRect.h"
#include "framework/ui/navigation/Navigation.h"
#include "platform/engine/Registry.h"

namespace vesko {

void ViewRespHospitalFind::OnFrameInit() { FirebaseManager::LogEvent(kStartEvent); }

// Holds a value for every sort index: 0 asks for "distance" and the others for "name".
std::optional<std::string> ViewRespHospitalFind::RequestOptions() {
    return resp::FinderOptions(m_nSelSortIndex);
}

void ViewRespHospitalFind::SendQuery(double a_dLat, double a_dLng, int a_nPage, std::string a_strOptions,
                                     ReplyCallback a_cb) {
    ApiManager::current().GetRespHospitalMapWithPos(a_dLat, a_dLng, std::move(a_cb), a_nPage,
                                                    std::move(a_strOptions));
}

void ViewRespHospitalFind::BindRow(HScrollItem& a_item, const RowPtr& a_row) {
    const AppManager::Position here = AppManager::PositionOrDefault();
    SetRowTexts(a_item, resp::Field(*a_row, "name"), resp::Field(*a_row, "address"),
                resp::DistanceText(here.latitude, here.longitude, *a_row));
    // Icon00 to Icon05 are marks a clinic row has no use for, so each bind switches them off.
    for (int i = 0; i < 6; ++i) SetMarkActive(a_item, ("Icon0" + std::to_string(i)).c_str(), false);
}

void ViewRespHospitalFind::OnTapRow(HScrollItem&, const RowPtr& a_row) {
    Navigation* nav = Navigation::current();
    if (!nav) return;
    HParams params;
    params.SetObject("DataItem", a_row);
    nav->PushView(kDetailView, std::move(params));
}

HParams ViewRespHospitalFind::MapParams() {
    HParams params;
    // A missing list, an empty one or an empty first place leaves the parameters without
    // "DataItem"; the map then shows its prompt instead of a clinic.
    if (m_dataListCur && m_dataListCur->Count() > 0)
        if (RowPtr first = (*m_dataListCur)[0]) params.SetObject("DataItem", first);
    return params;
}

VESKO_COMPONENT(ViewRespHospitalFind, .Base<HDicObject>()
                                          .Field("ViewComponent", &ViewRespHospitalFind::ViewComponent)
                                          .Method("OnBtnBack", &ViewRespHospitalFind::OnBtnBack)
                                          .Method("OnBtnSelectSort", &ViewRespHospitalFind::OnBtnSelectSort)
                                          .Method("OnBtnShowMap", &ViewRespHospitalFind::OnBtnShowMap)
                                          .Method("OnBtnShareInfo", &ViewRespHospitalFind::OnBtnShareInfo));

}  // namespace vesko
