/*
 * Runs a plain screen from wake-up to destruction. Awake publishes the instance as the current one
 * and installs the back key; Start takes the view's parameters and wires the back button. Both
 * ways back end in OnBtnBack, which closes the view.
 */
#include "framework/ui/_ViewDefault.h"

#include "framework/ui/HView.h"
#include "framework/ui/PopupScript.h"
#include "framework/ui/ScreenScript.h"
#include "platform/engine/Registry.h"

namespace vesko {

void _ViewDefault::Awake() {
    HDicObject::Awake();
    s_current.Reset(this);
    screen_script::InstallBackKey(*this);
}

void _ViewDefault::Start() { OnInit(); }

void _ViewDefault::OnDestroy() {
    // A newer instance may have taken the slot since, so an instance empties it only while it
    // still holds it.
    if (s_current.Get() == this) s_current.Reset();
    HDicObject::OnDestroy();
}

void _ViewDefault::OnInit() {
    if (HView* view = ViewComponent.Get()) Params = view->Params;
    InitDicMarks();
    InitButtons();
    // Without the key the index keeps the value it already had.
    if (Params.ContainKey("PageIndex")) m_nPageIndex = Params.GetInt("PageIndex");
    popup_script::Wire(*this, "BtnBack", &_ViewDefault::OnBtnBack);
}

void _ViewDefault::OnBtnBack() { screen_script::CloseView(ViewComponent.Get()); }

bool _ViewDefault::OnBtnEscape() {
    OnBtnBack();
    return false;
}

VESKO_COMPONENT(_ViewDefault, .Base<HDicObject>()
                                  .Field("ViewComponent", &_ViewDefault::ViewComponent)
                                  .Method("OnInit", &_ViewDefault::OnInit)
                                  .Method("UpdateView", &_ViewDefault::UpdateView)
                                  .Method("OnBtnBack", &_ViewDefault::OnBtnBack)
                                  .Method("OnBtnEscape", &_ViewDefault::OnBtnEscape));

}  // namespace vesko
