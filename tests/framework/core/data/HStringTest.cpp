#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "framework/core/data/HString.h"
#include "platform/engine/Log.h"

using namespace vesko;
using vesko::engine::LogCapture;
using vesko::engine::LogLevel;

TEST(HStringTest, ToAtoiReadsWholeNumbersOnly) {
    struct Case {
        const char* text;
        int expected;
    };
    const Case cases[] = {
        {"12", 12},
        {" 12 ", 12},
        {"\t-7\n", -7},
        {"+7", 7},
        {"007", 7},
        {"-0", 0},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<int>::min()},
        {"2147483648", -99},
        {"-2147483649", -99},
        {"99999999999999999999", -99},
        {"1.5", -99},
        {"12a", -99},
        {"", -99},
        {" ", -99},
        {"+-1", -99},
        {"- 1", -99},
        {"1 2", -99},
        {"+", -99},
        {"0x10", -99},
    };
    for (const auto& c : cases) EXPECT_EQ(HString::ToAtoi(c.text, -99), c.expected) << '"' << c.text << '"';
    EXPECT_EQ(HString::ToAtoi("abc"), 0) << "the default default is 0";
}

TEST(HStringTest, ToAtodReadsGroupsDecimalPointAndExponent) {
    struct Case {
        const char* text;
        double expected;
    };
    const Case cases[] = {
        {"1,234.5", 1234.5}, {"1,000,000", 1e6}, {"1.5e3", 1500}, {"1.5E-3", 0.0015}, {" -2.5 ", -2.5},
        {"+.5", 0.5},        {"5.", 5},          {"36.50", 36.5}, {"1e-400", 0},      {"0", 0},
        {"abc", -1},         {"", -1},           {"1e", -1},      {",5", -1},         {"1.2.3", -1},
        {"1e400", -1},       {"1.5,0", -1},      {"12a", -1},     {"- 1", -1},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(HString::ToAtod(c.text, -1), c.expected) << '"' << c.text << '"';
    EXPECT_TRUE(std::isnan(HString::ToAtod("NaN")));
    EXPECT_EQ(HString::ToAtod("-Infinity"), -std::numeric_limits<double>::infinity());
}

TEST(HStringTest, ToAtofNarrowsTheDoubleReading) {
    EXPECT_FLOAT_EQ(HString::ToAtof("36.5"), 36.5f);
    EXPECT_FLOAT_EQ(HString::ToAtof("1,024.25"), 1024.25f);
    EXPECT_FLOAT_EQ(HString::ToAtof("x", 3.f), 3.f);
    EXPECT_FLOAT_EQ(HString::ToAtof(""), 0.f);
}

TEST(HStringTest, NumberTextsUseTheGeneralFormat) {
    struct FloatCase {
        float value;
        const char* text;
    };
    const FloatCase floats[] = {
        {36.5f, "36.5"},
        {1.5f, "1.5"},
        {0.1f, "0.1"},
        {100.f, "100"},
        {-0.5f, "-0.5"},
        {1e-7f, "1E-07"},
        {12345678.f, "1.234568E+07"},
        {1234567.f, "1234567"},
        {0.0001f, "0.0001"},
    };
    for (const auto& c : floats) EXPECT_EQ(HString::ToFtoa(c.value), c.text) << c.text;

    struct DoubleCase {
        double value;
        const char* text;
    };
    const DoubleCase doubles[] = {
        {37.5, "37.5"},
        {1000, "1000"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3, "0.333333333333333"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E+15"},
        {1.5e-7, "1.5E-07"},
        {0.0001, "0.0001"},
        {0.00001, "1E-05"},
        {-2.5e100, "-2.5E+100"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {-std::numeric_limits<double>::infinity(), "-Infinity"},
    };
    for (const auto& c : doubles) EXPECT_EQ(HString::ToDtoa(c.value), c.text) << c.text;

    EXPECT_EQ(HString::ToItoa(-5), "-5");
    EXPECT_EQ(HString::ToItoa(std::numeric_limits<int>::min()), "-2147483648");
}

TEST(HStringTest, ToAtoDateTimeReadsTheApplicationFormsAndLogsTheRest) {
    struct Case {
        const char* text;
        DateTime expected;
    };
    const Case readable[] = {
        {"2024-03-05 14:07:09", DateTime(2024, 3, 5, 14, 7, 9)},
        {"2024-03-05", DateTime(2024, 3, 5)},
        {" 2024-03-05 ", DateTime(2024, 3, 5)},
        {"2024-3-5 1:02", DateTime(2024, 3, 5, 1, 2)},
        {"2024/03/05 23:59:59", DateTime(2024, 3, 5, 23, 59, 59)},
        {"2024.03.05", DateTime(2024, 3, 5)},
        {"2024-03-05T14:07:09.25", DateTime(2024, 3, 5, 14, 7, 9, 250)},
        {"2024-02-29 00:00:00", DateTime(2024, 2, 29)},
        {"0001-01-01 00:00:00", DateTime::MinValue()},
    };
    for (const auto& c : readable) {
        LogCapture log;
        EXPECT_EQ(HString::ToAtoDateTime(c.text), c.expected) << c.text;
        EXPECT_EQ(log.Lines().size(), 0u) << c.text;
    }
    const char* unreadable[] = {"hello",
                                "2023-02-29",
                                "2024-13-01",
                                "2024-03-05 24:00:00",
                                "2024-03-05 12:60",
                                "24-03-05",
                                "2024-03/05",
                                "2024-03-05 12:00:00 PM",
                                "2024-03-05Z"};
    for (const char* text : unreadable) {
        LogCapture log;
        EXPECT_EQ(HString::ToAtoDateTime(text), DateTime::MinValue()) << text;
        EXPECT_EQ(log.Count(LogLevel::Exception, "ToAtoDateTime"), 1) << text;
    }
    LogCapture log;
    EXPECT_EQ(HString::ToAtoDateTime(""), DateTime::MinValue());
    EXPECT_EQ(log.Lines().size(), 0u) << "empty text is the minimum date-time without a message";
}

TEST(HStringTest, DateTimeTextRoundTripsToTheSecond) {
    EXPECT_EQ(HString::ToDateTimeToA(DateTime(5, 1, 2, 3, 4, 5, 678)), "0005-01-02 03:04:05");
    const DateTime when(2023, 12, 31, 23, 59, 58, 999);
    EXPECT_EQ(HString::ToAtoDateTime(HString::ToDateTimeToA(when)), DateTime(2023, 12, 31, 23, 59, 58));
}

TEST(HStringTest, FindAnswersPositionsOrMinusOne) {
    struct Case {
        const char* text;
        const char* keyword;
        int start;
        bool next;
        int expected;
    };
    const Case cases[] = {
        {"abcabc", "bc", 0, false, 1},   {"abcabc", "bc", 2, false, 4},  {"abcabc", "bc", 0, true, 3},
        {"abcabc", "x", 0, false, -1},   {"abcabc", "bc", 6, false, -1}, {"abcabc", "bc", 99, false, -1},
        {"abcabc", "bc", -1, false, -1}, {"", "a", 0, false, -1},        {"abc", "", 0, false, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HString::Find(c.text, c.keyword, c.start, c.next), c.expected)
            << c.text << " / " << c.keyword << " from " << c.start;
    }
    EXPECT_EQ(HString("xxkey").Find("key"), 2);
}

TEST(HStringTest, ParsingXmlTakesTheFirstNonEmptyElementWithinTheLimit) {
    struct Case {
        const char* name;
        const char* text;
        const char* tag;
        int start;
        int end;
        const char* expected;
    };
    const Case cases[] = {
        {"reply", "<response>{}</response>", "response", 0, -1, "{}"},
        {"empty element", "<response></response>", "response", 0, -1, "DEF"},
        {"no closing tag", "<response>{\"a\":1}", "response", 0, -1, "DEF"},
        {"no opening tag", "{}</response>", "response", 0, -1, "DEF"},
        {"attributes do not match", "<response id=\"1\">x</response>", "response", 0, -1, "DEF"},
        {"first closing tag ends", "<a>1<a>2</a>3</a>", "a", 0, -1, "1<a>2"},
        {"negative start", "<a>1</a>", "a", -5, -1, "1"},
        {"start behind the first", "<a>1</a><a>2</a>", "a", 1, -1, "2"},
        {"closing tag after the limit", "<a>123</a>", "a", 0, 5, "DEF"},
        {"closing tag at the limit", "<a>123</a>", "a", 0, 6, "123"},
        {"limit past the end", "<a>123</a>", "a", 0, 500, "123"},
        {"no entity decoding", "<a>&amp;</a>", "a", 0, -1, "&amp;"},
        {"empty text", "", "a", 0, -1, "DEF"},
        {"empty tag", "<>x</>", "", 0, -1, "DEF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HString::ParsingXml(c.text, c.tag, c.start, c.end, "DEF").ToString(), c.expected) << c.name;
    }
    EXPECT_EQ(HString::ParsingXml("<count> 42 </count>", "count").ToAtoi(), 42);
    EXPECT_EQ(HString::ParsingXml("<count></count>", "count").ToString(), "");
}

TEST(HStringTest, ParsingXmlAllNodesStopsAtTheFirstMissingOrEmptyElement) {
    auto texts = [](const std::vector<HString>& a_list) {
        std::vector<std::string> out;
        for (const auto& h : a_list) out.push_back(h.ToString());
        return out;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(texts(HString::ParsingXmlAllNodes("<i>1</i><i>2</i> <i>3</i>", "i")), (V{"1", "2", "3"}));
    EXPECT_EQ(texts(HString::ParsingXmlAllNodes("<i>1</i><i></i><i>3</i>", "i")), (V{"1"}));
    EXPECT_EQ(texts(HString::ParsingXmlAllNodes("<i>1</i><i>2</i>", "i", 0, 10)), (V{"1"}));
    EXPECT_EQ(texts(HString::ParsingXmlAllNodes("<i>1</i><i>2</i>", "i", 3)), (V{"2"}));
    EXPECT_TRUE(HString::ParsingXmlAllNodes("<i>1</i>", "i", 8).empty());
    EXPECT_TRUE(HString::ParsingXmlAllNodes("", "i").empty());
}

TEST(HStringTest, AnInstanceWrapsItsTextAndNullAsEmpty) {
    EXPECT_EQ(HString(static_cast<const char*>(nullptr)).ToString(), "");
    EXPECT_EQ(HString(" -12 ").ToAtoi(), -12);
    EXPECT_EQ(HString("x").ToAtoi(7), 7);
}
