/*
 * Sets up a list popup in one pass, the bag first, then the buttons, then the list, and sends the
 * close button and the back key through the same close call.
 */
#include "framework/ui/popups/PopupDefaultWithScrollList.h"

#include "framework/ui/popups/ClosePopup.h"
#include "platform/engine/Registry.h"

namespace vesko {

void PopupDefaultWithScrollList::OnInit() {
    TakeBag();
    InitButtons();
    InitScrollList();
}

void PopupDefaultWithScrollList::OnBtnClose() { ClosePopup(ViewComponent.Get()); }

// False keeps the navigation from popping: the popup has already closed itself here.
bool PopupDefaultWithScrollList::OnBtnEscape() {
    OnBtnClose();
    return false;
}

VESKO_COMPONENT(PopupDefaultWithScrollList,
                .Base<HDicObject>()
                    .Field("ViewComponent", &PopupDefaultWithScrollList::ViewComponent)
                    .Field("Scroll", &PopupDefaultWithScrollList::Scroll)
                    .Method("OnInit", &PopupDefaultWithScrollList::OnInit)
                    .Method("UpdateView", &PopupDefaultWithScrollList::UpdateView)
                    .Method("OnBtnClose", &PopupDefaultWithScrollList::OnBtnClose)
                    .Method("OnBtnEscape", &PopupDefaultWithScrollList::OnBtnEscape));

}  // namespace vesko
