/*
 * Drives a plain screen from Awake, which publishes it as current and installs the back key,
 * through Start, which copies the container's bag and indexes the children, to OnDestroy, which
 * withdraws it.
 */
#include "framework/ui/ViewDefault.h"

#include "framework/ui/HView.h"
#include "framework/ui/ScreenScript.h"
#include "platform/engine/Registry.h"

namespace vesko {

void ViewDefault::Awake() {
    HDicObject::Awake();
    SetCurrent(true);
    screen_script::InstallBackKey(*this);
}

void ViewDefault::Start() { OnInit(); }

void ViewDefault::OnDestroy() {
    SetCurrent(false);
    HDicObject::OnDestroy();
}

// Withdraws only itself: if screen B woke before screen A was destroyed, A's end leaves B as the
// current one.
void ViewDefault::SetCurrent(bool a_bSet) {
    if (a_bSet)
        s_current.Reset(this);
    else if (s_current.Get() == this)
        s_current.Reset();
}

void ViewDefault::OnInit() {
    if (HView* view = ViewComponent.Get()) Params = view->Params;
    InitDicObject();
}

void ViewDefault::OnBtnBack() { screen_script::CloseView(ViewComponent.Get()); }

// Does not call the base version, so a top bar screen is not seen through ViewDefault::current().
void ViewDefaultTopbar::SetCurrent(bool a_bSet) {
    if (a_bSet)
        s_current.Reset(this);
    else if (s_current.Get() == this)
        s_current.Reset();
}

VESKO_COMPONENT(ViewDefault, .Base<HDicObject>()
                                 .Field("ViewComponent", &ViewDefault::ViewComponent)
                                 .Method("OnInit", &ViewDefault::OnInit)
                                 .Method("OnBtnBack", &ViewDefault::OnBtnBack)
                                 .Method("OnBtnEscape", &ViewDefault::OnBtnEscape));
VESKO_COMPONENT(ViewDefaultTopbar, .Base<ViewDefault>());

}  // namespace vesko
