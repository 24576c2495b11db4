/*
 * Checks the array and colour tables read from resource texts, first on small fixtures and then on
 * the packaged resources, and the conversion between hex text and colour in HColor. Arrays and
 * Colors load at the first lookup and hold their tables in static state, so a fixture folder must
 * be in place before that lookup and the tables must be reset between tests. HColor has no such
 * state and is tested without the fixture class.
 */
#include <gtest/gtest.h>

#include "framework/core/text/Arrays.h"
#include "framework/core/text/Colors.h"
#include "framework/core/text/HColor.h"
#include "platform/engine/Log.h"
#include "tests/support/TestEngine.h"
#include "tests/support/framework/StorageFixtures.h"

using namespace vesko;
using vesko::engine::Color;
using vesko::engine::LogCapture;
using vesko::engine::LogLevel;
using vesko::test::FixtureFolder;
using vesko::test::ScopedFixtureTexts;

namespace {

// Resets both tables before and after each test, so that neither an earlier test's resources nor
// the ones loaded here are seen by the next.
class TablesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Arrays::ResetForTests();
        Colors::ResetForTests();
    }
    void TearDown() override { SetUp(); }
};

// Takes the channels as bytes and scales them to the 0 to 1 range of Color: 128 becomes about
// 0.502, not 0.5.
Color Rgba(int r, int g, int b, int a) {
    return {static_cast<float>(r) / 255.f, static_cast<float>(g) / 255.f, static_cast<float>(b) / 255.f,
            static_cast<float>(a) / 255.f};
}

}  // namespace

TEST_F(TablesTest, ArraysKeepTheirItemsInDocumentOrder) {
    ScopedFixtureTexts texts(FixtureFolder("texts"));
    LogCapture log;
    HKeyValueData three = Arrays::GetArray("three");
    ASSERT_EQ(three.Count(), 3);
    EXPECT_EQ(three["0"].Value(), "k0");
    EXPECT_EQ(three["1"].Value(), "k1");
    EXPECT_EQ(three["2"].Value(), "k2");
    EXPECT_EQ(log.Count("arrays : exist key => three"), 1) << "the first array of a name wins";
    // Both calls must lead to the same node, not merely to equal content. A change made through
    // one handle would thus be seen by the other.
    EXPECT_EQ(Arrays::GetArray("three").ToKeyValueDataNode(), three.ToKeyValueDataNode())
        << "the shared tree";
    EXPECT_EQ(Arrays::GetArray("empty").Count(), 0);

    HKeyValueData unknown = Arrays::GetArray("unknown");
    EXPECT_EQ(unknown.Count(), 0);
    // Writes into the answer for an unknown name; if that answer had been stored, the next lookup
    // would count 1 instead of 0.
    unknown["x"].SetValue(std::string("y"));
    EXPECT_EQ(Arrays::GetArray("unknown").Count(), 0) << "an unknown name is answered afresh and not kept";
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(TablesTest, ColoursAreReadAsHexText) {
    ScopedFixtureTexts texts(FixtureFolder("texts"));
    LogCapture log;
    EXPECT_EQ(Colors::GetColor("red"), Rgba(255, 0, 0, 255));
    EXPECT_EQ(log.Count("colors : exist key => red"), 1);
    EXPECT_EQ(Colors::GetColor("halfGreen"), Rgba(0, 255, 0, 128));
    EXPECT_EQ(Colors::GetColor("lower"), Rgba(255, 128, 0, 255));
    EXPECT_EQ(Colors::GetColorHexString("spaced"), "00A0B00C")
        << "pieces are taken by position, spaces included";
    EXPECT_EQ(Colors::GetColor("broken"), Color::Black()) << "a colour that is no hex text reads as black";
    EXPECT_EQ(Colors::GetColor("missing"), Color::Black());
    EXPECT_EQ(Colors::GetColorHexString("missing"), "000000FF");
}

TEST_F(TablesTest, TablesWithoutResourcesAreLoggedAndEmpty) {
    ScopedFixtureTexts texts(FixtureFolder("no_tables"));
    LogCapture log;
    EXPECT_EQ(Arrays::GetArray("a").Count(), 0);
    EXPECT_EQ(Colors::GetColor("a"), Color::Black());
    // The lookups above have already tried to load. These explicit calls must not try again, or
    // each error would be logged twice.
    Arrays::Init();
    Colors::Init();
    EXPECT_EQ(log.Count(LogLevel::Error, "array.xml file error"), 1) << "loaded once";
    EXPECT_EQ(log.Count(LogLevel::Error, "normal_colors.xml file error"), 1);
}

TEST_F(TablesTest, ThePackagedTablesHoldWhatTheScreensRead) {
    ScopedFixtureTexts texts(vesko::test::TestEngine::SourceFolder() / "resources");
    LogCapture log;
    for (const char* name :
         {"arrSymptomText", "arrMemoText", "arrDiagnosisText", "arrDiagnosisSelList", "arrSymptomStartTime",
          "arrInfluenzaType", "arrInfVaccTypes", "arrVaccinationText", "arrVaccinationText_kr",
          "arrVaccinationText_us", "powder_list"})
        EXPECT_GT(Arrays::GetArray(name).Count(), 0) << name;
    EXPECT_EQ(Arrays::GetArray("powder_list").Count(), 6);
    // "000000FF" is the text a missing colour gives, so any other text proves that the name is in
    // the table. An opaque black entry under one of these names would fail here too.
    for (const char* name :
         {"darkTxtGray", "fever_Lv_0", "fever_Lv_1", "fever_Lv_2", "fever_Lv_3", "fever_Lv_4"})
        EXPECT_NE(Colors::GetColorHexString(name), "000000FF") << name;
    EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0);
}

