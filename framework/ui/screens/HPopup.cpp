/*
 * Hands the popup stack's order to the canvases that HView collected and remembers it.
 */
#include "framework/ui/screens/HPopup.h"

#include "platform/engine/Registry.h"
#include "platform/engine/ui/Canvas.h"

namespace vesko {

void HPopup::SetPopupOrder(int a_nPopupOrder) {
    if (!canvases()) return;
    for (const auto& ref : *canvases()) {
        engine::Canvas* canvas = ref.Get();
        if (!canvas) continue;
        // Stored only once a live canvas takes the order; otherwise PopupOrder() keeps its former
        // value.
        m_nPopupOrder = a_nPopupOrder;
        canvas->SetSortingLayerName("Default");
        canvas->SetSortingOrder(a_nPopupOrder);
    }
}

VESKO_COMPONENT(HPopup, .Base<HView>().Method("SetPopupOrder", &HPopup::SetPopupOrder));

}  // namespace vesko
