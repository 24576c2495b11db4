#pragma once

#include "framework/ui/screens/ScreenScript.h"

namespace vesko {

// The popup of the back key on the main screen, when the review prompt decides to ask: stay ("BtnClose"),
// write a bug report ("BtnV01"), rate the application in the store ("BtnV02", which stays open while the
// store page shows) or quit ("BtnV03"). Its texts are in its template; it is pushed without a bag.
class PopupQuit : public PublishedScript<PopupQuit, ScreenScript<HPopup>> {
public:
    void OnInit() override;
    void InitView() {}
    void UpdateView() {}
    void OnBtnClose();
    // Closes, then pushes the bug-report screen, so that its back key returns to the main screen.
    void OnBtnBugReport();
    // Records that the user went to the store (the application version and the time) before it opens the
    // store's page: the review prompt stays silent afterwards also when the user does not rate.
    void OnBtnReview();
    void OnBtnQuit();
    bool OnBtnEscape() override;
};

}  // namespace vesko
