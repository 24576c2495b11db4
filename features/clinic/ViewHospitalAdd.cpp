/*
 * Sets up a screen that takes its bag, indexes its widgets and closes itself. The back key goes
 * through OnBtnBack, so both ways out pop the view alike.
 */
#include "features/clinic/ViewHospitalAdd.h"

#include "app/core/model/AppData.h"
#include "framework/ui/navigation/Navigation.h"
#include "platform/engine/Registry.h"

namespace vesko {

void ViewHospitalAdd::OnInit() {
    TakeBag();
    m_appData = &AppData::current();
    InitDicObject();
}

void ViewHospitalAdd::OnBtnBack() {
    if (Navigation* nav = Navigation::current()) nav->PopView(ViewComponent.Get(), true);
}

bool ViewHospitalAdd::OnBtnEscape() {
    OnBtnBack();
    // False, because OnBtnBack has already popped the view and nothing is left for the caller to
    // close.
    return false;
}

VESKO_COMPONENT(ViewHospitalAdd, .Base<HDicObject>()
                                     .Field("ViewComponent", &ViewHospitalAdd::ViewComponent)
                                     .Method("OnInit", &ViewHospitalAdd::OnInit)
                                     .Method("OnBtnEscape", &ViewHospitalAdd::OnBtnEscape)
                                     .Method("OnBtnBack", &ViewHospitalAdd::OnBtnBack));

}  // namespace vesko
