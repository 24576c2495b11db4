#include "framework/ui/lists/HScrollItem.h"

#include <utility>

#include "framework/ui/lists/HScrollRect.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"

namespace vesko {

void HScrollItem::Awake() {
    HDicMark::Awake();
    if (!AllowInactiveObjects.empty()) _InactiveObjectsBeforeState.assign(AllowInactiveObjects.size(), false);
    m_bCountDownOnEnable = WaitFrames > 0;
}

void HScrollItem::OnEnable() {
    ShowChildObjects();
    ListLayoutOn();
    if (m_bCountDownOnEnable) {
        m_bCountDownOnEnable = false;
        StartFrameTask(CountDownWaitFrames());
    }
}

void HScrollItem::OnDisable() {
    ListLayoutOn();
    // The row's frame tasks end with its activation, so a layout update waiting for its second step is over.
    m_bUpdatingLayout = false;
    m_bChildObjectLock = false;
}

void HScrollItem::ListLayoutOn() {
    if (HScrollRect* list = m_scrollRect.Get()) list->ContentsLayoutOn(3);
}

engine::FrameTask HScrollItem::CountDownWaitFrames() {
    // Two a frame: a row waits about half its count in frames.
    while (WaitFrames > 0) {
        co_await engine::NextFrame{};
        WaitFrames -= 2;
    }
}

void HScrollItem::Init() {
    if (m_bInitialized || !OnInit) return;
    OnInit(this);
    m_bInitialized = true;
}

void HScrollItem::HideChildObjects() {
    if (m_bChildObjectLock || !m_bShowInactiveObjects) return;
    m_bShowInactiveObjects = false;
    _InactiveObjectsBeforeState.resize(AllowInactiveObjects.size(), false);
    for (size_t i = 0; i < AllowInactiveObjects.size(); ++i) {
        engine::Object* o = AllowInactiveObjects[i].Get();
        _InactiveObjectsBeforeState[i] = o && o->activeSelf();
        if (o) o->SetActive(false);
    }
}

void HScrollItem::ShowChildObjects() {
    if (m_bShowInactiveObjects) return;
    for (size_t i = 0; i < AllowInactiveObjects.size() && i < _InactiveObjectsBeforeState.size(); ++i)
        if (engine::Object* o = AllowInactiveObjects[i].Get()) o->SetActive(_InactiveObjectsBeforeState[i]);
    m_bShowInactiveObjects = true;
}

void HScrollItem::InitLayout() {
    if (m_bInitLayout) return;
    m_bInitLayout = true;
    StartLayoutUpdate({});
}

void HScrollItem::UpdateLayout(HRunnable::Func a_funcLayoutSizeChange) {
    m_bInitLayout = true;
    StartLayoutUpdate(std::move(a_funcLayoutSizeChange));
}

void HScrollItem::StartLayoutUpdate(HRunnable::Func a_funcLayoutSizeChange) {
    engine::Ref<HScrollItem> self(this);
    WaitUntil(
        [self] {
            const HScrollItem* row = self.Get();
            return row && row->object().activeInHierarchy();
        },
        [self, f = std::move(a_funcLayoutSizeChange)] {
            if (HScrollItem* row = self.Get(); row && !row->IsDestroyed())
                row->StartFrameTask(row->LayoutUpdateTask(f));
        });
}

engine::FrameTask HScrollItem::LayoutUpdateTask(HRunnable::Func a_funcLayoutSizeChange) {
    if (!m_bShowInactiveObjects) ShowChildObjects();
    m_bChildObjectLock = true;
    if (a_funcLayoutSizeChange) a_funcLayoutSizeChange();
    Restore();
    ListLayoutOn();
    // One freeze at the end serves every change made while it waits.
    if (m_bUpdatingLayout) co_return;
    m_bUpdatingLayout = true;
    // The layout pass comes after the frame tasks: the end of the frame is the first moment the new size is
    // known, also for an update asked for from the dispatcher's pass at the end of the previous frame.
    co_await engine::EndOfFrame{};
    if (IsDestroyed()) co_return;
    Optimize(false);
    m_bChildObjectLock = false;
    m_bUpdatingLayout = false;
}

VESKO_COMPONENT(HScrollItem, .Base<HDicMark>()
                                 .Field("WaitFrames", &HScrollItem::WaitFrames)
                                 .Field("AllowInactiveObjects", &HScrollItem::AllowInactiveObjects)
                                 .Method("SetScrollRect", &HScrollItem::SetScrollRect)
                                 .Method("Init", &HScrollItem::Init)
                                 .Method("ShowChildObjects", &HScrollItem::ShowChildObjects)
                                 .Method("HideChildObjects", &HScrollItem::HideChildObjects)
                                 .Method("InitLayout", &HScrollItem::InitLayout));

}  // namespace vesko
