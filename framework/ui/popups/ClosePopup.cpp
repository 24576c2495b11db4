/*
 * Closes a popup or a screen and ignores one that is null or already destroyed.
 */
#include "framework/ui/popups/ClosePopup.h"

#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/screens/HPopup.h"
#include "framework/ui/screens/HView.h"

namespace vesko {

void ClosePopup(HPopup* a_popup) {
    if (!a_popup || a_popup->IsDestroyed()) return;
    // The navigation keeps the popup in its stack, so it must do the removal; destroying directly
    // is left for when no navigation exists.
    if (Navigation* nav = Navigation::current())
        nav->PopPopup(a_popup, true);
    else
        a_popup->Destroy();
}

void CloseView(HView* a_view) {
    if (!a_view || a_view->IsDestroyed()) return;
    if (Navigation* nav = Navigation::current())
        nav->PopView(a_view, true);
    else
        a_view->Destroy();
}

}  // namespace vesko
