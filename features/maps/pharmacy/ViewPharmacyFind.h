#pragma once

#include "features/maps/finder/FacilityFinder.h"

namespace vesko {

// The pharmacy finder: one list on the finder frame, nearest first or by name, cached under child "1" and
// filter "_" sort. Its department and sample pickers have no button; a choice only moves the list to another
// cache node asked for with the same options. A row opens the pharmacy detail.
class ViewPharmacyFind : public PublishedScript<ViewPharmacyFind, FacilityFinder> {
public:
    static constexpr const char* kDetailView = "ViewPharmacyInfo";
    static constexpr const char* kMapView = "ViewPharmacyMap";
    static constexpr const char* kOpenedEvent = "M_FindingPharmacy";

    // {"sort":"distance"} for sort index 0, else {"sort":"dutyName"}.
    static std::string SortOptions(int a_nSortIndex);

    // The frame's start, then the opening event.
    void OnInit() override;

protected:
    int TabCount() const override { return 0; }
    std::optional<std::string> RequestOptions() override;
    void SendQuery(double a_dLat, double a_dLng, int a_nPage, std::string a_strOptions,
                   ReplyCallback a_cb) override;
    void BindRow(HScrollItem& a_item, const RowPtr& a_row) override;
    void OnTapRow(HScrollItem& a_item, const RowPtr& a_row) override;
    const char* MapViewName() const override { return kMapView; }
};

}  // namespace vesko
