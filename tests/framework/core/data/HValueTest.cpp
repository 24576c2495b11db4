/*
 * Pins down how an HValue turns typed values into text and reads them back. Create and the typed
 * setters leave text in the value, and the typed getters parse that text, falling back to zero,
 * false or the minimum date when it cannot be read. SetValue is the general entry: text stays
 * text, null is kept apart from empty text, and a value such as an int is held as an object that
 * the text getters refuse with a logged error. Tests about messages open a LogCapture before the
 * getters they check, because they count log lines.
 */
#include <gtest/gtest.h>

#include <memory>

#include "framework/core/data/HValue.h"
#include "platform/engine/Log.h"

using namespace vesko;
using vesko::engine::LogCapture;
using vesko::engine::LogLevel;

namespace {

HValue Text(const char* a_sz) { return HValue::Create(a_sz); }

}  // namespace

TEST(HValueTest, CreateWritesTheTypedTexts) {
    EXPECT_EQ(HValue::Create(true).Value(), "1");
    EXPECT_EQ(HValue::Create(false).Value(), "0");
    EXPECT_EQ(HValue::Create(1.5f).Value(), "1.5");
    // As a double, 36.6f is about 36.5999985, so the text has to be made from the float itself to
    // come out this short.
    EXPECT_EQ(HValue::Create(36.6f).Value(), "36.6");
    EXPECT_EQ(HValue::Create(37.5).Value(), "37.5");
    EXPECT_EQ(HValue::Create(-3).Value(), "-3");
    EXPECT_EQ(HValue::Create("abc").Value(), "abc");
    // The seventh argument, 600, leaves no trace: the text ends at whole seconds.
    EXPECT_EQ(HValue::Create(DateTime(2024, 1, 2, 3, 4, 5, 600)).Value(), "2024-01-02 03:04:05");
    EXPECT_EQ(HValue().Value(), "") << "a new value is empty text";
    EXPECT_TRUE(HValue().IsText());
}

TEST(HValueTest, ValueBoolTable) {
    struct Case {
        const char* text;
        bool expected;
    };
    // A number is read as an integer, so spaces, a plus sign and leading zeros are accepted and 1
    // alone is true. The word true ignores case but allows nothing around it: " 1 " is true while
    // " true" is false.
    const Case cases[] = {
        {"1", true},    {"True", true}, {"TRUE", true},   {"true", true},   {"tRuE", true},   {" 1 ", true},
        {"01", true},   {"+1", true},   {"0", false},     {"", false},      {"2", false},     {"yes", false},
        {"1.0", false}, {"-1", false},  {"False", false}, {" true", false}, {"truex", false},
    };
    for (const auto& c : cases) EXPECT_EQ(Text(c.text).ValueBool(), c.expected) << '"' << c.text << '"';
    HValue null;
    null.SetValue(nullptr);
    EXPECT_FALSE(null.ValueBool());
}

TEST(HValueTest, NumericGettersAnswerZeroForUnreadableTextWithoutAMessage) {
    LogCapture log;
    // The text is not cut down to 1: a fraction makes it unreadable as an integer.
    EXPECT_EQ(Text("1.5").ValueInt(), 0);
    EXPECT_EQ(Text("42").ValueInt(), 42);
    EXPECT_EQ(Text("").ValueInt(), 0);
    EXPECT_DOUBLE_EQ(Text("").ValueDouble(), 0);
    EXPECT_DOUBLE_EQ(Text("1,234.5").ValueDouble(), 1234.5);
    EXPECT_DOUBLE_EQ(Text("x").ValueDouble(), 0);
    EXPECT_FLOAT_EQ(Text("36.5").ValueFloat(), 36.5f);
    EXPECT_FLOAT_EQ(Text("36.5").ToFloat(), 36.5f);
    EXPECT_EQ(Text("7").ToInt(), 7);
    HValue null;
    null.SetNull();
    EXPECT_EQ(null.ValueInt(), 0);
    EXPECT_DOUBLE_EQ(null.ValueDouble(), 0);
    EXPECT_EQ(log.Lines().size(), 0u);
}

