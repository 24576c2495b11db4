#include "features/fever/ViewMeasureTip.h"

#include "framework/ui/popups/ClosePopup.h"
#include "framework/ui/popups/PopupScript.h"
#include "framework/ui/screens/HView.h"
#include "platform/engine/Registry.h"

namespace vesko {

void ViewMeasureTip::OnInit() {
    TakeBag();
    InitDicObject();
    popup_script::Wire(*this, "BtnBack", &ViewMeasureTip::OnBtnBack);
    // Short tips on a tall screen need no scrolling; the frozen layout keeps long ones cheap to scroll.
    ScrollAutoEnable();
    ScrollLayoutOptimize();
}

void ViewMeasureTip::OnBtnBack() { CloseView(ViewComponent.Get()); }

VESKO_COMPONENT(ViewMeasureTip, .Base<HDicObject>()
                                    .Field("ViewComponent", &ViewMeasureTip::ViewComponent)
                                    .Method("OnInit", &ViewMeasureTip::OnInit)
                                    .Method("OnBtnEscape", &ViewMeasureTip::OnBtnEscape)
                                    .Method("OnBtnBack", &ViewMeasureTip::OnBtnBack));

}  // namespace vesko
