/*
 * Keeps one popup script reachable through current() from Awake until OnDestroy. Awake hooks the
 * back key before the first frame, while the bag and the children wait for OnInit in Start.
 */
#include "framework/ui/PopupDefault.h"

#include "framework/ui/ClosePopup.h"
#include "framework/ui/HPopup.h"
#include "framework/ui/ScreenScript.h"
#include "platform/engine/Registry.h"

namespace vesko {

void PopupDefault::Awake() {
    HDicObject::Awake();
    s_current.Reset(this);
    screen_script::InstallBackKey(*this);
}

void PopupDefault::Start() { OnInit(); }

void PopupDefault::OnDestroy() {
    // Another instance may have taken the slot since this one's Awake; only the script still in it
    // may empty it.
    if (s_current.Get() == this) s_current.Reset();
    HDicObject::OnDestroy();
}

void PopupDefault::OnInit() {
    if (HPopup* popup = ViewComponent.Get()) Params = popup->Params;
    InitDicObject();
}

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
