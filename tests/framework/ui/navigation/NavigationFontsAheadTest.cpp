/*
 * Checks that the navigation loads the fonts of FontsAhead in advance only in quiet moments. The
 * count of loaded fonts has to stay at zero without a screen and during a screen change, stand
 * still while a finger is down, and then climb by at most one a frame to three. LoadedCount reads
 * the progress from TextLayout, so the test needs fonts that nothing else has loaded.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/ui/TextLayout.h"
#include "tests/support/framework/NavigationFixture.h"

using namespace vesko::test::ui;
using vesko::engine::TextLayout;
using vesko::engine::TextStyle;

namespace {

// Sizes no screen of the tests uses, so that no test before this one has loaded them on the main thread.
std::vector<TextStyle> UnusedFonts() {
    std::vector<TextStyle> fonts;
    for (const auto& [size, bold] : {std::pair{71.f, true}, {73.f, false}, {77.f, true}}) {
        TextStyle s;
        s.fontSize = size;
        s.bold = bold;
        fonts.push_back(s);
    }
    return fonts;
}

int LoadedCount(const std::vector<TextStyle>& a_fonts) {
    int n = 0;
    for (const TextStyle& f : a_fonts) n += TextLayout::IsFontLoaded(f) ? 1 : 0;
    return n;
}

}  // namespace

TEST(NavigationFontsAheadTest, FontsAreLoadedOneAFrameOnceTheScreenIsStill) {
    NavWorld w;
    const std::vector<TextStyle> fonts = UnusedFonts();
    w.nav->FontsAhead = fonts;
    w.StepFrames(3);
    EXPECT_EQ(LoadedCount(fonts), 0) << "no screen yet";

    w.nav->PushView(w.View("Screen"));
    for (int i = 0; i < 200 && !w.nav->IsStill(); ++i) {
        EXPECT_EQ(LoadedCount(fonts), 0) << "while the change runs, frame " << i;
        w.StepFrame();
    }
    ASSERT_TRUE(w.nav->IsStill());

    w.ui.Press({540, 960});
    w.StepFrame();
    // The frame of the press may still load one font, so the count taken after it, 0 or 1, is the
    // baseline that must not move while the finger stays.
    const int pressed = LoadedCount(fonts);
    EXPECT_LE(pressed, 1);
    w.StepFrames(3);
    EXPECT_FALSE(w.nav->IsStill());
    EXPECT_EQ(LoadedCount(fonts), pressed) << "while a finger is down";
    EXPECT_FALSE(w.nav->FontsLoadedAhead());
    w.ui.Release();

    // Starts from the baseline, so a font loaded in the press frame is not counted against the
    // first frame after the release.
    int loaded = pressed;
    const bool done = w.de.StepUntil([&] {
        const int now = LoadedCount(fonts);
        EXPECT_LE(now - loaded, 1) << "one font a frame";
        loaded = now;
        return w.nav->FontsLoadedAhead();
    });
    ASSERT_TRUE(done);
    EXPECT_EQ(LoadedCount(fonts), 3);
}
