/*
 * Checks that PrepareHtml hands a page within its bounds through unchanged and repairs others,
 * adding a note that says what it did. Bad bytes are replaced, tags nested too deeply are dropped
 * and a page that is too long is cut.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/ui/web/WebHtml.h"

using namespace vesko::engine;

TEST(WebHtmlTest, PagesWithinTheBoundsPassUnchangedAndOthersAreMadeSafe) {
    std::string deep;
    for (int i = 0; i < 10000; ++i) deep += "<div>";
    deep += "bottom";
    // The opening tag and the letters fill all but one byte of the bound, so the three-byte
    // character after them straddles it. A cut made by bytes alone would split that character.
    std::string big = "<p>" + std::string(kMaxWebPageBytes - 4, 'a') + "\xea\xb0\x80" + "tail</p>";
    struct Case {
        const char* name;
        std::string html;
        const char* note;      // "" none
        const char* contains;  // in the result
        const char* absent;    // not in the result; "" nothing
    };
    const Case cases[] = {
        {"plain", "<p>hello <b>world</b></p>", "", "<p>hello <b>world</b></p>", ""},
        {"nested within the bound", std::string(100, 'x') + "<div><div><div>x</div></div></div>", "",
         "<div><div><div>", ""},
        {"not UTF-8",
         "<p>a\xff"
         "b\xc3</p>",
         "not UTF-8",
         "a\xef\xbf\xbd"
         "b\xef\xbf\xbd<",
         "\xff"},
        {"overlong and surrogate", "<p>\xc0\xaf \xed\xa0\x80</p>", "not UTF-8", "\xef\xbf\xbd",
         "\xed\xa0\x80"},
        {"nesting 10,000 deep", deep, "nest deeper", "bottom", ""},
        {"past 2 MB", big, "was cut", "aaa", "tail"},
    };
    for (const Case& c : cases) {
        const PreparedHtml p = PrepareHtml(c.html);
        if (c.note[0]) {
            // Exactly one note is expected, so a case may break only one bound; the deep page, for
            // example, has just 50,006 bytes.
            ASSERT_EQ(p.notes.size(), 1u) << c.name;
            EXPECT_NE(p.notes[0].find(c.note), std::string::npos) << c.name << ": " << p.notes[0];
        } else {
            EXPECT_TRUE(p.notes.empty()) << c.name;
            EXPECT_EQ(p.html, c.html) << c.name << ": unchanged";
        }
        EXPECT_NE(p.html.find(c.contains), std::string::npos) << c.name;
        if (c.absent[0]) {
            EXPECT_EQ(p.html.find(c.absent), std::string::npos) << c.name;
        }
    }
    const PreparedHtml cut = PrepareHtml(big);
    EXPECT_LE(cut.html.size(), kMaxWebPageBytes);
    EXPECT_EQ(ValidUtf8(cut.html), cut.html) << "cut at a character boundary";
    size_t depth = 0, deepest = 0;
    const PreparedHtml flat = PrepareHtml(deep);
    // Each opening tag counts as one level deeper and closing tags are ignored, so the count can
    // only overstate the real depth.
    for (size_t i = flat.html.find("<div"); i != std::string::npos; i = flat.html.find("<div", i + 1))
        deepest = std::max(deepest, ++depth);
    EXPECT_LE(deepest, static_cast<size_t>(kMaxWebNestingDepth)) << "the deeper elements lost their tags";
}
