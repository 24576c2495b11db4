#pragma once

#include <set>
#include <string>

#include "features/maps/map/MapFrame.h"
#include "features/maps/pharmacy/OpenNow.h"

namespace vesko {

// The pharmacy map: pharmacies around the camera within PHARMACY_MAP_DISTANCE kilometres (page -1), each
// marker's icon telling whether it is open at the moment the marker is added, and the pharmacy detail from
// a marker's information window. Optional arguments Lat and Lng (both non-zero) give the start.
class ViewPharmacyMap : public PublishedScript<ViewPharmacyMap, MapFrame> {
public:
    static constexpr const char* kDetailView = "ViewPharmacyInfo";
    static constexpr const char* kDistanceKey = "PHARMACY_MAP_DISTANCE";
    static constexpr int kQueryPage = -1;

    ViewPharmacyMap() = default;
    ViewPharmacyMap(const ViewPharmacyMap& a_other) = default;

    // {"distance": the distance text as the server sent it}.
    static std::string QueryOptions(const std::string& a_strDistance);

protected:
    std::string DistanceText() const override;
    double CircleRadiusMetres() const override;
    void SendQuery(phone::LatLng a_target, ReplyCallback a_cb) override;
    std::optional<MarkerSpec> MarkerFor(HKeyValueDataNode& a_row) override;
    const char* DetailViewName() const override { return kDetailView; }
    // The rule's moment and holidays are read once per pass.
    void OnRowMarkersBegin() override;

private:
    pharmacy::Moment m_passMoment;
};

}  // namespace vesko
