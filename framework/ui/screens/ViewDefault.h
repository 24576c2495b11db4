#pragma once

#include "framework/ui/screens/ScreenScript.h"

namespace vesko {

// The ready-made script of a screen that needs no logic of its own, beside the screen's container: on its
// first frame it takes the bag and indexes every named child; the back key lets the navigation pop the
// screen (or end the application on the last one), and a back button wired to OnBtnBack in the template
// pops it too.
class ViewDefault : public PublishedScript<ViewDefault, ScreenScript<HView>> {
public:
    void OnInit() override;
    void OnBtnBack();
    bool OnBtnEscape() override { return true; }
};

// The same screen whose template carries a top bar.
class ViewDefaultTopbar : public PublishedScript<ViewDefaultTopbar, ViewDefault> {};

}  // namespace vesko
