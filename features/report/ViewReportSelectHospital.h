#pragma once

#include <optional>
#include <string>

#include "features/maps/finder/FacilityFinder.h"
#include "platform/engine/FrameTask.h"

namespace vesko {

// The clinic choice of the report sharing: the clinics that accept reports around the application's position
// (the default one without a fix), on the facility finders' paged and cached list, opening on the report tab
// with the sort as its only button. A tapped clinic opens the share screen; the share screen's "MODIFIED"
// is passed into this screen's bag, and its "BTN_OK" closes this screen too.
class ViewReportSelectHospital : public PublishedScript<ViewReportSelectHospital, FacilityFinder> {
public:
    static constexpr const char* kShareView = "ViewReportShare";
    static constexpr int kReportTab = 4;
    static constexpr float kRowLeftPadding = 30;

    // The favourite clinics (hpid -> dutyName), read once when the screen opens.
    HKeyValueData m_dataFavorites;

    ViewReportSelectHospital() = default;
    ViewReportSelectHospital(const ViewReportSelectHospital& a_other) : PublishedScript(a_other) {}

    // The distance text of a row from the position; "" when either of its coordinates is not a number.
    static std::string DistanceOf(double a_dLat, double a_dLng, const HKeyValueDataNode& a_row);
    // The share screen opened from a row closed with its bag.
    void OnShareClosed(const HParams& a_shareBag);

protected:
    // The template binds no tab buttons; OnBtnTab stays public for one that does.
    int TabCount() const override { return 0; }
    int InitialTab() override { return kReportTab; }
    std::optional<std::string> RequestOptions() override;
    void SendQuery(double a_dLat, double a_dLng, int a_nPage, std::string a_strOptions,
                   ReplyCallback a_cb) override;
    void BindRow(HScrollItem& a_item, const RowPtr& a_row) override;
    void OnTapRow(HScrollItem& a_item, const RowPtr& a_row) override;
    const char* MapViewName() const override { return nullptr; }
    void OnFrameInit() override;
    void OnDestroy() override;

private:
    engine::FrameTask LayOutHiddenTexts();
};

}  // namespace vesko
