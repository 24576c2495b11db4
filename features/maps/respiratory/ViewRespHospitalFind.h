#pragma once

#include "features/maps/finder/FacilityFinder.h"

namespace vesko {

// The respiratory-clinic finder: one list without tabs, favourites or filters, sorted by distance or by name,
// in 50-row pages of "GetRespHospitalMapWithPos_V2"; a row opens the clinic's detail on top of whatever is
// open, and the map button opens the clinic map on the first row shown.
class ViewRespHospitalFind : public PublishedScript<ViewRespHospitalFind, FacilityFinder> {
public:
    static constexpr const char* kDetailView = "ViewRespHospitalInfo";
    static constexpr const char* kMapView = "ViewRespHospitalMap";
    static constexpr const char* kStartEvent = "M_FindingResHospital";

protected:
    int TabCount() const override { return 0; }
    std::optional<std::string> RequestOptions() override;
    void SendQuery(double a_dLat, double a_dLng, int a_nPage, std::string a_strOptions,
                   ReplyCallback a_cb) override;
    void BindRow(HScrollItem& a_item, const RowPtr& a_row) override;
    void OnTapRow(HScrollItem& a_item, const RowPtr& a_row) override;
    const char* MapViewName() const override { return kMapView; }
    HParams MapParams() override;
    void OnFrameInit() override;
};

}  // namespace vesko
