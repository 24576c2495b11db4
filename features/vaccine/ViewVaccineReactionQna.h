#pragma once

#include "features/vaccine/VaccineQnaScreen.h"

namespace vesko {

// The follow-up page of a new systemic reaction entry: static questions and answers with two toggles whose
// states are remembered, and the way to the post-vaccination medicine entry, which replaces this page.
class ViewVaccineReactionQna : public PublishedScript<ViewVaccineReactionQna, VaccineQnaScreen> {
public:
    static constexpr const char* TOGGLE_Q1_KEY = "REACTION_QNA_TOGGLE_ON_Q1";
    static constexpr const char* TOGGLE_Q2_KEY = "REACTION_QNA_TOGGLE_ON_Q2";

    ViewVaccineReactionQna() = default;
    ViewVaccineReactionQna(const ViewVaccineReactionQna& a_other) : PublishedScript(a_other) {}

    void OnInit() override { OpenQna(TOGGLE_Q1_KEY, TOGGLE_Q2_KEY); }
    void OnBtnInputMedicine() override;
    void UpdateView() {}
};

}  // namespace vesko
