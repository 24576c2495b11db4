#pragma once

#include <vector>

#include "framework/core/dispatch/HGameObject.h"
#include "platform/engine/Ref.h"

namespace vesko {

namespace engine {
class ContentSizeFitter;
class GridLayoutGroup;
class HorizontalLayoutGroup;
class LayoutElement;
class RectTransform;
class VerticalLayoutGroup;
}  // namespace engine

// Freezes a finished layout: its current size goes into its layout element and every content size fitter and
// layout group on and below it is switched off, so that scrolling and row updates stop re-computing it.
// Restore switches them back as they were when they were first collected.
class HLayoutOptimizeItem : public HGameObject {
public:
    HLayoutOptimizeItem() = default;
    // A clone collects its own components.
    HLayoutOptimizeItem(const HLayoutOptimizeItem& a_other) : HGameObject(a_other) {}

    // Once: the rectangle, the layout element (added when missing) and every fitter and group on and below
    // the object, inactive ones included.
    void OnInitOptimizeItem();
    // Saves the enabled flag of every collected fitter and group.
    void Backup();
    // Does nothing while frozen, so a reload is asked for only on a layout that is not frozen.
    void Optimize(bool a_bReloadComponets = false);
    void Restore();
    bool IsOptimized() const { return m_bOptimized; }

private:
    engine::Ref<engine::RectTransform> m_rectTrans;
    engine::Ref<engine::LayoutElement> m_layoutElement;
    std::vector<engine::Ref<engine::ContentSizeFitter>> m_csfs;
    std::vector<engine::Ref<engine::VerticalLayoutGroup>> m_vls;
    std::vector<engine::Ref<engine::HorizontalLayoutGroup>> m_hls;
    std::vector<engine::Ref<engine::GridLayoutGroup>> m_gls;
    std::vector<bool> m_csfsOriginStatus;
    std::vector<bool> m_vlsOriginStatus;
    std::vector<bool> m_hlsOriginStatus;
    std::vector<bool> m_glssOriginStatus;
    bool m_bInitOptimizeItem = false;
    bool m_bOptimized = false;
};

}  // namespace vesko
