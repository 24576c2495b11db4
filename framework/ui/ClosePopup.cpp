/*
 * Routes a popup's closing through the current navigation, or destroys it directly without one;
 * null and destroyed popups are ignored.
 */
#include "framework/ui/ClosePopup.h"

#include "framework/ui/HPopup.h"
#include "framework/ui/Navigation.h"

namespace vesko {

void ClosePopup(HPopup* a_popup) {
    if (!a_popup || a_popup->IsDestroyed()) return;
    if (Navigation* nav = Navigation::current())
        nav->PopPopup(a_popup, true);
    else
        a_popup->Destroy();
}

}  // namespace vesko
