/*
 * Shows a long row of pages through a few slots placed around the current page, and turns pages by
 * swipe, by code or by timer. UpdateList stores or builds a list; BuildPages makes the slots and
 * an empty page cache; the page-turning methods then change the current index and let UpdateItems
 * arrange slots and pages around it. Nothing is built before the start coroutine has measured the
 * view, so earlier requests wait in m_pendingList. Update feeds mouse presses and releases into
 * the drag handling and advances the timer.
 */
#include "framework/ui/lists/HPageView.h"

#include <string>

#include "framework/core/dispatch/HGameObject.h"
#include "framework/core/resources/HUtil.h"
#include "framework/ui/lists/HPageViewInfo.h"
#include "framework/ui/lists/HPageViewItem.h"
#include "framework/ui/lists/ScrollRectFaster.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/EventSystem.h"
#include "platform/engine/ui/Input.h"
#include "platform/engine/ui/RectTransform.h"

namespace vesko {

using engine::Object;
using engine::RectTransform;
using engine::Ref;

// The two callbacks, the page cache, the slots and the current index are left out, so a copy needs
// its own callbacks and its own list.
HPageView::HPageView(const HPageView& a_other)
    : engine::Component(a_other),
      InitPageItems(a_other.InitPageItems),
      PageItemObj(a_other.PageItemObj),
      TemporaryItems(a_other.TemporaryItems),
      OnItemUpdate(a_other.OnItemUpdate),
      scrollRect(a_other.scrollRect),
      pageInfo(a_other.pageInfo),
      DRAG_THRESHOLD(a_other.DRAG_THRESHOLD),
      BUFFER_ITEM_COUNT(a_other.BUFFER_ITEM_COUNT),
      fAutoRotateInterval(a_other.fAutoRotateInterval) {}

RectTransform* HPageView::content() const {
    const ScrollRectFaster* scroll = scrollRect.Get();
    return scroll ? scroll->content() : nullptr;
}

void HPageView::Start() {
    if (RectTransform* temp = TemporaryItems.Get()) temp->object().SetActive(false);
    m_canvas.Reset(engine::Canvas::Of(object()));
    if (!scrollRect) scrollRect.Reset(object().GetComponentInChildren<ScrollRectFaster>(true));
    if (ScrollRectFaster* scroll = scrollRect.Get())
        m_rcScrollRect.Reset(RectTransform::Of(scroll->object()));
    // Without a scroll view and its content the coroutine is not started, m_bInit stays false, and
    // UpdateList goes on storing requests without building them.
    if (!m_rcScrollRect || !content()) {
        engine::Log::Warning("HPageView " + object().Path() + ": no scroll view with a content");
        return;
    }
    StartFrameTask(StartTask());
}

engine::FrameTask HPageView::StartTask() {
    co_await engine::NextFrame{};
    RectTransform* view = m_rcScrollRect.Get();
    RectTransform* c = content();
    if (!view || !c) co_return;
    // The page width is measured only here. Slot positions, slides and the drag threshold are all
    // computed from this value, so a later resize of the view does not reach them.
    m_fPageItemWidth = view->rect().width;
    c->Set({.5f, .5f}, {.5f, .5f}, {.5f, .5f}, c->anchoredPosition(),
           {m_fPageItemWidth, view->rect().height});
    // From here on UpdateList builds at once. The stored request is copied out and cleared before
    // it is built, so it runs a single time.
    m_bInit = true;
    if (m_pendingList) {
        const auto [count, first] = *m_pendingList;
        m_pendingList.reset();
        BuildPages(count, first);
    }
    co_await engine::NextFrame{};
    // This comes a frame after a stored request was built, so the count of InitPageItems, starting
    // at page 0, replaces it.
    if (!InitPageItems.empty()) UpdateList(static_cast<int>(InitPageItems.size()), 0);
}

void HPageView::UpdateList(int a_nItemCount, int a_nFirstPage) {
    // A count of zero or less is ignored and leaves the present pages as they are.
    if (a_nItemCount < 1) return;
    if (!m_bInit) {
        m_pendingList.emplace(a_nItemCount, a_nFirstPage);
        return;
    }
    BuildPages(a_nItemCount, a_nFirstPage);
}

// With an unchanged count the slots and cached page objects are kept and only refreshed; with
// another count both are built anew. The index starts at -1, so the first list normally reports
// its first page through cbPageChanged.
void HPageView::BuildPages(int a_nItemCount, int a_nFirstPage) {
    if (m_pageItemsCache && static_cast<int>(m_pageItemsCache->size()) == a_nItemCount) {
        UpdateItems();
    } else {
        for (const auto& ref : m_arrItems) {
            if (HPageViewItem* slot = ref.Get()) {
                // Detaching takes the old slot out of the content at once, whenever the
                // destruction itself takes place.
                slot->object().SetParent(nullptr, false);
                Object::Destroy(&slot->object());
            }
        }
        m_arrItems.clear();
        // The size of this vector is the page count. Its entries stay empty until a slot first
        // shows their page.
        m_pageItemsCache.emplace(static_cast<size_t>(a_nItemCount));
        RectTransform* c = content();
        RectTransform* view = m_rcScrollRect.Get();
        if (!c || !view) return;
        const float height = view->rect().height;
        for (int i = 0; i < BUFFER_ITEM_COUNT; ++i) {
            Object* o = Object::Create("PageItem" + std::to_string(i + 1), &c->object());
            auto* rt = o->AddComponent<RectTransform>();
            rt->Set({.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {m_fPageItemWidth, height});
            o->SetLocalScale({1, 1, 1});
            // Example: with five slots and a page width of 800, the slots stand at -1600, -800, 0,
            // 800 and 1600.
            o->SetLocalPosition({m_fPageItemWidth * static_cast<float>(i - Half()), 0, 0});
            auto* slot = o->AddComponent<HPageViewItem>();
            slot->rcTrans.Reset(rt);
            // A press on a page selects its slot in the event system.
            o->AddComponent<engine::Button>()->SetTransition(engine::Selectable::Transition::None);
            m_arrItems.emplace_back(slot);
        }
    }
    SetPage(a_nFirstPage, false);
}

// Gives the page's cached object or clones one into the slot, from the page's own template first
// and the common one second. The index is not checked here: the cache must exist and a_nPage must
// lie within it, which UpdateItems sees to. Without a template the result is null and the slot
// stays empty.
HGameObject* HPageView::PageObject(int a_nPage, Object& a_slot) {
    auto& cache = *m_pageItemsCache;
    if (HGameObject* cached = cache[static_cast<size_t>(a_nPage)].Get()) return cached;
    // A page beyond the templates of InitPageItems takes the common template.
    Object* source = nullptr;
    if (a_nPage < static_cast<int>(InitPageItems.size()))
        source = InitPageItems[static_cast<size_t>(a_nPage)].Get();
    if (!source) source = PageItemObj.Get();
    if (!source) {
        engine::Log::Warning("HPageView " + object().Path() + ": no template for page " +
                             std::to_string(a_nPage));
        return nullptr;
    }
    Object* clone = Object::Instantiate(*source, &a_slot);
    HGameObject* page = clone->GetComponent<HGameObject>();
    if (!page) page = clone->AddComponent<HGameObject>();
    cache[static_cast<size_t>(a_nPage)].Reset(page);
    // The template may be an inactive object, so its clone is switched on explicitly.
    clone->SetActive(true);
    return page;
}

// Assigns slots in two passes: positions first take the slot that already carries their page
// number, then leftover slots fill the gaps. Example with five slots, going from page 3 to 4: the
// slots held pages 1 to 5 and must hold 2 to 6, so those for 2 to 5 move one position left and the
// slot of page 1 is reused for page 6.
void HPageView::UpdateItems() {
    const int count = nPageCount();
    // Repairs the starting value of -1 and an index left over from a longer list.
    if (m_nCurPageIndex < 0 || m_nCurPageIndex >= count) m_nCurPageIndex = 0;
    RectTransform* view = m_rcScrollRect.Get();
    if (m_pageItemsCache && view && !m_arrItems.empty()) {
        const int n = static_cast<int>(m_arrItems.size());
        const int half = n / 2;
        const float height = view->rect().height;
        // Slots that show a page already keep it, so that page objects move as little as possible.
        std::vector<Ref<HPageViewItem>> old = m_arrItems;
        std::vector<Ref<HPageViewItem>> placed(static_cast<size_t>(n));
        std::vector<bool> used(static_cast<size_t>(n), false);
        for (int i = 0; i < n; ++i) {
            const int page = m_nCurPageIndex + i - half;
            for (int j = 0; j < n; ++j) {
                const HPageViewItem* slot = old[static_cast<size_t>(j)].Get();
                if (used[static_cast<size_t>(j)] || !slot || slot->nItemIndex != page) continue;
                placed[static_cast<size_t>(i)] = old[static_cast<size_t>(j)];
                used[static_cast<size_t>(j)] = true;
                break;
            }
        }
        for (int i = 0, j = 0; i < n; ++i) {
            if (placed[static_cast<size_t>(i)]) continue;
            while (j < n && used[static_cast<size_t>(j)]) ++j;
            if (j == n) break;
            placed[static_cast<size_t>(i)] = old[static_cast<size_t>(j)];
            used[static_cast<size_t>(j)] = true;
        }
        m_arrItems = std::move(placed);

        for (int i = 0; i < n; ++i) {
            HPageViewItem* slot = m_arrItems[static_cast<size_t>(i)].Get();
            if (!slot) continue;
            Object& o = slot->object();
            const int page = m_nCurPageIndex + i - half;
            // Next to the ends some positions have no page: at page 0 with five slots, the first
            // two stand for -2 and -1. Their slots are hidden but kept for later turns.
            if (page < 0 || page >= count) {
                o.SetActive(false);
                continue;
            }
            o.SetActive(true);
            slot->nItemIndex = page;
            o.SetName("ListItem" + std::to_string(page));
            o.SetLocalPosition({m_fPageItemWidth * static_cast<float>(i - half), 0, 0});
            // Done from left to right, this leaves the shown slots in page order among their
            // siblings.
            o.SetAsLastSibling();
            HGameObject* pageObject = PageObject(page, o);
            if (!pageObject) continue;
            Object& p = pageObject->object();
            // A cached page may still sit in another slot. Moving it keeps its local values, so
            // size, scale and position are set again below.
            if (p.parent() != &o) p.SetParent(&o, false);
            if (RectTransform* rt = RectTransform::Of(p)) {
                rt->SetSizeWithCurrentAnchors(0, m_fPageItemWidth);
                rt->SetSizeWithCurrentAnchors(1, height);
            }
            p.SetLocalScale({1, 1, 1});
            p.SetLocalPosition({0, 0, 0});
            // Raised for every shown page that has an object, at each update, not just for new
            // pages, so a listener must cope with filling the same page repeatedly.
            OnItemUpdate.Invoke(page, pageObject, this);
        }
    }
    if (HPageViewInfo* info = pageInfo.Get()) {
        info->SetPageCount(count);
        info->SetPage(m_nCurPageIndex);
    }
}

void HPageView::ShiftContent(float a_fBy) {
    if (RectTransform* c = content()) {
        engine::Vec3 p = c->localPosition();
        c->SetLocalPosition({p.x + a_fBy, p.y, 0});
    }
}

// A slide covers one page width however far the jump is, because the slots are laid out around the
// new page at once: going from page 1 to 6 puts the content at +width, going back puts it at
// -width.
bool HPageView::SetPage(int a_nPageIndex, bool a_bAnimation) {
    if (a_nPageIndex < 0 || a_nPageIndex >= nPageCount()) a_nPageIndex = 0;
    const int previous = m_nCurPageIndex;
    m_bObjectSelected = false;
    m_nCurPageIndex = a_nPageIndex;
    if (a_bAnimation && a_nPageIndex != previous)
        if (RectTransform* c = content()) {
            const float x = a_nPageIndex > previous ? m_fPageItemWidth : -m_fPageItemWidth;
            c->SetLocalPosition({x, c->localPosition().y, 0});
        }
    UpdateItems();
    // Called after UpdateItems, so the callback finds the slots and the page info already on the
    // new page.
    if (m_nCurPageIndex != previous && cbPageChanged) cbPageChanged(m_nCurPageIndex);
    return true;
}

bool HPageView::NextPage(bool a_bAnimation) {
    // Does not wrap: on the last page it returns false, which Update uses to go back to page 0.
    if (m_nCurPageIndex + 1 >= nPageCount()) return false;
    ++m_nCurPageIndex;
    m_bObjectSelected = false;
    if (a_bAnimation)
        if (RectTransform* c = content()) c->SetLocalPosition({m_fPageItemWidth, c->localPosition().y, 0});
    UpdateItems();
    if (cbPageChanged) cbPageChanged(m_nCurPageIndex);
    return true;
}

bool HPageView::PrevPage(bool a_bAnimation) {
    if (m_nCurPageIndex <= 0) return false;
    --m_nCurPageIndex;
    m_bObjectSelected = false;
    // The content starts one width to the left, so the page just left is still in the middle of
    // the view when the slide begins.
    if (a_bAnimation)
        if (RectTransform* c = content()) c->SetLocalPosition({-m_fPageItemWidth, c->localPosition().y, 0});
    UpdateItems();
    if (cbPageChanged) cbPageChanged(m_nCurPageIndex);
    return true;
}

void HPageView::SetContentWidth(float a_fWidth) {
    RectTransform* c = content();
    if (c && c->sizeDelta().x != a_fWidth) c->SetSizeWithCurrentAnchors(0, a_fWidth);
}

// Accepts a press if it hits the scroll view's own object or if the selected object lies in the
// middle slot. Other presses leave m_bObjectSelected false, and OnRelease then turns no page.
void HPageView::OnPress() {
    if (!m_bObjectSelected) {
        engine::Input* input = engine::Input::Current();
        const ScrollRectFaster* scroll = scrollRect.Get();
        if (!input || !scroll) return;
        bool onView = false;
        for (const auto& hit : HUtil::RayToGUIObjects(input->mousePosition(), m_canvas.Get()))
            onView = onView || hit.gameObject.Get() == &scroll->object();
        engine::EventSystem* events = engine::EventSystem::current();
        Object* selected = events ? events->currentSelectedGameObject() : nullptr;
        const HPageViewItem* middle = static_cast<size_t>(Half()) < m_arrItems.size()
                                          ? m_arrItems[static_cast<size_t>(Half())].Get()
                                          : nullptr;
        const bool onMiddle = selected && middle && selected->IsChildOf(&middle->object());
        if (!onView && !onMiddle) return;
        m_bObjectSelected = true;
        if (selected && cbObjectSelected) cbObjectSelected(selected);
    }
    fAutoRotateTimerCur = 0;
    // Twice as wide, the content can be dragged half a page either way before its edges hold it.
    if (m_arrItems.size() >= 2) SetContentWidth(2 * m_fPageItemWidth);
}

void HPageView::OnRelease() {
    // A page turn by code during the press clears this flag, so the release does not turn a second
    // page.
    if (m_bObjectSelected) {
        SetContentWidth(m_fPageItemWidth);
        if (RectTransform* c = content()) {
            const double x = c->localPosition().x;
            // Example: a width of 800 and a threshold of 15 give 120. Released at -150, the next
            // page stands at 800 - 150 = 650; the shift moves the content to 650 and that page
            // becomes the middle slot at 0, so it stays in place on the screen.
            const double threshold = DRAG_THRESHOLD / 100.0 * m_fPageItemWidth;
            // The shift by a page keeps the picture where it is while the slots move; the spring finishes.
            if (x <= -threshold && m_nCurPageIndex + 1 < nPageCount()) {
                ShiftContent(m_fPageItemWidth);
                NextPage(false);
            } else if (x >= threshold && m_nCurPageIndex > 0) {
                ShiftContent(-m_fPageItemWidth);
                PrevPage(false);
            }
        }
        fAutoRotateTimerCur = 0;
    }
    m_bObjectSelected = false;
}

void HPageView::Update() {
    if (m_arrItems.empty()) return;
    engine::Input* input = engine::Input::Current();
    if (input) {
        if (input->GetMouseButtonDown(0)) OnPress();
        if (input->GetMouseButtonUp(0)) OnRelease();
        // Also narrows the content when a press ended without OnRelease doing so, as after a turn
        // by code.
        if (!input->GetMouseButton(0)) SetContentWidth(m_fPageItemWidth);
    }
    if (fAutoRotateInterval > 0) {
        if (engine::Engine* e = engine::Engine::current())
            fAutoRotateTimerCur += static_cast<float>(e->deltaTime());
        if (fAutoRotateTimerCur >= fAutoRotateInterval) {
            fAutoRotateTimerCur = 0;
            // The return from the last page to page 0 slides backwards, since the index falls.
            if (!NextPage(true)) SetPage(0, true);
        }
    }
}

void HPageView::DescribeKind(engine::KindBuilder<HPageView>& a_b) {
    a_b.Field("InitPageItems", &HPageView::InitPageItems)
        .Field("PageItemObj", &HPageView::PageItemObj)
        .Field("TemporaryItems", &HPageView::TemporaryItems)
        .Field("OnItemUpdate", &HPageView::OnItemUpdate)
        .Field("scrollRect", &HPageView::scrollRect)
        .Field("pageInfo", &HPageView::pageInfo)
        .Field("DRAG_THRESHOLD", &HPageView::DRAG_THRESHOLD)
        .Field("BUFFER_ITEM_COUNT", &HPageView::BUFFER_ITEM_COUNT)
        .Field("fAutoRotateInterval", &HPageView::fAutoRotateInterval)
        .Method("NextPage", &HPageView::NextPage)
        .Method("PrevPage", &HPageView::PrevPage)
        .Method("UpdateItems", &HPageView::UpdateItems);
}

VESKO_COMPONENT(HPageView);

}  // namespace vesko
