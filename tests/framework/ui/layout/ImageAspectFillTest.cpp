/*
 * Checks the scale that makes an image with preserved aspect cover its whole rectangle. The
 * picture is first fitted inside the rectangle and the object is then scaled up until no gap is
 * left, so the expected factor is the larger of the two aspect ratios divided by the smaller. A
 * fixture starts the fill by activating the image; other tests ask for it directly, while the
 * object is inactive, or through a size checker's event.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/ui/layout/HSizeChecker.h"
#include "framework/ui/layout/ImageAspectFill.h"
#include "tests/support/framework/InlineTemplate.h"
#include "tests/support/framework/ScreenFixture.h"

using namespace vesko::test::ui;
using vesko::ImageAspectFill;

namespace {

// A side may be zero, which gives a sprite that exists but has no usable aspect.
SpriteHandle Picture(int a_nWidth, int a_nHeight) {
    auto s = std::make_shared<Sprite>();
    s->name = "picture";
    s->width = a_nWidth;
    s->height = a_nHeight;
    return s;
}

// An image of that size showing a picture (none for a size of 0 x 0), with the fill added while the object
// is inactive, so that it fills when the object becomes active.
struct Filled {
    ScreenWorld w;
    Canvas* canvas = MakeCanvas("Canvas");
    Image* image;
    ImageAspectFill* fill = nullptr;
    Filled(Vec2 a_rect, int a_nPictureWidth, int a_nPictureHeight)
        : image(MakeImage(&canvas->object(), "Photo", {0, 0}, a_rect)) {
        // One zero side still makes a sprite, which keeps "no width" and "no height" apart from
        // "no sprite".
        if (a_nPictureWidth || a_nPictureHeight) image->SetSprite(Picture(a_nPictureWidth, a_nPictureHeight));
        image->object().SetActive(false);
        fill = image->object().AddComponent<ImageAspectFill>();
        image->object().SetActive(true);
    }
    Vec3 scale() const { return image->object().localScale(); }
};

}  // namespace

TEST(ImageAspectFillTest, ScalesThePictureUntilItCoversTheRectangle) {
    struct Case {
        Vec2 rect;
        int tw, th;
        float scale;
    };
    // In the last case 300 x 100 is fitted to 100 x 33.3, and reaching the height of 300 takes a
    // factor of 9. A 50 x 200 picture in a square of 100 is fitted to 25 x 100 and needs 4.
    const Case cases[] = {
        {{100, 100}, 200, 100, 2},  // fitted to 100 x 50, doubled to cover 200 x 100
        {{100, 100}, 100, 200, 2}, {{100, 100}, 30, 30, 1},   {{100, 100}, 50, 200, 4},
        {{200, 100}, 100, 100, 2}, {{100, 300}, 300, 100, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.tw) + " x " + std::to_string(c.th) + " in " + std::to_string(c.rect.x) +
                     " x " + std::to_string(c.rect.y));
        Filled f(c.rect, c.tw, c.th);
        f.w.StepFrame();
        EXPECT_TRUE(f.image->preserveAspect());
        EXPECT_FLOAT_EQ(f.scale().x, c.scale);
        EXPECT_FLOAT_EQ(f.scale().y, c.scale);
        EXPECT_EQ(f.scale().z, 1);
    }
}

TEST(ImageAspectFillTest, WaitsUntilTheRectangleHasASize) {
    Filled f({0, 100}, 200, 100);
    f.w.StepFrames(5);
    EXPECT_EQ(f.scale(), (Vec3{1, 1, 1}));
    // The fill is not called again: the request made at activation is still waiting and completes
    // in the first frame that finds a width.
    f.image->rectTransform().SetSizeWithCurrentAnchors(0, 100);
    f.w.StepFrame();
    EXPECT_FLOAT_EQ(f.scale().x, 2);
}

TEST(ImageAspectFillTest, WithoutAPictureOfSomeSizeNothingChanges) {
    struct Case {
        const char* name;
        int tw, th;
    };
    const Case cases[] = {{"no sprite", 0, 0}, {"no width", 0, 100}, {"no height", 100, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Filled f({100, 100}, c.tw, c.th);
        f.image->object().SetLocalScale({1, 1, 1});
        f.w.StepFrames(3);
        EXPECT_EQ(f.scale(), (Vec3{1, 1, 1}));
        EXPECT_FALSE(f.image->preserveAspect());

        f.image->SetSprite(Picture(200, 100));
        // No frame runs before the check, so with a picture and a rectangle at hand the work is
        // done inside the call.
        f.fill->AspectFill();
        EXPECT_FLOAT_EQ(f.scale().x, 2) << "the rectangle has a size: filled at once";
    }
}

TEST(ImageAspectFillTest, AFillAskedForWhileInactiveRunsWhenTheObjectIsBack) {
    Filled f({100, 100}, 200, 100);
    f.w.StepFrame();
    f.image->object().SetActive(false);
    // 100 x 400 in 100 x 100 is fitted to 25 x 100 and needs 4, while the first picture needed 2,
    // so the scale tells which picture was filled last.
    f.image->SetSprite(Picture(100, 400));
    f.fill->AspectFill();
    f.w.StepFrames(3);
    EXPECT_FLOAT_EQ(f.scale().x, 2);
    f.image->object().SetActive(true);
    // No step follows the activation: the postponed fill runs within SetActive.
    EXPECT_FLOAT_EQ(f.scale().x, 4);
}

TEST(ImageAspectFillTest, ATemplateCanRefillWheneverTheRectangleChangesSize) {
    ScreenWorld w;
    InlineTemplate t;
    Object* root = t.Build(R"({"name": "Photo", "rect": {"sizeDelta": [100, 100]}, "components": [
        {"type": "Image"}, {"type": "ImageAspectFill"},
        {"type": "HSizeChecker", "fields": {"OnCheckTargetResized": [
            {"target": ".", "component": "ImageAspectFill", "method": "AspectFill"}]}}]})",
                           &MakeCanvas("Canvas")->object());
    ASSERT_TRUE(root);
    w.StepFrame();
    EXPECT_EQ(root->localScale(), (Vec3{1, 1, 1})) << "no sprite yet";
    root->GetComponent<Image>()->SetSprite(Picture(200, 100));
    // The height goes from 100 to 200. The checker sees that in the next step and its event, bound
    // by name in the template, calls the fill.
    RectTransform::Of(*root)->SetSizeWithCurrentAnchors(1, 200);
    w.StepFrame();
    EXPECT_FLOAT_EQ(root->localScale().x, 4) << "fitted to 100 x 50 in 100 x 200, then covering it";
}
