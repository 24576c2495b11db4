#pragma once

#include <gtest/gtest.h>

#include <string>

#include "framework/core/data/HParams.h"
#include "framework/ui/screens/HPopup.h"
#include "platform/engine/templates/Templates.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Input.h"
#include "platform/engine/ui/Text.h"
#include "tests/support/framework/TopPopupWorld.h"
#include "tests/support/framework/WidgetScene.h"

namespace vesko::test::ui {

// A navigation with a screen and the packaged stock popup templates, in Korean (so that "BTN_DONE" reads
// "완료").
struct PopupWorld : TopPopupWorld {
    LanguageScope language{0};
    PopupWorld() {
        nav->_PopupAlert.path = "Popup/PopupAlert";
        nav->_PopupInputText.path = "Popup/PopupInputText";
        nav->_PopupInputText2.path = "Popup/PopupInputText2";
        nav->_PopupSimplePicker.path = "Popup/PopupSimplePicker";
        nav->_PopupSimplePicker2.path = "Popup/PopupSimplePicker2";
        nav->_PopupSimplePickerH.path = "Popup/PopupSimplePickerH";
        nav->_PopupSelect.path = "Popup/PopupSelect";
        nav->PushView(View("Main"));
        Settle();
    }
    // A fresh instance of the template pushed with the bag, as a stock call does, without its checks.
    HPopup* PushTemplate(const std::string& a_strTemplate, HParams a_bag) {
        Object* o = Templates::Instantiate(a_strTemplate, &nav->object());
        HPopup* popup = o ? o->GetComponent<HPopup>() : nullptr;
        if (!popup) ADD_FAILURE() << "no template " << a_strTemplate;
        return popup ? nav->PushPopup(popup, std::move(a_bag)) : nullptr;
    }
};

}  // namespace vesko::test::ui
