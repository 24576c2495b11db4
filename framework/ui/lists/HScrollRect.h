#pragma once

#include <optional>
#include <unordered_map>
#include <vector>

#include "framework/core/dispatch/HGameObject.h"
#include "framework/core/dispatch/HRunnable.h"
#include "platform/engine/FrameTask.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/UIEvent.h"

namespace vesko {

namespace engine {
class CanvasGroup;
class ContentSizeFitter;
class GridLayoutGroup;
class HorizontalLayoutGroup;
class Image;
class Object;
class RectTransform;
class VerticalLayoutGroup;
}  // namespace engine

class HScrollItem;
class ScrollRectFaster;

// A data-bound list on a scroll view: UpdateList sets a row count, and the list clones one row per item
// from the row template, a few rows per frame, asking the screen to fill each (OnItemUpdate). Rows are
// not recycled. Long lists stay cheap because the content's own layout components run only for a few
// frames after a change, every row freezes its layout once laid out, and rows far from the visible part
// hide a chosen set of children. The list also reports scrolling (near the top, near the bottom: screens
// load their next page there), the phases of an update and changes of the content's size.
//
// An update asked for while another runs waits and runs when that one ends; of several such requests the
// latest count applies, a refresh wins, and every completion callback is called.
class HScrollRect : public HGameObject {
public:
    using ContentsLayoutSizeChanged = engine::UIEvent<engine::Vec2, engine::Vec2, engine::RectTransform*>;
    using ItemUpdateBeginEnd = engine::UIEvent<bool>;
    using ScrollItemUpdateEvent = engine::UIEvent<int, HScrollItem*, engine::RectTransform*>;
    using ContentsScrollChanged = engine::UIEvent<engine::Vec2>;
    using InitProc = HRunnable::FuncT<int, HScrollItem*>;

    // A normalized vertical position above this is near the top, below kScrollBottom near the bottom.
    static constexpr float kScrollTop = 0.9f;
    static constexpr float kScrollBottom = 0.1f;

    engine::UIEvent<> OnScrollTop;
    engine::UIEvent<> OnScrollBottom;
    ContentsLayoutSizeChanged OnContentsLayoutSizeChanged;
    ItemUpdateBeginEnd OnItemUpdateBegin;
    // (item index, row, content); the row is none with UseCustomItem, and the listener makes its own.
    ScrollItemUpdateEvent OnItemUpdate;
    ItemUpdateBeginEnd OnItemWillUpdate;
    ItemUpdateBeginEnd OnItemUpdating;
    ItemUpdateBeginEnd OnItemUpdateEnd;
    ContentsScrollChanged OnScrollChanged;
    engine::Ref<ScrollRectFaster> scrollRect;
    engine::Ref<engine::Object> ScrollItemObj;
    // Further templates for the screens; the list never reads them.
    std::vector<engine::Ref<engine::Object>> CustomScrollItems;
    engine::Ref<engine::RectTransform> TemporaryItems;
    engine::Ref<engine::Image> ScrollRectMask;
    int ListUpdateWaitFrames = 0;
    bool UseCustomItem = false;
    bool LayoutItemsInverseOrder = false;
    bool _ShowLoadingPopupWhenUpdate = false;

    HScrollRect() = default;
    // A copy takes the editor settings and the persistent listeners; it has no rows and has not started.
    HScrollRect(const HScrollRect& a_other);
    ~HScrollRect() override;

    void UpdateList(int a_nItemCount, bool a_bRefresh = false, HRunnable::Func a_dbUpdateListEnd = {},
                    int a_nUpdateItemsPerFrame = 10, bool a_bLockScrollRect = false);
    // With the row count last asked for.
    void UpdateList(bool a_bRefresh = false, HRunnable::Func a_dbUpdateListEnd = {},
                    int a_nUpdateItemsPerFrame = 10, bool a_bLockScrollRect = false);

    // One more row outside any update: no update event, and no other row is bound again.
    void AddListItemToTail(InitProc a_cbInitProc, bool a_bAutoInitLayout = true);
    void AddListItemToTail(engine::Object* a_obj, bool a_bAutoInitLayout = true);
    void AddListItemToHead(InitProc a_cbInitProc, bool a_bAutoInitLayout = true);
    void AddListItemToHead(engine::Object* a_obj, bool a_bAutoInitLayout = true);
    // The row count stays, so that UpdateList() builds as many rows again.
    void RemoveItemsAll();

    void ScrollToTop();
    void ScrollToBottom();
    // Puts the row holding the object at the top of the view, shifted by the offset.
    void ScrollTo(engine::Object* a_objChild, float a_fOffset = 0);

    // The content's fitter and layout groups run during the next n frame updates and stop in the one after.
    void ContentsLayoutOn(int a_nContentsLayoutOnFrames = 3);
    void ContentsLayoutOff();

