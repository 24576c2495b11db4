#pragma once

#include "framework/ui/screens/ScreenScript.h"

namespace vesko {

// The explanation shown at the first launch before the runtime permissions are asked for: its OK button and
// the back key close it and then call the bag's "cb", which goes on with the requests.
class PopupPermission : public PublishedScript<PopupPermission, ScreenScript<HPopup>> {
public:
    PopupPermission() = default;
    // A copy has not closed.
    PopupPermission(const PopupPermission& a_other) : PublishedScript(a_other) {}

    void OnInit() override;
    void InitView() {}
    void UpdateView() {}
    // First the popup leaves the popup stack, then "cb" runs (once).
    void OnBtnClose();
    bool OnBtnEscape() override;

private:
    bool m_bClosed = false;
};

}  // namespace vesko
