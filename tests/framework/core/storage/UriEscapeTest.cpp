#include <gtest/gtest.h>

#include "framework/core/storage/UriEscape.h"

using namespace vesko;

TEST(UriEscapeTest, EscapesEverythingButTheUnreservedCharacters) {
    struct Case {
        const char* text;
        const char* escaped;
    };
    const Case cases[] = {
        {"", ""},
        {"AZaz09-._~", "AZaz09-._~"},
        {"2024-01-02 03:04:05", "2024-01-02%2003%3A04%3A05"},
        {"it's", "it%27s"},
        {"a+b", "a%2Bb"},
        {"100%", "100%25"},
        {"{\"k\":\"v\"}", "%7B%22k%22%3A%22v%22%7D"},
        {"한글", "%ED%95%9C%EA%B8%80"},
        {"\n\t/\\", "%0A%09%2F%5C"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UriEscape::Escape(c.text), c.escaped) << c.text;
        EXPECT_EQ(UriEscape::Unescape(c.escaped), c.text) << c.escaped;
    }
}

TEST(UriEscapeTest, UnescapeLeavesWhatIsNoValidUtf8AsItIs) {
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"a+b", "a+b"},                // "+" is no space here
        {"%41%62", "Ab"},              // ASCII escapes decode
        {"%4", "%4"},                  // cut short
        {"%G1", "%G1"},                // not hexadecimal
        {"100%", "100%"},              // stray percent sign
        {"%ED%95", "%ED%95"},          // a character without its last byte
        {"%ED%95x%9C", "%ED%95x%9C"},  // broken by a plain character
        {"%C0%80", "%C0%80"},          // overlong form
        {"%ED%A0%80", "%ED%A0%80"},    // surrogate
        {"%FF%41", "%FFA"},            // a byte that opens nothing, then a good escape
        {"%ed%95%9c", "한"},           // lower-case digits decode too
        {"%F0%9F%98%80", "\xF0\x9F\x98\x80"},
    };
    for (const auto& c : cases) EXPECT_EQ(UriEscape::Unescape(c.text), c.expected) << c.text;
}
