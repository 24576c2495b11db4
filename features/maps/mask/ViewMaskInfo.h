#pragma once

#include "features/maps/detail/HospitalDetail.h"

namespace vesko {

// The mask-tab detail: the hospital detail without favourites, report sharing, the second map button and
// directions (its lower boxes stay as the template has them), hours written as "오전9시 30분~오후6시".
class ViewMaskInfo : public PublishedScript<ViewMaskInfo, HospitalDetail> {
public:
    ViewMaskInfo();
    ViewMaskInfo(const ViewMaskInfo& a_other) = default;
};

}  // namespace vesko
