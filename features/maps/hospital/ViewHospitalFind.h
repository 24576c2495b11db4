#pragma once

#include "features/maps/finder/FacilityFinder.h"

namespace vesko {

// The hospital finder: five tabs (clinics, relief hospitals, screening, favourites, report clinics), the
// department filter on tab 0 and the sample filter on tab 2, stars for the favourites, and rows that open
// the hospital detail. An optional PARAMS text picks the first tab with its "TAB" element.
class ViewHospitalFind : public PublishedScript<ViewHospitalFind, FacilityFinder> {
public:
    static constexpr const char* kDetailView = "ViewHospitalInfo";
    static constexpr const char* kMapView = "ViewHospitalMap";
    static constexpr float kRowHeightWithIcons = 220;
    static constexpr float kRowHeight = 160;
    // Frames the star's layout group stays on after a change, so the icon line lays itself out once.
    static constexpr int kStarLayoutFrames = 3;

    // The shared favourites map hpid -> dutyName.
    HKeyValueData m_dataFavorites;

    // The detail opened on the row closed; a_bWasFavorite is the row's favourite state when it opened.
    void OnDetailClosed(HScrollItem* a_item, const RowPtr& a_row, bool a_bWasFavorite);
    bool IsFavorite(const HKeyValueDataNode& a_row) const;
    // A hospital row without its star: name, address, distance, the six service icons and the height.
    static void BindHospitalRow(HScrollItem& a_item, const HKeyValueDataNode& a_row);

protected:
    int TabCount() const override { return 5; }
    int InitialTab() override;
    std::optional<std::string> RequestOptions() override;
    void SendQuery(double a_dLat, double a_dLng, int a_nPage, std::string a_strOptions,
                   ReplyCallback a_cb) override;
    void BindRow(HScrollItem& a_item, const RowPtr& a_row) override;
    void OnTapRow(HScrollItem& a_item, const RowPtr& a_row) override;
    const char* MapViewName() const override { return kMapView; }
    void OnFrameInit() override;
};

}  // namespace vesko
