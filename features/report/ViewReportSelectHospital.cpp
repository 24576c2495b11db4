#include "features/report/ViewReportSelectHospital.h"

#include <memory>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "app/core/controller/AppManager.h"
#include "app/core/model/AppData.h"
#include "app/core/server/ApiManager.h"
#include "features/maps/hospital/HospitalRow.h"
#include "framework/core/data/HString.h"
#include "framework/core/dispatch/HProcManager.h"
#include "framework/core/resources/HUtil.h"
#include "framework/ui/lists/HScrollItem.h"
#include "framework/ui/lists/HScrollRect.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/widgets/HDicMark.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/HorizontalOrVerticalLayoutGroup.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/TextLayout.h"

namespace vesko {

using engine::Ref;

void ViewReportSelectHospital::OnFrameInit() {
    m_dataFavorites = AppData::current().DataCache.GetHospitalFavorites(false);
    StartFrameTask(LayOutHiddenTexts());
}

// The pages held (hundreds of rows, each a tree of fields) take milliseconds to free, on the frame that
// already destroys the screen's rows: they go on a worker. Rows still held elsewhere (a row's button, the
// share screen's "DataItem") stay until those let them go.
void ViewReportSelectHospital::OnDestroy() {
    auto held = std::make_shared<std::tuple<HKeyValueData, RowPtr, RowPtr>>(
        std::exchange(m_dataList, HKeyValueData()), std::move(m_dataListCur), std::move(m_dataListLast));
    HProcManager::RunInThread([held] { const auto taken = std::move(*held); });
    PublishedScript::OnDestroy();
}

// A font's first use costs a few milliseconds (its fonts found, loaded and measured); the texts shown later
// (the row template's, the button back to the top) would pay it in the frame of the jump that shows them,
// so they are laid out while the first page is on its way, one a frame: a text with its own words, a blank
// one of the template with words like the rows' in its font.
engine::FrameTask ViewReportSelectHospital::LayOutHiddenTexts() {
    std::vector<engine::Text*> texts = object().GetComponentsInChildren<engine::Text>(true);
    if (HScrollRect* list = m_scrollRect.Get())
        if (engine::Object* row = list->ScrollItemObj.Get())
            for (engine::Text* t : row->GetComponentsInChildren<engine::Text>(true)) texts.push_back(t);
    std::vector<Ref<engine::Text>> hidden;
    std::set<const engine::Text*> listed;
    std::set<std::tuple<std::string, int, int>> blankFonts;
    for (engine::Text* t : texts) {
        if (t->object().activeInHierarchy() || !listed.insert(t).second) continue;
        if (t->text().empty() &&
            !blankFonts.insert({t->font(), t->fontSize(), static_cast<int>(t->fontStyle())}).second)
            continue;
        hidden.emplace_back(t);
    }
    for (const Ref<engine::Text>& ref : hidden) {
        co_await engine::NextFrame{};
        const engine::Text* t = ref.Get();
        if (!t) continue;
        if (!t->text().empty()) {
            t->DrawLayout();
            continue;
        }
        t->LoadFontAhead("0123456789.km 병원 서울시 용산구 ABC abc");
    }
}

std::optional<std::string> ViewReportSelectHospital::RequestOptions() {
    if (m_nTabIndex == static_cast<int>(hospital::Tab::Favorites) && m_dataFavorites.Count() == 0)
        return std::nullopt;
    return hospital::FinderOptions(m_nTabIndex, m_nSelTabSubIndex, m_strSelCode, m_nSelSortIndex,
                                   &m_dataFavorites);
}

void ViewReportSelectHospital::SendQuery(double a_dLat, double a_dLng, int a_nPage, std::string a_strOptions,
                                         ReplyCallback a_cb) {
    ApiManager::current().GetHospitalMapWithPosCorona(a_dLat, a_dLng, std::move(a_cb), a_nPage,
                                                      std::move(a_strOptions));
}

std::string ViewReportSelectHospital::DistanceOf(double a_dLat, double a_dLng,
                                                 const HKeyValueDataNode& a_row) {
    return hospital::DistanceText(a_dLat, a_dLng, a_row);
}

void ViewReportSelectHospital::BindRow(HScrollItem& a_item, const RowPtr& a_row) {
    const AppManager::Position here = AppManager::PositionOrDefault();
    SetRowTexts(a_item, hospital::CleanField(*a_row, "dutyName"), hospital::CleanField(*a_row, "dutyAddr"),
                DistanceOf(here.latitude, here.longitude, *a_row));
    if (HDicMark* mark = a_item.DicMarks["VLayout"])
        if (auto* group = mark->object().GetComponent<engine::VerticalLayoutGroup>()) {
            engine::RectOffset padding = group->padding();
            padding.left = static_cast<int>(kRowLeftPadding);
            group->SetPadding(padding);
        }
    SetMarkActive(a_item, "CheckArea", false);
}

void ViewReportSelectHospital::OnTapRow(HScrollItem&, const RowPtr& a_row) {
    Navigation* nav = Navigation::current();
    if (!nav) return;
    HView* share = nav->PushView(kShareView, HParams::Create().SetObject("DataItem", a_row));
    if (!share) return;
    Ref<ViewReportSelectHospital> self(this);
    // Read while the closing screen's bag is still whole.
    share->OnViewWillClose.AddListener([self, share] {
        if (ViewReportSelectHospital* s = self.Get()) s->OnShareClosed(share->Params);
    });
}

void ViewReportSelectHospital::OnShareClosed(const HParams& a_shareBag) {
    if (a_shareBag.GetBool("MODIFIED")) {
        Params.SetBool("MODIFIED", true);
        // The opener reads the result from the view's own bag when this screen closes.
        if (HView* view = ViewComponent.Get()) view->Params.SetBool("MODIFIED", true);
    }
    if (!a_shareBag.GetBool("BTN_OK")) return;
    Ref<ViewReportSelectHospital> self(this);
    // Not inside the share screen's own closing.
    RunNextFrameOnMainThread(
        [self] {
            if (ViewReportSelectHospital* s = self.Get()) s->OnBtnBack();
        },
        0);
}

VESKO_COMPONENT(ViewReportSelectHospital,
                .Base<HDicObject>()
                    .Field("ViewComponent", &ViewReportSelectHospital::ViewComponent)
                    .Method("OnBtnBack", &ViewReportSelectHospital::OnBtnBack)
                    .Method("OnBtnSelectSort", &ViewReportSelectHospital::OnBtnSelectSort)
                    .Method("OnBtnSelectDept", &ViewReportSelectHospital::OnBtnSelectDept)
                    .Method("OnBtnSelectSel", &ViewReportSelectHospital::OnBtnSelectSel)
                    .Method("OnInitView", &ViewReportSelectHospital::OnInitView)
                    .Method("OnBtnScrollToTop", &ViewReportSelectHospital::OnBtnScrollToTop));

}  // namespace vesko
