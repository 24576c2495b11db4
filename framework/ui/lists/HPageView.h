#pragma once

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/FrameTask.h"
#include "platform/engine/Ref.h"
#include "platform/engine/UIEvent.h"

namespace vesko {

namespace engine {
class Canvas;
class Object;
class RectTransform;
template <class T>
class KindBuilder;
}  // namespace engine

class HGameObject;
class HPageViewInfo;
class HPageViewItem;
class ScrollRectFaster;

// A horizontal carousel of full-width pages on a scroll view with elastic edges. Any number of pages is
// shown through five slots laid side by side around the current page; a page's object is cloned from its
// template when a slot first needs it, cached by page and moved into whichever slot shows it, and the
// screen fills it (OnItemUpdate) at every page change. A swipe past the drag threshold turns one page; code
// turns pages with or without a slide, and the carousel can turn them by itself at an interval.
//
// A slide is the scroll view's elastic return: the content is shifted by one page width, and springs back.
class HPageView : public engine::Component {
public:
    using PageItemUpdateEvent = engine::UIEvent<int, HGameObject*, HPageView*>;

    // Page i is cloned from element i; when set, the page view starts with that many pages.
    std::vector<engine::Ref<engine::Object>> InitPageItems;
    // The template of every page when InitPageItems has none for it.
    engine::Ref<engine::Object> PageItemObj;
    engine::Ref<engine::RectTransform> TemporaryItems;
    PageItemUpdateEvent OnItemUpdate;
    std::function<void(int)> cbPageChanged;
    // A press began on the page view: the event system's selected object.
    std::function<void(engine::Object*)> cbObjectSelected;
    engine::Ref<ScrollRectFaster> scrollRect;
    engine::Ref<HPageViewInfo> pageInfo;
    // Percent of the page width a drag must cover to turn the page.
    float DRAG_THRESHOLD = 15;
    int BUFFER_ITEM_COUNT = 5;
    // Seconds between automatic turns; 0 or less is off.
    float fAutoRotateInterval = 0;

    HPageView() = default;
    // A copy takes the editor settings and the persistent listeners; it has no pages yet.
    HPageView(const HPageView& a_other);

    // Returns at once: the pages are laid out once the page view has started.
    void UpdateList(int a_nItemCount, int a_nFirstPage = 0);
    // A page out of range shows page 0. Always true.
    bool SetPage(int a_nPageIndex, bool a_bAnimation = true);
    bool NextPage(bool a_bAnimation = true);
    bool PrevPage(bool a_bAnimation = true);
    void UpdateItems();

    int nCurPageIndex() const { return m_nCurPageIndex; }
    int nPageCount() const { return m_pageItemsCache ? static_cast<int>(m_pageItemsCache->size()) : 0; }
    bool IsObjectSelected() const { return m_bObjectSelected; }
    const std::vector<engine::Ref<HPageViewItem>>& Slots() const { return m_arrItems; }
    float PageWidth() const { return m_fPageItemWidth; }

    void Start() override;
    void Update() override;

    static void DescribeKind(engine::KindBuilder<HPageView>& a_b);

private:
    engine::FrameTask StartTask();
    void BuildPages(int a_nItemCount, int a_nFirstPage);
    engine::RectTransform* content() const;
    void SetContentWidth(float a_fWidth);
    void ShiftContent(float a_fBy);
    void OnPress();
    void OnRelease();
    HGameObject* PageObject(int a_nPage, engine::Object& a_slot);
    int Half() const { return BUFFER_ITEM_COUNT / 2; }

    std::optional<std::vector<engine::Ref<HGameObject>>> m_pageItemsCache;
    int m_nCurPageIndex = -1;
    float fAutoRotateTimerCur = 0;
    std::vector<engine::Ref<HPageViewItem>> m_arrItems;
    bool m_bObjectSelected = false;
    engine::Ref<engine::Canvas> m_canvas;
    engine::Ref<engine::RectTransform> m_rcScrollRect;
    float m_fPageItemWidth = 0;
    bool m_bInit = false;
    // Asked for before the start steps ran; the latest wins.
    std::optional<std::pair<int, int>> m_pendingList;
};

}  // namespace vesko
