/*
 * Gives the navigation's stock calls a common refusal and a common way to show a template's popup.
 */
#include "framework/ui/navigation/StockCall.h"

#include <string>
#include <utility>

#include "framework/ui/navigation/HNavigation.h"
#include "framework/ui/screens/HPopup.h"
#include "framework/ui/screens/TemplateInstance.h"
#include "platform/engine/Log.h"
#include "platform/engine/templates/ResourceRefs.h"

namespace vesko::stock_call {

bool Refused(const char* a_szCall, const char* a_szWhy) {
    // Refused("X", "no template") logs "HNavigation.X: no template; nothing is shown".
    engine::Log::Warning(std::string("HNavigation.") + a_szCall + ": " + a_szWhy + "; nothing is shown");
    return false;
}

bool Push(HNavigation& a_nav, const engine::TemplateRef& a_template, HParams a_bag) {
    HPopup* popup = InstantiateTemplate<HPopup>(a_template, &a_nav.object());
    // Without a popup the && stops before PushPopup, so the navigation is left unchanged.
    return popup && a_nav.PushPopup(popup, std::move(a_bag), true);
}

}  // namespace vesko::stock_call
