/*
 * Prepares a plain screen from its bag and routes the back button and the back key through the
 * same close.
 */
#include "framework/ui/screens/_ViewDefault.h"

#include "framework/ui/popups/ClosePopup.h"
#include "framework/ui/popups/PopupScript.h"
#include "platform/engine/Registry.h"

namespace vesko {

void _ViewDefault::OnInit() {
    // The bag is taken first, since the page index is read from Params below.
    TakeBag();
    InitDicMarks();
    InitButtons();
    if (Params.ContainKey("PageIndex")) m_nPageIndex = Params.GetInt("PageIndex");
    popup_script::Wire(*this, "BtnBack", &_ViewDefault::OnBtnBack);
}

void _ViewDefault::OnBtnBack() { CloseView(ViewComponent.Get()); }

bool _ViewDefault::OnBtnEscape() {
    OnBtnBack();
    // False tells the caller that the key is dealt with: the screen has just closed itself.
    return false;
}

VESKO_COMPONENT(_ViewDefault, .Base<HDicObject>()
                                  .Field("ViewComponent", &_ViewDefault::ViewComponent)
                                  .Method("OnInit", &_ViewDefault::OnInit)
                                  .Method("UpdateView", &_ViewDefault::UpdateView)
                                  .Method("OnBtnBack", &_ViewDefault::OnBtnBack)
                                  .Method("OnBtnEscape", &_ViewDefault::OnBtnEscape));

}  // namespace vesko
