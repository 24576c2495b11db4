/*
 * Fills a scroll view's content with rows, spreading the work over frames. UpdateList waits for
 * Awake; BeginUpdate then starts UpdateTask on the dispatcher or, while one runs, merges the
 * request into a single pending one that FinishUpdate starts later. UpdateTask builds, trims or
 * rebinds rows through the OnItem events; a covered refresh keeps the old rows as retired objects,
 * destroys them in portions and makes the texts near the view early. Between updates, Update
 * switches the content's layout components off after a countdown, and only then does scrolling
 * show or hide the children of rows by their distance from the view.
 */
#include "framework/ui/lists/HScrollRect.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "framework/core/dispatch/HProcManager.h"
#include "framework/ui/lists/HScrollItem.h"
#include "framework/ui/lists/ScrollRectFaster.h"
#include "framework/ui/navigation/Navigation.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/ContentSizeFitter.h"
#include "platform/engine/ui/GridLayoutGroup.h"
#include "platform/engine/ui/HorizontalOrVerticalLayoutGroup.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Mask.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/TextLayout.h"
#include "platform/engine/ui/UiTypes.h"

namespace vesko {

using engine::Object;
using engine::RectTransform;
using engine::Ref;
using engine::Vec2;

namespace {

bool IsLoadingPopupShowing() {
    const Navigation* nav = Navigation::current();
    return nav && nav->IsShowPopupLoading();
}

// False without a navigation to show it.
bool ShowLoadingPopup() {
    Navigation* nav = Navigation::current();
    if (nav) nav->ShowPopupLoading("", 10.f);
    return nav != nullptr;
}

void HideLoadingPopup() {
    if (Navigation* nav = Navigation::current()) nav->HidePopupLoading();
}

// Rows removed by a covered refresh destroyed a frame: a long list's old rows are gone within a few frames.
constexpr size_t kRetiredRowsPerFrame = 40;
// The time a frame of a covered refresh gives to making the texts of the rows in the view.
constexpr std::chrono::microseconds kTextsTimePerFrame{2500};

// Whether laying the text out finds its font loaded on this thread.
bool FontLoaded(const engine::Text& a_text) {
    return engine::TextLayout::IsFontLoaded(a_text.FontStyleOnly());
}

// Tests the destroyed flag as well as the handle, so a list that has been destroyed but still
// resolves counts as gone.
bool Gone(const Ref<HScrollRect>& a_self) {
    const HScrollRect* s = a_self.Get();
    return !s || s->IsDestroyed();
}

}  // namespace

// Copies the events, settings and scene references. Rows, pending requests and an owed popup are
// not carried over, and the clone's own Awake looks up the layout components of its content.
HScrollRect::HScrollRect(const HScrollRect& a_other)
    : HGameObject(a_other),
      OnScrollTop(a_other.OnScrollTop),
      OnScrollBottom(a_other.OnScrollBottom),
      OnContentsLayoutSizeChanged(a_other.OnContentsLayoutSizeChanged),
      OnItemUpdateBegin(a_other.OnItemUpdateBegin),
      OnItemUpdate(a_other.OnItemUpdate),
      OnItemWillUpdate(a_other.OnItemWillUpdate),
      OnItemUpdating(a_other.OnItemUpdating),
      OnItemUpdateEnd(a_other.OnItemUpdateEnd),
      OnScrollChanged(a_other.OnScrollChanged),
      scrollRect(a_other.scrollRect),
      ScrollItemObj(a_other.ScrollItemObj),
      CustomScrollItems(a_other.CustomScrollItems),
      TemporaryItems(a_other.TemporaryItems),
      ScrollRectMask(a_other.ScrollRectMask),
      ListUpdateWaitFrames(a_other.ListUpdateWaitFrames),
      UseCustomItem(a_other.UseCustomItem),
      LayoutItemsInverseOrder(a_other.LayoutItemsInverseOrder),
      _ShowLoadingPopupWhenUpdate(a_other._ShowLoadingPopupWhenUpdate) {}

// HideLoadingPopup is a free function, so the deferred call touches nothing of the list, which no
// longer exists by then.
HScrollRect::~HScrollRect() {
    // A list that never woke gets no destruction hook; the hide waits for the dispatcher's next pass.
    if (m_bLoadingPopupShown) HProcManager::RunNextFrameOnMainThread(HideLoadingPopup, 0);
}

void HScrollRect::Awake() {
    HGameObject::Awake();
    if (RectTransform* temp = TemporaryItems.Get()) temp->object().SetActive(false);
    Object& self = object();
    if (!scrollRect) scrollRect.Reset(self.GetComponent<ScrollRectFaster>());
    // An Image is taken as the mask picture only when a Mask sits beside it. Without a
    // ScrollRectMask a refresh is not covered, and the old rows are then destroyed at once instead
    // of being retired.
    if (!ScrollRectMask && self.GetComponent<engine::Mask>())
        ScrollRectMask.Reset(self.GetComponent<engine::Image>());

    if (ScrollRectFaster* scroll = scrollRect.Get()) {
        _transScrollRect.Reset(RectTransform::Of(scroll->object()));
        if (RectTransform* content = scroll->content()) {
            Object& c = content->object();
            _transContentsLayout.Reset(content);
            // Starting from the present size keeps the first Update from reporting a size change
            // that never happened.
            _vtOldContentsLayoutHeight = content->size();
            _vlgContents.Reset(c.GetComponent<engine::VerticalLayoutGroup>());
            // Only a vertical layout is taken here. ScrollTo, PrepareTextsNearView and
            // OnUpdateScrollItemsVisible add up row heights and do nothing without it, so
            // horizontal and grid contents get none of the three.
            _layoutContents = _vlgContents;
            _csfContents.Reset(c.GetComponent<engine::ContentSizeFitter>());
            _hlgContents.Reset(c.GetComponent<engine::HorizontalLayoutGroup>());
            _glgContents.Reset(c.GetComponent<engine::GridLayoutGroup>());
        }
        // The listener holds a handle rather than this, because the scroll view may sit on another
        // object and outlive the list.
        Ref<HScrollRect> me(this);
        scroll->onValueChanged().AddListener([me](Vec2 a_v) {
            if (HScrollRect* s = me.Get()) s->OnScroll(a_v);
        });
    }
    if (!_transContentsLayout)
        engine::Log::Warning("HScrollRect " + self.Path() + ": no scroll view with a content");

    if (!TemporaryItems) {
        Object* temp = Object::Create("TemporaryItems", &self);
        temp->SetActive(false);
        TemporaryItems.Reset(temp->AddComponent<RectTransform>());
        temp->SetAsFirstSibling();
    }
    if (Object* row = ScrollItemObj.Get(); row && row->parent() != &TemporaryItems->object())
        row->SetParent(&TemporaryItems->object(), false);

    if (auto* rectMask = self.GetComponent<engine::RectMask2D>())
        rectMask->SetEnabled(true);
    else if (auto* mask = self.GetComponent<engine::Mask>())
        mask->SetEnabled(true);
    // Set last: updates asked for before Awake wait for this flag and need the content and scroll
    // view found above.
    m_bInit = true;
}

void HScrollRect::WillDestroy() {
    HGameObject::WillDestroy();
    HideLoadingPopupOwed();
}

void HScrollRect::OnDestroy() {
    HideLoadingPopupOwed();
    // Rows still retired are the content's children: with the object going they go with it, and sending
    // them anywhere else would take them out of its destruction.
    DestroyRetiredRows(m_retiredRows.size());
    // When the object goes, its rows go with it.
    if (!object().IsDestroyPending()) RemoveItemsAll();
    HGameObject::OnDestroy();
}

// Hides the popup only when this list showed it; one that was already up is left to whoever opened
// it. Clearing the flag first makes a second call, as from WillDestroy and then OnDestroy, do
// nothing.
void HScrollRect::HideLoadingPopupOwed() {
    if (!m_bLoadingPopupShown) return;
    m_bLoadingPopupShown = false;
    HideLoadingPopup();
}

void HScrollRect::UpdateList(int a_nItemCount, bool a_bRefresh, HRunnable::Func a_dbUpdateListEnd,
                             int a_nUpdateItemsPerFrame, bool a_bLockScrollRect) {
    if (IsDestroyed()) return;
    // The count is stored at once rather than in the request, so the latest one wins when requests
    // are merged. If 20 is asked for while a task is building 10 rows, that task finishes its 10
    // and the pending request adds the other 10.
    m_nListItemCount = std::max(0, a_nItemCount);
    // Asked only when no update runs and no popup is owed, so one popup spans a whole chain of
    // merged updates.
    if (_ShowLoadingPopupWhenUpdate && !m_bUpdating && !m_bLoadingPopupShown) {
        m_bShowPopupLoadingBeforeUpdate = IsLoadingPopupShowing();
        if (!m_bShowPopupLoadingBeforeUpdate) m_bLoadingPopupShown = ShowLoadingPopup();
    }
    UpdateRequest request{a_bRefresh, {}, a_nUpdateItemsPerFrame, a_bLockScrollRect};
    if (a_dbUpdateListEnd) request.callbacks.push_back(std::move(a_dbUpdateListEnd));
    Ref<HScrollRect> self(this);
    WaitUntil(
        [self] {
            const HScrollRect* s = self.Get();
            return s && s->m_bInit;
        },
        [self, request]() mutable {
            if (HScrollRect* s = self.Get(); s && !s->IsDestroyed()) s->BeginUpdate(std::move(request));
        });
}

void HScrollRect::UpdateList(bool a_bRefresh, HRunnable::Func a_dbUpdateListEnd, int a_nUpdateItemsPerFrame,
                             bool a_bLockScrollRect) {
    // Uses the count last stored, which also includes rows put in one at a time, since AddRow
    // raises it.
    UpdateList(m_nListItemCount, a_bRefresh, std::move(a_dbUpdateListEnd), a_nUpdateItemsPerFrame,
               a_bLockScrollRect);
}

void HScrollRect::BeginUpdate(UpdateRequest a_request) {
    if (m_bUpdating) {
        if (!m_pendingUpdate) {
            m_pendingUpdate = std::move(a_request);
            return;
        }
        // One pending request stands for all that arrive meanwhile. A refresh once asked for stays
        // asked for and every callback is kept, while the portion size and the lock come from the
        // latest: a refresh at 10 a frame followed by a plain update at 5 becomes a refresh at 5.
        UpdateRequest& pending = *m_pendingUpdate;
        pending.bRefresh = pending.bRefresh || a_request.bRefresh;
        for (auto& cb : a_request.callbacks) pending.callbacks.push_back(std::move(cb));
        pending.nItemsPerFrame = a_request.nItemsPerFrame;
        pending.bLock = a_request.bLock;
        return;
    }
    if (!_transContentsLayout || !scrollRect) {
        engine::Log::Error("HScrollRect " + object().Path() + ": cannot update a list without a content");
        return;
    }
    // Only a warning, because the update still runs: CloneRow returns null for each missing row,
    // and the begin and end events and the callbacks come as usual.
    if (!UseCustomItem && !ScrollItemObj)
        engine::Log::Warning("HScrollRect " + object().Path() + ": no row template, so no rows are built");
    HProcManager* host = HProcManager::Init();
    if (!host) return;
    // Zero and negative portions become 30. UpdateTask divides by this number, so it must be
    // positive from here on.
    if (a_request.nItemsPerFrame <= 0) a_request.nItemsPerFrame = 30;
    // Set before the task starts, so that a request made from one of its events is merged instead
    // of starting a second task on the same rows.
    m_bUpdating = true;
    host->StartFrameTask(UpdateTask(Ref<HScrollRect>(this), std::move(a_request)));
}

// Runs on the dispatcher, so that it goes on while the list is inactive; after every wait, and after every
// event a listener could have destroyed the list in, it ends without a word when the list is gone.
engine::FrameTask HScrollRect::UpdateTask(Ref<HScrollRect> a_self, UpdateRequest a_request) {
    HScrollRect* s = a_self.Get();
    const bool refresh = a_request.bRefresh;
    const bool lock = a_request.bLock;
    const int perFrame = a_request.nItemsPerFrame;
    // Fixed for the whole task: a count changed while it waits is taken up by the next update.
    const int count = s->m_nListItemCount;
    int counted = 0;

    if (refresh) {
        if (engine::Image* mask = s->ScrollRectMask.Get()) {
            // Only the alpha drops to 0. The saved colour is put back once the new rows have had
            // their frames to settle.
            s->m_colorBefore = mask->color();
            engine::Color clear = s->m_colorBefore;
            clear.a = 0;
            mask->SetColor(clear);
            s->CoverContent(true);
        }
        if (RectTransform* temp = s->TemporaryItems.Get()) temp->object().SetActive(false);
        const engine::CanvasGroup* cover = s->m_refreshCover.Get();
        // Old rows may linger only while the cover hides them. When the content has a group of its
        // own there may be no cover, and they are destroyed before the first new row is built.
        // Text preparation is then marked as done from the start.
        s->m_bRetireRows = cover && cover->enabled();
        s->m_nTextRowsReady = 0;
        s->m_bTextsNearViewDone = !s->m_bRetireRows;
        s->m_nCustomRowsLaidOut = 0;
        s->m_bCustomLayoutAsked = false;
        s->RemoveItemsAll();
        // For custom items RemoveItemsAll returns before it clears the list, so rows that were
        // added singly are dropped from it here.
        s->m_ltListItems.clear();
    }
    // Custom items are not entered in m_ltListItems by this task, so with none added singly rows
    // is 0. A plain update of 12 custom items therefore still takes the building branch and raises
    // OnItemUpdate for 0 to 11, with a null row.
    const int rows = static_cast<int>(s->m_ltListItems.size());
    float elasticity = s->scrollRect ? s->scrollRect->elasticity() : 0.f;

    if (refresh || rows != count) {
        s->OnItemUpdateBegin.Invoke(refresh);
        if (Gone(a_self)) co_return;
        if (ScrollRectFaster* scroll = s->scrollRect.Get()) {
            // In this branch the lock counts only for a refresh; adding or removing rows leaves
            // the list scrollable. The elasticity is read again after the event, as a listener may
            // have changed it, and stays 0 until FinishUpdate puts it back.
            if (lock && refresh) scroll->SetEnabled(false);
            elasticity = scroll->elasticity();
            scroll->SetElasticity(0);
        }
        if (count >= rows) {
            for (int i = rows; i < count; ++i) {
                RectTransform* content = s->_transContentsLayout.Get();
                if (s->UseCustomItem) {
                    s->OnItemUpdate.Invoke(i, nullptr, content);
                } else if (HScrollItem* row = s->CloneRow(s->LayoutItemsInverseOrder)) {
                    s->OnItemUpdate.Invoke(i, row, content);
                    if (Gone(a_self)) co_return;
                    // Comes after the binding, so that the layout freeze takes the size of the
                    // filled row and not of the bare template.
                    row->InitLayout();
                }
                if (Gone(a_self)) co_return;
                if (++counted >= perFrame) {
                    counted = 0;
                    co_await engine::NextFrame{};
                    if (Gone(a_self)) co_return;
                    s = a_self.Get();
                    // Frames still to come, rounded up, so that the retired rows are spread evenly
                    // over them. With 100 rows at 30 a frame, 70 remain after the first portion:
                    // (70 + 29) / 30 = 3. Of 200 retired rows (200 + 3) / 3 = 67 go now, 67 in the
                    // next frame and the last 66 in the third. When no frame is left the divisor
                    // is held at 1 and all of them go.
                    const size_t framesLeft = static_cast<size_t>((count - i - 1 + perFrame - 1) / perFrame);
                    const size_t retired = s->m_retiredRows.size();
                    s->DestroyRetiredRows(std::max(kRetiredRowsPerFrame,
                                                   (retired + framesLeft) / std::max<size_t>(framesLeft, 1)));
                    // A frame that loaded a font for the texts has had its share: the rows wait a frame.
                    while (s->PrepareTextsNearView()) {
                        co_await engine::NextFrame{};
                        if (Gone(a_self)) co_return;
                        s = a_self.Get();
                    }
                }
            }
        } else {
            auto& list = s->m_ltListItems;
            // Going backwards keeps the lower positions valid while entries are erased: from 8
            // rows to 5 it removes 7, 6 and 5.
            for (int i = rows - 1; i >= count; --i) {
                if (HScrollItem* row = list[i].Get()) Object::Destroy(&row->object());
                list.erase(list.begin() + i);
            }
        }
        // The rows still retired go before the final text pass, because that pass asks for a
        // layout of custom rows only when none are left.
        s->DestroyRetiredRows(s->m_retiredRows.size());
        s->m_bRetireRows = false;
        // The last try: its result is ignored, and the flag below ends the preparation whether or
        // not the band was filled.
        s->PrepareTextsNearView();
        s->m_bTextsNearViewDone = true;
        // Built rows switch the content's layout on themselves through HScrollItem; custom items
        // need not have that script, so it is done for them here.
        if (s->UseCustomItem) s->ContentsLayoutOn(3);
        s->OnItemWillUpdate.Invoke(refresh);
        if (Gone(a_self)) co_return;
        // Rows freeze their layout at the end of a frame. Waiting for that moment and then one
        // more frame gives the new rows their sizes before the list is uncovered.
        co_await engine::EndOfFrame{};
        if (Gone(a_self)) co_return;
        co_await engine::NextFrame{};
        if (Gone(a_self)) co_return;
        s = a_self.Get();
        // Each extra frame raises OnItemUpdating once. The list is looked up again after every
        // wait and checked after every event, as either may have seen it destroyed.
        for (int k = 0; k < s->ListUpdateWaitFrames; ++k) {
            s->OnItemUpdating.Invoke(refresh);
            if (Gone(a_self)) co_return;
            co_await engine::NextFrame{};
            if (Gone(a_self)) co_return;
            s = a_self.Get();
        }
        if (refresh) {
            if (engine::Image* mask = s->ScrollRectMask.Get()) mask->SetColor(s->m_colorBefore);
            s->CoverContent(false);
        }
        if (lock && refresh)
            if (ScrollRectFaster* scroll = s->scrollRect.Get()) scroll->SetEnabled(true);
        s->FinishUpdate(a_request, elasticity);
        co_return;
    }

    // Every row is there: bind each again, item i to the row built for it.
    s->OnItemUpdateBegin.Invoke(false);
    if (Gone(a_self)) co_return;
    if (ScrollRectFaster* scroll = s->scrollRect.Get()) {
        elasticity = scroll->elasticity();
        // Here, unlike in the branch above, the lock works without a refresh, since a refresh
        // never gets this far unless it has ended there.
        scroll->SetElasticity(0);
        if (lock) scroll->SetEnabled(false);
    }
    int waitFrames = 0;
    for (int i = 0; i < rows; ++i) {
        auto& list = s->m_ltListItems;
        const int n = static_cast<int>(list.size());
        // The list may have become shorter during a wait or in a listener, so the size is read
        // anew for each item.
        if (i >= n) break;
        if (HScrollItem* own = list[i].Get()) {
            // The longest wait among the rows decides: 0, 3 and 1 give 3 frames. Setting each back
            // to 0 keeps the next update from waiting for the same row again, and also ends the
            // row's own countdown.
            waitFrames = std::max(waitFrames, own->WaitFrames);
            own->WaitFrames = 0;
        }
        // With 5 rows in inverse order item 0 is at position 4, where the clones inserted before
        // it have pushed it.
        HScrollItem* row = list[s->LayoutItemsInverseOrder ? n - 1 - i : i].Get();
        s->OnItemUpdate.Invoke(i, row, s->_transContentsLayout.Get());
        if (Gone(a_self)) co_return;
        if (++counted >= perFrame) {
            counted = 0;
            co_await engine::NextFrame{};
            if (Gone(a_self)) co_return;
            s = a_self.Get();
        }
    }
    s->OnItemWillUpdate.Invoke(false);
    if (Gone(a_self)) co_return;
    if (waitFrames > 0) {
        co_await engine::NextFrame{};
        if (Gone(a_self)) co_return;
        for (int k = 0; k < waitFrames; ++k) {
            a_self->OnItemUpdating.Invoke(false);
            if (Gone(a_self)) co_return;
            co_await engine::NextFrame{};
            if (Gone(a_self)) co_return;
        }
    }
    s = a_self.Get();
    if (lock)
        if (ScrollRectFaster* scroll = s->scrollRect.Get()) scroll->SetEnabled(true);
    // One frame passes after the last binding even when no row asked for a wait, so the end event
    // and callbacks never come in the same frame as it.
    co_await engine::NextFrame{};
    if (Gone(a_self)) co_return;
    a_self->FinishUpdate(a_request, elasticity);
}

// The transparent mask of a refresh hides the list. The mask's picture only shapes what it lets through, so
// the rows are hidden by a group of the list's own on the content, enabled while the refresh lasts; a content
// with a group of its own keeps it untouched.
void HScrollRect::CoverContent(bool a_bCover) {
    engine::CanvasGroup* cover = m_refreshCover.Get();
    if (!a_bCover) {
        // Disabled rather than removed, so that the next refresh can use it again. Its alpha stays
        // 0, and enabling it is what hides the rows.
        if (cover) cover->SetEnabled(false);
        return;
    }
    RectTransform* content = _transContentsLayout.Get();
    if (!content) return;
    if (!cover || &cover->object() != &content->object()) {
        if (content->object().GetComponent<engine::CanvasGroup>()) return;
        cover = content->object().AddComponent<engine::CanvasGroup>();
        cover->SetAlpha(0);
        m_refreshCover.Reset(cover);
    }
    cover->SetEnabled(true);
}

// Ends an update in a fixed order: elasticity, end event, callbacks, scroll check, then the
// pending request. A request that begins during the end event still finds m_bUpdating set and is
// merged; one begun by a callback starts an update of its own.
void HScrollRect::FinishUpdate(UpdateRequest& a_request, float a_fElasticity) {
    if (ScrollRectFaster* scroll = scrollRect.Get()) scroll->SetElasticity(a_fElasticity);
    OnItemUpdateEnd.Invoke(a_request.bRefresh);
    m_bUpdating = false;
    Ref<HScrollRect> self(this);
    for (auto& cb : a_request.callbacks) {
        // A callback may destroy the list, and the remaining ones are then not run.
        if (Gone(self)) return;
        if (cb) cb();
    }
    if (Gone(self)) return;
    if (a_request.bRefresh) UpdateScroll();
    // A callback may have started the next update itself; a request that waits then waits for that one.
    if (m_bUpdating) return;
    if (m_pendingUpdate) {
        UpdateRequest next = std::move(*m_pendingUpdate);
        // Emptied before BeginUpdate, so that requests arriving during the new update find the
        // slot free and do not mix with the one being served.
        m_pendingUpdate.reset();
        BeginUpdate(std::move(next));
        return;
    }
    // Reached only when nothing is waiting, so the popup stays up between merged updates instead
    // of flickering.
    HideLoadingPopupOwed();
}

// Makes an object a row of this list: places it below the content, gives it the row script if it
// has none, and enters it at the head or tail. Returns null, changing nothing, without an object
// or a content.
HScrollItem* HScrollRect::NewRow(Object* a_obj, bool a_bHead) {
    RectTransform* content = _transContentsLayout.Get();
    if (!a_obj || !content) return nullptr;
    if (a_obj->parent() != &content->object()) a_obj->SetParent(&content->object(), false);
    a_obj->SetLocalPosition({0, 0, 0});
    a_obj->SetLocalScale({1, 1, 1});
    HScrollItem* row = a_obj->GetComponent<HScrollItem>();
    if (!row) row = a_obj->AddComponent<HScrollItem>();
    row->SetScrollRect(this);
    if (a_bHead) {
        // The sibling order and the list order must change together: the layout places rows by the
        // first, while the visibility pass adds up heights by the second.
        a_obj->SetAsFirstSibling();
        m_ltListItems.insert(m_ltListItems.begin(), Ref<HScrollItem>(row));
    } else {
        a_obj->SetAsLastSibling();
        m_ltListItems.emplace_back(row);
    }
    // Comes after SetScrollRect because enabling a row makes it switch on the layout of its list,
    // which it can only do once it knows the list.
    a_obj->SetActive(true);
    return row;
}

HScrollItem* HScrollRect::CloneRow(bool a_bHead) {
    RectTransform* content = _transContentsLayout.Get();
    Object* source = ScrollItemObj.Get();
    if (!source || !content) return nullptr;
    return NewRow(Object::Instantiate(*source, &content->object()), a_bHead);
}

void HScrollRect::AddRow(HScrollItem* a_row, int a_nIndex, const InitProc& a_cbInitProc,
                         bool a_bAutoInitLayout) {
    // A row that could not be made leaves the count untouched; otherwise the count would run ahead
    // of the list and the next plain update would try to build the missing row.
    if (!a_row) return;
    ++m_nListItemCount;
    if (a_cbInitProc) a_cbInitProc(a_nIndex, a_row);
    if (a_bAutoInitLayout) a_row->InitLayout();
}

void HScrollRect::AddListItemToTail(InitProc a_cbInitProc, bool a_bAutoInitLayout) {
    if (IsDestroyed()) return;
    HScrollItem* row = CloneRow(false);
    // The count has not been raised yet, so it is the new row's index: with 4 rows the new one
    // gets 4, and the count becomes 5.
    AddRow(row, m_nListItemCount, a_cbInitProc, a_bAutoInitLayout);
}

void HScrollRect::AddListItemToTail(Object* a_obj, bool a_bAutoInitLayout) {
    if (IsDestroyed()) return;
    AddRow(NewRow(a_obj, false), 0, nullptr, a_bAutoInitLayout);
}

void HScrollRect::AddListItemToHead(InitProc a_cbInitProc, bool a_bAutoInitLayout) {
    if (IsDestroyed()) return;
    // The new row is item 0. The rows after it are not bound again, so whatever index they were
    // given earlier stays as it was.
    AddRow(CloneRow(true), 0, a_cbInitProc, a_bAutoInitLayout);
}

void HScrollRect::AddListItemToHead(Object* a_obj, bool a_bAutoInitLayout) {
    if (IsDestroyed()) return;
    AddRow(NewRow(a_obj, true), 0, nullptr, a_bAutoInitLayout);
}

// Removes the rows but keeps the stored count, so an UpdateList without a count builds as many
// again. While a covered refresh runs the rows are retired instead of destroyed.
void HScrollRect::RemoveItemsAll() {
    if (IsDestroyed()) return;
    if (UseCustomItem) {
        if (RectTransform* content = _transContentsLayout.Get()) {
            Object& c = content->object();
            // Walks backwards so that a child leaving the content does not shift the ones still to
            // be visited.
            for (size_t i = c.childCount(); i-- > 0;) {
                Object* child = c.GetChild(i);
                if (!m_bRetireRows)
                    Object::Destroy(child);
                else if (!IsRetired(*child))
                    RetireRow(child);
            }
        }
        return;
    }
    for (auto it = m_ltListItems.rbegin(); it != m_ltListItems.rend(); ++it) {
        HScrollItem* row = it->Get();
        if (!row) continue;
        if (m_bRetireRows)
            RetireRow(&row->object());
        else
            row->Destroy();
    }
    m_ltListItems.clear();
}

void HScrollRect::RetireRow(Object* a_row) {
    if (!a_row || a_row->IsDestroyPending()) return;
    // The row stays an active child of the content, hidden by the cover alone. The vector gives
    // the order of destruction and the map a quick lookup by address.
    m_retiredRows.emplace_back(a_row);
    m_retiredIndex[a_row] = Ref<Object>(a_row);
}

bool HScrollRect::IsRetired(const Object& a_row) const {
    if (a_row.IsDestroyPending()) return true;
    // An address can come back for a new row once a retired one is gone: the handle tells them apart.
    const auto it = m_retiredIndex.find(&a_row);
    return it != m_retiredIndex.end() && it->second.Get() == &a_row;
}

void HScrollRect::DestroyRetiredRows(size_t a_nCount) {
    // The latest first, as a removal of every row goes.
    for (size_t n = 0; n < a_nCount && !m_retiredRows.empty(); ++n) {
        if (Object* row = m_retiredRows.back().Get(); row && !row->IsDestroyPending()) {
            // Done while the object still exists. Entries whose object went some other way stay in
            // the map until the last retired row is gone and it is cleared as a whole.
            m_retiredIndex.erase(row);
            // The list's own rows go as RemoveItemsAll sends them; custom ones as the content's children.
            HScrollItem* item = UseCustomItem ? nullptr : row->GetComponent<HScrollItem>();
            if (item)
                item->Destroy();
            else
                Object::Destroy(row);
        }
        m_retiredRows.pop_back();
    }
    if (m_retiredRows.empty()) m_retiredIndex.clear();
}

// Gives the current rows from top to bottom. Custom items are read from the content's children,
// where retired rows still stand among them and must be left out.
std::vector<Object*> HScrollRect::ShownRows() const {
    std::vector<Object*> rows;
    if (!UseCustomItem) {
        for (const auto& ref : m_ltListItems)
            if (HScrollItem* row = ref.Get()) rows.push_back(&row->object());
        return rows;
    }
    if (const RectTransform* content = _transContentsLayout.Get()) {
        const Object& c = content->object();
        for (size_t i = 0; i < c.childCount(); ++i)
            if (Object* child = c.GetChild(i); !IsRetired(*child)) rows.push_back(child);
    }
    return rows;
}

// Makes the texts of rows from the view's top edge to half a view below its bottom, so the work is
// spread over the covered frames. Returns true when this call loaded a font, which tells
// UpdateTask to wait a frame and call again. Inverse order is left out, since each new head row
// moves the others down.
bool HScrollRect::PrepareTextsNearView() {
    if (m_bTextsNearViewDone || LayoutItemsInverseOrder) return false;
    const engine::VerticalLayoutGroup* layout = _layoutContents.Get();
    const RectTransform* content = _transContentsLayout.Get();
    const RectTransform* view = _transScrollRect.Get();
    if (!layout || !content || !view) {
        m_bTextsNearViewDone = true;
        return false;
    }
    const std::vector<Object*> rows = ShownRows();
    // How far the content's top has scrolled above the view's.
    const float y = content->anchoredPosition().y;
    // With a view 800 high and y at 0 the band ends at 1200. Rows of 100 without padding or
    // spacing fill it with 13 rows: the last one starts at 1200, and the next top, 1300, ends the
    // walk.
    const float bottom = y + 1.5f * view->rect().height;
    float top = static_cast<float>(layout->padding().top);
    bool ready = true;  // every row so far is laid out and has its texts made
    const auto start = std::chrono::steady_clock::now();
    int made = 0;
    bool fontLoaded = false;
    size_t i = 0;
    for (; i < rows.size() && top <= bottom; ++i) {
        Object& row = *rows[i];
        if (!row.activeSelf()) continue;
        const RectTransform* rt = RectTransform::Of(row);
        const float height = rt ? rt->rect().height : 0.f;
        // Rows before m_nTextRowsReady were finished by earlier calls and only add their height.
        // Once one row is not ready no later one is handled either, so the mark never skips a row.
        if (ready && i >= m_nTextRowsReady) {
            const HScrollItem* item = UseCustomItem ? nullptr : row.GetComponent<HScrollItem>();
            const bool laidOut = UseCustomItem ? i < m_nCustomRowsLaidOut : item && item->IsOptimized();
            if (!laidOut) {
                // The walk goes on after this, since the heights of the remaining rows tell
                // whether the band is full.
                ready = false;
                m_nTextRowsReady = i;
            } else if (top + height >= y) {
                // A frame makes at least one row's texts and then stops at its share of time.
                if (made > 0 && std::chrono::steady_clock::now() - start > kTextsTimePerFrame) {
                    ready = false;
                    m_nTextRowsReady = i;
                    break;
                }
                // A text's first layout in a font loads the font, a few ms: one font a frame, alone.
                bool stopped = false;
                for (const engine::Text* text : row.GetComponentsInChildren<engine::Text>()) {
                    if (!text->isActiveAndEnabled() || text->text().empty()) continue;
                    const bool newFont = !FontLoaded(*text);
                    if (newFont && (made > 0 || fontLoaded)) {
                        stopped = true;
                        break;
                    }
                    text->DrawLayout();
                    // Counted only when the layout loaded it: every frame given to a font gains one.
                    if (newFont && FontLoaded(*text)) fontLoaded = true;
                }
                if (!stopped) ++made;
                if (stopped || fontLoaded) {
                    ready = false;
                    // If row 4 needs two new fonts, the first is loaded and the row stops at the
                    // second, so the next call starts at row 4 again. Had it needed only the
                    // first, the next call would start at row 5.
                    m_nTextRowsReady = stopped ? i : i + 1;
                    break;
                }
            }
        }
        top += height + layout->spacing();
    }
    // Without a full band this is just the resume point; the call after the next portion of rows
    // goes on from here.
    if (ready) m_nTextRowsReady = i;
    if (ready && top > bottom) {
        m_bTextsNearViewDone = true;
        return fontLoaded;
    }
    // Custom rows are laid out by the content alone: once they fill the band, one pass of its layout sizes
    // them, and the next frame makes their texts. Rows still retired would be laid out with them.
    if (UseCustomItem && !m_bCustomLayoutAsked && top > bottom && m_retiredRows.empty()) {
        m_bCustomLayoutAsked = true;
        m_nCustomRowsLaidOut = i;
        ContentsLayoutOn(1);
    }
    return fontLoaded;
}

void HScrollRect::ScrollToTop() {
    if (IsDestroyed()) return;
    // A vertical position of 1 is the top and 0 the bottom; both jumps also set the horizontal
    // position to 0.
    if (ScrollRectFaster* scroll = scrollRect.Get()) scroll->SetNormalizedPosition({0, 1});
    UpdateScroll();
}

void HScrollRect::ScrollToBottom() {
    if (IsDestroyed()) return;
    if (ScrollRectFaster* scroll = scrollRect.Get()) scroll->SetNormalizedPosition({0, 0});
    UpdateScroll();
}

// Scrolls so that the row holding the given object comes to the top of the view, shifted by the
// offset. Any descendant of a row will do; an object outside the content is ignored.
void HScrollRect::ScrollTo(Object* a_objChild, float a_fOffset) {
    RectTransform* content = _transContentsLayout.Get();
    RectTransform* view = _transScrollRect.Get();
    ScrollRectFaster* scroll = scrollRect.Get();
    if (!a_objChild || !_layoutContents || !content || !view || !scroll) return;
    const Object* contentObject = &content->object();
    const Object* row = a_objChild;
    while (row && row->parent() != contentObject) row = row->parent();
    if (!row) return;
    float above = 0;
    for (size_t i = 0; i < contentObject->childCount(); ++i) {
        const Object* child = contentObject->GetChild(i);
        if (child == row) break;
        if (!child->activeInHierarchy()) continue;
        if (const RectTransform* rt = RectTransform::Of(*child)) above += rt->rect().height;
    }
    // A content that is not taller than the view has nowhere to scroll to.
    const float scrollable = content->rect().height - view->rect().height;
    if (scrollable <= 0) return;
    // With a content of 2000 and a view of 800, 1200 can be scrolled. A row with 600 above it
    // gives 0.5 and so a position of 0.5; one with 1500 above it is clamped to 1, which is the
    // bottom.
    const float a = engine::Clamp01((above + a_fOffset) / scrollable);
    scroll->SetNormalizedPosition({scroll->horizontalNormalizedPosition(), 1 - a});
}

void HScrollRect::SetContentsLayoutEnabled(bool a_bEnabled) {
    if (auto* c = _csfContents.Get()) c->SetEnabled(a_bEnabled);
    if (auto* c = _vlgContents.Get()) c->SetEnabled(a_bEnabled);
    if (auto* c = _hlgContents.Get()) c->SetEnabled(a_bEnabled);
    if (auto* c = _glgContents.Get()) c->SetEnabled(a_bEnabled);
}

// Switches the content's layout on and restarts the countdown that Update runs. The latest call
// sets the length, even if it is shorter than what was left.
void HScrollRect::ContentsLayoutOn(int a_nContentsLayoutOnFrames) {
    if (IsDestroyed()) return;
    SetContentsLayoutEnabled(true);
    m_nDisableContentsLayoutTimer = a_nContentsLayoutOnFrames;
}

void HScrollRect::ContentsLayoutOff() {
    if (IsDestroyed()) return;
    SetContentsLayoutEnabled(false);
}

void HScrollRect::UpdateScroll() {
    // Filling the counter first makes OnScroll run its check now instead of skipping it.
    m_nScrollCheckFrameCur = m_nScrollCheckFrameInterval;
    OnScroll({});
}

// Does its work on every m_nScrollCheckFrameInterval-th call: with an interval of 3 two calls
// return early and the third goes through. The argument is not used; the position is read from the
// scroll view.
void HScrollRect::OnScroll(Vec2) {
    if (++m_nScrollCheckFrameCur < m_nScrollCheckFrameInterval) return;
    m_nScrollCheckFrameCur = 0;
    ScrollRectFaster* scroll = scrollRect.Get();
    if (!scroll) return;
    const Vec2 position = scroll->normalizedPosition();
    OnScrollChanged.Invoke(position);
    // Raised at every check that finds the list beyond the limit, not just on arrival, so
    // listeners must cope with repeats.
    if (position.y > kScrollTop)
        OnScrollTop.Invoke();
    else if (position.y < kScrollBottom)
        OnScrollBottom.Invoke();
    if (!m_bUpdating && m_nDisableContentsLayoutTimer == -1) OnUpdateScrollItemsVisible();
}

// Shows the optional children of rows near the view, hides those of rows far from it, and runs a
// row's initialiser when it first comes near. It normally waits until no update runs and the
// layout has been switched off, as the heights may still change before that; the force flag skips
// this wait once.
void HScrollRect::OnUpdateScrollItemsVisible() {
    if (!m_bUpdateScrollItemsVisibleForce && (m_bUpdating || m_nDisableContentsLayoutTimer >= 0)) return;
    m_bUpdateScrollItemsVisibleForce = false;
    engine::VerticalLayoutGroup* layout = _layoutContents.Get();
    RectTransform* content = _transContentsLayout.Get();
    RectTransform* view = _transScrollRect.Get();
    if (!layout || !content || !view) return;
    const float y = content->localPosition().y;
    // Reaches 1.5 views either way from the view's top. With a view of 800 and y at 3000, rows
    // touching 1800 to 4200 are shown.
    const float band = 1.5f * view->rect().height;
    float top = static_cast<float>(layout->padding().top);
    for (const auto& ref : m_ltListItems) {
        HScrollItem* row = ref.Get();
        if (!row || !row->object().activeSelf()) continue;
        const RectTransform* rt = RectTransform::Of(row->object());
        const float height = rt ? rt->rect().height : 0.f;
        if (!row->AllowInactiveObjects.empty()) {
            if (top <= y + band && top + height >= y - band) {
                row->ShowChildObjects();
                if (!row->bInitialized()) {
                    row->Init();
                    // A row just initialised may need frames to fill itself, so the next update
                    // with the same count waits for it.
                    row->WaitFrames = ListUpdateWaitFrames;
                }
            } else {
                row->HideChildObjects();
            }
        }
        top += height + layout->spacing();
    }
}

void HScrollRect::Update() {
    if (RectTransform* content = _transContentsLayout.Get()) {
        const Vec2 size = content->size();
        if (!(size == _vtOldContentsLayoutHeight)) {
            const Vec2 old = _vtOldContentsLayoutHeight;
            // Stored before the event, so that a resize made by a listener is compared with the
            // size just reported.
            _vtOldContentsLayoutHeight = size;
            OnContentsLayoutSizeChanged.Invoke(old, size, content);
        }
    }
    if (m_nDisableContentsLayoutTimer >= 0) {
        // A countdown from 3 leaves 2, 1 and 0, and the fourth Update switches the layout off and
        // leaves -1, the value OnScroll needs before it handles row visibility.
        if (m_nDisableContentsLayoutTimer == 0) ContentsLayoutOff();
        --m_nDisableContentsLayoutTimer;
    }
    if (m_bUpdateScrollItemsVisibleForce) OnUpdateScrollItemsVisible();
}

VESKO_COMPONENT(HScrollRect,
                .Base<HGameObject>()
                    .Field("OnScrollTop", &HScrollRect::OnScrollTop)
                    .Field("OnScrollBottom", &HScrollRect::OnScrollBottom)
                    .Field("OnContentsLayoutSizeChanged", &HScrollRect::OnContentsLayoutSizeChanged)
                    .Field("OnItemUpdateBegin", &HScrollRect::OnItemUpdateBegin)
                    .Field("OnItemUpdate", &HScrollRect::OnItemUpdate)
                    .Field("OnItemWillUpdate", &HScrollRect::OnItemWillUpdate)
                    .Field("OnItemUpdating", &HScrollRect::OnItemUpdating)
                    .Field("OnItemUpdateEnd", &HScrollRect::OnItemUpdateEnd)
                    .Field("OnScrollChanged", &HScrollRect::OnScrollChanged)
                    .Field("scrollRect", &HScrollRect::scrollRect)
                    .Field("ScrollItemObj", &HScrollRect::ScrollItemObj)
                    .Field("CustomScrollItems", &HScrollRect::CustomScrollItems)
                    .Field("TemporaryItems", &HScrollRect::TemporaryItems)
                    .Field("ScrollRectMask", &HScrollRect::ScrollRectMask)
                    .Field("ListUpdateWaitFrames", &HScrollRect::ListUpdateWaitFrames)
                    .Field("UseCustomItem", &HScrollRect::UseCustomItem)
                    .Field("LayoutItemsInverseOrder", &HScrollRect::LayoutItemsInverseOrder)
                    .Field("_ShowLoadingPopupWhenUpdate", &HScrollRect::_ShowLoadingPopupWhenUpdate)
                    .Method("RemoveItemsAll", &HScrollRect::RemoveItemsAll)
                    .Method("ScrollToTop", &HScrollRect::ScrollToTop)
                    .Method("ScrollToBottom", &HScrollRect::ScrollToBottom)
                    .Method("ContentsLayoutOn", &HScrollRect::ContentsLayoutOn)
                    .Method("ContentsLayoutOff", &HScrollRect::ContentsLayoutOff)
                    .Method("UpdateScroll", &HScrollRect::UpdateScroll)
                    .Method("OnScroll", &HScrollRect::OnScroll)
                    .Method("UpdateScrollItemsVisible", &HScrollRect::UpdateScrollItemsVisible)
                    .Method("OnUpdateScrollItemsVisible", &HScrollRect::OnUpdateScrollItemsVisible));

}  // namespace vesko
