/*
 * Checks alpha fades on both kinds of target, sprite renderers and UI graphics, through their
 * common base class. A test makes a world with a fixed frame rate, builds the targets, starts a
 * fade and steps exact numbers of frames, so the expected alphas follow from frames divided by
 * rate and duration. The world has to be made before the targets, as they live in it. Colours are
 * read through stored getters, which lets one test body serve both kinds.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/ui/animation/HAlphaAnimation.h"
#include "framework/ui/animation/HUAlphaAnimation.h"
#include "platform/engine/render/SpriteRenderer.h"
#include "platform/engine/ui/Text.h"
#include "tests/support/framework/InlineTemplate.h"
#include "tests/support/framework/ScreenFixture.h"

using namespace vesko::test::ui;
using vesko::HAlphaAnimation;
using vesko::HAlphaAnimationBase;
using vesko::HUAlphaAnimation;

namespace {

// The three colour channels differ from each other and from 0 and 1, so a fade that overwrote or
// mixed them would be noticed.
constexpr Color kTint{0.2f, 0.4f, 0.6f, 1};

// A fade with its targets: a sprite renderer with a child renderer, or an image with a child text; every
// target starts tinted.
struct Faded {
    // The object owns the component. This pointer and the getters are valid only while the world
    // that holds the object lives.
    HAlphaAnimationBase* anim = nullptr;
    std::vector<std::function<Color()>> colors;
};

Faded SpriteRenderers() {
    Object* o = Object::Create("Sprite");
    Object* child = Object::Create("Child", o);
    Faded f;
    // The child gets its renderer before the fade is added to the parent, so the whole set of
    // targets exists by then.
    for (Object* x : {o, child}) {
        auto* r = x->AddComponent<SpriteRenderer>();
        r->SetColor(kTint);
        f.colors.push_back([r] { return r->color(); });
    }
    f.anim = o->AddComponent<HAlphaAnimation>();
    return f;
}

Faded ImageAndText() {
    Canvas* canvas = MakeCanvas("Canvas");
    Image* image = MakeImage(&canvas->object(), "Image", {0, 0}, {100, 100});
    Text* text = MakeRect(&image->object(), "Label", {0, 0}, {100, 40})->object().AddComponent<Text>();
    image->SetColor(kTint);
    text->SetColor(kTint);
    Faded f;
    f.colors = {[image] { return image->color(); }, [text] { return text->color(); }};
    f.anim = image->object().AddComponent<HUAlphaAnimation>();
    return f;
}

struct Kind {
    const char* name;
    Faded (*make)();
};
const Kind kKinds[] = {{"sprite renderers", SpriteRenderers}, {"image and text", ImageAndText}};

}  // namespace

TEST(HAlphaAnimationTest, AFadeEndsExactlyOnItsEndValueAndCallsBackOnceInThatUpdate) {
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.name);
        // 25 frames a second: 0.5 s is 12.5 frames, so the 13th step would pass 1.
        ScreenWorld w(25);
        Faded f = k.make();
        std::vector<int64_t> callbackFrames;
        std::vector<float> alphaAtCallback;
        auto frame = [&] { return w.de.te().engine().frameCount(); };
        ASSERT_TRUE(f.anim->AlphaAnimation(0, 0, 1, 0.5f, 0, [&] {
            callbackFrames.push_back(frame());
            alphaAtCallback.push_back(f.colors[0]().a);
        }));
        for (auto& color : f.colors) EXPECT_EQ(color().a, 0) << "the start alpha is shown at once";
        // The first update comes with the next step, so the 13th update falls in frame first + 12.
        const int64_t first = frame() + 1;
        w.StepFrames(12);
        // 12 frames of 0.04 s make 0.48 s, and 0.48 / 0.5 is 0.96. One more frame would reach
        // 1.04, which has to end at exactly 1.
        EXPECT_NEAR(f.colors[0]().a, 0.96f, 1e-5f);
        EXPECT_TRUE(callbackFrames.empty());
        w.StepFrame();
        for (auto& color : f.colors) {
            const Color c = color();
            EXPECT_EQ(c.a, 1.f);
            EXPECT_EQ(c.r, kTint.r);
            EXPECT_EQ(c.g, kTint.g);
            EXPECT_EQ(c.b, kTint.b);
        }
        EXPECT_EQ(callbackFrames, (std::vector<int64_t>{first + 12}));
        EXPECT_EQ(alphaAtCallback, (std::vector<float>{1.f})) << "the end value is set before the callback";
        EXPECT_FALSE(f.anim->IsAnimating());
        // Steps well past the end to show that a finished fade does not call back again.
        w.StepFrames(20);
        EXPECT_EQ(callbackFrames.size(), 1u);
    }
}

TEST(HAlphaAnimationTest, AnItemWithNothingToChangeEndsOnItsFirstUpdate) {
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.name);
        ScreenWorld w(64);
        Faded f = k.make();
        int callbacks = 0;
        // The offset does not hold an item that has nothing to change.
        ASSERT_TRUE(f.anim->AlphaAnimation(0.2f, 1, 1, 1, 0.3f, [&] { ++callbacks; }));
        EXPECT_FLOAT_EQ(f.colors[0]().a, 0.2f);
        w.StepFrame();
        EXPECT_EQ(callbacks, 1);
        EXPECT_EQ(f.colors[0]().a, 1.f);
        EXPECT_FALSE(f.anim->IsAnimating());
    }
}

TEST(HAlphaAnimationTest, FromAndToAreClampedButTheStartAlphaIsNot) {
    ScreenWorld w(64);
    Faded f = SpriteRenderers();
    // The range -1 to 2 is cut to 0 to 1, while the start alpha of 1.5 is shown as given until the
    // first update replaces it.
    ASSERT_TRUE(f.anim->AlphaAnimation(1.5f, -1, 2, 0.25f));
    EXPECT_FLOAT_EQ(f.colors[0]().a, 1.5f);
    w.StepFrame();
    EXPECT_FLOAT_EQ(f.colors[0]().a, 4 / 64.f) << "taken at 0, rising by 1 every 0.25 s";
    // 16 frames fill the 0.25 s. These 20 and the one before go past that, and the alpha stays at
    // 1.
    w.StepFrames(20);
    EXPECT_EQ(f.colors[0]().a, 1.f);
}

TEST(HAlphaAnimationTest, TheEditorFieldsStartAFadeOfTheObjectAndItsActiveDescendants) {
    struct Case {
        const char* name;
        bool includeChildren;
        std::vector<float> endAlphas;  // image, active child text, inactive child text
    };
    const Case cases[] = {
        {"with children", true, {0.6f, 0.6f, 1}},
        {"alone", false, {0.6f, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenWorld w(64);
        InlineTemplate t;
        const std::string json = std::string(R"({"name": "Faded", "rect": {"sizeDelta": [100, 100]},
            "components": [{"type": "Image"},
                           {"type": "HUAlphaAnimation", "fields": {"FromAlpha": 0.2, "ToAlpha": 0.6,
                            "Duration": 0.25, "AutoStart": true, "IncludeChildren": )") +
                                 (c.includeChildren ? "true" : "false") + R"(}}],
            "children": [{"name": "On", "rect": {}, "components": [{"type": "Text"}]},
                         {"name": "Off", "active": false, "rect": {}, "components": [{"type": "Text"}]}]})";
        Object* root = t.Build(json, &MakeCanvas("Canvas")->object());
        ASSERT_TRUE(root);
        auto alphas = [root] {
            return std::vector<float>{root->GetComponent<Image>()->color().a,
                                      root->Find("On")->GetComponent<Text>()->color().a,
                                      root->Find("Off")->GetComponent<Text>()->color().a};
        };
        EXPECT_FLOAT_EQ(alphas()[0], 0.2f) << "started when created";
        // 8 of the 16 frames that make 0.25 s: 0.2 + 0.4 * 0.5 = 0.4. The next 8 reach 0.6.
        w.StepFrames(8);
        EXPECT_FLOAT_EQ(alphas()[0], 0.4f) << "half way after half the duration";
        EXPECT_TRUE(root->GetComponent<HUAlphaAnimation>()->IsAnimating());
        w.StepFrames(8);
        const std::vector<float> end = alphas();
        ASSERT_EQ(end.size(), c.endAlphas.size());
        for (size_t i = 0; i < end.size(); ++i) EXPECT_FLOAT_EQ(end[i], c.endAlphas[i]) << i;
    }
}

TEST(HAlphaAnimationTest, WithoutTargetsItemsStillPlayAndCallBack) {
    ScreenWorld w(64);
    Object* o = Object::Create("Empty");
    auto* anim = o->AddComponent<HAlphaAnimation>();
    int callbacks = 0;
    ASSERT_TRUE(anim->AlphaAnimation(0, 0, 1, 0.25f, 0, [&] { ++callbacks; }));
    w.StepFrame();
    EXPECT_TRUE(anim->IsAnimating());
    // With the step before, this makes 16 frames, exactly 0.25 s. Time runs on and the callback
    // comes though there is no colour to write.
    w.StepFrames(15);
    EXPECT_EQ(callbacks, 1);
    EXPECT_FALSE(anim->IsAnimating());
}
