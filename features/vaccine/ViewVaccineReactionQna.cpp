/*
 * Adds the medicine button to the shared question page, whose remaining behaviour comes from the
 * base class.
 */
#include "features/vaccine/ViewVaccineReactionQna.h"

#include "platform/engine/Registry.h"

namespace vesko {

void ViewVaccineReactionQna::OnBtnInputMedicine() {
    // The medicine entry is opened first and this page closed after it, so the entry takes the
    // page's place.
    OpenMedicine();
    OnBtnBack();
}

VESKO_COMPONENT(ViewVaccineReactionQna,
                .Base<HDicObject>()
                    .Field("ViewComponent", &ViewVaccineReactionQna::ViewComponent)
                    .Method("OnInit", &ViewVaccineReactionQna::OnInit)
                    .Method("OnBtnEscape", &ViewVaccineReactionQna::OnBtnEscape)
                    .Method("OnBtnBack", &ViewVaccineReactionQna::OnBtnBack)
                    .Method("OnBtnInputMedicine", &ViewVaccineReactionQna::OnBtnInputMedicine));

}  // namespace vesko
