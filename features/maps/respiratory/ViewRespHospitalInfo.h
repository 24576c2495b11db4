#pragma once

#include "features/maps/detail/HospitalDetail.h"

namespace vesko {

// The respiratory-clinic detail (argument DataItem, a clinic row): name, the seven weekdays' hours as
// received, address and telephone text, with the call, directions (only for a clinic with a position), map
// and correction-request buttons. No flags, favourites or photos.
class ViewRespHospitalInfo : public PublishedScript<ViewRespHospitalInfo, HospitalDetail> {
public:
    static constexpr const char* kRespMapView = "ViewRespHospitalMap";

    ViewRespHospitalInfo();
    ViewRespHospitalInfo(const ViewRespHospitalInfo& a_other) = default;

    void OnInitView() override;
    void OnBtnShowMap() override;
    void OnBtnFindLoad() override;

protected:
    bool HasPosition() const override;
};

}  // namespace vesko
