/*
 * Closes on the OK button or the back key and then runs the bag's "cb", both through OnBtnClose.
 */
#include "framework/ui/popups/PopupPermission.h"

#include "framework/core/dispatch/HRunnable.h"
#include "framework/ui/popups/ClosePopup.h"
#include "framework/ui/popups/PopupScript.h"
#include "framework/ui/screens/HPopup.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"

namespace vesko {

void PopupPermission::OnInit() {
    TakeBag();
    InitDicMarks();
    InitButtons();
    popup_script::Wire(*this, "BtnOK", &PopupPermission::OnBtnClose);
}

void PopupPermission::OnBtnClose() {
    if (m_bClosed) return;
    // Set before the close and the callback, so a call that comes back in from either returns at
    // once.
    m_bClosed = true;
    // The bag as pushed, also when the popup closes before its first frame.
    HParams bag = ViewComponent ? ViewComponent->Params : Params;
    // Closing may take this script away, so from here on the callback is read from the local bag,
    // not from a member.
    ClosePopup(ViewComponent.Get());
    if (const HRunnable::Func* cb = bag.TryGet<HRunnable::Func>("cb"); cb && *cb) (*cb)();
}

// False, as the popup has closed itself and the navigation must not pop another.
bool PopupPermission::OnBtnEscape() {
    OnBtnClose();
    return false;
}

VESKO_COMPONENT(PopupPermission, .Base<HDicObject>()
                                     .Field("ViewComponent", &PopupPermission::ViewComponent)
                                     .Method("OnInit", &PopupPermission::OnInit)
                                     .Method("OnBtnClose", &PopupPermission::OnBtnClose));

}  // namespace vesko
