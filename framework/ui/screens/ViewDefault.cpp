/*
 * Gives a plain screen its start-up and its back button. OnInit takes the bag and then indexes the
 * named children, OnBtnBack closes the container, and the registrations expose these methods and
 * the container field by name.
 */
#include "framework/ui/screens/ViewDefault.h"

#include "framework/ui/popups/ClosePopup.h"
#include "platform/engine/Registry.h"

namespace vesko {

void ViewDefault::OnInit() {
    TakeBag();
    InitDicObject();
}

void ViewDefault::OnBtnBack() { CloseView(ViewComponent.Get()); }

VESKO_COMPONENT(ViewDefault, .Base<HDicObject>()
                                 .Field("ViewComponent", &ViewDefault::ViewComponent)
                                 .Method("OnInit", &ViewDefault::OnInit)
                                 .Method("OnBtnBack", &ViewDefault::OnBtnBack)
                                 .Method("OnBtnEscape", &ViewDefault::OnBtnEscape));
VESKO_COMPONENT(ViewDefaultTopbar, .Base<ViewDefault>());

}  // namespace vesko
