/*
 * Sets up a question page whose two toggles are stored as settings, and handles its navigation.
 * The caller passes the two setting keys to OpenQna, which looks up the widgets before binding
 * them; a widget that is missing is left out.
 */
#include "features/vaccine/VaccineQnaScreen.h"

#include <string>

#include "app/core/settings/DataManager.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/widgets/ToggleButton.h"
#include "platform/engine/ui/Button.h"

namespace vesko {

void VaccineQnaScreen::OpenQna(const char* a_szQ1Key, const char* a_szQ2Key) {
    TakeBag();
    InitDicObject();
    InitToggleButtons();
    ScrollAutoEnable();
    const engine::Ref<VaccineQnaScreen> self(this);
    if (engine::Button* back = Buttons["BtnBack"])
        back->onClick().AddListener([self] {
            if (VaccineQnaScreen* v = self.Get()) v->OnBtnBack();
        });
    if (engine::Button* medicine = Buttons["BtnInputMedicine"])
        medicine->onClick().AddListener([self] {
            if (VaccineQnaScreen* v = self.Get()) v->OnBtnInputMedicine();
        });
    BindToggle("ToggleButtonQ1", a_szQ1Key);
    BindToggle("ToggleButtonQ2", a_szQ2Key);
}

void VaccineQnaScreen::BindToggle(const char* a_szToggle, const char* a_szKey) {
    ToggleButton* toggle = ToggleButtons[a_szToggle];
    if (!toggle) return;
    // The listener outlives this call, so it owns a copy of the key instead of the pointer.
    const std::string key = a_szKey;
    toggle->OnToggleChanged.AddListener(
        [key](bool a_bOn, ToggleButton*) { DataManager::SetBool(key, a_bOn); });
    // A key never stored shows as off. Each later change is written at once, so there is no
    // separate save step.
    toggle->SetButtonOn(DataManager::GetBool(key, false));
}

void VaccineQnaScreen::OnBtnBack() {
    Navigation* nav = Navigation::current();
    // Popping needs both the navigation and a view that still exists; otherwise nothing happens.
    if (HView* view = ViewComponent.Get(); nav && view) nav->PopView(view);
}

void VaccineQnaScreen::OpenMedicine() {
    if (Navigation* nav = Navigation::current()) nav->PushView("ViewVaccineInputMedicine");
}

}  // namespace vesko
