#pragma once

#include "framework/ui/screens/ScreenScript.h"

namespace vesko {

// A static page of measuring tips; its content is all in its template. No bag.
class ViewMeasureTip : public PublishedScript<ViewMeasureTip, ScreenScript<HView>> {
public:
    ViewMeasureTip() = default;
    ViewMeasureTip(const ViewMeasureTip& a_other) : PublishedScript(a_other) {}

    void OnInit() override;
    // The view stack's default close.
    bool OnBtnEscape() override { return true; }
    void OnBtnBack();
};

}  // namespace vesko
