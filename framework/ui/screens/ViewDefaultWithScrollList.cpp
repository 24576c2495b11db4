/*
 * Starts a list screen and closes it on the back button. OnInit takes the bag and indexes the
 * children before it calls InitScrollList, so the list starts on a screen that is already set up.
 * The registration exposes the scroll field and UpdateView by name beside the usual handlers.
 */
#include "framework/ui/screens/ViewDefaultWithScrollList.h"

#include "framework/ui/popups/ClosePopup.h"
#include "platform/engine/Registry.h"

namespace vesko {

void ViewDefaultWithScrollList::OnInit() {
    TakeBag();
    InitDicObject();
    InitScrollList();
}

void ViewDefaultWithScrollList::OnBtnBack() { CloseView(ViewComponent.Get()); }

VESKO_COMPONENT(ViewDefaultWithScrollList,
                .Base<HDicObject>()
                    .Field("ViewComponent", &ViewDefaultWithScrollList::ViewComponent)
                    .Field("Scroll", &ViewDefaultWithScrollList::Scroll)
                    .Method("OnInit", &ViewDefaultWithScrollList::OnInit)
                    .Method("UpdateView", &ViewDefaultWithScrollList::UpdateView)
                    .Method("OnBtnBack", &ViewDefaultWithScrollList::OnBtnBack)
                    .Method("OnBtnEscape", &ViewDefaultWithScrollList::OnBtnEscape));
VESKO_COMPONENT(ViewDefaultWithScrollListTopbar, .Base<ViewDefaultWithScrollList>());

}  // namespace vesko
