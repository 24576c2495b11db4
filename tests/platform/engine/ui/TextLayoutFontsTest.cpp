/*
 * Checks the record of loaded fonts that TextLayout keeps for each thread. LoadFontAhead returns
 * true only when it had to do the loading, and IsFontLoaded merely asks, so the order of calls in
 * each test matters.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

#include "platform/engine/ui/TextLayout.h"

using vesko::engine::TextLayout;
using vesko::engine::TextStyle;

namespace {

TextStyle Font(float a_fSize, bool a_bBold = false, bool a_bItalic = false, std::string a_family = "") {
    TextStyle s;
    s.fontSize = a_fSize;
    s.bold = a_bBold;
    s.italic = a_bItalic;
    s.fontFamily = std::move(a_family);
    return s;
}

// Fonts are kept per thread, so each check runs on a thread of its own that has laid nothing out yet,
// whatever the tests before it loaded on theirs.
void OnFreshThread(const std::function<void()>& a_fn) { std::thread(a_fn).join(); }

}  // namespace

TEST(TextLayoutFontsTest, AFontLoadedAheadIsKnownByFamilySizeWeightAndSlantOnly) {
    OnFreshThread([] {
        const TextStyle loaded = Font(50, true);
        // Asking must not load the font itself, or the first LoadFontAhead below would return
        // false.
        EXPECT_FALSE(TextLayout::IsFontLoaded(loaded));
        EXPECT_TRUE(TextLayout::LoadFontAhead(loaded)) << "the first load lays it out";
        EXPECT_FALSE(TextLayout::LoadFontAhead(loaded)) << "a second load finds it";

        struct Case {
            const char* name;
            TextStyle style;
            bool known;
        };
        // Only things that do not pick a font are changed here. If one of them were part of the
        // lookup, loading ahead would be of no use for text that is not known yet.
        TextStyle otherText = loaded;
        otherText.text = "다른 글자 Other";
        otherText.width = 300;
        otherText.alignment = vesko::engine::TextAnchor::MiddleCenter;
        const Case cases[] = {
            {"the same font", loaded, true},
            {"another text, width and alignment in it", otherText, true},
            {"another size", Font(51, true), false},
            {"the regular weight", Font(50, false), false},
            {"italic", Font(50, true, true), false},
            {"another family", Font(50, true, false, "DejaVu Serif"), false},
        };
        for (const Case& c : cases) EXPECT_EQ(TextLayout::IsFontLoaded(c.style), c.known) << c.name;
    });
}

TEST(TextLayoutFontsTest, ALayoutMarksItsFontOnItsOwnThreadOnly) {
    OnFreshThread([] {
        TextStyle shown = Font(47, false, true);
        shown.text = "보이는 글자";
        // Building a layout is enough to mark the font, with no call to LoadFontAhead.
        const TextLayout layout(shown);
        EXPECT_TRUE(TextLayout::IsFontLoaded(Font(47, false, true))) << "laid out here";
        EXPECT_FALSE(TextLayout::LoadFontAhead(Font(47, false, true))) << "nothing left to load";
        // The outer thread is still alive and waiting with its font loaded, so a record shared
        // between threads would be seen here.
        OnFreshThread([] {
            EXPECT_FALSE(TextLayout::IsFontLoaded(Font(47, false, true))) << "another thread's font map";
        });
    });
}
