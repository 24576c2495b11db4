#include "features/vaccine/ViewVaccineReactionQna.h"

#include <string>

#include "app/core/DataManager.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/widgets/ToggleButton.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/Button.h"

namespace vesko {

void ViewVaccineReactionQna::OnInit() {
    TakeBag();
    InitDicObject();
    InitToggleButtons();
    ScrollAutoEnable();
    const engine::Ref<ViewVaccineReactionQna> self(this);
    if (engine::Button* back = Buttons["BtnBack"])
        back->onClick().AddListener([self] {
            if (ViewVaccineReactionQna* v = self.Get()) v->OnBtnBack();
        });
    if (engine::Button* medicine = Buttons["BtnInputMedicine"])
        medicine->onClick().AddListener([self] {
            if (ViewVaccineReactionQna* v = self.Get()) v->OnBtnInputMedicine();
        });
    BindToggle("ToggleButtonQ1", TOGGLE_Q1_KEY);
    BindToggle("ToggleButtonQ2", TOGGLE_Q2_KEY);
}

void ViewVaccineReactionQna::BindToggle(const char* a_szToggle, const char* a_szKey) {
    ToggleButton* toggle = ToggleButtons[a_szToggle];
    if (!toggle) return;
    const std::string key = a_szKey;
    toggle->OnToggleChanged.AddListener(
        [key](bool a_bOn, ToggleButton*) { DataManager::SetBool(key, a_bOn); });
    toggle->SetButtonOn(DataManager::GetBool(key, false));
}

void ViewVaccineReactionQna::OnBtnBack() {
    Navigation* nav = Navigation::current();
    if (HView* view = ViewComponent.Get(); nav && view) nav->PopView(view);
}

void ViewVaccineReactionQna::OnBtnInputMedicine() {
    if (Navigation* nav = Navigation::current()) nav->PushView("ViewVaccineInputMedicine");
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
