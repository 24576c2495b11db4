#pragma once

#include "framework/ui/screens/ScreenScript.h"

namespace vesko {

// What to do in an emergency after a vaccination; the texts live in the template.
class ViewVaccineEmergencyGuide : public PublishedScript<ViewVaccineEmergencyGuide, ScreenScript<HView>> {
public:
    ViewVaccineEmergencyGuide() = default;
    ViewVaccineEmergencyGuide(const ViewVaccineEmergencyGuide& a_other) : PublishedScript(a_other) {}

    void OnInit() override;
    bool OnBtnEscape() override {
        OnBtnBack();
        return false;
    }
    void OnBtnBack();

private:
    bool m_bClosed = false;
};

}  // namespace vesko