    // The scroll check now.
    void UpdateScroll();
    // The scroll view's value-changed listener: the scroll check, on every seventh call.
    void OnScroll(engine::Vec2 a_vtNormalizedPosition);
    // A visibility pass at the next frame update, even during an update.
    void UpdateScrollItemsVisible() { m_bUpdateScrollItemsVisibleForce = true; }
    void OnUpdateScrollItemsVisible();

    const std::vector<engine::Ref<HScrollItem>>& ItemList() const { return m_ltListItems; }
    bool IsListUpdating() const { return m_bUpdating; }
    int ListItemCount() const { return m_nListItemCount; }
    bool ShowLoadingPopupWhenUpdate() const { return _ShowLoadingPopupWhenUpdate; }
    void SetShowLoadingPopupWhenUpdate(bool a_b) { _ShowLoadingPopupWhenUpdate = a_b; }
    int ContentsLayoutTimer() const { return m_nDisableContentsLayoutTimer; }

    void Awake() override;
    void WillDestroy() override;
    void OnDestroy() override;
    void Update() override;

private:
    struct UpdateRequest {
        bool bRefresh = false;
        std::vector<HRunnable::Func> callbacks;
        int nItemsPerFrame = 10;
        bool bLock = false;
    };

    void BeginUpdate(UpdateRequest a_request);
    static engine::FrameTask UpdateTask(engine::Ref<HScrollRect> a_self, UpdateRequest a_request);
    // The end of an update: events, callbacks, the scroll check, then a waiting request or the loading popup.
    void FinishUpdate(UpdateRequest& a_request, float a_fElasticity);
    void CoverContent(bool a_bCover);
    HScrollItem* NewRow(engine::Object* a_obj, bool a_bHead);
    HScrollItem* CloneRow(bool a_bHead);
    // Counts a new row (none when it could not be made), lets the callback fill it and lays it out.
    void AddRow(HScrollItem* a_row, int a_nIndex, const InitProc& a_cbInitProc, bool a_bAutoInitLayout);
    void SetContentsLayoutEnabled(bool a_bEnabled);
    void HideLoadingPopupOwed();
    // A covered refresh keeps the rows it removes, hidden under the cover, and destroys them a few a frame
    // while the new rows are bound, all before the cover lifts; destroying a long list at once took a frame.
    void RetireRow(engine::Object* a_row);
    bool IsRetired(const engine::Object& a_row) const;
    void DestroyRetiredRows(size_t a_nCount);
    // The rows a screen sees: the list's own, or with custom items the content's children still showing.
    std::vector<engine::Object*> ShownRows() const;
    // While a refresh is covered, the texts of the laid-out rows in and just below the view have their draw
    // layouts made, a batch a frame, so that the frame the cover lifts in draws them without making them.
    // A font's first layout is made with no other text in its frame; true when this call loaded one.
    bool PrepareTextsNearView();

    bool m_bUpdating = false;
    int m_nListItemCount = 0;
    bool m_bInit = false;
    std::vector<engine::Ref<HScrollItem>> m_ltListItems;
    engine::Ref<engine::ContentSizeFitter> _csfContents;
    engine::Ref<engine::VerticalLayoutGroup> _vlgContents;
    engine::Ref<engine::HorizontalLayoutGroup> _hlgContents;
    engine::Ref<engine::GridLayoutGroup> _glgContents;
    engine::Ref<engine::RectTransform> _transScrollRect;
    engine::Ref<engine::VerticalLayoutGroup> _layoutContents;
    engine::Ref<engine::RectTransform> _transContentsLayout;
    engine::Vec2 _vtOldContentsLayoutHeight{};
    int m_nDisableContentsLayoutTimer = -1;
    int m_nScrollCheckFrameCur = 0;
    int m_nScrollCheckFrameInterval = 7;
    bool m_bUpdateScrollItemsVisibleForce = false;
    bool m_bShowPopupLoadingBeforeUpdate = false;
    engine::Color m_colorBefore{};
    // On the content, enabled while a refresh lasts, so that the rows bound so far are not drawn before the
    // last is bound and laid out.
    engine::Ref<engine::CanvasGroup> m_refreshCover;
    // This list showed the loading popup and still has to hide it.
    bool m_bLoadingPopupShown = false;
    std::optional<UpdateRequest> m_pendingUpdate;
    std::vector<engine::Ref<engine::Object>> m_retiredRows;
    std::unordered_map<const engine::Object*, engine::Ref<engine::Object>> m_retiredIndex;
    bool m_bRetireRows = false;
    // Rows from the top whose texts are ready; the rest lie below the band, or have not been laid out.
    size_t m_nTextRowsReady = 0;
    bool m_bTextsNearViewDone = false;
    // Custom rows are laid out by the content alone: a one-off pass is asked for once the first rows fill
    // the band, and the rows it covered are the ones known laid out.
    size_t m_nCustomRowsLaidOut = 0;
    bool m_bCustomLayoutAsked = false;
};

}  // namespace vesko
