#pragma once

#include <array>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "features/home/timeline/ReportHeader.h"
#include "framework/core/data/DateTime.h"
#include "framework/core/data/HKeyValueData.h"
#include "framework/ui/lists/ListStateMessage.h"
#include "framework/ui/screens/ScreenScript.h"
#include "platform/engine/FrameTask.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Task.h"
#include "platform/engine/ui/Sprite.h"

namespace vesko {

class AppDataH;
class ChartFeverH;
class HColorSelector;
class HScrollItem;
class HScrollRect;
struct ReportFileH;
namespace engine {
class InputField;
class Object;
class RectTransform;
class Text;
}  // namespace engine

// The clinic's working screen: the patients whose parents shared reports with the signed-in clinic
// (searchable), the selected patient's reports and the selected report's pane (header, chart, diary rows),
// over the clinic's share table, which a refresh brings up to date from the server. F5 refreshes, F2 saves
// the pane as a JPEG on the desktop. Pages of 100 per pane; an answer for an older search, child or report
// is dropped. The back key does nothing. Main thread.
class ViewReportH : public PublishedScript<ViewReportH, ScreenScript<HView>> {
public:
    static constexpr int m_nSelectAmount = 100;
    static constexpr int kRowsPerFrame = 10;
    static constexpr int kChartDivisions = 6;
    static constexpr float kCaptureScale = 0.5f;
    static constexpr int kJpegQuality = 75;
    static constexpr const char* kCaptureFolder = "/Norvelanth";
    // What the report list and the report pane say before a patient, or a report, is chosen.
    static constexpr const char* kChoosePatientKey = "CLINIC_CHOOSE_PATIENT";
    static constexpr const char* kChooseReportKey = "CLINIC_CHOOSE_REPORT";

    ViewReportH() = default;
    ViewReportH(const ViewReportH& a_other) : PublishedScript(a_other) {}

    void OnInit() override;
    bool OnBtnEscape() override { return false; }
    void Update() override;
    void UpdateView() {}

    void OnBtnRefresh();
    void OnBtnSearch();
    void OnBtnLogout();
    void OnBtnCapture();
    void OnBtnChart();

    engine::Task<void> RefreshServerData();
    void RefreshList01();
    void RefreshList02();
    // The report pane.
    void InitLayout03();
    void RefreshList03();

    // For tests and callers that look.
    HKeyValueData& patients() { return m_dataList01; }
    HKeyValueData& reports() { return m_dataList02; }
    HKeyValueData& paneRecords() { return m_dataList03; }
    HKeyValueDataNode* selectedReport() const { return m_selDataList02.get(); }
    int selectedPatient() const { return m_nSelPatientID; }
    bool requesting(int a_nPane) const { return m_bRequestingList[static_cast<size_t>(a_nPane)]; }
    bool atEnd(int a_nPane) const { return m_bSelectItemsAll[static_cast<size_t>(a_nPane)]; }
    bool refreshing() const { return m_bRefreshingServerData; }
    bool capturing() const { return m_bCapturing; }
    // The chart's still, read from the screen after a report's chart showed; the pane scrolls after it.
    const engine::SpriteHandle& chartStill() const { return m_sprChart; }
    // The still reduced to the size a capture draws it at, once a worker made it; none before or when the
    // capture draws it from the whole still.
    const engine::SpriteHandle& reducedChartStill() const { return m_sprChartReduced; }
    bool paneScrolling() const { return m_bPaneScrolling; }
    // The text's font at its size and style was laid out once ahead, in the frames after the viewer opened.
    bool FontWarmed(const engine::Text& a_text) const;
    HScrollRect* list(int a_nPane) const;
    // The pane's list object is shown (a report was loaded).
    bool paneShown() const;
    // What the area behind the pane says: a prompt before a report is chosen, offline after one failed to
    // load.
    ListStateMessage::State paneState() const { return ListStateMessage::StateOf(m_objPaneState.Get()); }
    // Selects as a click on the row does.
    void SelectPatient(int a_nBabyID);
    void SelectReport(const HKeyValueDataNode::Ptr& a_row);
    // Asks for the next page of the pane as its scroll-to-bottom event does.
    void NextPage(int a_nPane);
    // Answers dropped because the pane was refreshed (another search, child or report) meanwhile.
    int dropped(int a_nPane) const { return m_nDropped[static_cast<size_t>(a_nPane)]; }
    // Window size changes seen.
    int layoutSwitches() const { return m_nLayoutSwitches; }
    const std::string& lastCapturePath() const { return m_strLastCapturePath; }
    // Captures started.
    int captureCount() const { return m_nCaptures; }
    // Blocks of the screen copied for the chart's still, each made into the still on a helper.
    int stillsTaken() const { return m_nStillsTaken; }

private:
    // Marks the pane reading at once (a spawned task starts later) and reads its next page for the pane's
    // current refresh.
    void StartRequest(int a_nPane);
    engine::Task<void> RequestList01(int a_nGeneration, int a_nOffset, std::string a_strSearch);
    engine::Task<void> RequestList02(int a_nGeneration, int a_nBabyID, int a_nOffset);
    engine::Task<void> RequestList03(int a_nGeneration);
    void UpdateList01(bool a_bFirst);
    void UpdateList02();
    void UpdateList03();
    void FilterList03();
    void BindPatientRow(int a_nIndex, HScrollItem* a_row);
    void BindReportRow(int a_nIndex, HScrollItem* a_row);
    void UpdateListItem03(const HKeyValueDataNode::Ptr& a_record, HScrollItem& a_row, int a_nTempUnit);
    void LoadedFile03(ReportFileH a_report);
    void ShowHeader03();
    void ShowChart03();
    // The still of the chart, read from the screen once the chart's picture shows there; then the pane
    // scrolls.
    void TakeChartStill03(int a_nGeneration);
    // The pane scrolls from the next frame on, unless it was refreshed meanwhile.
    void ScrollPaneSoon03(int a_nGeneration);
    // Lays out a sample in each font, size and style of the viewer's texts (its row templates too), one a
    // frame: Pango's first layout at a size loads its fonts, a millisecond or two each, which would
    // otherwise fall into the frame of a report's first rows.
    engine::FrameTask WarmFonts();
    void LoadFail03();
    void SetPaneScrolling(bool a_bOn);
    void Alert(const char* a_szKey);
    engine::Task<void> LogoutAsync();
    engine::Task<void> CaptureAsync();
    // The texts of a capture's copies, laid out in a frame that makes no copy, ahead of their strip.
    struct CopyTexts;
    static engine::FrameTask LayOutCopyTexts(std::shared_ptr<CopyTexts> a_texts);
    static std::string DesktopFolder();

