#pragma once

#include "features/maps/map/MapFrame.h"

namespace vesko {

// The respiratory-clinic map: clinics of "GetRespHospitalMapWithPos_V2" around the camera (page -1 within
// PHARMACY_MAP_DISTANCE kilometres, the distance the pharmacy map uses too), one icon for every clinic with a
// position, and a panel describing the clinic given as DataItem and then each tapped one. A marker's window
// opens the clinic's detail. Optional arguments Lat and Lng (both non-zero) give the start.
class ViewRespHospitalMap : public PublishedScript<ViewRespHospitalMap, MapFrame> {
public:
    static constexpr const char* kDetailView = "ViewRespHospitalInfo";
    static constexpr const char* kDistanceKey = "PHARMACY_MAP_DISTANCE";
    static constexpr const char* kMarkerIcon = "resp_hospital_marker_on.png";
    static constexpr int kQueryPage = -1;

    ViewRespHospitalMap() = default;
    ViewRespHospitalMap(const ViewRespHospitalMap& a_other) = default;

    // The clinic given as DataItem, if any.
    RowPtr m_dataItem;

    // Fills the panel with the clinic, its distance measured from the position now; later fixes leave it.
    void SelectItem(const HKeyValueDataNode& a_row);

protected:
    void OnStarted() override;
    std::string DistanceText() const override;
    void SendQuery(phone::LatLng a_target, ReplyCallback a_cb) override;
    const char* RowKey() const override { return "id"; }
    std::optional<MarkerSpec> MarkerFor(HKeyValueDataNode& a_row) override;
    MarkerClick MarkerClickMode() const override { return MarkerClick::Observe; }
    void OnMarkerClick(const std::string& a_strMarkerId, const RowPtr& a_row) override;
    const char* DetailViewName() const override { return kDetailView; }
};

}  // namespace vesko
