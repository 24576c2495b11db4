#pragma once

#include <gtest/gtest.h>

#include <string>

#include "framework/core/HParams.h"
#include "framework/ui/HPopup.h"
#include "platform/engine/templates/Templates.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Input.h"
#include "platform/engine/ui/Text.h"
#include "tests/framework/ui/NavigationFixture.h"
#include "tests/framework/ui/WidgetScene.h"

namespace vesko::test::ui {

// A navigation with a screen and the packaged stock popup templates, in Korean (so that "BTN_DONE" reads
// "완료"). Paths of the named children start below the popup's panel, "Canvas/Body/Layout/".
struct PopupWorld : NavWorld {
    static constexpr const char* kLayout = "Canvas/Body/Layout/";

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
    HPopup* Top() { return nav->GetCurPopup(); }
    template <class Script>
    Script* TopScript() {
        HPopup* top = Top();
        return top ? top->GetComponent<Script>() : nullptr;
    }
    // A fresh instance of the template pushed with the bag, as a stock call does, without its checks.
    HPopup* PushTemplate(const std::string& a_strTemplate, HParams a_bag) {
        Object* o = Templates::Instantiate(a_strTemplate, &nav->object());
        HPopup* popup = o ? o->GetComponent<HPopup>() : nullptr;
        if (!popup) ADD_FAILURE() << "no template " << a_strTemplate;
        return popup ? nav->PushPopup(popup, std::move(a_bag)) : nullptr;
    }
    // The child of the top popup's panel.
    Object* At(const std::string& a_strPath) {
        HPopup* top = Top();
        Object* o = top ? top->object().Find(kLayout + a_strPath) : nullptr;
        if (!o) ADD_FAILURE() << "no " << a_strPath;
        return o;
    }
    bool Shown(const std::string& a_strPath) {
        Object* o = At(a_strPath);
        return o && o->activeInHierarchy();
    }
    std::string TextAt(const std::string& a_strPath) {
        Object* o = At(a_strPath);
        Text* t = o ? o->GetComponentInChildren<Text>(true) : nullptr;
        return t ? t->text() : "<none>";
    }
    void Press(const std::string& a_strPath) {
        Object* o = At(a_strPath);
        Button* b = o ? o->GetComponent<Button>() : nullptr;
        if (!b) ADD_FAILURE() << "no button " << a_strPath;
        if (b) b->Press();
    }
    // The first frame of the popup, where it sets itself up, and the passes after it.
    void Open() {
        StepFrame();
        Settle();
    }
    void Back() {
        ui.Key(KeyCode::Escape);
        Settle();
    }
};

}  // namespace vesko::test::ui
