/*
 * Opens the question page with its two remembered toggles and then writes the fever limit into one
 * answer, in the unit the user has chosen.
 */
#include "features/vaccine/ViewVaccineInoculationFeverQna.h"

#include "app/core/model/AppData.h"
#include "features/fever/ViewInputTempText.h"
#include "framework/core/text/Language.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/Text.h"

namespace vesko {

// The two keys are handed over first, then the label is filled. A template without that label
// still opens; only the temperature text is skipped.
void ViewVaccineInoculationFeverQna::OnInit() {
    OpenQna(TOGGLE_Q1_KEY, TOGGLE_Q2_KEY);
    // The answer names its fever in the user's unit.
    if (engine::Text* text = Texts["TextFeverTwoDays"])
        text->SetText(ViewInputTempText::WithTemperatures(Language::GetString("vaccine_qna_fever_two_days"),
                                                          AppData::current().option.UnitTemp(), 38.5f));
}

// Registered names are plain text and do not follow a rename in C++.
VESKO_COMPONENT(ViewVaccineInoculationFeverQna,
                .Base<HDicObject>()
                    .Field("ViewComponent", &ViewVaccineInoculationFeverQna::ViewComponent)
                    .Method("OnInit", &ViewVaccineInoculationFeverQna::OnInit)
                    .Method("OnBtnEscape", &ViewVaccineInoculationFeverQna::OnBtnEscape)
                    .Method("OnBtnBack", &ViewVaccineInoculationFeverQna::OnBtnBack)
                    .Method("OnBtnInputMedicine", &ViewVaccineInoculationFeverQna::OnBtnInputMedicine));

}  // namespace vesko
