#pragma once

#include "framework/ui/screens/ScreenScript.h"

namespace vesko {

// The precautions before (view type 0, also when none is given) or after (1) a vaccination, with the way to
// the pharmacy finder. The texts live in the template.
class ViewVaccinePrecaution : public PublishedScript<ViewVaccinePrecaution, ScreenScript<HView>> {
public:
    ViewVaccinePrecaution() = default;
    ViewVaccinePrecaution(const ViewVaccinePrecaution& a_other) : PublishedScript(a_other) {}

    void OnInit() override;
    bool OnBtnEscape() override {
        OnBtnBack();
        return false;
    }
    void OnBtnBack();
    void OnBtnPharmacy();
    // The pharmacy question's answer: 0 opens the finder.
    void OnPharmacyAnswer(int a_nAnswer);

    int m_nViewType = 0;

private:
    bool m_bClosed = false;
};

}  // namespace vesko
