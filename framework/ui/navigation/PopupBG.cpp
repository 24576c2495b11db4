/*
 * Announces its own appearing and disappearing through OnPopupVisible, each time with the order it
 * is drawn at, so listeners can place themselves relative to it. The latest instance to awake is
 * the current one and outlives scene changes.
 */
#include "framework/ui/navigation/PopupBG.h"

#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/Canvas.h"

namespace vesko {

void PopupBG::Awake() {
    HPopup::Awake();
    s_current.Reset(this);
    engine::Object::DontDestroyOnLoad(&object());
}

// Looks the canvas up once and keeps it; without one, the popup's own order is reported.
int32_t PopupBG::ReportedOrder() {
    if (!canvas) canvas.Reset(object().GetComponentInChildren<engine::Canvas>(true));
    const engine::Canvas* c = canvas.Get();
    return c ? c->sortingOrder() : PopupOrder();
}

void PopupBG::OnEnable() {
    HPopup::OnEnable();
    OnPopupVisible.Invoke(true, ReportedOrder());
}

void PopupBG::OnDisable() {
    HPopup::OnDisable();
    OnPopupVisible.Invoke(false, ReportedOrder());
}

void PopupBG::OnDestroy() {
    if (s_current.Get() == this) s_current.Reset();
    HPopup::OnDestroy();
}

VESKO_COMPONENT(
    PopupBG,
    .Base<HPopup>().Field("canvas", &PopupBG::canvas).Field("OnPopupVisible", &PopupBG::OnPopupVisible));

}  // namespace vesko
