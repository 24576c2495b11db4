/*
 * Runs a popup that closes once and then tells its opener. The button and the back key share
 * OnBtnOK, which takes the callback from the bag, pops the popup and calls back, in that order.
 */
#include "features/clinic/PopupHospitalInfo.h"

#include "app/core/model/AppData.h"
#include "framework/core/dispatch/HRunnable.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/popups/PopupBag.h"
#include "framework/ui/popups/PopupScript.h"
#include "platform/engine/Registry.h"

namespace vesko {

void PopupHospitalInfo::OnInit() {
    TakeBag();
    m_appData = &AppData::current();
    InitDicMarks();
    InitButtons();
    popup_script::Wire(*this, "BtnOK", &PopupHospitalInfo::OnBtnOK);
}

void PopupHospitalInfo::OnBtnOK() {
    // A second tap, or the back key after the button, would otherwise pop again and run the
    // callback twice.
    if (m_bClosed) return;
    m_bClosed = true;
    // The back key can come before the first frame has taken the bag.
    if (HPopup* popup = ViewComponent.Get()) Params = popup->Params;
    // A local copy, because popping can take this object and its bag away; after the pop only
    // locals are used.
    HRunnable::Func cb;
    if (const auto* stored = popup_bag::Read<HRunnable::Func>(Params, "cb", "PopupHospitalInfo"))
        cb = *stored;
    if (Navigation* nav = Navigation::current()) nav->PopPopup(ViewComponent.Get(), true);
    if (cb) cb();
}

bool PopupHospitalInfo::OnBtnEscape() {
    OnBtnOK();
    // False, since OnBtnOK has already done the closing.
    return false;
}

VESKO_COMPONENT(PopupHospitalInfo, .Base<HDicObject>()
                                       .Field("ViewComponent", &PopupHospitalInfo::ViewComponent)
                                       .Method("OnInit", &PopupHospitalInfo::OnInit)
                                       .Method("OnBtnEscape", &PopupHospitalInfo::OnBtnEscape)
                                       .Method("OnBtnOK", &PopupHospitalInfo::OnBtnOK)
                                       .Method("InitView", &PopupHospitalInfo::InitView)
                                       .Method("UpdateView", &PopupHospitalInfo::UpdateView));

}  // namespace vesko
