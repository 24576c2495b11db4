#pragma once

#include <string>

#include "framework/core/data/HKeyValueData.h"
#include "framework/core/data/HParams.h"
#include "framework/ui/screens/ScreenScript.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Task.h"

namespace vesko {

class HScrollItem;
class HScrollRect;
class HSelector;

// The selected child's reports, newest first: one row per report with its title, period and the clinics it
// is shared with; rows open the report's detail, its editor, or delete it in delete mode. The screen's
// selector holds the mode (0 normal, 1 delete), which every row's selector follows and which survives a
// reload; the back key leaves delete mode before it closes the screen.
class ViewReport : public PublishedScript<ViewReport, ScreenScript<HView>> {
public:
    static constexpr int kModeNormal = 0;
    static constexpr int kModeDelete = 1;
    static constexpr int kRowsPerFrame = 10;

    engine::Ref<HSelector> m_selectEditMode;
    engine::Ref<HScrollRect> m_scrollRect;
    HKeyValueData m_dataCur;

    ViewReport() = default;
    ViewReport(const ViewReport& a_other) : PublishedScript(a_other) {}

    void OnInit() override;
    bool OnBtnEscape() override;

    // Reads the reports again and rebuilds the rows.
    void UpdateList();
    // The row's texts and mode from its report.
    void UpdateListItem(HScrollItem& a_row, const HKeyValueDataNode::Ptr& a_report);
    int Mode() const;

    void OnBtnBack();
    void OnBtnDelete();
    void OnBtnEditEnd();
    void OnBtnAddReport();
    void OnBtnShareReport();
    void OnRowModify(HScrollItem* a_row);
    void OnRowDelete(HScrollItem* a_row);
    void OnRowSelect(HScrollItem* a_row);

    // "Text1" of a report row: title, period and the shared-clinic line.
    static std::string RowText(const HKeyValueDataNode& a_report);
    // The line naming the clinics of a shared report; "" for a report shared with none.
    static std::string ClinicLine(const HKeyValueDataNode& a_report);

private:
    void SetMode(int a_nMode);
    void BindRow(int a_nIndex, HScrollItem* a_row);
    void WireRow(HScrollItem& a_row);
    engine::Task<void> DeleteAsync(HKeyValueDataNode::Ptr a_report);
};

}  // namespace vesko
