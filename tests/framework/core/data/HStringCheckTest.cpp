#include <gtest/gtest.h>

#include <string>

#include "framework/core/data/HString.h"

using namespace vesko;

TEST(HStringCheckTest, IsIDStringCountsAsciiLettersAndDigits) {
    struct Case {
        std::string text;
        int min, max;
        bool expected;
    };
    const Case cases[] = {
        {"abc", 4, 20, false},
        {"abcd", 4, 20, true},
        {"Ab12", 4, 20, true},
        {"ab_cd", 4, 20, false},
        {"abcd ", 4, 20, false},
        {"abcd\n", 4, 20, false},
        {std::string(20, 'a'), 4, 20, true},
        {std::string(21, 'a'), 4, 20, false},
        {"한글아이디", 4, 20, false},
        {"ab", 2, 3, true},
        {"abcd", 2, 3, false},
        {"", 0, 3, true},
        {"abc", 5, 4, false},
        {"abc", -1, 20, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HString::IsIDString(c.text, c.min, c.max), c.expected)
            << '"' << c.text << "\" {" << c.min << ',' << c.max << '}';
}

TEST(HStringCheckTest, IsEmailStringAcceptsTheFormsAddressLanguage) {
    struct Case {
        const char* text;
        bool expected;
    };
    const Case cases[] = {
        {"john.doe@mail.example.com", true},
        {"a@bb.cc", true},
        {"us..er@ex.com", true},
        {"us_er-x@ex.com", true},
        {"user@123.com", true},
        {"user@ex-ample.co.kr", true},
        {"user@e_x.com", true},
        {"user@ex.abcdefghi", true},
        {"a사용자b@ex.com", true},
        {"a\u0301b@ex.com", true},  // a non-spacing mark is a word character
        {"user@b.com", false},      // one-letter label
        {"user@example.c", false},  // one-letter top-level domain
        {"user@ex.abcdefghij", false},
        {"user@ex.c0m", false},
        {".user@ex.com", false},
        {"user.@ex.com", false},
        {"user_@ex.com", false},
        {"사용자@ex.com", false},
        {"user@-ex.com", false},
        {"user@ex_.com", false},
        {"user@ex.com.", false},
        {"user@excom", false},
        {"user@.ex.com", false},
        {"user@ex..com", false},
        {"user@@ex.com", false},
        {"us@er@ex.com", false},
        {"us er@ex.com", false},
        {"us+er@ex.com", false},
        {"user@ex.com\n", false},
        {"a\u0903b@ex.com", false},  // a spacing mark is not
        {"a\u2160b@ex.com", false},  // nor a letter-like number
        {"a\xff"
         "b@ex.com",
         false},
        {"@ex.com", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(HString::IsEmailString(c.text), c.expected) << '"' << c.text << '"';
}

// Inputs that make a backtracking matcher of the address pattern take exponential time.
TEST(HStringCheckTest, IsEmailStringAnswersHostileInputs) {
    const std::string hostile[] = {
        std::string(9999, 'a') + "!",
        "a" + std::string(9998, '-') + "!",
        "a@" +
            [] {
                std::string s;
                while (s.size() < 10'000) s += "a-a.";
                return s;
            }() +
            "a",
        "a@" + std::string(9997, 'a') + ".",
        std::string(5000, 'a') + std::string(5000, '.'),
    };
    for (const auto& text : hostile) {
        ASSERT_GE(text.size(), 10'000u);
        EXPECT_FALSE(HString::IsEmailString(text)) << text.substr(0, 20);
    }
    EXPECT_TRUE(HString::IsEmailString(std::string(9990, 'a') + "@ex.com"));
}

TEST(HStringCheckTest, CharacterClassTests) {
    struct Case {
        const char* text;
        bool number, containsNumber, containsAlphabet, containsSpecial;
    };
    const Case cases[] = {
        {"", true, false, false, false},
        {"0123", true, true, false, false},
        {"12 34", false, true, false, false},
        {"-1", false, true, false, false},
        {"\u0661\u0662", false, false, false, false},  // Arabic-Indic digits are not 0 to 9
        {"abc", false, false, true, false},
        {"한글", false, false, false, false},
        {"\nx1", false, true, true, false},
        {"a-b_c.d, [e]{f}", false, false, true, false},
        {"pass!", false, false, true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HString::IsNumberString(c.text), c.number) << '"' << c.text << '"';
        EXPECT_EQ(HString::ISContainNumberChar(c.text), c.containsNumber) << '"' << c.text << '"';
        EXPECT_EQ(HString::ISContainAlphabetChar(c.text), c.containsAlphabet) << '"' << c.text << '"';
        EXPECT_EQ(HString::IsContainSpecialChar(c.text), c.containsSpecial) << '"' << c.text << '"';
    }
}

TEST(HStringCheckTest, SpecialCharactersAreExactlyTheTwentyThree) {
    const std::string special = "\"~!@#$%^&*()=+|\\/:;?<>'";
    ASSERT_EQ(special.size(), 23u);
    int count = 0;
    for (int c = 1; c < 128; ++c) {
        const bool isSpecial = HString::IsContainSpecialChar(std::string(1, static_cast<char>(c)));
        EXPECT_EQ(isSpecial, special.find(static_cast<char>(c)) != std::string::npos) << "character " << c;
        count += isSpecial;
    }
    EXPECT_EQ(count, 23);
    EXPECT_FALSE(HString::IsContainSpecialChar("한글 ㅋ😀"));
}

TEST(HStringCheckTest, FiltersKeepTheirCharacters) {
    struct Case {
        const char* text;
        const char* removeSpecial;
        const char* idString;
    };
    const Case cases[] = {
        {"Hello, 세계! 123 — 테스트 ㅋㅋ 😀 end.", "Hello세계123테스트end", "Hello123end"},
        {"ab-c_1 한", "abc1한", "abc1"},
        {"가힣\uAC00\uD7A3\uD7A4", "가힣가힣", ""},
        {"a\xff\xfe"
         "b\xe2\x82",
         "ab", "ab"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HString::RemoveSpecialChar(c.text), c.removeSpecial) << '"' << c.text << '"';
        EXPECT_EQ(HString::ReplaceToIDString(c.text), c.idString) << '"' << c.text << '"';
    }
}

TEST(HStringCheckTest, ReplaceAllReplacesEveryOccurrenceOnce) {
    struct Case {
        const char* text;
        const char* from;
        const char* to;
        const char* expected;
    };
    const Case cases[] = {
        {"[name] and [name]", "[name]", "Mia", "Mia and Mia"},
        {"day [n]", "[n]", "[n][n]", "day [n][n]"},  // the replacement is not searched again
        {"aaa", "aa", "b", "ba"},
        {"no mark", "[h]", "24", "no mark"},
        {"keep", "", "x", "keep"},  // an empty pattern would never end
        {"", "[h]", "24", ""},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        HString::ReplaceAll(text, c.from, c.to);
        EXPECT_EQ(text, c.expected) << c.text << " with " << c.from;
    }
}

TEST(HStringCheckTest, ObjectParticleFollowsTheFinalConsonant) {
    struct Case {
        const char* word;
        const char* expected;
    };
    const Case cases[] = {
        {"사과", "사과를"}, {"수박", "수박을"}, {"가", "가를"},
        {"힣", "힣을"},     {"apple", "apple"}, {"가A", "가A"},
        {"ㅋ", "ㅋ"},       {"", ""},           {"사과\xea\xb0", "사과\xea\xb0"},  // a cut-off last character
    };
    for (const auto& c : cases) EXPECT_EQ(HString::GetComleteWordByJongsung(c.word), c.expected) << c.word;
}
