// A text measured unwrapped (a layout group asks its preferred width) and then drawn at its rectangle's width
// reuses the unwrapped lines where they are sure to be the ones laid out anew: the screen and the measured
// size must be those of a text laid out only at that width, and a text that would wrap, sit elsewhere or
// change must be laid out anew.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/engine/ui/TextLayout.h"
#include "tests/platform/engine/render/RenderFixture.h"

using namespace vesko::engine;
using vesko::test::DifferingPixels;
using vesko::test::RenderWorld;

namespace {

constexpr int kW = 420, kH = 120;

struct Case {
    const char* what;
    std::string text;
    TextAnchor alignment;
    float width;
    bool shared;  // drawn from the unwrapped lines
};

const Case kCases[] = {
    {"a name that fits", "Clinic 0189", TextAnchor::MiddleLeft, 380, true},
    {"a Korean address that fits", "서울시 강남구 역삼동 12-3", TextAnchor::UpperLeft, 380, true},
    {"two lines that fit", "First line\nsecond", TextAnchor::LowerLeft, 380, true},
    {"tagged runs that fit", "a <b>bold</b> <color=#FF0000>red</color> word", TextAnchor::MiddleLeft, 380,
     true},
    {"a text wider than its rectangle", "A clinic name far too long for the row it is in",
     TextAnchor::UpperLeft, 150, false},
    {"centred", "Clinic 0189", TextAnchor::MiddleCenter, 380, false},
    {"right-aligned", "19.0km", TextAnchor::MiddleRight, 380, false},
    {"right to left", "שלום עולם", TextAnchor::MiddleLeft, 380, false},
};

struct TextWorld : RenderWorld {
    Text* text;
    TextWorld(const Case& a_case, bool a_bMeasured) : RenderWorld(kW, kH) {
        Box("Under", nullptr, {0, 0, kW, kH}, Color32{250, 250, 250, 255});
        text = Label("Text", nullptr, {12.f, 10.f, a_case.width, 100.f}, a_case.text, 30, {20, 20, 20, 255});
        text->SetAlignment(a_case.alignment);
        // As a layout group measures a row's text before it is drawn.
        if (a_bMeasured) text->preferredWidth();
    }
};

}  // namespace

TEST(WidenedTextTest, AMeasuredTextDrawsAndMeasuresAsOneLaidOutAtItsWidth) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        TextWorld measured(c, true), fresh(c, false);
        measured.te.StepFrame();
        fresh.te.StepFrame();
        const auto reused = measured.text->DrawLayout();
        const auto made = fresh.text->DrawLayout();
        EXPECT_EQ(reused->pangoLayout() == measured.text->LayoutFor(-1)->pangoLayout(), c.shared);
        EXPECT_EQ(reused->style(), made->style());
        EXPECT_EQ(reused->size().x, made->size().x);
        EXPECT_EQ(reused->size().y, made->size().y);
        EXPECT_EQ(reused->lineCount(), made->lineCount());
        EXPECT_EQ(reused->hasColorRuns(), made->hasColorRuns());
        EXPECT_EQ(reused->text(), made->text());
        EXPECT_EQ(DifferingPixels(measured.Pixels(), fresh.Pixels()), 0);
        EXPECT_GT(measured.CountDifferent({0, 0, kW, kH}, {250, 250, 250, 255}), 50);  // drawn at all
    }
}

TEST(WidenedTextTest, AChangedOrNarrowedTextIsLaidOutAnew) {
    TextWorld w(kCases[0], true);
    w.te.StepFrame();
    const auto first = w.text->DrawLayout();
    ASSERT_EQ(first->pangoLayout(), w.text->LayoutFor(-1)->pangoLayout());
    // New words: the old lines are not drawn.
    w.text->SetText("Clinic 0190 and a much longer name that wraps at this width");
    w.text->preferredWidth();
    w.te.StepFrame();
    const auto changed = w.text->DrawLayout();
    EXPECT_EQ(changed->text(), "Clinic 0190 and a much longer name that wraps at this width");
    EXPECT_GT(changed->lineCount(), 1);
    EXPECT_NE(changed->pangoLayout(), w.text->LayoutFor(-1)->pangoLayout());
    // Narrowed below the unwrapped width: wrapped, not the one line.
    w.text->SetText("Clinic 0189");
    w.text->preferredWidth();
    RenderWorld::Place(&w.text->object(), {12.f, 10.f, 60.f, 100.f});
    w.te.StepFrame();
    EXPECT_EQ(w.text->DrawLayout()->style().width, 60.f);
    EXPECT_GT(w.text->DrawLayout()->lineCount(), 1);
}
