#pragma once

#include <functional>

#include "framework/core/dispatch/HGameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/UIEvent.h"

namespace vesko {

namespace engine {
class RectTransform;
}

// One of a page view's slots, which the page view creates and moves from page to page.
class HPageViewItem : public HGameObject {
public:
    using ScrollItemUpdateEvent = engine::UIEvent<HPageViewItem*>;
    using CallbackHeightChanged = std::function<void(int a_nPageIndex, float a_fHeight)>;

    // Not raised by the page view; there for templates.
    ScrollItemUpdateEvent OnUpdateItem;
    // The page the slot shows.
    int nItemIndex = -1;
    CallbackHeightChanged cbHeightChanged;
    engine::Ref<engine::RectTransform> rcTrans;

    HPageViewItem() = default;
    HPageViewItem(const HPageViewItem& a_other)
        : HGameObject(a_other),
          OnUpdateItem(a_other.OnUpdateItem),
          nItemIndex(a_other.nItemIndex),
          rcTrans(a_other.rcTrans) {}

    // Tells cbHeightChanged, when set, the slot's page and the height.
    void ItemHeightChanged(float a_fItemHeight);
    // A negative height is ignored; the width is kept.
    void SetHeight(float a_fHeight);
};

}  // namespace vesko
