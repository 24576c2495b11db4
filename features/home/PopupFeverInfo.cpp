/*
 * A plain information popup that keeps no state of its own: OnInit wires the OK button to
 * OnBtnClose, and the back key calls the same method.
 */
#include "features/home/PopupFeverInfo.h"

#include "app/core/model/AppData.h"
#include "framework/ui/popups/ClosePopup.h"
#include "framework/ui/popups/PopupScript.h"
#include "platform/engine/Registry.h"

namespace vesko {

void PopupFeverInfo::Awake() {
    PublishedScript::Awake();
    m_appData = &AppData::current();
}

void PopupFeverInfo::OnInit() {
    TakeBag();
    InitDicObject();
    popup_script::Wire(*this, "BtnOK", &PopupFeverInfo::OnBtnClose);
}

void PopupFeverInfo::OnBtnClose() { ClosePopup(ViewComponent.Get()); }

bool PopupFeverInfo::OnBtnEscape() {
    OnBtnClose();
    // The popup has already closed itself through OnBtnClose, so false leaves nothing more for the
    // caller to pop.
    return false;
}

VESKO_COMPONENT(PopupFeverInfo, .Base<HDicObject>()
                                    .Field("ViewComponent", &PopupFeverInfo::ViewComponent)
                                    .Method("OnInit", &PopupFeverInfo::OnInit)
                                    .Method("OnBtnClose", &PopupFeverInfo::OnBtnClose));

}  // namespace vesko
