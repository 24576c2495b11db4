/*
 * Shows a paged list of facilities whose rows are fetched on demand and cached per tab, filter and
 * sort order. A choice of any of the three ends in OnBtnTab, which points m_dataListCur at the
 * matching cache node and calls OnRequestItems; that shows rows already held or asks for a page
 * through SendQuery, whose reply is added to the node. Each node keeps two counters apart: PageCur
 * for pages shown and kPagesLoaded for pages received. m_bRequestingList holds off further paging
 * and row taps from the start of a request until the list has been rebuilt.
 */
#include "features/maps/finder/FacilityFinder.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "app/core/controller/AppManager.h"
#include "framework/core/data/HParams.h"
#include "framework/core/data/HString.h"
#include "framework/core/text/Config.h"
#include "framework/core/text/Language.h"
#include "framework/ui/lists/HScrollItem.h"
#include "framework/ui/lists/HScrollRect.h"
#include "framework/ui/lists/ListStateMessage.h"
#include "framework/ui/lists/ScrollRectFaster.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/popups/PopupScript.h"
#include "framework/ui/widgets/HDicMark.h"
#include "framework/ui/widgets/TabButtons.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/SystemOpener.h"
#include "platform/engine/Task.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"

namespace vesko {

using engine::Object;
using engine::Ref;

namespace {

// A node without the key has shown no page yet.
int PageCur(HKeyValueDataNode& a_node) {
    return a_node.Params().ContainKey("PageCur") ? a_node.Params().GetInt("PageCur") : 0;
}

// A result of 0 stands for no stored coordinate; OnRequestItems then takes the current position
// instead.
double StoredDouble(HKeyValueDataNode& a_node, const char* a_szKey) {
    return a_node.Params().ContainKey(a_szKey) ? a_node.Params().GetDouble(a_szKey) : 0;
}

std::vector<std::string> TableTexts(std::initializer_list<const char*> a_keys) {
    std::vector<std::string> texts;
    for (const char* key : a_keys) texts.push_back(Language::GetString(key));
    return texts;
}

// Tab indices start at 0 and button names at 01: index 0 gives BtnTab01, index 9 gives BtnTab10.
std::string TabButtonName(int a_nIndex) {
    return (a_nIndex + 1 < 10 ? "BtnTab0" : "BtnTab") + std::to_string(a_nIndex + 1);
}

}  // namespace

void FacilityFinder::OnInit() {
    TakeBag();
    InitDicObject();
    m_arrSortItems = TableTexts({"facility_sort_distance", "facility_sort_name"});
    m_arrDeptItems = TableTexts({"facility_dept_all", "facility_dept_internal", "facility_dept_pediatrics",
                                 "facility_dept_ent", "facility_dept_family"});
    m_arrSelItems = TableTexts({"facility_filter_all", "facility_filter_sample", "facility_drive_through"});
    m_btnTab.clear();
    for (int i = 0; i < TabCount(); ++i) {
        const std::string name = TabButtonName(i);
        // A missing button still takes its place in the vector, so positions in m_btnTab equal tab
        // indices.
        m_btnTab.emplace_back(Buttons[name]);
        if (engine::Button* button = Buttons[name]) {
            Ref<FacilityFinder> self(this);
            button->onClick().AddListener([self, i] {
                if (FacilityFinder* s = self.Get()) s->OnBtnTab(i);
            });
        }
    }
    popup_script::Wire(*this, "BtnBack", &FacilityFinder::OnBtnBack);
    popup_script::Wire(*this, "BtnSelectSort", &FacilityFinder::OnBtnSelectSort);
    popup_script::Wire(*this, "BtnSelectDept", &FacilityFinder::OnBtnSelectDept);
    popup_script::Wire(*this, "BtnSelectSel", &FacilityFinder::OnBtnSelectSel);
    popup_script::Wire(*this, "BtnShowMap", &FacilityFinder::OnBtnShowMap);
    popup_script::Wire(*this, "BtnShareInfo", &FacilityFinder::OnBtnShareInfo);
    popup_script::Wire(*this, "BtnScrollToTop", &FacilityFinder::OnBtnScrollToTop);
    m_btnScrollToTop.Reset(Buttons["BtnScrollToTop"]);
    if (engine::Button* top = m_btnScrollToTop.Get()) top->object().SetActive(false);
    HookList();

    // The list is hooked and the cache emptied before OnInitView, because that call selects a tab
    // and starts the first request.
    m_dataList = HKeyValueData();
    OnFrameInit();
    OnInitView();
}

// A missing list is logged and the finder goes on without it; OnUpdateList then reports the end of
// an update itself.
void FacilityFinder::HookList() {
    if (HDicMark* mark = DicMarks["ScrollRect"])
        m_scrollRect.Reset(mark->object().GetComponent<HScrollRect>());
    HScrollRect* list = m_scrollRect.Get();
    if (!list) {
        engine::Log::Error("FacilityFinder " + object().Path() + ": no list \"ScrollRect\"");
        return;
    }
    Ref<FacilityFinder> self(this);
    list->OnItemUpdate.AddListener([self](int a_nIndex, HScrollItem* a_item, engine::RectTransform*) {
        if (FacilityFinder* s = self.Get()) s->BindRowAt(a_nIndex, a_item);
    });
    list->OnItemUpdateEnd.AddListener([self](bool) {
        if (FacilityFinder* s = self.Get()) s->OnListUpdateEnd();
    });
    list->OnScrollBottom.AddListener([self] {
        if (FacilityFinder* s = self.Get()) s->OnScrollBottom();
    });
    list->OnScrollChanged.AddListener([self](engine::Vec2 a_pos) {
        if (FacilityFinder* s = self.Get()) s->OnScrollChanged(a_pos.y);
    });
}

void FacilityFinder::OnInitView() {
    m_nSelTabSubIndex = 0;
    m_nSelSortIndex = 0;
    UpdateView();
    OnBtnTab(InitialTab());
}

void FacilityFinder::SetCaption(const char* a_szText, const std::vector<std::string>& a_labels,
                                int a_nIndex) {
    engine::Text* text = Texts[a_szText];
    if (!text) return;
    // An index outside the labels clears the caption instead of reading past the vector.
    const bool inside = a_nIndex >= 0 && a_nIndex < static_cast<int>(a_labels.size());
    text->SetText(inside ? a_labels[static_cast<size_t>(a_nIndex)] : "");
}

// One filter index serves both filter captions. The tables differ in length, so index 4 names a
// department while the other caption, with three labels, becomes empty.
void FacilityFinder::UpdateView() {
    SetCaption("TextSort", m_arrSortItems, m_nSelSortIndex);
    SetCaption("TextDept", m_arrDeptItems, m_nSelTabSubIndex);
    SetCaption("TextSel", m_arrSelItems, m_nSelTabSubIndex);
}

// Sort and filter changes come here too, with the current tab index; only a real change of tab
// resets the filter to 0 and "ALL". The node keeps its cached rows but its PageCur returns to 0,
// so the list starts again from its first page and asks the server only if no rows are held.
void FacilityFinder::OnBtnTab(int a_nTabIndex) {
    if (a_nTabIndex != m_nTabIndex) {
        m_nSelTabSubIndex = 0;
        m_strSelCode = "ALL";
        UpdateView();
    }
    m_nTabIndex = a_nTabIndex;
    tab_buttons::Select(m_btnTab, m_nTabIndex);
    SetFilterButtons();
    m_dataListCur = CacheNode(m_nTabIndex, m_nSelTabSubIndex, m_nSelSortIndex);
    m_dataListCur->Params().SetInt("PageCur", 0);
    if (HScrollRect* list = m_scrollRect.Get()) ListStateMessage::Hide(&list->object());
    OnRequestItems(false);
}

void FacilityFinder::SetFilterButtons() {
    // A finder without tabs leaves its filter buttons as the template has them.
    if (TabCount() == 0) return;
    if (engine::Button* dept = Buttons["BtnSelectDept"]) dept->object().SetActive(m_nTabIndex == 0);
    if (engine::Button* sel = Buttons["BtnSelectSel"]) sel->object().SetActive(m_nTabIndex == 2);
}

// Tab 0 with filter 2 and sort 1 is stored under "1", then "2_1". The results are used unchecked,
// so this relies on GetChild yielding a node for a key not seen before.
FacilityFinder::RowPtr FacilityFinder::CacheNode(int a_nTab, int a_nFilter, int a_nSort) {
    return m_dataList.GetChild(std::to_string(a_nTab + 1))
        ->GetChild(std::to_string(a_nFilter) + "_" + std::to_string(a_nSort));
}

// Chooses between showing held rows, doing nothing past the end and asking the server. Called with
// false it starts the chosen list, with true it continues it after a scroll to the bottom. Paths
// that show or ask set m_bRequestingList first, so that scroll events in between do not start a
// second request.
void FacilityFinder::OnRequestItems(bool a_bRequestNextPage) {
    RowPtr node = m_dataListCur;
    if (!node) return;
    HParams& state = node->Params();
    const int page = PageCur(*node);
    const int held = node->Count();
    if (!a_bRequestNextPage && held > 0) {
        ShowLoading();
        state.SetInt("PageCur", page + 1);
        // Busy until the rebuild ends: a list still short of its rows reads as scrolled to the bottom.
        m_bRequestingList = true;
        OnUpdateList();
        return;
    }
    const bool hasEndPage = state.ContainKey("ListEndPage");
    // An end page without any rows is a known empty result, shown again without another query.
    if (hasEndPage && held == 0) {
        m_bRequestingList = true;
        OnUpdateList();
        return;
    }
    // If pages 0 to 2 had rows and page 3 came back empty, ListEndPage is 3. Shown again from the
    // cache, the list advances until PageCur is 3; then 3 + 1 > 3 stops it without a request.
    if (hasEndPage && page + 1 > state.GetInt("ListEndPage")) return;
    ShowLoading();
    // Rows already held beyond those shown (the end reached, or a list shown again from its cache) are shown
    // before any page is asked for, and the page asked for is the first one not loaded yet, so that no page
    // comes twice (a short page would otherwise make the rows miscount the pages).
    const bool listEnd = state.ContainKey("ListEnd") && state.GetBool("ListEnd");
    if (listEnd || held > page * kPageRows) {
        state.SetInt("PageCur", page + 1);
        m_bRequestingList = true;
        OnUpdateList();
        return;
    }
    m_bRequestingList = true;
    std::optional<std::string> options = RequestOptions();
    // Without options no query is sent; the update still runs, so that its end clears the busy
    // flag and the loading indicator.
    if (!options) {
        OnUpdateList();
        return;
    }
    const AppManager::Position here = AppManager::PositionOrDefault();
    // Later pages use the position stored with an earlier reply, so that one list does not mix
    // pages asked from two places when the user moves.
    double lat = StoredDouble(*node, "Lat");
    double lng = StoredDouble(*node, "Lon");
    if (lat == 0) lat = here.latitude;
    if (lng == 0) lng = here.longitude;
    const int serverPage = PagesLoaded(*node);
    Ref<FacilityFinder> self(this);
    // The callback keeps the node and page numbers of this request. The user may have chosen
    // another tab by the time the reply comes, and the rows must go into the node they were asked
    // for.
    SendQuery(lat, lng, serverPage, std::move(*options),
              [self, node, page, serverPage, lat, lng](std::string a_strReply) {
                  if (FacilityFinder* s = self.Get())
                      s->OnReply(node, {page, serverPage}, lat, lng, std::move(a_strReply));
              });
}

// Server pages count from 0, so this is also the number of the next page to ask for: with pages 0
// and 1 received it returns 2.
int FacilityFinder::PagesLoaded(HKeyValueDataNode& a_node) {
    return a_node.Params().ContainKey(kPagesLoaded) ? a_node.Params().GetInt(kPagesLoaded) : 0;
}

// A reply without usable "response" text fails before any parsing. The node and its counters stay
// unchanged, so the next attempt asks for the same page.
void FacilityFinder::OnReply(RowPtr a_node, PageAsked a_page, double a_dLat, double a_dLng,
                             std::string a_strReply) {
    const std::string json = HString::ParsingXml(a_strReply, "response", 0, -1, "").ToString();
    if (json.empty()) {
        FailPage();
        return;
    }
    Ref<FacilityFinder> self(this);
    engine::Spawn(
        HKeyValueData::FromJsonStringAsync(json),
        std::function<void(HKeyValueData)>([self, a_node, a_page, a_dLat, a_dLng](HKeyValueData a_tree) {
            if (FacilityFinder* s = self.Get())
                s->OnReplyTree(a_node, a_page, a_dLat, a_dLng, std::move(a_tree));
        }));
}

void FacilityFinder::OnReplyTree(RowPtr a_node, PageAsked a_page, double a_dLat, double a_dLng,
                                 HKeyValueData a_reply) {
    const HKeyValueDataNode* rc = a_reply.FindChild("rc");
    HKeyValueDataNode* data = a_reply.FindChild("data");
    // A reply the list cannot read is a failed page, also when its rows are not an array (the reader keeps
    // an empty array as an empty node of either kind).
    const bool rows =
        data && (data->Type() == HKeyValueNodeType::Array || (data->Count() == 0 && data->Value().empty()));
    if (!rc || rc->ValueInt() != 1 || !rows) {
        FailPage();
        return;
    }
    // Both counters are set from the numbers captured with the request, not raised in place, since
    // PageCur may have been reset while the reply was on its way.
    HParams& state = a_node->Params();
    state.SetDouble("Lat", a_dLat).SetDouble("Lon", a_dLng).SetInt("PageCur", a_page.shown + 1);
    state.SetInt(kPagesLoaded, a_page.server + 1);
    const int count = data->Count();
    for (int i = 0; i < count; ++i)
        if (RowPtr row = (*data)[i]) a_node->AddChild(row);
    // Only an empty page marks the end. A short page does not, so one more request follows it
    // before the end is known.
    if (count == 0) state.SetBool("ListEnd", true).SetInt("ListEndPage", a_page.server);
    OnUpdateList();
}

// The busy flag is cleared here directly, because no list update follows that would do it.
// Counters and rows stay, so another scroll to the bottom can ask for the page again.
void FacilityFinder::FailPage() {
    m_bRequestingList = false;
    // The indicator does not stay up over a list that will not come; an empty list says it could not load.
    HideLoading();
    if (HScrollRect* list = m_scrollRect.Get())
        ListStateMessage::Failed(&list->object(), list->ListItemCount());
}

void FacilityFinder::OnUpdateList() {
    HScrollRect* list = m_scrollRect.Get();
    RowPtr node = m_dataListCur;
    if (!node) return;
    // With PageCur 2 at most 2 * kPageRows rows are shown, fewer if the node holds fewer.
    const int count = std::min(PageCur(*node) * kPageRows, node->Count());
    // A node other than the one last shown means a different set of rows, so the list goes back to
    // the top; a further page of the same node keeps the scroll position.
    const bool changed = node != m_dataListLast;
    m_dataListLast = node;
    // No list means no update-end event, so the end is reported here; otherwise the finder would
    // stay busy.
    if (!list) {
        OnListUpdateEnd();
        return;
    }
    list->UpdateList(count, changed, {}, kRowsPerFrame, false);
    if (changed) list->ScrollToTop();
    ListStateMessage::Loaded(&list->object(), count);
}

// The flag is cleared in a deferred step rather than inside the event, so scroll events raised
// while the rebuild finishes still find the list busy.
void FacilityFinder::OnListUpdateEnd() {
    Ref<FacilityFinder> self(this);
    RunNextFrameOnMainThread(
        [self] {
            if (FacilityFinder* s = self.Get()) {
                s->m_bRequestingList = false;
                s->HideLoading();
            }
        },
        0);
}

void FacilityFinder::OnScrollBottom() {
    if (!m_bRequestingList) OnRequestItems(true);
}

void FacilityFinder::BindRowAt(int a_nIndex, HScrollItem* a_item) {
    RowPtr node = m_dataListCur;
    if (!a_item || !node || a_nIndex < 0 || a_nIndex >= node->Count()) return;
    RowPtr row = (*node)[a_nIndex];
    if (!row) return;
    a_item->InitDicObject();
    BindRow(*a_item, row);
    if (engine::Button* button = a_item->button()) {
        // An item may have been bound before. Without this removal its old listeners would stay,
        // and one tap would open several rows.
        button->onClick().RemoveAllListeners();
        Ref<FacilityFinder> self(this);
        Ref<HScrollItem> item(a_item);
        button->onClick().AddListener([self, item, row] {
            FacilityFinder* s = self.Get();
            HScrollItem* i = item.Get();
            // Taps are ignored while a request or rebuild is running. Otherwise the tap opens the
            // row captured at binding, whatever list is current by then.
            if (!s || !i || s->m_bRequestingList) return;
            s->OnTapRow(*i, row);
        });
    }
}

void FacilityFinder::SetRowTexts(HScrollItem& a_item, const std::string& a_strName,
                                 const std::string& a_strAddress, const std::string& a_strDistance) {
    if (engine::Text* text = a_item.Texts["TextInfoName"]) text->SetPlainText(a_strName);
    if (engine::Text* text = a_item.Texts["TextInfoAdd"]) text->SetPlainText(a_strAddress);
    if (engine::Text* text = a_item.Texts["TextDistance"]) text->SetPlainText(a_strDistance);
}

void FacilityFinder::SetMarkActive(HScrollItem& a_item, const char* a_szMark, bool a_bActive) {
    if (HDicMark* mark = a_item.DicMarks[a_szMark]) mark->object().SetActive(a_bActive);
}

void FacilityFinder::OnScrollChanged(float a_fVertical) {
    HScrollRect* list = m_scrollRect.Get();
    FollowScrollToTop(list ? list->scrollRect.Get() : nullptr, m_btnScrollToTop.Get(), a_fVertical);
}

// The vertical position is 1 at the top and 0 at the bottom, so (1 - a_fVertical) * content
// approximates the length scrolled: content 3000 at position 0.5 gives 1500, which is compared
// with kScrollToTopViewports times the viewport height. Content that fits the viewport leaves the
// button as it is.
void FacilityFinder::FollowScrollToTop(ScrollRectFaster* a_scroll, engine::Button* a_top, float a_fVertical) {
    engine::Button* top = a_top;
    ScrollRectFaster* scroll = a_scroll;
    if (!top || !scroll || !scroll->content() || !scroll->viewport()) return;
    const float content = scroll->content()->rect().height;
    const float viewport = scroll->viewport()->rect().height;
    if (content <= viewport) return;
    const bool show = (1 - a_fVertical) * content > kScrollToTopViewports * viewport;
    // This runs on scroll events, so the button is touched only when its state has to change.
    if (top->object().activeSelf() != show) top->object().SetActive(show);
}

void FacilityFinder::OnBtnScrollToTop() {
    if (HScrollRect* list = m_scrollRect.Get()) list->ScrollToTop();
}

void FacilityFinder::ShowLoading() {
    if (Navigation* nav = Navigation::current()) nav->ShowPopupLoading("", kLoadingCloseSeconds);
}

void FacilityFinder::HideLoading() {
    if (Navigation* nav = Navigation::current()) nav->HidePopupLoading();
}

// The items are built on the first opening and kept in the caller's list; later openings only move
// the check to the current index. Codes belong to labels by position. A label without one gets no
// "Code", and the filter callbacks then fall back to "ALL".
void FacilityFinder::OpenPicker(PopupPicker::ItemList& a_items, const std::vector<std::string>& a_labels,
                                const std::vector<std::string>* a_codes, int a_nSelected, PickerDone a_done) {
    Navigation* nav = Navigation::current();
    if (!nav) return;
    if (a_items.empty()) {
        for (int i = 0; i < static_cast<int>(a_labels.size()); ++i) {
            HParams extra;
            if (a_codes && i < static_cast<int>(a_codes->size()))
                extra.SetString("Code", (*a_codes)[static_cast<size_t>(i)]);
            a_items.push_back(std::make_shared<PopupPicker::PopupPickerItem>(
                i, a_labels[static_cast<size_t>(i)], i == a_nSelected, std::move(extra)));
        }
    } else {
        for (const auto& item : a_items) item->Check = item->Index == a_nSelected;
    }
    Ref<FacilityFinder> self(this);
    nav->PushPopupPicker(
        [self, done = std::move(a_done)](PopupPicker::ResultCode a_code,
                                         const PopupPicker::ItemList& a_checked, const HParams&) {
            // A cancelled picker or one without a checked item leaves the present choice as it
            // was.
            if (!self.Get() || a_code != PopupPicker::ResultCode::OK || a_checked.empty() || !a_checked[0])
                return;
            done(*a_checked[0]);
        },
        a_items, 1, Language::GetString("txt_select"), false, 1, 0);
}

void FacilityFinder::OnBtnSelectSort() {
    Ref<FacilityFinder> self(this);
    OpenPicker(m_ltSortItems, m_arrSortItems, nullptr, m_nSelSortIndex,
               [self](const PopupPicker::PopupPickerItem& a_item) {
                   FacilityFinder* s = self.Get();
                   if (!s) return;
                   s->m_nSelSortIndex = a_item.Index;
                   s->SetCaption("TextSort", s->m_arrSortItems, s->m_nSelSortIndex);
                   // The tab is unchanged, so the filter survives, and the new sort index leads to
                   // a cache node with rows and counters of its own.
                   s->OnBtnTab(s->m_nTabIndex);
               });
}

void FacilityFinder::OnBtnSelectDept() {
    Ref<FacilityFinder> self(this);
    OpenPicker(m_ltDeptItems, m_arrDeptItems, &m_arrDeptItemsCode, m_nSelTabSubIndex,
               [self](const PopupPicker::PopupPickerItem& a_item) {
                   FacilityFinder* s = self.Get();
                   if (!s) return;
                   // Index and code change together and before OnBtnTab, which picks the cache
                   // node by the index and may send a request at once.
                   s->m_nSelTabSubIndex = a_item.Index;
                   s->m_strSelCode = a_item.Extra.GetString("Code").value_or("ALL");
                   s->SetCaption("TextDept", s->m_arrDeptItems, s->m_nSelTabSubIndex);
                   s->OnBtnTab(s->m_nTabIndex);
               });
}

// Writes the same index and code as the department filter, but labels its own caption.
void FacilityFinder::OnBtnSelectSel() {
    Ref<FacilityFinder> self(this);
    OpenPicker(m_ltSelItems, m_arrSelItems, &m_arrSelItemsCode, m_nSelTabSubIndex,
               [self](const PopupPicker::PopupPickerItem& a_item) {
                   FacilityFinder* s = self.Get();
                   if (!s) return;
                   s->m_nSelTabSubIndex = a_item.Index;
                   s->m_strSelCode = a_item.Extra.GetString("Code").value_or("ALL");
                   s->SetCaption("TextSel", s->m_arrSelItems, s->m_nSelTabSubIndex);
                   s->OnBtnTab(s->m_nTabIndex);
               });
}

void FacilityFinder::OnBtnShowMap() {
    Navigation* nav = Navigation::current();
    if (!nav || !MapViewName()) return;
    // A map view already open is popped first, so that the push does not stack a second one.
    nav->PopView(MapViewName(), true);
    nav->PushView(MapViewName(), MapParams());
}

void FacilityFinder::OnBtnShareInfo() {
    const std::string url = Config::GetString(kShareFormSetting);
    if (!url.empty()) engine::OpenURL(url);
}

void FacilityFinder::OnBtnBack() {
    if (Navigation* nav = Navigation::current()) nav->PopView(ViewComponent.Get(), true);
}

// The back step is taken here through OnBtnBack, and false is returned after it.
bool FacilityFinder::OnBtnEscape() {
    OnBtnBack();
    return false;
}

}  // namespace vesko
