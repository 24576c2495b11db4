#pragma once

#include <gtest/gtest.h>

#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/screens/HPopup.h"
#include "framework/ui/screens/TemplateInstance.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/RectTransform.h"
#include "tests/support/framework/WidgetScene.h"

namespace vesko::test::ui {

// The packaged navigation template, as the phone edition makes it, with nothing pushed yet; English unless
// told otherwise.
struct PackagedNavWorld : ScreenWorld {
    LanguageScope language;
    vesko::Navigation* nav = nullptr;
    explicit PackagedNavWorld(int a_nLanguage = 1) : language(a_nLanguage) {
        nav = vesko::InstantiateTemplate<vesko::Navigation>({"Navigation"}, nullptr);
        StepFrame();
    }
    vesko::HPopup* Top() { return nav ? nav->GetCurPopup() : nullptr; }
    // The popup's first frame, the passes after it and its lists' first builds.
    void Open() { StepFrames(6); }
    // Whether a tap at the object's centre lands on it (or on something below it).
    bool Reachable(const Object& a_object) {
        if (!a_object.activeInHierarchy()) return false;
        for (Object* hit = ui.TopmostAt(ui.ScreenCentreOf(a_object)); hit; hit = hit->parent())
            if (hit == &a_object) return true;
        return false;
    }
};

// The object's rectangle on the screen: left, bottom, right, top.
struct ScreenBox {
    float left, bottom, right, top;
    float width() const { return right - left; }
    float height() const { return top - bottom; }
};
inline ScreenBox ScreenBoxOf(const Object& a_object) {
    Canvas::ForceUpdateCanvases();
    Vec3 c[4];
    RectTransform::Of(a_object)->GetWorldCorners(c);
    return {c[0].x, c[0].y, c[2].x, c[2].y};
}

}  // namespace vesko::test::ui
