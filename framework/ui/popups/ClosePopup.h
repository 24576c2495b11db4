#pragma once

namespace vesko {

class HPopup;
class HView;

// Closes a popup with the navigation's pop (wherever it stands in the popup stack), or destroys it when
// there is no navigation; nothing for a popup that is gone or already closing.
void ClosePopup(HPopup* a_popup);
// The same for a screen: popped from the navigation's current stack, or only destroyed without one.
void CloseView(HView* a_view);

}  // namespace vesko
