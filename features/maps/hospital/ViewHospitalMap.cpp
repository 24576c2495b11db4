/*
 * Gives the map frame its hospital parts: the query for a place and the marker for a row. The
 * frame calls SendQuery when the camera rests somewhere new, merges the reply's rows and then asks
 * MarkerFor about each row not yet marked. DistanceText serves twice, as the distance in the query
 * and as the frame's measure of whether a place was already asked about, so the two agree.
 */
#include "features/maps/hospital/ViewHospitalMap.h"

#include <utility>

#include "app/core/model/AppData.h"
#include "app/core/server/ApiManager.h"
#include "features/maps/hospital/HospitalMarker.h"
#include "features/maps/hospital/HospitalRow.h"
#include "framework/core/data/KeyValueJsonWriter.h"
#include "platform/engine/Registry.h"

namespace vesko {

// A distance of "5" ends the text with "distance":"5", a string and not a number, passed on
// without being checked.
std::string ViewHospitalMap::QueryOptions(const std::string& a_strDistance) {
    static constexpr std::pair<const char*, const char*> kFlags[] = {
        {"Tel", "3"}, {"Dep", "Y"}, {"Rel", "Y"}, {"Sel", "Y"}, {"Col", "Y"}, {"Drive", "Y"}};
    std::string out = "{\"flags\":{";
    bool first = true;
    for (const auto& [key, value] : kFlags) {
        if (!first) out += ",";
        first = false;
        KeyValueJsonWriter::AppendString(out, key);
        out += ":";
        KeyValueJsonWriter::AppendString(out, value);
    }
    out += "},\"distance\":";
    KeyValueJsonWriter::AppendString(out, a_strDistance);
    out += "}";
    return out;
}

// A missing setting gives "", which the frame reads as a distance of 0: no earlier point then
// counts as near, and each camera stop sends a query.
std::string ViewHospitalMap::DistanceText() const {
    const HKeyValueDataNode* value = AppData::current().appValue.FindChild(kDistanceKey);
    return value ? value->Value() : "";
}

void ViewHospitalMap::SendQuery(phone::LatLng a_target, ReplyCallback a_cb) {
    ApiManager::current().GetHospitalMapWithPosCorona(a_target.lat, a_target.lng, std::move(a_cb), kQueryPage,
                                                      QueryOptions(DistanceText()));
}

// Returning none is final for the row: AddRowMarkers has already marked it and does not offer it
// again. The position comes from the frame's own RowPosition, which rounds to single precision,
// and not from hospital::Position.
std::optional<MapFrame::MarkerSpec> ViewHospitalMap::MarkerFor(HKeyValueDataNode& a_row) {
    std::optional<hospital::MarkerLook> look = hospital::MarkerLookOf(a_row);
    if (!look) return std::nullopt;
    // A marker at a made-up place would mislead: a row without a position gets none.
    const std::optional<phone::LatLng> at = RowPosition(a_row, "wgs84Lat", "wgs84Lon");
    if (!at) return std::nullopt;
    MarkerSpec spec;
    spec.position = *at;
    spec.title = hospital::CleanField(a_row, "dutyName");
    spec.snippet = std::move(look->snippet);
    spec.icon = phone::MarkerIcon::FromFile(std::move(look->icon));
    return spec;
}

VESKO_COMPONENT(ViewHospitalMap, .Base<HDicObject>()
                                     .Field("ViewComponent", &ViewHospitalMap::ViewComponent)
                                     .Method("OnBtnBack", &ViewHospitalMap::OnBtnBack));

}  // namespace vesko
