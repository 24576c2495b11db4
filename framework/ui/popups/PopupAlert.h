#pragma once

#include "framework/ui/popups/AlertScript.h"

namespace vesko {

// The application's message box, on an alert template beside its popup container: a title, a message, and
// either a row of OK and Cancel or a stack of up to five labelled buttons, optionally a close button. It
// answers once, through the callback in its bag, and then closes itself. The back key answers Close unless
// the bag says "PreventClose".
class PopupAlert : public AlertScript<PopupAlert> {
public:
    static constexpr bool kSecondAlert = false;

    bool m_bPreventClose = false;

    PopupAlert() = default;
    PopupAlert(const PopupAlert& a_other) : AlertScript(a_other) {}

    // The back-key handler; false, so the navigation pops nothing by itself.
    bool OnBtnEscape() override;

private:
    void OnBagTaken() override;
};

}  // namespace vesko
