#pragma once

#include "features/maps/map/MapFrame.h"

namespace vesko {

// The hospital map: hospitals of the facility query around the camera (every service flag asked, page -1
// within HOSPITAL_MAP_DISTANCE kilometres), each with the icon and labels of its flags, and the hospital
// detail from a marker's information window. Optional arguments Lat and Lng (both non-zero) give the start.
class ViewHospitalMap : public PublishedScript<ViewHospitalMap, MapFrame> {
public:
    static constexpr const char* kDetailView = "ViewHospitalInfo";
    static constexpr const char* kDistanceKey = "HOSPITAL_MAP_DISTANCE";
    static constexpr int kQueryPage = -1;

    ViewHospitalMap() = default;
    ViewHospitalMap(const ViewHospitalMap& a_other) = default;

    // The query's options: every flag, then the distance text as the server sent it.
    static std::string QueryOptions(const std::string& a_strDistance);

protected:
    std::string DistanceText() const override;
    void SendQuery(phone::LatLng a_target, ReplyCallback a_cb) override;
    std::optional<MarkerSpec> MarkerFor(HKeyValueDataNode& a_row) override;
    const char* DetailViewName() const override { return kDetailView; }
};

}  // namespace vesko
