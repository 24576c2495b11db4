/*
 * Runs a page with nothing to save, whose buttons either close it or open a web address. OnInit
 * does the base set-up before it looks up any button, then ties three buttons to two handlers.
 */
#include "features/vaccine/ViewVaccineLocalReactionSideEffect.h"

#include "framework/core/text/Config.h"
#include "framework/ui/navigation/Navigation.h"
#include "platform/engine/Registry.h"
#include "platform/engine/SystemOpener.h"
#include "platform/engine/ui/Button.h"

namespace vesko {

void ViewVaccineLocalReactionSideEffect::OnInit() {
    TakeBag();
    InitDicObject();
    ScrollAutoEnable();
    const engine::Ref<ViewVaccineLocalReactionSideEffect> self(this);
    // Ties a named button to a member function and skips a name that is not found. The function is
    // called through the Ref, so a late click on a closed page does nothing.
    const auto wire = [&](const char* a_szName, void (ViewVaccineLocalReactionSideEffect::*a_fn)()) {
        if (engine::Button* button = Buttons[a_szName])
            button->onClick().AddListener([self, a_fn] {
                if (ViewVaccineLocalReactionSideEffect* v = self.Get()) (v->*a_fn)();
            });
    };
    wire("BtnBack", &ViewVaccineLocalReactionSideEffect::OnBtnBack);
    // Done shares the Back handler because there is no input to keep or discard.
    wire("BtnDone", &ViewVaccineLocalReactionSideEffect::OnBtnBack);
    wire("BtnTextLink", &ViewVaccineLocalReactionSideEffect::OnBtnTextLink);
}

void ViewVaccineLocalReactionSideEffect::OnBtnBack() {
    Navigation* nav = Navigation::current();
    // The page passes its own view to be popped, and does nothing when either the navigation or
    // the view is gone.
    if (HView* view = ViewComponent.Get(); nav && view) nav->PopView(view);
}

void ViewVaccineLocalReactionSideEffect::OnBtnTextLink() { engine::OpenURL(Config::GetString("URL_KDCL")); }

VESKO_COMPONENT(ViewVaccineLocalReactionSideEffect,
                .Base<HDicObject>()
                    .Field("ViewComponent", &ViewVaccineLocalReactionSideEffect::ViewComponent)
                    .Method("OnInit", &ViewVaccineLocalReactionSideEffect::OnInit)
                    .Method("OnBtnEscape", &ViewVaccineLocalReactionSideEffect::OnBtnEscape)
                    .Method("OnBtnBack", &ViewVaccineLocalReactionSideEffect::OnBtnBack)
                    .Method("OnBtnTextLink", &ViewVaccineLocalReactionSideEffect::OnBtnTextLink));

}  // namespace vesko
