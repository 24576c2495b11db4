/*
 * Puts the clinics near the map's target on the map and describes one of them in a panel. The
 * target and the configured distance go into the query, and each row of the reply becomes a marker
 * if it has a position. The panel is filled through SelectItem both at the start, from the clinic
 * passed in, and later from a tapped marker.
 */
#include "features/maps/respiratory/ViewRespHospitalMap.h"

#include <utility>

#include "app/core/controller/AppManager.h"
#include "app/core/model/AppData.h"
#include "app/core/server/ApiManager.h"
#include "features/maps/hospital/HospitalRow.h"
#include "features/maps/respiratory/RespClinicRow.h"
#include "framework/core/data/HParams.h"
#include "framework/core/text/Language.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/Text.h"

namespace vesko {

void ViewRespHospitalMap::OnStarted() {
    // The argument may be absent or may hold an empty pointer; both leave m_dataItem empty and
    // bring up the prompt.
    if (const RowPtr* row = Params.TryGet<RowPtr>("DataItem"); row && *row) m_dataItem = *row;
    if (m_dataItem) {
        SelectItem(*m_dataItem);
    } else if (engine::Text* text = Texts["TextHospitalName"]) {
        text->SetText(Language::GetString("facility_resp_map_prompt"));
    }
}

// Each text is looked up and skipped when the layout lacks it. Name and address come from the
// server and are set as plain text, while the distance is a text the app builds itself.
void ViewRespHospitalMap::SelectItem(const HKeyValueDataNode& a_row) {
    const AppManager::Position here = AppManager::PositionOrDefault();
    if (engine::Text* text = Texts["TextHospitalName"]) text->SetPlainText(resp::Field(a_row, "name"));
    if (engine::Text* text = Texts["TextAddress"]) text->SetPlainText(resp::Field(a_row, "address"));
    if (engine::Text* text = Texts["TextDistance"])
        text->SetText(resp::DistanceText(here.latitude, here.longitude, a_row));
}

// The value stays text from the app's settings to the query, with no number parsed here; a missing
// setting gives an empty distance.
std::string ViewRespHospitalMap::DistanceText() const {
    const HKeyValueDataNode* value = AppData::current().appValue.FindChild(kDistanceKey);
    return value ? value->Value() : "";
}

void ViewRespHospitalMap::SendQuery(phone::LatLng a_target, ReplyCallback a_cb) {
    ApiManager::current().GetRespHospitalMapWithPos(a_target.lat, a_target.lng, std::move(a_cb), kQueryPage,
                                                    resp::MapOptions(DistanceText()));
}

std::optional<MapFrame::MarkerSpec> ViewRespHospitalMap::MarkerFor(HKeyValueDataNode& a_row) {
    // A marker at latitude 0, longitude 0 would mislead: a clinic without a position gets none.
    const std::optional<phone::LatLng> at = RowPosition(a_row, "latitude", "longitude");
    if (!at) return std::nullopt;
    MarkerSpec spec;
    spec.position = *at;
    spec.title = resp::Field(a_row, "name");
    spec.snippet = hospital::CleanField(a_row, "phone");
    spec.icon = phone::MarkerIcon::FromFile(kMarkerIcon);
    return spec;
}

// A tap changes the panel only: m_dataItem still holds the clinic the map was opened with.
void ViewRespHospitalMap::OnMarkerClick(const std::string&, const RowPtr& a_row) {
    if (a_row) SelectItem(*a_row);
}

VESKO_COMPONENT(ViewRespHospitalMap, .Base<HDicObject>()
                                         .Field("ViewComponent", &ViewRespHospitalMap::ViewComponent)
                                         .Method("OnBtnBack", &ViewRespHospitalMap::OnBtnBack));

}  // namespace vesko
