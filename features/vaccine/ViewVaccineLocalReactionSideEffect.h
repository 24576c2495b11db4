#pragma once

#include "framework/ui/screens/ScreenScript.h"

namespace vesko {

// The information page after a new local reaction entry; its link opens the public adverse-reaction report
// page ("URL_KDCL") in the system browser and the page stays open.
class ViewVaccineLocalReactionSideEffect
    : public PublishedScript<ViewVaccineLocalReactionSideEffect, ScreenScript<HView>> {
public:
    ViewVaccineLocalReactionSideEffect() = default;
    ViewVaccineLocalReactionSideEffect(const ViewVaccineLocalReactionSideEffect& a_other)
        : PublishedScript(a_other) {}

    void OnInit() override;
    bool OnBtnEscape() override {
        OnBtnBack();
        return false;
    }
    void OnBtnBack();
    void OnBtnTextLink();
    void UpdateView() {}
};

}  // namespace vesko
