/*
 * Runs the review board from two requests that OnInit starts side by side, one for the best
 * reviews and one for page 0 of the list. A list reply is parked in m_pendingPage and made into
 * cards over several frames; the last of them moves the page index and ends the request. The best
 * reply fills the pager and, a frame later, puts the header into the list. Likes and closing child
 * screens come back through UpdateReviewCount or RefreshList. Callbacks hold an engine::Ref and
 * test it, because they can run after the view is gone.
 */
#include "features/vaccine/review/ViewVaccineReview.h"

#include <chrono>
#include <string>
#include <utility>

#include "app/core/server/ApiManager.h"
#include "features/vaccine/review/VaccineReviewCard.h"
#include "features/vaccine/review/VaccineReviewLike.h"
#include "framework/core/dispatch/HGameObject.h"
#include "framework/core/dispatch/HProcManager.h"
#include "framework/core/text/Language.h"
#include "framework/ui/lists/HPageView.h"
#include "framework/ui/lists/HScrollItem.h"
#include "framework/ui/lists/HScrollRect.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/widgets/HDicMark.h"
#include "framework/ui/widgets/ToggleButton.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Task.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/LayoutGroup.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"

namespace vesko {

namespace {

using review::RowPtr;

constexpr const char* kMyReviewView = "ViewVaccineMyReview";
constexpr const char* kFilterPopup = "PopupVaccineReviewFilter";

// Covers the whole subtree, since nested groups each have their own switch. Both callers here turn
// them on: one before the header joins the list, the other before the chips are rebuilt.
void SetLayoutGroupsEnabled(engine::Object& a_root, bool a_bEnabled) {
    for (engine::LayoutGroup* group : a_root.GetComponentsInChildren<engine::LayoutGroup>(true))
        group->SetEnabled(a_bEnabled);
}

}  // namespace

// Null when the layout has no mark of that name, so each caller tests the result and skips its
// step.
engine::Object* ViewVaccineReview::Marked(const char* a_szName) {
    HDicMark* mark = DicMarks[a_szName];
    return mark ? &mark->object() : nullptr;
}

void ViewVaccineReview::OnInit() {
    TakeBag();
    InitDicObject();
    InitToggleButtons();
    const engine::Ref<ViewVaccineReview> self(this);
    // A name without a button is skipped, so a layout may leave one out without stopping the rest
    // of the setup.
    const auto bind = [&](const char* a_szName, void (ViewVaccineReview::*a_fn)()) {
        if (engine::Button* button = Buttons[a_szName])
            button->onClick().AddListener([self, a_fn] {
                if (ViewVaccineReview* v = self.Get()) (v->*a_fn)();
            });
    };
    bind("BtnBack", &ViewVaccineReview::OnBtnBack);
    bind("BtnMore", &ViewVaccineReview::OnBtnMore);
    bind("BtnWrite", &ViewVaccineReview::OnBtnWrite);
    bind("BtnMyReview", &ViewVaccineReview::OnBtnMyReview);
    if (ToggleButton* filter = ToggleButtons["ToggleButtonFilter"]) {
        // The toggle shows whether a filter is set, not whether it was pressed: UpdateFilter sets
        // its state once the chips are counted.
        filter->AutoToggle = false;
        filter->OnButtonClick.AddListener([self](bool, ToggleButton*) {
            if (ViewVaccineReview* v = self.Get()) v->OnBtnFilter();
        });
    }
    if (HDicMark* mark = DicMarks["PageView"]) m_pageView.Reset(mark->hPageView());
    FindList("ViewVaccineReview");
    // Stays hidden until OnBestReply has at least one row to show.
    if (HPageView* pages = m_pageView.Get()) pages->object().SetActive(false);
    RefreshBest();
    RequestList(0);
}

void ViewVaccineReview::OnBtnBack() {
    if (Navigation* nav = Navigation::current()) nav->PopView(ViewComponent.Get());
}

// Reads both filters at the moment of the call, so whatever the popup changed in place goes into
// the next request.
std::string ViewVaccineReview::ListOptions() const {
    return review::ListOptionsText(*m_bFilter01, *m_bFilter02);
}

// An unreadable reply ends the request at once and leaves m_nPageIndex as it was. A good one only
// stores its rows; the busy flag then stays set until BuildPendingRows has made the last card.
void ViewVaccineReview::OnListReply(int a_nPageIndex, const std::string& a_strReply) {
    std::optional<Page> page = ReadPage(a_strReply);
    if (!page) {
        PlaceAdSlot();
        m_bRequestingList = false;
        ShowListState(false);
        return;
    }
    // Building starts at row 0. Only the rows are moved out of the page, so reading its `more`
    // afterwards is still valid.
    m_pendingPage = PendingPage{a_nPageIndex, std::move(page->rows), 0, page->more};
    // Not in the frame that takes the reply: that frame also lays out and draws what the last cards
    // changed, and a card on top of it made it the longest frame of a page.
    BuildPendingRowsNextFrame();
}

void ViewVaccineReview::BuildPendingRowsNextFrame() {
    const engine::Ref<ViewVaccineReview> self(this);
    HProcManager::RunNextFrameOnMainThread([self] {
        if (ViewVaccineReview* v = self.Get()) v->BuildPendingRows();
    });
}

// Each call carries on from m_pendingPage.next and either books another frame or finishes the
// page. An empty page skips the loop and is finished in the same call.
void ViewVaccineReview::BuildPendingRows() {
    // A card with a long comment takes several text layouts to fit; a page is made over as many frames as
    // it needs, so that no frame carries all of it. The request stays busy until its last row is made.
    const auto start = std::chrono::steady_clock::now();
    std::vector<RowPtr>& rows = m_pendingPage.rows;
    while (m_pendingPage.next < rows.size()) {
        // The index moves on before the card is made, so RowsWaiting no longer counts the row in
        // hand.
        AddListRow(rows[m_pendingPage.next++]);
        // Tested after a card, not before, so even a slow card moves the page forward. With cards
        // of 2 ms and the 3 ms budget, the first leaves time (2 < 3) and the second ends the frame
        // (4 >= 3); ten rows then take five frames.
        if (std::chrono::steady_clock::now() - start >= kRowBuildBudget) break;
    }
    // A budget that runs out exactly on the last row does not cost another frame: `next` equals
    // the size and the page is finished here.
    if (m_pendingPage.next < rows.size()) {
        BuildPendingRowsNextFrame();
        return;
    }
    ShowMoreButton(m_pendingPage.more);
    ShowListState(true);
    // Set before PlaceAdSlot, which reads it to tell the first page from later ones.
    m_nPageIndex = m_pendingPage.index;
    // Empties the vector that `rows` refers to, so everything needed from the pending page, `more`
    // and `index` included, has to be read above.
    m_pendingPage = {};
    if (HScrollRect* list = m_scrollRect.Get()) list->ContentsLayoutOn();
    PlaceAdSlot();
    // Cleared last, when the cards, the page index and the slot all belong to the new page.
    m_bRequestingList = false;
}

// Acts only while page 0 is the latest page and at least three reviews are there. With the header
// in, index 3 comes after it and two reviews; without it, index 2 comes after the same two, and
// the header's arrival at the head pushes the slot to 3.
void ViewVaccineReview::PlaceAdSlot() {
    if (m_nPageIndex != 0 || m_ltReview.Count() < 3) return;
    engine::Object* ad = Marked("AdBannerAreaT12");
    if (!ad) return;
    // Counted with the header as the list's first row, also when the header joins it after this page.
    ad->SetSiblingIndex(m_bHeaderAdded ? kAdPosition : kAdPosition - 1);
    if (!ad->activeSelf()) ad->SetActive(true);
}

void ViewVaccineReview::RefreshBest() {
    const engine::Ref<ViewVaccineReview> self(this);
    engine::Spawn(ApiManager::current().GetVaccineBestReviewList(),
                  std::function<void(std::string)>([self](std::string a_strReply) {
                      if (ViewVaccineReview* v = self.Get()) v->OnBestReply(a_strReply);
                  }));
}

// With rows and a pager, the rows are shown. A good reply without rows empties m_ltBest and hides
// the pager; a failed one hides the pager but keeps the earlier rows. The header goes to the list
// in each case.
void ViewVaccineReview::OnBestReply(const std::string& a_strReply) {
    std::optional<HKeyValueData> reply = review::SuccessReply(a_strReply);
    HPageView* pages = m_pageView.Get();
    HKeyValueDataNode* data = reply ? reply->FindChild("data") : nullptr;
    if (data && data->Count() > 0 && pages) {
        // Stored before UpdateList, because FillBest takes its rows from here.
        m_ltBest = HKeyValueData(reply->GetChild("data"));
        const engine::Ref<ViewVaccineReview> self(this);
        // Without this a second RefreshBest would leave two listeners, and each page would be
        // filled twice.
        pages->OnItemUpdate.RemoveAllListeners();
        pages->OnItemUpdate.AddListener([self](int a_nIndex, HGameObject* a_page, HPageView*) {
            if (ViewVaccineReview* v = self.Get()) v->FillBest(a_nIndex, a_page);
        });
        pages->object().SetActive(true);
        pages->UpdateList(m_ltBest.Count(), 0);
    } else {
        if (reply) m_ltBest = HKeyValueData();
        if (pages) pages->object().SetActive(false);
    }
    if (engine::Object* header = Marked("Header")) SetLayoutGroupsEnabled(*header, true);
    StartFrameTask(AddHeaderNextFrame());
}

// The wait gives the layout groups that were just switched on a frame to arrange the header before
// the list takes it. Header and list are looked up after the wait, since a pointer taken before it
// might no longer hold.
engine::FrameTask ViewVaccineReview::AddHeaderNextFrame() {
    co_await engine::NextFrame{};
    engine::Object* header = Marked("Header");
    HScrollRect* list = m_scrollRect.Get();
    if (!header || !list) co_return;
    // From here on PlaceAdSlot counts the header as a row.
    m_bHeaderAdded = true;
    list->AddListItemToHead(header);
    list->ContentsLayoutOn();
}

void ViewVaccineReview::FillBest(int a_nPageIndex, HGameObject* a_page) {
    if (!a_page) return;
    RowPtr row = m_ltBest[a_nPageIndex];
    if (!row) return;
    // The mark may sit on the page object itself or on one of its children.
    HDicMark* card = a_page->object().GetComponent<HDicMark>();
    if (!card) card = a_page->object().GetComponentInChildren<HDicMark>(true);
    if (!card) return;
    const std::string id = review::IdOf(*row);
    // Lets UpdateReviewCount find the card by review id. A review without an id is still shown,
    // but is not entered.
    if (!id.empty()) m_dicBesttems[id].Reset(card);
    const engine::Ref<ViewVaccineReview> self(this);
    const engine::Ref<HDicMark> cardRef(card);
    review::CardHandlers handlers;
    // The handler holds the row itself, not its index, so it still means the same review after
    // m_ltBest has been replaced.
    handlers.onHeart = [self, row, cardRef] {
        ViewVaccineReview* s = self.Get();
        if (s && cardRef.Get()) s->OnLike(row, *cardRef.Get());
    };
    handlers.onDetail = [self, row] {
        if (ViewVaccineReview* s = self.Get()) s->OpenDetail(row, false);
    };
    review::FillCard(*card, *row, review::CardKind::BestCard, m_vaccineDataByID, std::move(handlers));
}

// The result goes through UpdateReviewCount instead of straight to the tapped card, because the
// same review may be on show in both the pager and the list.
void ViewVaccineReview::OnLike(const RowPtr& a_row, HDicObject& a_card) {
    const engine::Ref<ViewVaccineReview> self(this);
    review::ToggleLike(a_row, review::HeartPicture(a_card), engine::Ref<engine::Component>(this),
                       [self](const RowPtr& a_updated) {
                           if (ViewVaccineReview* v = self.Get()) v->UpdateReviewCount(a_updated);
                       });
}

// Matches by id, since the pager and the list come from separate replies and hold separate nodes
// for one review. A like given in the pager finds its own node in m_ltBest, already up to date,
// and is copied to the node with that id in m_ltReview.
void ViewVaccineReview::UpdateReviewCount(const RowPtr& a_row) {
    if (!a_row) return;
    const std::string id = review::IdOf(*a_row);
    const auto takeLikes = [&](HKeyValueData& a_rows) {
        for (int i = 0; i < a_rows.Count(); ++i) {
            RowPtr row = a_rows[i];
            if (!row || review::IdOf(*row) != id) continue;
            // The node that was passed in already has the new values; only another node of the
            // same review needs the copy.
            if (row != a_row) {
                row->SetChild("like_cnt", review::Text(*a_row, "like_cnt"));
                row->SetChild("like_data", review::Text(*a_row, "like_data"));
            }
            return;
        }
    };
    if (auto it = m_dicBesttems.find(id); it != m_dicBesttems.end()) {
        takeLikes(m_ltBest);
        // The card may be gone while its entry remains; the row data is updated all the same and
        // only the drawing is skipped.
        if (HDicMark* card = it->second.Get()) review::ShowLikes(*card, *a_row, review::CardKind::BestCard);
    }
    if (auto it = m_dicListItems.find(id); it != m_dicListItems.end()) {
        takeLikes(m_ltReview);
        if (HScrollItem* item = it->second.Get()) review::ShowLikes(*item, *a_row, review::CardKind::ListRow);
    }
}

void ViewVaccineReview::OpenDetail(const RowPtr& a_row, bool a_bFromList) {
    HView* detail = PushDetail(a_row);
    if (!detail) return;
    const engine::Ref<ViewVaccineReview> self(this);
    // The listener runs inside the closing view's own destruction, where the view is still whole.
    detail->OnViewClose.AddListener([self, detail, a_row, a_bFromList] {
        ViewVaccineReview* v = self.Get();
        if (!v) return;
        const bool updated = Flag(*detail, "Updated");
        const bool deleted = Flag(*detail, "Deleted");
        // Tested before `updated`: a reload replaces the rows, so refreshing the likes of a
        // deleted one would be wasted.
        if (a_bFromList && deleted) {
            v->RefreshList();
            return;
        }
        // The detail works on this same row node, so a_row already carries the new likes.
        if (updated) v->UpdateReviewCount(a_row);
    });
}

void ViewVaccineReview::OnBtnWrite() {
    HView* editor = PushEditor();
    if (!editor) return;
    const engine::Ref<ViewVaccineReview> self(this);
    editor->OnViewClose.AddListener([self, editor] {
        ViewVaccineReview* v = self.Get();
        if (v && Flag(*editor, "Updated")) v->RefreshList();
    });
}

void ViewVaccineReview::OnBtnMyReview() {
    Navigation* nav = Navigation::current();
    HView* mine = nav ? nav->PushView(kMyReviewView, HParams()) : nullptr;
    if (!mine) return;
    const engine::Ref<ViewVaccineReview> self(this);
    mine->OnViewClose.AddListener([self, mine] {
        ViewVaccineReview* v = self.Get();
        // The user may have changed several reviews there and the bag does not say which, so the
        // whole list is loaded again.
        if (v && (Flag(*mine, "Updated") || Flag(*mine, "Deleted"))) v->RefreshList();
    });
}

void ViewVaccineReview::OnBtnFilter() {
    Navigation* nav = Navigation::current();
    if (!nav) return;
    const engine::Ref<ViewVaccineReview> self(this);
    HParams params;
    // Both filters go in as shared pointers. The callback therefore needs no arguments:
    // UpdateFilter reads the same arrays the popup wrote to.
    params.SetObject("filter1", m_bFilter01);
    params.SetObject("filter2", m_bFilter02);
    params.SetCallback("cb", HRunnable::Func([self] {
                           if (ViewVaccineReview* v = self.Get()) v->UpdateFilter();
                       }));
    nav->PushPopup(kFilterPopup, std::move(params), true);
}

void ViewVaccineReview::SetFilterToggle(bool a_bOn) {
    if (ToggleButton* toggle = ToggleButtons["ToggleButtonFilter"]) toggle->SetOn(a_bOn);
    if (engine::Object* all = Marked("FilterItemAll")) all->SetActive(!a_bOn);
}

// Builds the chips anew from the two filter arrays and asks for page 0 again. The popup's callback
// and a tap on a chip both end here, so chips, toggle and list follow the same flags.
void ViewVaccineReview::UpdateFilter() {
    for (const auto& chip : m_ltFilterItems)
        if (engine::Object* obj = chip.Get()) engine::Object::Destroy(obj);
    m_ltFilterItems.clear();

    engine::Object* layout = Marked("LayoutFilter");
    // Child 0 is the chip template and the children from 1 on are the rows, so fewer than two
    // leaves nowhere to put a chip.
    if (layout && layout->childCount() >= 2) {
        SetLayoutGroupsEnabled(*layout, true);
        engine::Object* chipTemplate = layout->GetChild(0);
        layout->GetChild(1)->SetActive(true);
        // Later rows come on again only when a chip wraps onto them.
        for (size_t i = 2; i < layout->childCount(); ++i) layout->GetChild(i)->SetActive(false);
        const engine::RectTransform* area = engine::RectTransform::Of(*layout);
        const float width = area ? area->rect().width : 0;
        float x = kChipStartX;
        size_t row = 1;
        // Places chips from left to right. In an area 1000 wide, labels of 200 give chips of 326:
        // the first starts at 90, the second at 434 and ends at 760, the third would end at 778 +
        // 326 = 1104 and so opens the next row at 90.
        const auto addChip = [&](const std::string& a_strKey, std::function<void()> a_clear) {
            engine::Object* chip = engine::Object::Instantiate(*chipTemplate, layout->GetChild(row));
            chip->SetActive(true);
            engine::Text* label = chip->GetComponentInChildren<engine::Text>(true);
            // The text goes in before preferredWidth is read, as the chip's width depends on it.
            if (label) label->SetText(Language::GetString(a_strKey));
            const float w = (label ? label->preferredWidth() : 0) + kChipPadding;
            if (x + w > width) {
                // When the rows run out, the chip stays on the last one. The warning is given once
                // per view, however often the chips are rebuilt.
                if (row + 1 < layout->childCount()) {
                    ++row;
                    layout->GetChild(row)->SetActive(true);
                    chip->SetParent(layout->GetChild(row), false);
                } else if (!m_bChipRowsWarned) {
                    m_bChipRowsWarned = true;
                    engine::Log::Warning(
                        "ViewVaccineReview: no chip row left; the rest stay on the last row");
                }
                x = kChipStartX;
            }
            chip->SetLocalScale({1, 1, 1});
            if (engine::RectTransform* rect = engine::RectTransform::Of(*chip))
                rect->SetSizeWithCurrentAnchors(0, w);
            x += w + kChipGap;
            if (engine::Button* button = chip->GetComponentInChildren<engine::Button>(true))
                button->onClick().AddListener(std::move(a_clear));
            m_ltFilterItems.emplace_back(chip);
        };
        const engine::Ref<ViewVaccineReview> self(this);
        for (int i = 0; i < review::kAgeGroupCount; ++i) {
            if (!(*m_bFilter01)[static_cast<size_t>(i)]) continue;
            addChip(review::AgeChipKey(i), [self, i] {
                if (ViewVaccineReview* v = self.Get()) {
                    (*v->m_bFilter01)[static_cast<size_t>(i)] = false;
                    v->UpdateFilter();
                }
            });
        }
        for (int i = 0; i < review::kVaccineCount; ++i) {
            if (!(*m_bFilter02)[static_cast<size_t>(i)]) continue;
            addChip(review::VaccineChipKey(i), [self, i] {
                if (ViewVaccineReview* v = self.Get()) {
                    (*v->m_bFilter02)[static_cast<size_t>(i)] = false;
                    v->UpdateFilter();
                }
            });
        }
    }
    SetFilterToggle(!m_ltFilterItems.empty());
    // The header is a row of the list by now, whose layout stays as it was until it is let go.
    if (HScrollItem* header = layout ? layout->GetComponentInParent<HScrollItem>() : nullptr) {
        // Nothing has to follow the header's own layout, hence the empty callback; the list is
        // laid out next to take up the header's new height.
        header->UpdateLayout([] {});
        if (HScrollRect* list = m_scrollRect.Get()) list->ContentsLayoutOn();
    }
    // Rows loaded under the old filter no longer fit, so paging starts over; this also happens
    // when the chip layout is absent.
    RequestList(0);
}

// The quoted names are separate from the C++ ones: renaming a method does not change the name it
// is registered under.
VESKO_COMPONENT(ViewVaccineReview, .Base<HDicObject>()
                                       .Field("ViewComponent", &ViewVaccineReview::ViewComponent)
                                       .Method("OnInit", &ViewVaccineReview::OnInit)
                                       .Method("OnBtnEscape", &ViewVaccineReview::OnBtnEscape)
                                       .Method("OnBtnBack", &ViewVaccineReview::OnBtnBack)
                                       .Method("OnBtnMore", &ViewVaccineReview::OnBtnMore)
                                       .Method("OnBtnWrite", &ViewVaccineReview::OnBtnWrite)
                                       .Method("OnBtnMyReview", &ViewVaccineReview::OnBtnMyReview)
                                       .Method("OnBtnFilter", &ViewVaccineReview::OnBtnFilter));

}  // namespace vesko