TEST(HValueTest, TypedSettersStoreText) {
    HValue v;
    v.SetValueInt(-12);
    EXPECT_EQ(v.Value(), "-12");
    v.SetValueDouble(1e20);
    EXPECT_EQ(v.Value(), "1E+20");
    v.SetValueFloat(0.1f);
    EXPECT_EQ(v.Value(), "0.1");
    v.SetValueBool(true);
    EXPECT_EQ(v.Value(), "1");
    v.SetValueDateTime(DateTime(1999, 12, 31, 23, 59, 59));
    EXPECT_EQ(v.Value(), "1999-12-31 23:59:59");
    EXPECT_TRUE(v.IsText());
}

TEST(HValueTest, ValueDateTimeLogsOnlyUnreadableText) {
    {
        LogCapture log;
        EXPECT_EQ(Text("").ValueDateTime(), DateTime::MinValue());
        EXPECT_EQ(log.Lines().size(), 0u);
    }
    {
        LogCapture log;
        EXPECT_EQ(Text("no date").ValueDateTime(), DateTime::MinValue());
        EXPECT_EQ(log.Count(LogLevel::Exception), 1);
    }
    const DateTime when(2024, 7, 1, 8, 30, 15);
    EXPECT_EQ(HValue::Create(when).ValueDateTime(), when);
    EXPECT_EQ(HValue::Create(when).ToDateTime(), when);
    EXPECT_EQ(Text("2024-07-01").ValueDateTime(), DateTime(2024, 7, 1));
}

TEST(HValueTest, SetValueKeepsObjectsAsThemselvesAndTextGettersRefuseThem) {
    HValue v;
    v.SetValue(5);
    EXPECT_TRUE(v.IsObject());
    ASSERT_NE(v.ObjectAs<int>(), nullptr);
    EXPECT_EQ(*v.ObjectAs<int>(), 5);
    // The stored type has to match exactly; an int is not converted to long.
    EXPECT_EQ(v.ObjectAs<long>(), nullptr);
    EXPECT_EQ(std::any_cast<int>(v.ValueObj()), 5);
    {
        LogCapture log;
        EXPECT_EQ(v.Value(), "");
        EXPECT_EQ(v.ValueInt(), 0) << "typed getters read text only";
        // Two messages, one from Value and one from ValueInt.
        EXPECT_EQ(log.Count(LogLevel::Error, "invalid type"), 2);
        EXPECT_EQ(log.Count("int"), 2) << "the message names the stored type";
    }
    auto shared = std::make_shared<int>(9);
    v.SetValue(shared);
    ASSERT_NE(v.ObjectAs<std::shared_ptr<int>>(), nullptr);
    EXPECT_EQ(v.ObjectAs<std::shared_ptr<int>>()->get(), shared.get()) << "objects are shared, not copied";

    v.SetValue(std::string("x"));
    EXPECT_TRUE(v.IsText());
    EXPECT_EQ(std::any_cast<std::string>(v.ValueObj()), "x");
    v.SetValue(std::any(std::string("y")));
    EXPECT_TRUE(v.IsText()) << "a std::any holding text is text";
    EXPECT_EQ(v.ToString(), "y");
}

TEST(HValueTest, NullStaysDistinguishableFromEmptyText) {
    HValue v;
    v.SetValue(nullptr);
    EXPECT_TRUE(v.IsNull());
    EXPECT_EQ(v.NullableValue(), std::nullopt);
    EXPECT_FALSE(v.ValueObj().has_value());
    LogCapture log;
    EXPECT_EQ(v.Value(), "") << "null reads as empty text without an error";
    EXPECT_EQ(log.Lines().size(), 0u);
    v.SetValue("");
    EXPECT_FALSE(v.IsNull());
    EXPECT_EQ(v.NullableValue(), std::optional<std::string>(""));
    // A null character pointer must end up as null too; building a std::string from it would be
    // undefined behaviour.
    v.SetValue(static_cast<const char*>(nullptr));
    EXPECT_TRUE(v.IsNull());
    v.SetValue(std::optional<std::string>("z"));
    EXPECT_EQ(v.Value(), "z");
}
