/*
 * Gives the second alert a back key that answers Close, and registers the script's members by
 * name.
 */
#include "framework/ui/popups/PopupAlert2.h"

#include "platform/engine/Registry.h"

namespace vesko {

bool PopupAlert2::OnBtnEscape() {
    // Ends in the same Answer as the buttons, so the callback hears of the back key as code 2,
    // Close.
    OnBtnClose();
    return false;
}

VESKO_COMPONENT(PopupAlert2, .Base<HDicObject>()
                                 .Field("ViewComponent", &PopupAlert2::ViewComponent)
                                 .Method("OnInit", &PopupAlert2::OnInit)
                                 .Method("OnBtnOK", &PopupAlert2::OnBtnOK)
                                 .Method("OnBtnCancel", &PopupAlert2::OnBtnCancel)
                                 .Method("OnBtnClose", &PopupAlert2::OnBtnClose)
                                 .Method("OnBtnVertical", &PopupAlert2::OnBtnVertical)
                                 .Method("OnBtnEscape", &PopupAlert2::OnBtnEscape));

}  // namespace vesko
