/*
 * Builds a scroll view ready to drive: a stretched view with an Image, a content rect of the given
 * size below it, and a scroll component of the chosen class that receives the content before its
 * axes are switched on or off.
 */
#pragma once

#include "framework/ui/lists/ScrollRectFaster.h"
#include "tests/support/framework/ScreenFixture.h"

namespace vesko::test::ui {

// A full-screen scroll view whose content hangs from the view's upper-left corner.
template <class Scroll = ScrollRectFaster>
struct ScrollScene {
    explicit ScrollScene(Vec2 a_contentSize, bool a_bHorizontal = true, bool a_bVertical = true,
                         Object* a_parent = nullptr) {
        if (!a_parent) a_parent = &MakeCanvas("Canvas")->object();
        view = MakeStretched(a_parent, "Scroll");
        view->object().AddComponent<Image>();
        content = MakeRect(&view->object(), "Content", {0, 1}, {0, 1}, {0, 1}, {0, 0}, a_contentSize);
        scroll = view->object().AddComponent<Scroll>();
        scroll->SetContent(content);
        scroll->SetHorizontal(a_bHorizontal);
        scroll->SetVertical(a_bVertical);
    }
    // Plain pointers: the scene has no destructor and destroys nothing that it made.
    RectTransform* view = nullptr;
    RectTransform* content = nullptr;
    Scroll* scroll = nullptr;
};

}  // namespace vesko::test::ui
