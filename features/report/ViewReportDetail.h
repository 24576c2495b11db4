#pragma once

#include <string>

#include "features/home/timeline/ReportHeader.h"
#include "framework/core/data/DateTime.h"
#include "framework/core/data/HKeyValueData.h"
#include "framework/core/data/HParams.h"
#include "framework/ui/screens/ScreenScript.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Task.h"

namespace vesko {

class ChartFever;
class HScrollItem;
class HScrollRect;
namespace engine {
class Text;
}

// One report of the selected child: its title and period, a header with the child's age, sex, weight and
// convulsion history, the clinics it is shared with (locale "kr" only), the still picture of the period's
// chart and the period's diary entries in pages of 50 as the list is scrolled. The parent can withdraw the
// report from some or all of its clinics: the report is saved, "MODIFIED" set in the screen's bag and the
// changed diary rows uploaded at once. The uploaded file (data_4) stays.
class ViewReportDetail : public PublishedScript<ViewReportDetail, ScreenScript<HView>> {
public:
    static constexpr int m_nSelectAmount = 50;
    static constexpr int kRowsPerFrame = 10;
    static constexpr int kChartDivisions = 6;

    HKeyValueDataNode::Ptr m_dataItem;
    DateTime m_dtFrom;
    DateTime m_dtTo;
    // False when the report's days do not read: the period is empty.
    bool m_bPeriodValid = false;
    HKeyValueData m_dataList;
    int m_nSelectCountCur = 0;
    bool m_bSelectItemsAll = false;
    bool m_bRequestingList = false;
    engine::Ref<HScrollRect> m_scrollRect;
    engine::Ref<ChartFever> m_objChart;

    ViewReportDetail() = default;
    ViewReportDetail(const ViewReportDetail& a_other) : PublishedScript(a_other) {}

    void OnInit() override;
    bool OnBtnEscape() override;

    // Header, share line and chart.
    void InitView();
    // The share line; the list's layout follows when it shows or hides.
    void UpdateView();
    engine::Task<void> RequestList();
    void OnBtnBack();
    void OnBtnChart();
    void OnBtnShareCancel();
    // Whether the share line shows.
    bool ShareLineShown();

private:
    void UpdateList();
    // Reads the period's readings and doses on the storage worker, then draws the chart from them.
    engine::Task<void> DrawChartAsync();
    void BuildRow(HScrollItem& a_row, const HKeyValueDataNode::Ptr& a_record, int a_nTempUnit);
    void FilterList();
    void OnScrollBottom();
    engine::Task<void> WithdrawAsync(std::vector<std::string> a_keepIds,
                                     std::vector<std::string> a_keepNames);
    void SetModified();
    void SetText(engine::Text* a_text, const std::string& a_strText);

    engine::Text* m_textReportTitle = nullptr;
    ReportHeader m_header;
    engine::Text* m_textShare = nullptr;
    bool m_bBusy = false;
};

}  // namespace vesko
