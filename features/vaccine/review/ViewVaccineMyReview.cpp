/*
 * Shows the signed-in user's reviews by supplying the list options, reply handling and card
 * actions that the shared list screen calls for. OnInit requests page 0, and OnListReply appends
 * each page that reads. The rows are shared nodes, so a like or an edit made elsewhere is visible
 * here once the card is filled again. Detail and editor report back through flags on their bags,
 * which are read as they close and passed on to this screen's own bag.
 */
#include "features/vaccine/review/ViewVaccineMyReview.h"

#include <optional>

#include "app/core/model/AppData.h"
#include "features/vaccine/review/VaccineReviewCard.h"
#include "features/vaccine/review/VaccineReviewLike.h"
#include "framework/ui/lists/HScrollItem.h"
#include "framework/ui/lists/HScrollRect.h"
#include "framework/ui/navigation/Navigation.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/Button.h"

namespace vesko {

namespace {

using review::RowPtr;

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
    // The list is looked up before the first request, because OnListReply lays out its contents.
    FindList("ViewVaccineMyReview");
    RequestList(0);
}

void ViewVaccineMyReview::OnBtnBack() {
    // A second tap while the view is leaving must not pop the screen beneath it.
    if (m_bClosed) return;
    m_bClosed = true;
    if (Navigation* nav = Navigation::current()) nav->PopView(ViewComponent.Get());
}

std::string ViewVaccineMyReview::ListOptions() const {
    // Both filters are all false, so `ages` and `vaccines` are left out and `user_sn` alone
    // narrows the list.
    return review::ListOptionsText({}, {}, AppData::current().user.UserNo);
}

void ViewVaccineMyReview::OnListReply(int a_nPageIndex, const std::string& a_strReply) {
    const std::optional<Page> page = ReadPage(a_strReply);
    if (page) {
        for (const RowPtr& row : page->rows) AddListRow(row);
        ShowMoreButton(page->more);
        // The index moves only after a page that could be read, so a failed page is not counted as
        // loaded.
        m_nPageIndex = a_nPageIndex;
        if (HScrollRect* list = m_scrollRect.Get()) list->ContentsLayoutOn();
    }
    ShowListState(page.has_value());
    // Cleared for good and bad replies alike; otherwise one failure would leave the screen marked
    // as still requesting.
    m_bRequestingList = false;
}

void ViewVaccineMyReview::OnLike(const RowPtr& a_row, HDicObject& a_card) {
    // The card may be destroyed before the server answers, so it is held by Ref, while the row
    // itself is kept by ToggleLike.
    const engine::Ref<HDicObject> card(&a_card);
    review::ToggleLike(a_row, review::HeartPicture(a_card), engine::Ref<engine::Component>(this),
                       [card](const RowPtr& a_updated) {
                           if (HDicObject* c = card.Get())
                               review::ShowLikes(*c, *a_updated, review::CardKind::ListRow);
                       });
}

void ViewVaccineMyReview::OpenListDetail(const RowPtr& a_row) {
    HView* detail = PushDetail(a_row);
    if (!detail) return;
    const engine::Ref<ViewVaccineMyReview> self(this);
    // Runs inside the detail's own destruction, where its bag is still whole.
    detail->OnViewClose.AddListener([self, detail, a_row] {
        ViewVaccineMyReview* v = self.Get();
        if (!v) return;
        // Deletion is tested first and returns, since a review both updated and deleted has no
        // card left to refill. The reload takes its row out of the list.
        if (Flag(*detail, "Deleted")) {
            v->SetFlag("Deleted");
            v->RefreshList();
            return;
        }
        if (!Flag(*detail, "Updated")) return;
        v->SetFlag("Updated");
        // The editor changed this same row node in place, so refilling its one card is enough and
        // the loaded pages stay. A row no longer listed is passed over.
        auto it = v->m_dicListItems.find(review::IdOf(*a_row));
        if (it != v->m_dicListItems.end())
            if (HScrollItem* item = it->second.Get()) v->FillRow(*item, a_row);
    });
}

void ViewVaccineMyReview::OnBtnWrite() {
    HView* editor = PushEditor();
    if (!editor) return;
    const engine::Ref<ViewVaccineMyReview> self(this);
    editor->OnViewClose.AddListener([self, editor] {
        ViewVaccineMyReview* v = self.Get();
        // A new review has no row here yet, so unlike an edit it needs the whole list fetched
        // again. Leaving the editor without saving sets no flag and costs no request.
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
