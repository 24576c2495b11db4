/*
 * Prepares a screen with no data loading of its own: it takes the bag, indexes the widgets and
 * waits to be closed. OnBtnEscape leads to OnBtnBack, which pops the view.
 */
#include "features/clinic/ViewHospitalShare.h"

#include "app/core/model/AppData.h"
#include "framework/ui/navigation/Navigation.h"
#include "platform/engine/Registry.h"

namespace vesko {

void ViewHospitalShare::OnInit() {
    TakeBag();
    m_appData = &AppData::current();
    InitDicObject();
}

void ViewHospitalShare::OnBtnBack() {
    if (Navigation* nav = Navigation::current()) nav->PopView(ViewComponent.Get(), true);
}

bool ViewHospitalShare::OnBtnEscape() {
    OnBtnBack();
    // The pop is already done in OnBtnBack, so the key must not close anything further.
    return false;
}

VESKO_COMPONENT(ViewHospitalShare, .Base<HDicObject>()
                                       .Field("ViewComponent", &ViewHospitalShare::ViewComponent)
                                       .Method("OnInit", &ViewHospitalShare::OnInit)
                                       .Method("OnBtnEscape", &ViewHospitalShare::OnBtnEscape)
                                       .Method("OnBtnBack", &ViewHospitalShare::OnBtnBack));

}  // namespace vesko
