/*
 * Checks when a popup's order reaches its canvases: a value set before set-up is dropped, while
 * one set afterwards goes to the scene's own canvas and to a nested one.
 */
#include <gtest/gtest.h>

#include "framework/ui/screens/HPopup.h"
#include "tests/framework/ui/screens/ViewScene.h"

using namespace vesko::test::ui;
using vesko::HPopup;

TEST(HPopupTest, OrderGoesToEveryCanvasOnceTheyAreSetUp) {
    ScreenWorld w;
    ViewScene s(true);
    Canvas* nested = MakeCanvas("Nested", 3, false, &s.body->object());
    // Starting on another layer makes the later check for "Default" mean something: it passes only
    // if the canvas was really moved off "Overlay".
    s.canvas->SetSortingLayerName("Overlay");
    EXPECT_TRUE(s.popup->IsPopup());
    EXPECT_EQ(s.popup->PopupOrder(), HPopup::kInitialPopupOrder);

    s.popup->SetPopupOrder(10005);
    EXPECT_EQ(s.popup->PopupOrder(), 10000) << "before the set-up the popup keeps its order";
    EXPECT_EQ(s.canvas->sortingOrder(), 0);

    s.Open();
    s.popup->SetPopupOrder(10005);
    EXPECT_EQ(s.popup->PopupOrder(), 10005);
    for (Canvas* c : {s.canvas, nested}) {
        EXPECT_EQ(c->sortingOrder(), 10005) << c->object().name();
        EXPECT_EQ(c->sortingLayerName(), "Default") << c->object().name();
    }
}

TEST(HPopupTest, APopupWithoutCanvasesKeepsItsOrder) {
    ScreenWorld w;
    Object* root = Object::Create("Bare");
    auto* popup = root->AddComponent<HPopup>();
    // With no canvas below it there is nothing to set up, so the order stays at 10000.
    popup->SetPopupOrder(10010);
    EXPECT_EQ(popup->PopupOrder(), 10000);
    EXPECT_EQ(popup->CanvasCount(), 0u);
}
