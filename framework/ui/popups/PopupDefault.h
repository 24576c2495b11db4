#pragma once

#include "framework/ui/screens/ScreenScript.h"

namespace vesko {

// The ready-made script of a popup that needs no logic of its own, beside the popup's container: on its
// first frame it takes the bag and indexes every named child; the back key and a close button wired to
// OnBtnClose in the template close it wherever it stands in the popup stack.
class PopupDefault : public PublishedScript<PopupDefault, ScreenScript<HPopup>> {
public:
    void OnInit() override;
    void OnBtnClose();
    // False: the popup has closed itself, the navigation pops nothing more.
    bool OnBtnEscape() override;
};

}  // namespace vesko
