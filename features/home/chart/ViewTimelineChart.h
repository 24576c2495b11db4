#pragma once

#include <array>

#include "framework/core/data/DateTime.h"
#include "framework/ui/screens/ScreenScript.h"
#include "platform/engine/Ref.h"

namespace vesko {

class ChartFever;
namespace engine {
class Button;
class Text;
}  // namespace engine

// The selected child's temperatures and doses for 1, 3 or 7 days ending at midnight after the chosen day:
// three tabs for the length, steps of a day back and forth, a date picker, value labels on and off, and the
// way over to the timeline.
class ViewTimelineChart : public PublishedScript<ViewTimelineChart, ScreenScript<HView>> {
public:
    static constexpr int kTabDays[] = {1, 3, 7};

    engine::Ref<ChartFever> m_objChart;
    engine::Ref<engine::Text> m_textDate;
    std::array<engine::Ref<engine::Button>, 3> m_btnTab;
    engine::Ref<engine::Button> m_btnDateNext;
    DateTime m_dateSelected;
    int m_nTabIndex = -1;

    ViewTimelineChart() = default;
    ViewTimelineChart(const ViewTimelineChart& a_other) : PublishedScript(a_other) {}

    void OnInit() override;
    // The back key does what "BtnBack" does.
    bool OnBtnEscape() override;

    void OnBtnTab(int a_nTabIndex);
    void OnBtnDatePrev();
    void OnBtnDateNext();
    void OnBtnDate();
    void OnBtnChart();
    void OnBtnTimeline();
    void OnBtnBack();

    // The window drawn last.
    DateTime windowFrom() const { return m_dtFrom; }
    DateTime windowTo() const { return m_dtTo; }

private:
    void UpdateView();
    void OnDatePicked(const DateTime& a_dtPicked);

    DateTime m_dtFrom;
    DateTime m_dtTo;
};

}  // namespace vesko
