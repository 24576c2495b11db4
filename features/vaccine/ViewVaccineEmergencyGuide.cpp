/*
 * Shows a guide page with a fever temperature in the user's unit and closes it from either of two
 * buttons. The widget lookup has to be prepared before buttons and texts are asked for by name,
 * and m_bClosed makes the closing happen once.
 */
#include "features/vaccine/ViewVaccineEmergencyGuide.h"

#include "app/core/model/AppData.h"
#include "app/device/push/FirebaseManager.h"
#include "features/fever/ViewInputTempText.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/Navigation.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"

namespace vesko {

void ViewVaccineEmergencyGuide::OnInit() {
    TakeBag();
    InitDicObject();
    const engine::Ref<ViewVaccineEmergencyGuide> self(this);
    // Back and Done do the same, as there is nothing to save here.
    for (const char* name : {"BtnBack", "BtnDone"})
        if (engine::Button* button = Buttons[name])
            button->onClick().AddListener([self] {
                if (ViewVaccineEmergencyGuide* v = self.Get()) v->OnBtnBack();
            });
    // The guide names its fever in the user's unit.
    if (engine::Text* text = Texts["TextHighFever"])
        text->SetText(ViewInputTempText::WithTemperatures(Language::GetString("vaccine_guide_high_fever"),
                                                          AppData::current().option.UnitTemp(), 39.0f));
    // Logged once per OnInit, also when widgets are missing.
    FirebaseManager::LogEvent("V_Emergency");
}

void ViewVaccineEmergencyGuide::OnBtnBack() {
    // Set before the pop, so a second tap while the page is closing cannot pop another view.
    if (m_bClosed) return;
    m_bClosed = true;
    if (Navigation* nav = Navigation::current()) nav->PopView(ViewComponent.Get());
}

// The strings are the names the members are registered under, separate from the C++ names, so
// renaming a method does not change them.
VESKO_COMPONENT(ViewVaccineEmergencyGuide,
                .Base<HDicObject>()
                    .Field("ViewComponent", &ViewVaccineEmergencyGuide::ViewComponent)
                    .Method("OnInit", &ViewVaccineEmergencyGuide::OnInit)
                    .Method("OnBtnEscape", &ViewVaccineEmergencyGuide::OnBtnEscape)
                    .Method("OnBtnBack", &ViewVaccineEmergencyGuide::OnBtnBack));

}  // namespace vesko
