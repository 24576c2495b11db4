/*
 * Runs a popup without logic of its own: the first frame takes the bag and indexes the children,
 * and the button and the back key share one way to close.
 */
#include "framework/ui/popups/PopupDefault.h"

#include "framework/ui/popups/ClosePopup.h"
#include "platform/engine/Registry.h"

namespace vesko {

void PopupDefault::OnInit() {
    TakeBag();
    InitDicObject();
}

// ClosePopup ignores a null or destroyed container, so a late press does nothing.
void PopupDefault::OnBtnClose() { ClosePopup(ViewComponent.Get()); }

bool PopupDefault::OnBtnEscape() {
    OnBtnClose();
    return false;
}

VESKO_COMPONENT(PopupDefault, .Base<HDicObject>()
                                  .Field("ViewComponent", &PopupDefault::ViewComponent)
                                  .Method("OnInit", &PopupDefault::OnInit)
                                  .Method("OnBtnClose", &PopupDefault::OnBtnClose)
                                  .Method("OnBtnEscape", &PopupDefault::OnBtnEscape));

}  // namespace vesko
