#include "features/vaccine/ViewVaccineInoculationFeverQna.h"

#include "platform/engine/Registry.h"

namespace vesko {

VESKO_COMPONENT(ViewVaccineInoculationFeverQna,
                .Base<HDicObject>()
                    .Field("ViewComponent", &ViewVaccineInoculationFeverQna::ViewComponent)
                    .Method("OnInit", &ViewVaccineInoculationFeverQna::OnInit)
                    .Method("OnBtnEscape", &ViewVaccineInoculationFeverQna::OnBtnEscape)
                    .Method("OnBtnBack", &ViewVaccineInoculationFeverQna::OnBtnBack)
                    .Method("OnBtnInputMedicine", &ViewVaccineInoculationFeverQna::OnBtnInputMedicine));

}  // namespace vesko
