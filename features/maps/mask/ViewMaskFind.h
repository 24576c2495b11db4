#pragma once

#include "features/maps/finder/FacilityFinder.h"

namespace vesko {

// The mask-tab finder: the hospital finder's first three tabs (clinics with the department filter, relief
// hospitals, screening with the sample filter) without favourites, its cache one level deep under keys
// tab+1 "_" filter "_" sort. It takes no arguments and always opens on tab 0; a row opens the hospital
// detail, and nothing follows when that closes.
class ViewMaskFind : public PublishedScript<ViewMaskFind, FacilityFinder> {
public:
    static constexpr const char* kDetailView = "ViewHospitalInfo";
    static constexpr const char* kMapView = "ViewHospitalMap";

    RowPtr CacheNode(int a_nTab, int a_nFilter, int a_nSort) override;

protected:
    int TabCount() const override { return 3; }
    std::optional<std::string> RequestOptions() override;
    void SendQuery(double a_dLat, double a_dLng, int a_nPage, std::string a_strOptions,
                   ReplyCallback a_cb) override;
    void BindRow(HScrollItem& a_item, const RowPtr& a_row) override;
    void OnTapRow(HScrollItem& a_item, const RowPtr& a_row) override;
    const char* MapViewName() const override { return kMapView; }
};

}  // namespace vesko
