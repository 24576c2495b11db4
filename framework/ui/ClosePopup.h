#pragma once

namespace vesko {

class HPopup;

// Closes a popup with the navigation's pop (wherever it stands in the popup stack), or destroys it when
// there is no navigation; nothing for a popup that is gone or already closing.
void ClosePopup(HPopup* a_popup);

}  // namespace vesko
