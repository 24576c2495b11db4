/*
 * Runs the temperature graph screen. A selected date and a tab index drive it: a handler that
 * changes either one ends in UpdateView, which derives the date label, the next-day button and the
 * chart's window from them. Widgets are held through engine::Ref and tested before use, so a
 * template that lacks one loses only that part.
 */
#include "features/home/chart/ViewTimelineChart.h"

#include <string>

#include "app/device/push/FirebaseManager.h"
#include "features/home/chart/ChartFever.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/popups/PopupScript.h"
#include "framework/ui/widgets/HDicMark.h"
#include "framework/ui/widgets/TabButtons.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"

namespace vesko {

namespace {

// The index is shared with kTabDays and m_btnTab. Another tab needs an entry in each, and the
// limits in OnInit and OnBtnTab raised with them.
constexpr const char* kTabNames[] = {"BtnDay1", "BtnDay3", "BtnDay7"};

// UpdateView compares two of these as text, which follows the order of days only with a
// year-first, zero-padded form.
std::string DayText(const DateTime& a_dt) { return HString::ToDateTimeToA(a_dt).substr(0, 10); }

}  // namespace

void ViewTimelineChart::OnInit() {
    TakeBag();
    InitDicObject();
    FirebaseManager::LogEvent("P_TemperatureGraph");

    // Without the chart the screen still runs: dates and tabs respond, but nothing is drawn.
    if (HDicMark* mark = DicMarks["ChartFever"]) m_objChart.Reset(mark->object().GetComponent<ChartFever>());
    if (!m_objChart) engine::Log::Error("ViewTimelineChart " + object().Path() + ": no chart \"ChartFever\"");
    m_textDate.Reset(Texts["TextDate"]);
    m_btnDateNext.Reset(Buttons["BtnDateNext"]);
    const engine::Ref<ViewTimelineChart> self(this);
    for (int i = 0; i < 3; ++i) {
        m_btnTab[static_cast<size_t>(i)].Reset(Buttons[kTabNames[i]]);
        if (engine::Button* tab = Buttons[kTabNames[i]])
            tab->onClick().AddListener([self, i] {
                if (ViewTimelineChart* v = self.Get()) v->OnBtnTab(i);
            });
    }
    popup_script::Wire(*this, "BtnDatePrev", &ViewTimelineChart::OnBtnDatePrev);
    popup_script::Wire(*this, "BtnDateNext", &ViewTimelineChart::OnBtnDateNext);
    popup_script::Wire(*this, "TextDate", &ViewTimelineChart::OnBtnDate);
    popup_script::Wire(*this, "BtnChart", &ViewTimelineChart::OnBtnChart);
    popup_script::Wire(*this, "BtnTimeline", &ViewTimelineChart::OnBtnTimeline);
    popup_script::Wire(*this, "BtnBack", &ViewTimelineChart::OnBtnBack);

    // The date has to be set before the tab is chosen, because OnBtnTab already calls UpdateView,
    // which reads it. The widgets above must be found by then for the same reason.
    m_dateSelected = HTime::Now();
    OnBtnTab(0);
}

bool ViewTimelineChart::OnBtnEscape() {
    OnBtnBack();
    return false;
}

void ViewTimelineChart::OnBtnTab(int a_nTabIndex) {
    if (a_nTabIndex < 0 || a_nTabIndex > 2) return;
    m_nTabIndex = a_nTabIndex;
    tab_buttons::Select({m_btnTab.begin(), m_btnTab.end()}, m_nTabIndex);
    UpdateView();
}

void ViewTimelineChart::OnBtnDatePrev() {
    m_dateSelected = m_dateSelected.AddDays(-1);
    UpdateView();
}

// The upper bound is kept by UpdateView, which deactivates this button unless the selected day
// lies before today.
void ViewTimelineChart::OnBtnDateNext() {
    m_dateSelected = m_dateSelected.AddDays(1);
    UpdateView();
}

void ViewTimelineChart::OnBtnDate() {
    Navigation* nav = Navigation::current();
    if (!nav) return;
    // The picker answers later, when this view may be gone, so the callback holds a Ref instead of
    // a plain pointer.
    const engine::Ref<ViewTimelineChart> self(this);
    nav->PushPopupDatePicker(
        m_dateSelected,
        [self](PopupDatePicker::ResultCode a_code, DateTime a_dtPicked) {
            ViewTimelineChart* v = self.Get();
            if (v && a_code == PopupDatePicker::ResultCode::OK) v->OnDatePicked(a_dtPicked);
        },
        PopupDatePicker::PickerType::DATE, "OK", "Cancel", "", true);
}

void ViewTimelineChart::OnDatePicked(const DateTime& a_dtPicked) {
    // The picked day keeps the chosen value's time of day, so today is not later than now.
    if (a_dtPicked > HTime::Now()) {
        if (Navigation* nav = Navigation::current())
            nav->PushPopupAlert(Language::GetString("over_time"), {}, "", Language::GetString("BTN_OK"));
        // The earlier selection and its graph stay as they were.
        return;
    }
    m_dateSelected = a_dtPicked;
    UpdateView();
}

void ViewTimelineChart::OnBtnChart() {
    if (ChartFever* chart = m_objChart.Get()) chart->SetItemLabelOn(!chart->GetItemLabelOn());
}

void ViewTimelineChart::OnBtnTimeline() {
    Navigation* nav = Navigation::current();
    if (!nav) return;
    // The view leaves before the timeline is pushed, so the timeline takes its place instead of
    // lying on top of it. After the pop only the local nav is used.
    nav->PopView(ViewComponent.Get());
    nav->PushView("ViewTimeline");
}

void ViewTimelineChart::OnBtnBack() {
    if (Navigation* nav = Navigation::current()) nav->PopView(ViewComponent.Get(), true);
}

void ViewTimelineChart::UpdateView() {
    const std::string day = DayText(m_dateSelected);
    if (engine::Text* text = m_textDate.Get()) text->SetText(day);
    if (engine::Button* next = m_btnDateNext.Get()) next->object().SetActive(day < DayText(HTime::Now()));

    // Rebuilding the date from year, month and day drops the time of day. For 10 May 15:30 on the
    // 3 day tab, m_dtTo is 11 May 00:00 and m_dtFrom is 8 May 00:00, which covers the 8th, 9th and
    // 10th.
    m_dtTo = DateTime(m_dateSelected.Year(), m_dateSelected.Month(), m_dateSelected.Day()).AddDays(1);
    // The index is -1 until the first OnBtnTab, and must not reach kTabDays like that.
    const int tab = m_nTabIndex < 0 ? 0 : m_nTabIndex;
    m_dtFrom = m_dtTo.AddDays(-kTabDays[tab]);
    if (ChartFever* chart = m_objChart.Get()) chart->UpdateGraph(m_dtFrom, m_dtTo, tab == 2 ? 7 : 6, false);
}

VESKO_COMPONENT(ViewTimelineChart, .Base<HDicObject>()
                                       .Field("ViewComponent", &ViewTimelineChart::ViewComponent)
                                       .Method("OnInit", &ViewTimelineChart::OnInit)
                                       .Method("OnBtnEscape", &ViewTimelineChart::OnBtnEscape)
                                       .Method("OnBtnDatePrev", &ViewTimelineChart::OnBtnDatePrev)
                                       .Method("OnBtnDateNext", &ViewTimelineChart::OnBtnDateNext)
                                       .Method("OnBtnDate", &ViewTimelineChart::OnBtnDate)
                                       .Method("OnBtnChart", &ViewTimelineChart::OnBtnChart)
                                       .Method("OnBtnTimeline", &ViewTimelineChart::OnBtnTimeline)
                                       .Method("OnBtnBack", &ViewTimelineChart::OnBtnBack));

}  // namespace vesko
