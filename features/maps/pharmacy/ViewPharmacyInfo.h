#pragma once

#include "features/maps/detail/HospitalDetail.h"

namespace vesko {

// The pharmacy detail: the hospital detail with only its name, hours, address and telephone parts, the
// directions button (shown only for a row with both coordinates) and the pharmacy map behind its map button.
class ViewPharmacyInfo : public PublishedScript<ViewPharmacyInfo, HospitalDetail> {
public:
    static constexpr const char* kMapView = "ViewPharmacyMap";

    ViewPharmacyInfo();
    ViewPharmacyInfo(const ViewPharmacyInfo& a_other) = default;
};

}  // namespace vesko
