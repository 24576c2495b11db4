#include "features/vaccine/review/ViewVaccineMyReview.h"

#include <functional>
#include <optional>
#include <utility>

#include "app/core/ApiManager.h"
#include "app/core/AppData.h"
#include "features/vaccine/review/VaccineReviewCard.h"
#include "features/vaccine/review/VaccineReviewLike.h"
#include "framework/ui/lists/HScrollItem.h"
#include "framework/ui/lists/HScrollRect.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/widgets/HDicMark.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Task.h"
#include "platform/engine/ui/Button.h"

namespace vesko {

namespace {

using review::RowPtr;

constexpr const char* kDetailView = "ViewVaccineReviewDetail";
constexpr const char* kEditorView = "ViewVaccineInputReview";

bool Flag(const HView& a_view, const char* a_szKey) {
    const bool* flag = a_view.Params.TryGet<bool>(a_szKey);
    return flag && *flag;
}

}  // namespace

void ViewVaccineMyReview::SetFlag(const char* a_szKey) {
    if (HView* view = ViewComponent.Get()) view->Params.SetBool(a_szKey, true);
}

void ViewVaccineMyReview::OnInit() {
    TakeBag();
    InitDicObject();
    const engine::Ref<ViewVaccineMyReview> self(this);
    const auto bind = [&](const char* a_szName, void (ViewVaccineMyReview::*a_fn)()) {
        if (engine::Button* button = Buttons[a_szName])
            button->onClick().AddListener([self, a_fn] {
                if (ViewVaccineMyReview* v = self.Get()) (v->*a_fn)();
            });
    };
    bind("BtnBack", &ViewVaccineMyReview::OnBtnBack);
    bind("BtnMore", &ViewVaccineMyReview::OnBtnMore);
    bind("BtnWrite", &ViewVaccineMyReview::OnBtnWrite);
    if (HDicMark* mark = DicMarks["ScrollRect"]) m_scrollRect.Reset(mark->hScrollRect());
    if (!m_scrollRect) engine::Log::Error("ViewVaccineMyReview: no list \"ScrollRect\"");
    m_vaccineDataByID = review::VaccinesByID();
    RequestList(0);
}

void ViewVaccineMyReview::OnBtnBack() {
    if (m_bClosed) return;
    m_bClosed = true;
    if (Navigation* nav = Navigation::current()) nav->PopView(ViewComponent.Get());
}

void ViewVaccineMyReview::OnBtnMore() { RequestList(m_nPageIndex + 1); }

void ViewVaccineMyReview::RefreshList() {
    m_strLastRequestOptions.clear();
    if (HScrollRect* list = m_scrollRect.Get()) list->ScrollToTop();
    RequestList(0);
}

void ViewVaccineMyReview::ResetList() {
    m_nPageIndex = -1;
    for (const auto& row : m_ltListItems)
        if (HScrollItem* item = row.Get()) engine::Object::Destroy(&item->object());
    m_ltListItems.clear();
    m_dicListItems.clear();
    m_ltReview = HKeyValueData();
}

void ViewVaccineMyReview::RequestList(int a_nPageIndex) {
    if (m_bRequestingList) return;
    const std::string options = review::ListOptionsText({}, {}, AppData::current().user.UserNo);
    if (options == m_strLastRequestOptions && a_nPageIndex <= m_nPageIndex) return;
    if (options != m_strLastRequestOptions) ResetList();
    m_bRequestingList = true;
    m_strLastRequestOptions = options;
    const engine::Ref<ViewVaccineMyReview> self(this);
    engine::Spawn(ApiManager::current().GetVaccineReviewList(a_nPageIndex, options),
                  std::function<void(std::string)>([self, a_nPageIndex](std::string a_strReply) {
                      if (ViewVaccineMyReview* v = self.Get()) v->OnListReply(a_nPageIndex, a_strReply);
                  }));
}

void ViewVaccineMyReview::OnListReply(int a_nPageIndex, const std::string& a_strReply) {
    if (std::optional<HKeyValueData> reply = review::SuccessReply(a_strReply)) {
        HKeyValueDataNode* data = reply->FindChild("data");
        const int rows = data ? data->Count() : 0;
        for (int i = 0; i < rows; ++i)
            if (RowPtr row = (*data)[i]) AddListRow(row);
        const HKeyValueDataNode* pageMax = reply->FindChild("page_max");
        const int max = pageMax ? pageMax->ValueInt() : 0;
        if (HDicMark* more = DicMarks["BtnMore"]) {
            more->object().SetActive(rows >= max);
            more->object().SetAsLastSibling();
        }
        m_nPageIndex = a_nPageIndex;
        if (HScrollRect* list = m_scrollRect.Get()) list->ContentsLayoutOn();
    }
    m_bRequestingList = false;
}

void ViewVaccineMyReview::AddListRow(const RowPtr& a_row) {
    m_ltReview.SetChild(std::to_string(m_ltReview.Count()), a_row);
    HScrollRect* list = m_scrollRect.Get();
    if (!list) return;
    const engine::Ref<ViewVaccineMyReview> self(this);
    list->AddListItemToTail([self, a_row](int, HScrollItem* a_item) {
        ViewVaccineMyReview* v = self.Get();
        if (!v || !a_item) return;
        const std::string id = review::IdOf(*a_row);
        if (!id.empty()) v->m_dicListItems[id].Reset(a_item);
        v->m_ltListItems.emplace_back(a_item);
        v->FillRow(*a_item, a_row);
    });
}

void ViewVaccineMyReview::FillRow(HScrollItem& a_item, const RowPtr& a_row) {
    const engine::Ref<ViewVaccineMyReview> self(this);
    const engine::Ref<HScrollItem> item(&a_item);
    review::CardHandlers handlers;
    handlers.onHeart = [self, a_row, item] {
        ViewVaccineMyReview* s = self.Get();
        if (s && item.Get()) s->OnLike(a_row, *item.Get());
    };
    handlers.onDetail = [self, a_row] {
        if (ViewVaccineMyReview* s = self.Get()) s->OpenDetail(a_row);
    };
    review::FillCard(a_item, *a_row, review::CardKind::ListRow, m_vaccineDataByID, std::move(handlers));
}

void ViewVaccineMyReview::OnLike(const RowPtr& a_row, HDicObject& a_card) {
    const engine::Ref<HDicObject> card(&a_card);
    review::ToggleLike(a_row, review::HeartPicture(a_card), engine::Ref<engine::Component>(this),
                       [card](const RowPtr& a_updated) {
                           if (HDicObject* c = card.Get())
                               review::ShowLikes(*c, *a_updated, review::CardKind::ListRow);
                       });
}

void ViewVaccineMyReview::OpenDetail(const RowPtr& a_row) {
    Navigation* nav = Navigation::current();
    if (!nav || !a_row) return;
    HParams params;
    params.SetObject("data", a_row);
    HView* detail = nav->PushView(kDetailView, std::move(params));
    if (!detail) return;
    const engine::Ref<ViewVaccineMyReview> self(this);
    // Runs inside the detail's own destruction, where its bag is still whole.
    detail->OnViewClose.AddListener([self, detail, a_row] {
        ViewVaccineMyReview* v = self.Get();
        if (!v) return;
        if (Flag(*detail, "Deleted")) {
            v->SetFlag("Deleted");
            v->RefreshList();
            return;
        }
        if (!Flag(*detail, "Updated")) return;
        v->SetFlag("Updated");
        auto it = v->m_dicListItems.find(review::IdOf(*a_row));
        if (it != v->m_dicListItems.end())
            if (HScrollItem* item = it->second.Get()) v->FillRow(*item, a_row);
    });
}

void ViewVaccineMyReview::OnBtnWrite() {
    Navigation* nav = Navigation::current();
    HView* editor = nav ? nav->PushView(kEditorView, HParams()) : nullptr;
    if (!editor) return;
    const engine::Ref<ViewVaccineMyReview> self(this);
    editor->OnViewClose.AddListener([self, editor] {
        ViewVaccineMyReview* v = self.Get();
        if (!v || !Flag(*editor, "Updated")) return;
        v->SetFlag("Updated");
        v->RefreshList();
    });
}

VESKO_COMPONENT(ViewVaccineMyReview, .Base<HDicObject>()
                                         .Field("ViewComponent", &ViewVaccineMyReview::ViewComponent)
                                         .Method("OnInit", &ViewVaccineMyReview::OnInit)
                                         .Method("OnBtnEscape", &ViewVaccineMyReview::OnBtnEscape)
                                         .Method("OnBtnBack", &ViewVaccineMyReview::OnBtnBack)
                                         .Method("OnBtnMore", &ViewVaccineMyReview::OnBtnMore)
                                         .Method("OnBtnWrite", &ViewVaccineMyReview::OnBtnWrite));

}  // namespace vesko
