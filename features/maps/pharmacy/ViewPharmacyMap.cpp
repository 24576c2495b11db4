/*
 * Fills the map frame with pharmacy markers. The configured distance text goes into the query
 * options unchanged and, as a number, into the circle's radius. Before a pass adds markers,
 * OnRowMarkersBegin stores the current moment, and MarkerFor then judges each row against it to
 * choose the icon.
 */
#include "features/maps/pharmacy/ViewPharmacyMap.h"

#include <utility>

#include "app/core/model/AppData.h"
#include "app/core/server/ApiManager.h"
#include "features/maps/hospital/HospitalRow.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/data/KeyValueJsonWriter.h"
#include "platform/engine/Registry.h"

namespace vesko {

std::string ViewPharmacyMap::QueryOptions(const std::string& a_strDistance) {
    std::string out = "{\"distance\":";
    // The distance is written as a JSON string, not a number: a text of 5 gives {"distance":"5"}.
    KeyValueJsonWriter::AppendString(out, a_strDistance);
    out += "}";
    return out;
}

std::string ViewPharmacyMap::DistanceText() const {
    const HKeyValueDataNode* value = AppData::current().appValue.FindChild(kDistanceKey);
    return value ? value->Value() : "";
}

double ViewPharmacyMap::CircleRadiusMetres() const {
    // Uses the same setting as the query, converted to an integer and scaled to metres, so the
    // circle and the search follow one value.
    return static_cast<double>(HString::ToAtoi(DistanceText(), 0)) * DistanceUnitMetres();
}

void ViewPharmacyMap::SendQuery(phone::LatLng a_target, ReplyCallback a_cb) {
    ApiManager::current().GetPharmacyMap(a_target.lat, a_target.lng, std::move(a_cb), kQueryPage,
                                         QueryOptions(DistanceText()));
}

void ViewPharmacyMap::OnRowMarkersBegin() {
    // Must run before the pass's MarkerFor calls; otherwise they would use the previous pass's
    // moment, or the initial one with an empty time. One shared moment also keeps a pass from
    // mixing icons judged at different minutes.
    m_passMoment = pharmacy::MomentOf(HTime::Now(), pharmacy::LoadedHolidays());
}

std::optional<MapFrame::MarkerSpec> ViewPharmacyMap::MarkerFor(HKeyValueDataNode& a_row) {
    // A marker at a made-up place would mislead: a row without a position gets none.
    const std::optional<phone::LatLng> at = RowPosition(a_row, "wgs84Lat", "wgs84Lon");
    if (!at) return std::nullopt;
    MarkerSpec spec;
    spec.position = *at;
    const HKeyValueDataNode* name = a_row.FindChild("dutyName");
    // A row without a name still gets its marker, with an empty title.
    spec.title = name ? name->Value() : "";
    spec.snippet = hospital::CleanField(a_row, "dutyInf");
    spec.icon = phone::MarkerIcon::FromFile(pharmacy::IconFor(pharmacy::IsOpen(a_row, m_passMoment)));
    return spec;
}

VESKO_COMPONENT(ViewPharmacyMap, .Base<HDicObject>()
                                     .Field("ViewComponent", &ViewPharmacyMap::ViewComponent)
                                     .Method("OnBtnBack", &ViewPharmacyMap::OnBtnBack));

}  // namespace vesko
