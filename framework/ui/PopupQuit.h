#pragma once

#include "framework/core/HParams.h"
#include "framework/ui/HDicObject.h"
#include "platform/engine/Ref.h"

namespace vesko {

class HPopup;

// The popup of the back key on the main screen, when the review prompt decides to ask: stay ("BtnClose"),
// write a bug report ("BtnV01"), rate the application in the store ("BtnV02", which stays open while the
// store page shows) or quit ("BtnV03"). Its texts are in its template.
class PopupQuit : public HDicObject {
public:
    engine::Ref<HPopup> ViewComponent;
    // None: the popup is pushed without a bag.
    HParams Params;

    PopupQuit() = default;
    PopupQuit(const PopupQuit& a_other) : HDicObject(a_other), ViewComponent(a_other.ViewComponent) {}

    // The instance from its creation until it is destroyed.
    static PopupQuit* current() { return s_current.Get(); }

    void OnInit();
    void InitView() {}
    void UpdateView() {}
    void OnBtnClose();
    // Closes, then pushes the bug-report screen, so that its back key returns to the main screen.
    void OnBtnBugReport();
    // Records that the user went to the store (the application version and the time) before it opens the
    // store's page: the review prompt stays silent afterwards also when the user does not rate.
    void OnBtnReview();
    void OnBtnQuit();
    bool OnBtnEscape();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    static inline engine::Ref<PopupQuit> s_current;
};

}  // namespace vesko