    AppDataH* m_appData = nullptr;
    std::array<engine::Ref<HScrollRect>, 3> m_scrollRect;
    std::array<int, 3> m_nSelectCountCur{};
    std::array<bool, 3> m_bSelectItemsAll{};
    std::array<bool, 3> m_bRequestingList{};
    // Bumped by every refresh of a pane; an answer read for an older one is dropped.
    std::array<int, 3> m_nGeneration{};
    std::array<int, 3> m_nDropped{};

    HKeyValueData m_dataList01;
    HKeyValueData m_dataGroupByPatient;
    int m_nSelPatientID = 0;
    HKeyValueData m_dataList02;
    HKeyValueDataNode::Ptr m_selDataList02;
    std::vector<engine::Ref<HColorSelector>> m_ltData01ItemSel;
    std::vector<engine::Ref<HColorSelector>> m_ltData02ItemSel;
    engine::Ref<engine::InputField> m_ifSearch;
    std::string m_strSearch;
    std::array<float, 2> m_vtBeforeScreenSize{};
    bool m_bRefreshingServerData = false;

    std::optional<HKeyValueData> m_loadedData03;
    HKeyValueDataNode::Ptr m_babyInfo03;
    HKeyValueData m_dataFeverList03;
    HKeyValueData m_dataReducerList03;
    HKeyValueData m_dataList03;
    HKeyValueData m_fileList03;
    engine::SpriteHandle m_sprChart;
    // The still reduced on a worker to the size a capture draws it at; none until it is made.
    engine::SpriteHandle m_sprChartReduced;
    DateTime m_dtFrom;
    DateTime m_dtTo;
    engine::Ref<ChartFeverH> m_objChart;
    ReportHeader m_header;
    engine::Ref<engine::Object> m_objInfoEar;
    engine::Ref<engine::Object> m_objInfoArmpit;
    engine::Ref<engine::Object> m_objPaneList;
    // Behind the pane: its empty or failed state.
    engine::Ref<engine::Object> m_objPaneState;
    engine::Ref<engine::RectTransform> m_rcPaneContent;
    bool m_bCapturing = false;
    bool m_bPaneScrolling = true;
    int m_nLayoutSwitches = 0;
    int m_nCaptures = 0;
    int m_nStillsTaken = 0;
    std::string m_strLastCapturePath;
    std::set<std::tuple<std::string, int, int>> m_warmedFonts;
};

}  // namespace vesko
