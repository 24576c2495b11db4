#pragma once

#include <functional>
#include <vector>

#include "framework/core/dispatch/HRunnable.h"
#include "framework/ui/widgets/HDicMark.h"
#include "platform/engine/FrameTask.h"
#include "platform/engine/Ref.h"

namespace vesko {

class HScrollRect;

// The script on every row of a list. A row freezes its own layout once it has been laid out and unfreezes it
// only while a screen changes it (UpdateLayout); far from the visible part it hides the children listed in
// AllowInactiveObjects, and when it first comes near it runs its lazy initialiser.
class HScrollItem : public HDicMark {
public:
    using InitFunc = std::function<void(HScrollItem*)>;

    // Frames a same-count update of the list still waits for this row.
    int WaitFrames = 0;
    std::vector<engine::Ref<engine::Object>> AllowInactiveObjects;
    InitFunc OnInit;

    HScrollItem() = default;
    // A clone takes the editor settings; it belongs to no list and has run nothing yet.
    HScrollItem(const HScrollItem& a_other)
        : HDicMark(a_other),
          WaitFrames(a_other.WaitFrames),
          AllowInactiveObjects(a_other.AllowInactiveObjects) {}

    void SetScrollRect(HScrollRect* a_scrollRect) { m_scrollRect.Reset(a_scrollRect); }
    HScrollRect* scrollRect() const { return m_scrollRect.Get(); }
    bool bInitialized() const { return m_bInitialized; }
    bool IsShowingChildObjects() const { return m_bShowInactiveObjects; }

    // Runs OnInit once, when it is set.
    void Init();
    void ShowChildObjects();
    void HideChildObjects();
    // Starts the row's layout freeze, once, as soon as the row is active in the hierarchy.
    void InitLayout();
    // Runs the function while the row's layout is unfrozen, then freezes it again at its new size.
    void UpdateLayout(HRunnable::Func a_funcLayoutSizeChange);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void StartLayoutUpdate(HRunnable::Func a_funcLayoutSizeChange);
    engine::FrameTask LayoutUpdateTask(HRunnable::Func a_funcLayoutSizeChange);
    engine::FrameTask CountDownWaitFrames();
    void ListLayoutOn();

    engine::Ref<HScrollRect> m_scrollRect;
    bool m_bInitialized = false;
    std::vector<bool> _InactiveObjectsBeforeState;
    bool m_bChildObjectLock = false;
    bool m_bShowInactiveObjects = true;
    bool m_bInitLayout = false;
    bool m_bUpdatingLayout = false;
    // Frame tasks cannot start before the first activation has enabled the row.
    bool m_bCountDownOnEnable = false;
};

}  // namespace vesko
