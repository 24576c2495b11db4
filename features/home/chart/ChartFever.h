#pragma once

#include <array>
#include <optional>
#include <string>

#include "features/home/chart/ChartFeverSource.h"
#include "framework/core/data/DateTime.h"
#include "framework/core/data/HKeyValueData.h"
#include "framework/ui/widgets/HDicObject.h"
#include "platform/engine/FrameTask.h"
#include "platform/engine/Ref.h"
#include "platform/engine/ui/Sprite.h"
#include "platform/engine/ui/UiTypes.h"

namespace vesko {

namespace phone {
class Chart;
class ChartHorizontalAxis;
class ChartItemLabel;
class ChartVerticalAxis;
}  // namespace phone

// A child's temperature readings and fever-reducer doses over a time window, as two charts stacked over one
// time axis: ear and armpit readings against four limit lines above, acetaminophen and the ibuprofen family
// below. It sits on the chart template's root, whose image shows the still picture that can replace both
// charts (one picture per value-label state, taken once each). The edition's units and list reading come from
// Source(); ChartFeverH switches them. Main thread only.
class ChartFever : public HDicObject {
public:
    // x of the limit lines' ends beyond the window, in minutes.
    static constexpr double kLineOverhang = 50;
    // Frames between showing the charts and reading them back for the still picture.
    static constexpr int kCaptureDelayFrames = 10;

    ChartFever() = default;
    // A clone finds its own charts.
    ChartFever(const ChartFever& a_other) : HDicObject(a_other) {}

    void Awake() override;
    void OnDestroy() override;

    // Draws the window with that many time divisions; a list left out is read for the selected child when the
    // edition reads lists, else its chart stays empty. With a_bUseCapture the still picture replaces the
    // charts afterwards.
    void UpdateGraph(const DateTime& a_dtFrom, const DateTime& a_dtTo, int a_nMainDivisionHTotal,
                     bool a_bUseCapture, std::optional<HKeyValueData> a_dataFeverList = std::nullopt,
                     std::optional<HKeyValueData> a_dataReducerList = std::nullopt);
    // Value labels on both charts; nothing before the first draw or without a change.
    void SetItemLabelOn(bool a_bOn);
    bool GetItemLabelOn() const { return m_bItemLabelOn; }
    // Shows the still picture of the current label state, taking it first when there is none.
    void CaptureChart();
    void SetRectClippingOn(bool a_bOn);
    void SetRectClipping(engine::Rect a_rcRect);
    // Both charts draw their screen pictures on the chart helper thread and show them when ready; the still
    // picture is taken only after they show.
    void SetDrawOnWorker(bool a_bOn);
    // The still picture read back in two steps: the screen's block copied in the frame, the picture made of
    // it on the chart helper and shown some frames later, so that a large area costs no frame. A picture
    // asked for meanwhile (another draw, a label switch) replaces it.
    void SetCaptureOnWorker(bool a_bOn);
    // A chart's screen picture of its current data is still to come.
    bool drawPending() const;

    // For tests and callers that look: the two charts, the stored pictures and whether one is being taken.
    phone::Chart* feverChart() const { return m_graphChart.Get(); }
    phone::Chart* reducerChart() const { return m_graphChartReducer.Get(); }
    bool HasCapture(int a_nIndex) const;
    bool IsCapturing() const;
    int captureCount() const { return m_nCaptures; }

    // The dose chart's unit: its name, millilitres in one, its vertical window and the decimals of its
    // value labels. A unit other than "tsp" and "oz" is millilitres ("cc" when so named) over the
    // template's window.
    struct DoseUnit {
        std::string name = "ml";
        double millilitres = 1;
        double viewOrigin = 0;
        double viewSize = 20;
        int decimals = -1;
    };
    static DoseUnit DoseUnitOf(const std::string& a_strUnit, const DoseUnit& a_millilitres);
    // The conditions on the selected child's readings (type 1) and doses (type 2) the parents' edition draws
    // over a window, newest first, for a caller that reads them itself and passes them in.
    static std::string FeverListWhere(const DateTime& a_dtFrom, const DateTime& a_dtTo);
    static std::string ReducerListWhere(const DateTime& a_dtFrom, const DateTime& a_dtTo);
    static constexpr const char* kListOrder = "order by date desc";
    const DoseUnit& doseUnit() const { return m_doseUnit; }

protected:
    // The parents' edition: the user's options and the diary through the list caches.
    virtual ChartFeverSource Source();

private:
    struct Drawn {
        int ear = 0, armpit = 0, reducer01 = 0, reducer02 = 0;
    };
    void DrawFever(const DateTime& a_dtFrom, double a_dT, HKeyValueData* a_list, Drawn& a_drawn);
    void DrawReducer(const DateTime& a_dtFrom, double a_dT, HKeyValueData* a_list, Drawn& a_drawn);
    void SetChartsActive(bool a_bActive);
    void ShowPicture(const engine::SpriteHandle& a_sprite);
    engine::FrameTask CaptureLater(int a_nIndex);
    void StopCapture();

public:
    // The source's units; the name the callers know for the data model.
    std::shared_ptr<ChartUnits> m_appData;
    engine::Ref<phone::Chart> m_graphChart;
    engine::Ref<phone::ChartItemLabel> m_graphChartItemLabel;
    engine::Ref<phone::ChartHorizontalAxis> m_graphChartHAxis;
    engine::Ref<phone::ChartVerticalAxis> m_graphChartVAxis;
    engine::Ref<phone::Chart> m_graphChartReducer;
    engine::Ref<phone::ChartItemLabel> m_graphChartReducerItemLabel;
    engine::Ref<phone::ChartVerticalAxis> m_graphChartReducerVAxis;
    engine::Ref<engine::Object> m_objInfoEar;
    engine::Ref<engine::Object> m_objInfoArmpit;
    engine::Ref<engine::Object> m_objInfoReducer01;
    engine::Ref<engine::Object> m_objInfoReducer02;
    bool m_bItemLabelOn = true;
    // Index 0 taken with value labels off, 1 with them on.
    std::array<engine::SpriteHandle, 2> m_sprChartCapture;
    bool m_bGraphInit = false;
    bool m_bUseCapture = false;

private:
    ChartFeverSource m_source;
    DoseUnit m_doseUnit;
    std::optional<engine::FrameTaskHandle> m_capture;
    int m_nCaptures = 0;
    bool m_bCaptureOnWorker = false;
};

}  // namespace vesko
