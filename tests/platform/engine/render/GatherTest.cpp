/*
 * Checks which renderers the render system finds, in what order it draws them, and which parts of
 * the canvas go to the screen or to a capture camera. Each test changes the live object tree or
 * enables and disables components, steps frames, and reads single pixels where the outcome shows
 * as a colour. Squares stacked on one point reveal the drawing order, since the last one drawn
 * covers the others. Changes build up within a test, so the order of the steps matters.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/engine/render/CaptureCamera.h"
#include "platform/engine/render/SpriteRenderer.h"
#include "platform/engine/render/Sprites.h"
#include "tests/platform/engine/render/RenderFixture.h"

using namespace vesko::engine;
using namespace vesko::test::palette;
using vesko::test::RenderWorld;
using vesko::test::TestEngine;

namespace {

// Plain white, so the renderer's colour reaches the screen unchanged when it tints the sprite.
SpriteHandle White() {
    auto t = Texture2D::Create(100, 100, TextureFormat::RGBA32);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) t->SetPixel(x, y, ToColor(kWhite));
    return CreateSprite(*t);
}

// A 100 x 100 renderer centred on (300, 300), all at the same sorting layer and order.
SpriteRenderer* Square(const char* a_name, Object* a_parent, Color32 a_c, Object* a_on = nullptr) {
    // With a_on given, the renderer is added to that object, the name and parent are ignored, and
    // the object stays where it is.
    Object* o = a_on ? a_on : Object::Create(a_name, a_parent);
    // A child sits at its parent's origin, so it covers the same pixels as a root square and only
    // the drawing order decides which one shows.
    if (!a_on) o->SetLocalPosition(a_parent ? Vec3{0, 0, 0} : Vec3{300, 300, 0});
    auto* r = o->AddComponent<SpriteRenderer>();
    r->SetSprite(White());
    r->SetColor(ToColor(a_c));
    return r;
}

}  // namespace

// Renderers of equal sorting order draw in the order a walk of the tree meets them (active scene, then the
// persistent one; an object's components before its children), however they were enabled since.
TEST(GatherTest, EqualOrdersDrawInHierarchyOrderWhateverTheOrderOfEnabling) {
    RenderWorld w;
    SpriteRenderer* a = Square("A", nullptr, kRed);
    SpriteRenderer* b = Square("B", nullptr, kBlue);
    // Filled in by later steps. The lambdas capture by reference, so they see the value at the
    // time they run, not the null held when the table is built.
    SpriteRenderer* c = nullptr;
    SpriteRenderer* second = nullptr;
    struct Step {
        const char* what;
        std::function<void()> change;
        Color32 top;
    };
    // Each step starts from the tree the last one left, and top is the colour drawn last. For
    // example, with B moved first the order is B, A and red shows; C under A makes it B, A, C and
    // green shows; B moved last makes it A, C, B and blue shows. Once A is kept across loads, it
    // and C follow B again. Steps with an empty text finish the change begun just before.
    const Step steps[] = {
        {"made in order", [] {}, kBlue},
        {"the lower one enabled again, last", [&] { a->SetEnabled(false); }, kBlue},
        {"", [&] { a->SetEnabled(true); }, kBlue},
        {"its object deactivated and activated again", [&] { a->object().SetActive(false); }, kBlue},
        {"", [&] { a->object().SetActive(true); }, kBlue},
        {"the upper one moved first among the roots", [&] { b->object().SetAsFirstSibling(); }, kRed},
        {"a child of the last root comes after it", [&] { c = Square("C", &a->object(), kGreen); }, kGreen},
        {"a root moved after that subtree", [&] { b->object().SetAsLastSibling(); }, kBlue},
        {"a second renderer on an object comes after its first",
         [&] { second = Square("", nullptr, kWhite, &b->object()); }, kWhite},
        {"", [&] { Object::Destroy(second); }, kBlue},
        {"a root kept across loads comes after the active scene",
         [&] { Object::DontDestroyOnLoad(&a->object()); }, kGreen},
        {"a destroyed renderer draws nothing", [&] { Object::Destroy(&c->object()); }, kRed},
    };
    for (const Step& s : steps) {
        s.change();
        w.te.StepFrames(2);  // destruction lands at the end of a frame
        EXPECT_PIXEL_NEAR(w.At(300, 300), s.top, s.what);
    }
    // C and the second renderer are gone already, so removing A and B leaves nothing at the probed
    // point.
    Object::Destroy(&a->object());
    Object::Destroy(&b->object());
    w.te.StepFrames(2);
    EXPECT_PIXEL_NEAR(w.At(300, 300), RenderWorld::kBackground, "every renderer gone");
}

TEST(GatherTest, RenderersAndCaptureCamerasEnabledBeforeTheSystemWasMadeAreFound) {
    // A bare engine is used because RenderWorld brings its own render system, and here the objects
    // have to exist first.
    TestEngine te;
    RenderWorld::SetScreen(te.engine(), 600, 600);
    Object::Create("Main Camera")
        ->AddComponent<Camera>()
        ->SetBackgroundColor(ToColor(RenderWorld::kBackground));
    Square("A", nullptr, kRed);
    Object* canvasObject = Object::Create("Canvas");
    canvasObject->AddComponent<Canvas>();
    Object* view = Object::Create("View", canvasObject);
    RenderWorld::Place(view, {0, 0, 50, 50});
    Object* inView = Object::Create("InView", view);
    RenderWorld::Place(inView, {0, 0, 50, 50});
    // The green image fills the view and covers the pixel probed at (20, 20), so green there would
    // mean the view was drawn on the screen.
    inView->AddComponent<Image>()->SetColor(ToColor(kGreen));
    Object::Create("Capture")->AddComponent<CaptureCamera>()->SetView(RectTransform::Of(*view));
    // Asked for only after all components are enabled, so the system has to pick up those already
    // in the scene.
    RenderSystem& rs = te.engine().Extension<RenderSystem>();
    te.StepFrame();
    EXPECT_PIXEL_NEAR(rs.screenTarget()->GetPixel(300, 300), kRed, "the renderer draws");
    EXPECT_PIXEL_NEAR(rs.screenTarget()->GetPixel(20, 20), RenderWorld::kBackground,
                      "the view is left out of the screen");
}

// The screen leaves out what lies below an enabled capture view, and the capture draws only that.
TEST(GatherTest, WhatLiesBelowACaptureViewFollowsTheTree) {
    RenderWorld w(600, 600);
    Object* capObject = Object::Create("Capture");
    auto* capture = capObject->AddComponent<CaptureCamera>();
    Object* view = Object::Create("View", w.canvasObject);
    RenderWorld::Place(view, {400, 400, 100, 100});
    // No target texture is set until the last part of the test: an enabled camera with a view is
    // enough to keep that view off the screen.
    capture->SetView(RectTransform::Of(*view));
    Object* other = Object::Create("OtherView", w.canvasObject);
    RenderWorld::Place(other, {400, 0, 100, 100});
    Image* box = w.Box("Box", nullptr, {100, 100, 50, 50}, kRed);
    // Steps a frame before looking, so each check reflects the change made just above it.
    auto shown = [&] {
        w.te.StepFrame();
        return RenderWorld::Near(w.At(120, 120), kRed);
    };
    EXPECT_TRUE(shown());
    // Passing true keeps the box at its place on the screen, so (120, 120) stays the right probe.
    // That point lies outside the view's rectangle, which shows that the parent chain decides what
    // is left out, not the position.
    box->object().SetParent(view, true);
    EXPECT_FALSE(shown()) << "moved below the view";
    box->object().SetParent(w.canvasObject, true);
    EXPECT_TRUE(shown()) << "and out again";
    Object* inner = Object::Create("Inner", view);
    RenderWorld::Place(inner, {0, 0, 10, 10});
    box->object().SetParent(inner, true);
    EXPECT_FALSE(shown()) << "deeper below the view";
    box->object().SetParent(other, true);
    EXPECT_TRUE(shown()) << "below a rectangle no capture camera views";
    // From here the tree stays as it is and only the cameras change, so what is left out must
    // follow their views and enabled states as well.
    auto* second = Object::Create("Capture2")->AddComponent<CaptureCamera>();
    second->SetView(RectTransform::Of(*other));
    EXPECT_FALSE(shown()) << "until one does";
    second->SetEnabled(false);
    EXPECT_TRUE(shown()) << "and stops";
    capture->SetEnabled(false);
    // The box moves while the camera is disabled, so enabling the camera afterwards must hide it
    // without any further change to the tree.
    box->object().SetParent(view, true);
    EXPECT_TRUE(shown()) << "a disabled capture camera's view is drawn on the screen";
    capture->SetEnabled(true);
    EXPECT_FALSE(shown());

    // The capture itself draws only what lies below its own view.
    auto target = RenderTexture::Create(100, 100);
    capture->SetTargetTexture(target);
    // The box still held its old screen position, outside the view. Placed at (10, 10) in the view
    // it covers 10 to 60 on both axes, so texture pixel (30, 30) falls inside it.
    RenderWorld::Place(&box->object(), {10, 10, 50, 50});
    w.te.StepFrame();
    ASSERT_TRUE(capture->Render());
    EXPECT_PIXEL_NEAR(target->GetPixel(30, 30), kRed, "the box in the captured view");
    box->object().SetParent(w.canvasObject, false);
    w.te.StepFrame();
    ASSERT_TRUE(capture->Render());
    // Alpha 0 means nothing was drawn at this pixel, whatever colour the box has on the canvas.
    EXPECT_EQ(target->GetPixel(30, 30).a, 0) << "moved out, not captured";
}