TEST(HColorTest, ColourTexts) {
    struct Case {
        const char* text;
        Color color;
    };
    // Every "#" is dropped and the rest is read in pairs by position. Absent green and blue count
    // as 0 and an absent alpha as 255. "123" gives red 0x12 and ignores the single 3, " 1 2"
    // splits into " 1" and " 2", and the fifth pair of "0A0B0C0D0E" is ignored.
    const Case cases[] = {
        {"#FF0000", Rgba(255, 0, 0, 255)},
        {"FF0000", Rgba(255, 0, 0, 255)},
        {"ff0000", Rgba(255, 0, 0, 255)},
        {"80", Rgba(128, 0, 0, 255)},
        {"", Rgba(0, 0, 0, 255)},
        {"00FF0080", Rgba(0, 255, 0, 128)},
        {"#12#34#56", Rgba(0x12, 0x34, 0x56, 255)},
        {"0A0B0C0D0E", Rgba(10, 11, 12, 13)},
        {"123", Rgba(0x12, 0, 0, 255)},
        {" 1 2", Rgba(1, 2, 0, 255)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HColor::Create().FromHexString(c.text).ToColor(), c.color) << c.text;

    LogCapture log;
    const Color before = Rgba(1, 2, 3, 4);
    // A bad text must leave the earlier colour whole. In "12345G" the first two pairs are valid,
    // yet they may not be taken over before the third one fails.
    for (const char* bad : {"GG0000", "12345G", "-10000"}) {
        EXPECT_EQ(HColor::Create().SetColor(before).FromHexString(bad).ToColor(), before) << bad;
    }
    EXPECT_EQ(log.Count(LogLevel::Error, "HColor.FromHexString"), 3);

    // Channels are cut, not rounded: 0.5 * 255 = 127.5 becomes 127, which is 7F and not 80.
    EXPECT_EQ(HColor::Create().SetColor({1, 0.5f, 0, 1}).ToHexString(), "FF7F00FF");
    EXPECT_EQ(HColor::Create().SetColor(Color::Black()).ToHexString(), "000000FF");
    // A new HColor has alpha 0, unlike Color::Black(), whose alpha is FF.
    EXPECT_EQ(HColor::Create().ToHexString(), "00000000");
    // Every byte survives writing and reading back, the small ones with two digits.
    for (int b = 0; b < 256; ++b) {
        const std::string text = HColor::Create().SetColor(Rgba(b, b, b, b)).ToHexString();
        ASSERT_EQ(text.size(), 8u);
        EXPECT_EQ(HColor::Create().FromHexString(text).ToColor(), Rgba(b, b, b, b)) << b << " " << text;
    }
    EXPECT_EQ(HColor::Create().SetColor(Rgba(10, 0, 0, 255)).ToHexString(), "0A0000FF");
}
