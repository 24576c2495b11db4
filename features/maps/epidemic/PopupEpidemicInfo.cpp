/*
 * Shows one disease at a time out of the rows handed to the popup: name, description, current
 * share, change and a chart of four weeks. OnInit takes over the rows, the start index and the
 * count, wires the buttons and draws once. The previous and next buttons only move m_nCurIndex and
 * call UpdateView, which redraws from the row at that index. The shares and the change must
 * already be in the rows, since nothing here computes them.
 */
#include "features/maps/epidemic/PopupEpidemicInfo.h"

#include <algorithm>

#include "app/core/model/AppData.h"
#include "features/maps/epidemic/EpidemicRates.h"
#include "framework/core/text/Language.h"
#include "framework/ui/lists/ListStateMessage.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/popups/PopupScript.h"
#include "framework/ui/widgets/HDicMark.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/Text.h"
#include "platform/phone/chart/Chart.h"

namespace vesko {

namespace {

constexpr const char* kCategory = "Chart01";

}  // namespace

void PopupEpidemicInfo::OnInit() {
    TakeBag();
    InitDicObject();
    m_appData = &AppData::current();
    m_nCurIndex = Params.GetInt("curIndex");
    // This count, not the number of rows, is the limit for OnBtnNext, so rows behind it cannot be
    // reached with the button.
    m_nValidItemCount = Params.GetInt("count");
    if (const HKeyValueData* rows = Params.TryGet<HKeyValueData>("dzData")) m_dzData = *rows;
    // The chart is optional: without the mark the Ref stays unset and UpdateView fills the texts
    // alone.
    if (HDicMark* mark = DicMarks["Chart"])
        m_graphChart.Reset(mark->object().GetComponentInChildren<phone::Chart>(true));
    popup_script::Wire(*this, "BtnOK", &PopupEpidemicInfo::OnBtnClose);
    popup_script::Wire(*this, "BtnPrev", &PopupEpidemicInfo::OnBtnPrev);
    popup_script::Wire(*this, "BtnNext", &PopupEpidemicInfo::OnBtnNext);
    UpdateView();
}

void PopupEpidemicInfo::UpdateView() {
    HKeyValueData::NodePtr row = m_dzData[m_nCurIndex];
    phone::Chart* shown = m_graphChart.Get();
    // Without a disease to show, the empty chart says so instead of standing as bare axes.
    if (shown) ListStateMessage::Loaded(&shown->object(), row ? 1 : 0);
    // Returning here leaves the texts and the chart points as they were.
    if (!row) return;
    auto set = [this](const char* a_szName, const std::string& a_strText) {
        if (engine::Text* text = Texts[a_szName]) text->SetText(a_strText);
    };
    set("TextTitle", epidemic::DiseaseName(*row));
    set("TextInfo", epidemic::DiseaseInfo(*row));
    set("TextPercent", epidemic::PercentText((*row)["rate_weekago_1"].ValueFloat()));
    set("TextIncDec", epidemic::ChangeText(*row));

    if (phone::Chart* chart = m_graphChart.Get()) {
        if (phone::ChartHorizontalAxis* axis = chart->horizontalAxis()) {
            // The points lie at 1 to 4, with 0 and 5 as blank margins. All six labels are cleared
            // before two are named: 2 is the point of "rate_weekago_3" and 4 that of the current
            // week.
            for (int x = 0; x <= 5; ++x) axis->SetLabel(x, "");
            axis->SetLabel(2, Language::GetString("week_ago_2"));
            axis->SetLabel(4, Language::GetString("week_new"));
        }
        chart->BeginBatch();
        // Without clearing, the points of the disease shown before would stay beside the new ones.
        chart->ClearCategory(kCategory);
        // Oldest week first, so that time runs from left to right: "rate_weekago_4" lands at 1 and
        // "rate_weekago_1" at 4.
        const char* shares[] = {"rate_weekago_4", "rate_weekago_3", "rate_weekago_2", "rate_weekago_1"};
        for (int i = 0; i < 4; ++i)
            chart->AddPoint(kCategory, i + 1, epidemic::Round2((*row)[shares[i]].ValueFloat()));
        chart->EndBatch();
    }
    // Runs at the dispatcher's next pass, once the texts have been laid out.
    ScrollAutoEnable();
}

void PopupEpidemicInfo::OnBtnClose() {
    if (Navigation* nav = Navigation::current()) nav->PopPopup(true);
}

// Stops at the first disease; there is no wrap to the last one.
void PopupEpidemicInfo::OnBtnPrev() {
    m_nCurIndex = std::max(m_nCurIndex - 1, 0);
    UpdateView();
}

void PopupEpidemicInfo::OnBtnNext() {
    // With a count of 3, index 2 stays at 2. The outer max matters for a count of 0, where the
    // inner min gives -1 and the index has to end at 0.
    m_nCurIndex = std::max(std::min(m_nCurIndex + 1, m_nValidItemCount - 1), 0);
    UpdateView();
}

VESKO_COMPONENT(PopupEpidemicInfo, .Base<HDicObject>()
                                       .Field("ViewComponent", &PopupEpidemicInfo::ViewComponent)
                                       .Method("OnInit", &PopupEpidemicInfo::OnInit)
                                       .Method("OnBtnClose", &PopupEpidemicInfo::OnBtnClose)
                                       .Method("OnBtnPrev", &PopupEpidemicInfo::OnBtnPrev)
                                       .Method("OnBtnNext", &PopupEpidemicInfo::OnBtnNext));

}  // namespace vesko
