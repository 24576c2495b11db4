#include "features/vaccine/ViewVaccineInoculationFeverQna.h"

#include <string>

#include "app/core/DataManager.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/widgets/ToggleButton.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/Button.h"

namespace vesko {

void ViewVaccineInoculationFeverQna::OnInit() {
    TakeBag();
    InitDicObject();
    InitToggleButtons();
    ScrollAutoEnable();
    const engine::Ref<ViewVaccineInoculationFeverQna> self(this);
    if (engine::Button* back = Buttons["BtnBack"])
        back->onClick().AddListener([self] {
            if (ViewVaccineInoculationFeverQna* v = self.Get()) v->OnBtnBack();
        });
    if (engine::Button* medicine = Buttons["BtnInputMedicine"])
        medicine->onClick().AddListener([self] {
            if (ViewVaccineInoculationFeverQna* v = self.Get()) v->OnBtnInputMedicine();
        });
    BindToggle("ToggleButtonQ1", TOGGLE_Q1_KEY);
    BindToggle("ToggleButtonQ2", TOGGLE_Q2_KEY);
}

void ViewVaccineInoculationFeverQna::BindToggle(const char* a_szToggle, const char* a_szKey) {
    ToggleButton* toggle = ToggleButtons[a_szToggle];
    if (!toggle) return;
    const std::string key = a_szKey;
    toggle->OnToggleChanged.AddListener(
        [key](bool a_bOn, ToggleButton*) { DataManager::SetBool(key, a_bOn); });
    toggle->SetButtonOn(DataManager::GetBool(key, false));
}

void ViewVaccineInoculationFeverQna::OnBtnBack() {
    Navigation* nav = Navigation::current();
    if (HView* view = ViewComponent.Get(); nav && view) nav->PopView(view);
}

void ViewVaccineInoculationFeverQna::OnBtnInputMedicine() {
    if (Navigation* nav = Navigation::current()) nav->PushView("ViewVaccineInputMedicine");
}

VESKO_COMPONENT(ViewVaccineInoculationFeverQna,
                .Base<HDicObject>()
                    .Field("ViewComponent", &ViewVaccineInoculationFeverQna::ViewComponent)
                    .Method("OnInit", &ViewVaccineInoculationFeverQna::OnInit)
                    .Method("OnBtnEscape", &ViewVaccineInoculationFeverQna::OnBtnEscape)
                    .Method("OnBtnBack", &ViewVaccineInoculationFeverQna::OnBtnBack)
                    .Method("OnBtnInputMedicine", &ViewVaccineInoculationFeverQna::OnBtnInputMedicine));

}  // namespace vesko
