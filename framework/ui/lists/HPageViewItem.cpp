/*
 * Lets a page slot report a new height, together with its page index, through a callback, and
 * resize its own rectangle in height alone.
 */
#include "framework/ui/lists/HPageViewItem.h"

#include "platform/engine/Registry.h"
#include "platform/engine/ui/RectTransform.h"

namespace vesko {

void HPageViewItem::ItemHeightChanged(float a_fItemHeight) {
    if (cbHeightChanged) cbHeightChanged(nItemIndex, a_fItemHeight);
}

void HPageViewItem::SetHeight(float a_fHeight) {
    if (a_fHeight < 0) return;
    engine::RectTransform* rt = rcTrans.Get();
    // The slot's own rectangle stands in when rcTrans is not set; with neither there is nothing to
    // resize and the call ends.
    if (!rt) rt = engine::RectTransform::Of(object());
    if (!rt) return;
    rt->SetSizeDelta({rt->sizeDelta().x, a_fHeight});
}

VESKO_COMPONENT(HPageViewItem, .Base<HGameObject>()
                                   .Field("OnUpdateItem", &HPageViewItem::OnUpdateItem)
                                   .Field("nItemIndex", &HPageViewItem::nItemIndex)
                                   .Field("rcTrans", &HPageViewItem::rcTrans)
                                   .Method("ItemHeightChanged", &HPageViewItem::ItemHeightChanged)
                                   .Method("SetHeight", &HPageViewItem::SetHeight));

}  // namespace vesko
