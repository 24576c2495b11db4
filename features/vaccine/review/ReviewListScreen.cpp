/*
 * Loads a review list page by page and turns each entry into a card with heart and detail actions.
 * RequestList decides whether a page is needed at all: changed options empty the list first, and a
 * page already held is not asked for again. The reply goes to OnListReply, for which ReadPage,
 * AddListRow, ShowMoreButton and ShowListState are the building blocks. The entries are held in
 * m_ltReview, and their widgets in m_ltListItems and, by id, in m_dicListItems.
 */
#include "features/vaccine/review/ReviewListScreen.h"

#include <functional>
#include <optional>
#include <utility>

#include "app/core/server/ApiManager.h"
#include "features/vaccine/review/VaccineReviewCard.h"
#include "framework/ui/lists/HScrollItem.h"
#include "framework/ui/lists/HScrollRect.h"
#include "framework/ui/lists/ListStateMessage.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/widgets/HDicMark.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Task.h"

namespace vesko {

namespace {

using review::RowPtr;

constexpr const char* kDetailView = "ViewVaccineReviewDetail";
constexpr const char* kEditorView = "ViewVaccineInputReview";

}  // namespace

// An absent flag reads the same as false.
bool ReviewListScreen::Flag(const HView& a_view, const char* a_szKey) {
    const bool* flag = a_view.Params.TryGet<bool>(a_szKey);
    return flag && *flag;
}

void ReviewListScreen::FindList(const char* a_szWho) {
    if (HDicMark* mark = DicMarks["ScrollRect"]) m_scrollRect.Reset(mark->hScrollRect());
    // A missing list is logged but does not stop the screen: the methods below check m_scrollRect
    // before using it.
    if (!m_scrollRect) engine::Log::Error(std::string(a_szWho) + ": no list \"ScrollRect\"");
    m_vaccineDataByID = review::VaccinesByID();
}

void ReviewListScreen::RefreshList() {
    // Forgetting the last options makes any non-empty options count as changed, so RequestList
    // empties the list and loads page 0 even when the filter is the same.
    m_strLastRequestOptions.clear();
    if (HScrollRect* list = m_scrollRect.Get()) list->ScrollToTop();
    RequestList(0);
}

void ReviewListScreen::ResetList() {
    // With -1 no page counts as loaded, so page 0 passes the check in RequestList.
    m_nPageIndex = -1;
    // Row widgets that are already gone are skipped. The references are cleared only after this
    // loop, since it needs them to find the objects.
    for (const auto& row : m_ltListItems)
        if (HScrollItem* item = row.Get()) engine::Object::Destroy(&item->object());
    m_ltListItems.clear();
    m_dicListItems.clear();
    m_ltReview = HKeyValueData();
}

void ReviewListScreen::RequestList(int a_nPageIndex) {
    // One request runs at a time; a call made meanwhile is dropped, not queued.
    if (m_bRequestingList) return;
    const std::string options = ListOptions();
    // With unchanged options and m_nPageIndex at 1, a call for page 1 returns and a call for page
    // 2 is sent.
    if (options != m_strLastRequestOptions) {
        ResetList();
    } else if (a_nPageIndex <= m_nPageIndex) {
        // The list already holds that page: asking again would only bring rows it shows.
        return;
    }
    m_bRequestingList = true;
    m_strLastRequestOptions = options;
    const engine::Ref<ReviewListScreen> self(this);
    engine::Spawn(ApiManager::current().GetVaccineReviewList(a_nPageIndex, options),
                  std::function<void(std::string)>([self, a_nPageIndex](std::string a_strReply) {
                      if (ReviewListScreen* v = self.Get()) v->OnListReply(a_nPageIndex, a_strReply);
                  }));
}

// No value means the request failed, whereas a page without rows is a valid reply with nothing in
// it.
std::optional<ReviewListScreen::Page> ReviewListScreen::ReadPage(const std::string& a_strReply) {
    std::optional<HKeyValueData> reply = review::SuccessReply(a_strReply);
    if (!reply) return std::nullopt;
    Page page;
    HKeyValueDataNode* data = reply->FindChild("data");
    const int rows = data ? data->Count() : 0;
    for (int i = 0; i < rows; ++i)
        if (RowPtr row = (*data)[i]) page.rows.push_back(row);
    const HKeyValueDataNode* pageMax = reply->FindChild("page_max");
    // A full page suggests that more follow: with page_max 20, 20 rows give true and 19 give
    // false. The count is of entries in the reply, including any null ones skipped above.
    page.more = rows >= (pageMax ? pageMax->ValueInt() : 0);
    return page;
}

void ReviewListScreen::ShowMoreButton(bool a_bShow) {
    if (HDicMark* more = DicMarks["BtnMore"]) {
        more->object().SetActive(a_bShow);
        // Rows are added at the tail, so the button is moved behind them again each time.
        more->object().SetAsLastSibling();
    }
}

void ReviewListScreen::ShowListState(bool a_bLoaded) {
    HScrollRect* list = m_scrollRect.Get();
    if (!list) return;
    if (a_bLoaded)
        ListStateMessage::Loaded(&list->object(), m_ltReview.Count());
    else
        ListStateMessage::Failed(&list->object(), m_ltReview.Count());
}

void ReviewListScreen::AddListRow(const RowPtr& a_row) {
    // The current count serves as the next key: "0", "1" and so on. The entry is stored even if
    // there is no list widget to show it.
    m_ltReview.SetChild(std::to_string(m_ltReview.Count()), a_row);
    HScrollRect* list = m_scrollRect.Get();
    if (!list) return;
    const engine::Ref<ReviewListScreen> self(this);
    list->AddListItemToTail([self, a_row](int, HScrollItem* a_item) {
        ReviewListScreen* v = self.Get();
        if (!v || !a_item) return;
        const std::string id = review::IdOf(*a_row);
        // A row without an id cannot be looked up later but is still kept in m_ltListItems, so
        // ResetList removes it too. If an id repeats, the lookup points to the newest row.
        if (!id.empty()) v->m_dicListItems[id].Reset(a_item);
        v->m_ltListItems.emplace_back(a_item);
        v->FillRow(*a_item, a_row);
    });
}

void ReviewListScreen::FillRow(HScrollItem& a_item, const RowPtr& a_row) {
    const engine::Ref<ReviewListScreen> self(this);
    // The heart action needs the row's widget as well as the screen, so both are checked when it
    // is pressed; the detail action needs only the screen.
    const engine::Ref<HScrollItem> item(&a_item);
    review::CardHandlers handlers;
    handlers.onHeart = [self, a_row, item] {
        ReviewListScreen* s = self.Get();
        if (s && item.Get()) s->OnLike(a_row, *item.Get());
    };
    handlers.onDetail = [self, a_row] {
        if (ReviewListScreen* s = self.Get()) s->OpenListDetail(a_row);
    };
    review::FillCard(a_item, *a_row, review::CardKind::ListRow, m_vaccineDataByID, std::move(handlers));
}

// Returns the pushed view so that the caller can work with it, or null when there is no navigation
// or no row.
HView* ReviewListScreen::PushDetail(const RowPtr& a_row) {
    Navigation* nav = Navigation::current();
    if (!nav || !a_row) return nullptr;
    HParams params;
    params.SetObject("data", a_row);
    return nav->PushView(kDetailView, std::move(params));
}

HView* ReviewListScreen::PushEditor() {
    Navigation* nav = Navigation::current();
    return nav ? nav->PushView(kEditorView, HParams()) : nullptr;
}

}  // namespace vesko
