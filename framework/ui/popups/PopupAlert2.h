#pragma once

#include "framework/ui/popups/AlertScript.h"

namespace vesko {

// The second alert: the keys and answers of PopupAlert, plus the message's line spacing, an icon chosen by
// index from the sprite selector of "ImgIcon", label colours for the stacked buttons and a separator line
// shown with the OK/Cancel row. The back key always answers Close.
class PopupAlert2 : public AlertScript<PopupAlert2> {
public:
    static constexpr bool kSecondAlert = true;

    PopupAlert2() = default;
    PopupAlert2(const PopupAlert2& a_other) : AlertScript(a_other) {}

    bool OnBtnEscape() override;
};

}  // namespace vesko
