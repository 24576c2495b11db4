#pragma once

#include "features/maps/detail/HospitalDetail.h"

namespace vesko {

// The hospital detail opened from the finders and the map: every part of the detail, the favourite toggle
// and the report-share, second map and directions buttons included, hours written as "09:00 ~ 18:00".
class ViewHospitalInfo : public PublishedScript<ViewHospitalInfo, HospitalDetail> {
public:
    ViewHospitalInfo();
    ViewHospitalInfo(const ViewHospitalInfo& a_other) = default;
};

}  // namespace vesko
