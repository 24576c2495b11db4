#pragma once

#include <gtest/gtest.h>

#include <string>

#include "framework/ui/screens/HPopup.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"
#include "tests/support/framework/NavigationFixture.h"

namespace vesko::test::ui {

// A navigation that reaches into its top popup: the script, the named children below the popup's panel
// ("Canvas/Body/Layout/"), their texts and buttons, the first frame and the back key. The worlds built on
// it name the templates they push.
struct TopPopupWorld : NavWorld {
    static constexpr const char* kLayout = "Canvas/Body/Layout/";

    HPopup* Top() { return nav->GetCurPopup(); }
    template <class Script>
    Script* TopScript() {
        HPopup* top = Top();
        return top ? top->GetComponent<Script>() : nullptr;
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
    Button* ButtonAt(const std::string& a_strPath) {
        Object* o = At(a_strPath);
        Button* b = o ? o->GetComponent<Button>() : nullptr;
        if (!b) ADD_FAILURE() << "no button " << a_strPath;
        return b;
    }
    void Press(const std::string& a_strPath) {
        if (Button* b = ButtonAt(a_strPath)) b->Press();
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
