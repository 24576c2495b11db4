#pragma once

#include <functional>
#include <string>

#include "framework/ui/screens/HPopup.h"
#include "framework/ui/screens/HView.h"
#include "platform/engine/ui/NativeKeyboardField.h"
#include "tests/support/framework/ScreenFixture.h"

namespace vesko::test::ui {

// A screen template built in code: a root with the container, one canvas scaling the design to the screen
// (its match starting at 0.25) and a root view "Body" filling it. It stays inactive until Open, so that
// children and settings can be added first, as a template has them all before its container wakes.
struct ViewScene {
    explicit ViewScene(bool a_bPopup = false, const std::string& a_strName = "View") {
        root = Object::Create(a_strName);
        root->SetActive(false);
        canvas = MakeCanvas("Canvas", 0, false, root);
        scaler = AddDesignScaler(*canvas, 0.25f);
        body = MakeStretched(&canvas->object(), "Body");
        if (a_bPopup)
            view = popup = root->AddComponent<vesko::HPopup>();
        else
            view = root->AddComponent<vesko::HView>();
    }
    void Open() { root->SetActive(true); }

    // A native-keyboard field centred at that height above the bottom of the screen, 600 x 100.
    NativeKeyboardField* AddField(const std::string& a_strName, float a_fCentreY) {
        RectTransform* rt =
            MakeRect(&body->object(), a_strName, {.5f, 0}, {.5f, 0}, {.5f, .5f}, {0, a_fCentreY}, {600, 100});
        auto* image = rt->object().AddComponent<Image>();
        auto* field = rt->object().AddComponent<NativeKeyboardField>();
        field->SetTargetGraphic(image);
        return field;
    }

    Object* root = nullptr;
    Canvas* canvas = nullptr;
    CanvasScaler* scaler = nullptr;
    RectTransform* body = nullptr;
    vesko::HView* view = nullptr;
    vesko::HPopup* popup = nullptr;
};

}  // namespace vesko::test::ui
