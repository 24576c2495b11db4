#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/ui/Mask.h"
#include "platform/engine/ui/TextLayout.h"
#include "tests/platform/engine/render/RenderFixture.h"

using namespace vesko::engine;
using namespace vesko::test::palette;
using vesko::test::RenderWorld;

namespace {

constexpr Color32 kBg = RenderWorld::kBackground;
constexpr Rect kViewport{100, 600, 400, 400};

// A list of 40 rows of 100 below a 400 x 400 viewport's top, each a red box with a label; four show.
struct List {
    RectTransform* content;
    std::vector<Text*> labels;

    explicit List(RenderWorld& a_w) {
        Object* viewport = Object::Create("Viewport", a_w.canvasObject);
        RenderWorld::Place(viewport, kViewport);
        viewport->AddComponent<RectMask2D>();
        Object* c = Object::Create("Content", viewport);
        content = RenderWorld::Place(c, {0, 0, 400, 400});
        for (int i = 0; i < 40; ++i) {
            const std::string name = "Row" + std::to_string(i);
            Image* row = a_w.Box(name.c_str(), c, {0, 300.f - 100.f * i, 400, 100}, kRed);
            labels.push_back(a_w.Label("Label", &row->object(), {10, 40, 300, 20}, name, 16, kWhite));
        }
    }
    void ScrollBy(float a_fY) { content->SetAnchoredPosition({0, a_fY}); }
};

}  // namespace

TEST(CullTest, ItemsOutsideTheirViewportOrTheScreenCostNoDrawing) {
    RenderWorld w;
    List list(w);
    w.te.StepFrame();
    EXPECT_EQ(w.rs.itemsDrawn(), 8u) << "four rows of a box and a label";
    EXPECT_NE(list.labels[0]->MadeDrawLayout(), nullptr) << "a label in view is laid out to draw";
    EXPECT_EQ(list.labels[5]->MadeDrawLayout(), nullptr) << "one below the viewport, still on the screen";
    EXPECT_EQ(list.labels[30]->MadeDrawLayout(), nullptr) << "one below the screen";
    EXPECT_PIXEL_NEAR(w.At(300, 650), kRed, "the lowest row in view");
    EXPECT_PIXEL_NEAR(w.At(300, 550), kBg, "rows below the viewport are clipped as before");

    // One pixel row of the fifth row's box comes into view, not yet its label.
    list.ScrollBy(1);
    w.te.StepFrame();
    EXPECT_EQ(w.rs.itemsDrawn(), 9u);
    EXPECT_PIXEL_NEAR(w.At(300, 600), kRed, "the fifth row's one pixel in view");
    EXPECT_PIXEL_NEAR(w.At(300, 599), kBg, "and nothing of it past the viewport");

    // Scrolled far: the first rows go out above, later ones come in.
    list.ScrollBy(2000);
    w.te.StepFrame();
    EXPECT_EQ(w.rs.itemsDrawn(), 8u);
    EXPECT_NE(list.labels[22]->MadeDrawLayout(), nullptr);
    EXPECT_PIXEL_NEAR(w.At(300, 800), kRed, "rows 20 to 23 in view");
}

TEST(CullTest, WhatReachesTheScreenOrAClipDrawsAndWhatCannotDoesNot) {
    struct Case {
        const char* name;
        Rect rect;       // in the canvas, from the screen's lower-left corner
        bool clipped;    // under a rect mask of the viewport's rectangle
        bool collapsed;  // the rect mask is of no size
        bool drawn;
    };
    const Case cases[] = {
        {"on the screen", {200, 200, 100, 100}, false, false, true},
        {"left of the screen", {-300, 200, 100, 100}, false, false, false},
        {"above the screen", {200, 1930, 100, 100}, false, false, false},
        {"half off the right edge", {1030, 200, 100, 100}, false, false, true},
        {"inside the viewport", {200, 700, 100, 100}, true, false, true},
        {"right of the viewport", {520, 700, 100, 100}, true, false, false},
        {"overlapping the viewport's top by one pixel", {200, 999, 100, 100}, true, false, true},
        {"touching the viewport's top only", {200, 1003, 100, 100}, true, false, false},
        {"under a mask of no size", {200, 700, 100, 100}, true, true, false},
    };
    for (const Case& c : cases) {
        RenderWorld w;
        Object* parent = w.canvasObject;
        Rect rect = c.rect;
        if (c.clipped) {
            parent = Object::Create("Clip", w.canvasObject);
            RenderWorld::Place(parent, c.collapsed ? Rect{kViewport.x, kViewport.y, 0, 0} : kViewport);
            parent->AddComponent<RectMask2D>();
            rect.x -= kViewport.x;
            rect.y -= kViewport.y;
        }
        w.Box("Box", parent, rect, kRed);
        w.te.StepFrame();
        EXPECT_EQ(w.rs.itemsDrawn(), c.drawn ? 1u : 0u) << c.name;
    }
}

TEST(CullTest, TextReachingPastItsRectangleIntoTheViewportStillDraws) {
    // A label left of the viewport whose unwrapped line runs into it, and one below it whose lines overflow
    // upwards into it: their rectangles are outside, their ink is not.
    struct Case {
        const char* name;
        Rect rect;  // in the viewport's space
        Text::HorizontalWrapMode horizontal;
        Text::VerticalWrapMode vertical;
        TextAnchor alignment;
        Rect probe;  // in the screen, where the text shows
    };
    const Case cases[] = {
        {"unwrapped",
         {-100, 200, 90, 60},
         Text::HorizontalWrapMode::Overflow,
         Text::VerticalWrapMode::Truncate,
         TextAnchor::UpperLeft,
         {100, 800, 200, 60}},
        {"overflowing",
         {0, -160, 400, 100},
         Text::HorizontalWrapMode::Wrap,
         Text::VerticalWrapMode::Overflow,
         TextAnchor::LowerLeft,
         {100, 600, 400, 100}},
    };
    for (const Case& c : cases) {
        for (int frame = 0; frame < 2; ++frame) {  // laid out first when drawing, then known
            RenderWorld w;
            Object* viewport = Object::Create("Viewport", w.canvasObject);
            RenderWorld::Place(viewport, kViewport);
            viewport->AddComponent<RectMask2D>();
            Text* text = w.Label("Label", viewport, c.rect,
                                 "WWWW WWWW WWWW WWWW WWWW WWWW WWWW WWWW WWWW WWWW WWWW WWWW", 40, kWhite);
            text->SetHorizontalOverflow(c.horizontal);
            text->SetVerticalOverflow(c.vertical);
            text->SetAlignment(c.alignment);
            if (frame == 1) text->DrawLayout();
            w.te.StepFrame();
            EXPECT_EQ(w.rs.itemsDrawn(), 1u) << c.name << " " << frame;
            EXPECT_GT(w.CountDifferent(c.probe, kBg), 50) << c.name << " " << frame << ": its ink in view";
        }
    }
}
