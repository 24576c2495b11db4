#pragma once

#include "features/vaccine/VaccineQnaScreen.h"

namespace vesko {

// The follow-up page after a post-vaccination temperature: static questions and answers with two toggles
// the parent's choice of is remembered, and the way to the post-vaccination medicine entry, which opens
// over this page.
class ViewVaccineInoculationFeverQna
    : public PublishedScript<ViewVaccineInoculationFeverQna, VaccineQnaScreen> {
public:
    static constexpr const char* TOGGLE_Q1_KEY = "INOCULATION_FEVER_TOGGLE_ON_Q1";
    static constexpr const char* TOGGLE_Q2_KEY = "INOCULATION_FEVER_TOGGLE_ON_Q2";

    ViewVaccineInoculationFeverQna() = default;
    ViewVaccineInoculationFeverQna(const ViewVaccineInoculationFeverQna& a_other)
        : PublishedScript(a_other) {}

    void OnInit() override;
    void OnBtnInputMedicine() override { OpenMedicine(); }
};

}  // namespace vesko
