/*
 * Drives the two-column temperature picker, whole degrees on the left and tenths on the right,
 * both as a bare object and as a popup on the view stack. A column works in positions, so 37.5 in
 * Celsius is entry 3 and entry 5 of lists starting at 34 and 0. The start positions come from
 * storage or from defaults, FollowText moves them to a shown value, and Answer turns the result
 * into text. The tests set the unit before they build a picker, because its columns keep the unit
 * they were built in.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/core/model/AppData.h"
#include "app/core/pickers/TempWheelPicker.h"
#include "app/core/settings/DataManager.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/pickers/PopupScrollPicker.h"
#include "framework/ui/screens/HPopup.h"
#include "framework/ui/screens/TemplateInstance.h"
#include "platform/engine/Object.h"
#include "tests/app/core/model/AppDataFixture.h"
#include "tests/support/framework/StorageFixtures.h"
#include "tests/support/framework/WidgetScene.h"

using namespace vesko;

namespace {

using Code = PopupScrollPicker::ResultCode;

// The model with the packaged view stack, texts that name their key (the unit names are the real ones) and
// a sprite loader that answers every picture path.
class TempWheelPickerTest : public test::AppDataFixture {
protected:
    // A Navigation that is already current is reused, so that there are never two view stacks made
    // here. The passes let the new objects start before a test uses them.
    TempWheelPickerTest() {
        if (!Navigation::current()) InstantiateTemplate<Navigation>({"Navigation"}, nullptr);
        world.engine.StepPasses(2);
    }
    // This body runs before the members and the base fixture are destroyed, so the engine, texts
    // and sprites still exist while the view stack goes. Workers are drained first so that none
    // finishes into destroyed objects.
    ~TempWheelPickerTest() override {
        world.engine.DrainWorkers();
        if (Navigation* nav = Navigation::current()) engine::Object::Destroy(&nav->object());
        world.engine.StepFrame();
    }

    // Changes the option in memory only, which is enough for pickers built afterwards.
    static void SetUnit(int a_nUnit) { AppData::current().option.SetUnitTemp(a_nUnit); }
    static HPopup* TopPopup() {
        Navigation* nav = Navigation::current();
        return nav ? nav->GetCurPopup() : nullptr;
    }
    static std::vector<int> Positions(TempWheelPicker& a_picker) {
        const PopupScrollPicker::ColumnItems& columns = a_picker.Columns();
        return {columns[0]->SelectedIndex, columns[1]->SelectedIndex};
    }
    // The keys end in the unit number, so each unit has its own pair of positions.
    static void Store(int a_nUnit, int a_nLeft, int a_nRight) {
        DataManager::SetInt(TempWheelPicker::LEFT_INDEX_KEY + std::to_string(a_nUnit), a_nLeft);
        DataManager::SetInt(TempWheelPicker::RIGHT_INDEX_KEY + std::to_string(a_nUnit), a_nRight);
    }
    // The fallback -99 is a position no test stores, so a missing value cannot pass for a stored
    // one.
    static int Stored(const char* a_szKey, int a_nUnit) {
        return DataManager::GetInt(a_szKey + std::to_string(a_nUnit), -99);
    }

    // Members are set up before the constructor body, so the texts and pictures are in place when
    // the view stack is built there.
    test::ScopedFixtureTexts m_texts{test::FixtureFolder("nfc_texts")};
    test::ui::FakeSprites m_sprites;
};

// Three rounds over the same units: nothing stored, positions that fit, and positions that do not.
// The defaults are positions too: {2, 5} is 36.5 ℃ and {4, 5} is 97.5 ℉.
TEST_F(TempWheelPickerTest, TheColumnsOfEachUnitStartAtTheirDefaultsOrTheStoredPositions) {
    struct Case {
        int unit;
        size_t wholeCount;
        const char* firstWhole;
        const char* lastWhole;
        const char* unitName;
        std::vector<int> defaults;
    };
    const Case cases[] = {
        {0, 8, "34", "41", "℃", {2, 5}},
        {1, 13, "93", "105", "℉", {4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        SetUnit(c.unit);
        TempWheelPicker picker;
        const PopupScrollPicker::ColumnItems& columns = picker.Columns();
        // Asserted first, because the lines below index both columns.
        ASSERT_EQ(columns.size(), 2u);
        ASSERT_EQ(columns[0]->ListItems.size(), c.wholeCount);
        EXPECT_EQ(columns[0]->ListItems.front(), c.firstWhole);
        EXPECT_EQ(columns[0]->ListItems.back(), c.lastWhole);
        EXPECT_EQ(columns[0]->UnitString, ".");
        EXPECT_EQ(columns[1]->ListItems,
                  (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}));
        EXPECT_EQ(columns[1]->UnitString, c.unitName);

        EXPECT_EQ(Positions(picker), c.defaults);
    }
    // Different values per unit, so that reading the other unit's keys would show.
    Store(0, 6, 1);
    Store(1, 7, 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        SetUnit(c.unit);
        TempWheelPicker picker;
        const std::vector<int> stored = c.unit == 0 ? std::vector<int>{6, 1} : std::vector<int>{7, 3};
        EXPECT_EQ(Positions(picker), stored) << "the unit's own stored positions";
    }
    // Just past the edges: Celsius has whole entries 0 to 7, so 8 is one too far, and the tenths
    // end at 9, so 10 is too.
    Store(0, 8, -1);
    Store(1, -2, 10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        SetUnit(c.unit);
        TempWheelPicker picker;
        EXPECT_EQ(Positions(picker), c.defaults) << "stored positions outside the columns";
    }
}

TEST_F(TempWheelPickerTest, TheColumnsKeepTheUnitTheyWereBuiltIn) {
    SetUnit(0);
    TempWheelPicker picker;
    // Asks for the columns while the unit is still Celsius. The later change must alter neither
    // them nor Unit().
    picker.Columns();
    SetUnit(1);
    EXPECT_EQ(picker.Unit(), 0);
    EXPECT_EQ(picker.Columns()[0]->ListItems.front(), "34");
}

TEST_F(TempWheelPickerTest, OnlyAShownNumberAboveZeroMovesTheColumns) {
    struct Case {
        const char* shown;
        std::vector<int> positions;
    };
    const Case cases[] = {
        {"37.5", {3, 5}},  {"37", {3, 0}}, {"41.9", {7, 9}},
        {"33.0", {-1, 0}},  // the picker shows a position outside a column as its first entry
        {"0.0", {2, 5}},   {"", {2, 5}},   {"37.5<size=100>℃</size>", {2, 5}},
        {"abc", {2, 5}},
    };
    SetUnit(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        TempWheelPicker picker;
        picker.FollowText(c.shown);
        EXPECT_EQ(Positions(picker), c.positions);
    }
    SetUnit(1);
    TempWheelPicker fahrenheit;
    fahrenheit.FollowText("98.6");
    EXPECT_EQ(Positions(fahrenheit), (std::vector<int>{5, 6}));
}

// With no typed text the wheels give the answer. Typed digits without a point get one before the
// last digit, so 375 becomes 37.5 and 1005 becomes 100.5. A refused or cancelled answer is
// nullopt, not an empty text.
TEST_F(TempWheelPickerTest, AnAnswerGivesTheTypedOrPickedTextAndOnlyAPickStoresThePositions) {
    struct Case {
        const char* what;
        int unit;
        Code code;
        const char* typed;
        std::optional<std::string> text;
        bool stores;
    };
    const Case cases[] = {
        {"picked", 0, Code::OK, "", "37.5", true},
        {"typed without a point", 0, Code::OK, "375", "37.5", false},
        {"typed without a point in Fahrenheit", 1, Code::OK, "1005", "100.5", false},
        // Refused, not raised to the lowest entry.
        {"typed too low in Fahrenheit", 1, Code::OK, "35.0", std::nullopt, false},
        {"typed text that is no number", 0, Code::OK, "abc", std::nullopt, false},
        {"cancelled", 0, Code::Cancel, "", std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUnit(c.unit);
        // Stored as 1 and 1, away from the 3 and 5 that FollowText selects, so an unwanted write
        // would be seen.
        Store(c.unit, 1, 1);
        TempWheelPicker picker;
        picker.FollowText("37.5");
        EXPECT_EQ(picker.Answer(c.code, c.typed), c.text);
        EXPECT_EQ(Stored(TempWheelPicker::LEFT_INDEX_KEY, c.unit), c.stores ? 3 : 1);
        EXPECT_EQ(Stored(TempWheelPicker::RIGHT_INDEX_KEY, c.unit), c.stores ? 5 : 1);
    }
}

// Runs the whole way through the popup: Open pushes it with the shown value, OK on its script
// closes the loop to the callback, and the picked positions are stored.
TEST_F(TempWheelPickerTest, OpenPushesTheWheelsWithTheStockTextsAndAnswersOK) {
    SetUnit(0);
    TempWheelPicker picker;
    std::vector<std::string> answers;
    // Answers are collected in a list, so a callback that ran twice would fail the comparison as
    // well as one that never ran.
    ASSERT_TRUE(picker.Open("38.2", [&](const std::string& a_strText) { answers.push_back(a_strText); }));
    // The popup is looked up only after a few passes have given the view stack time to show it.
    world.engine.StepPasses(3);
    HPopup* top = TopPopup();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->Params.GetString("PosBtnText").value_or(""), "t ok");
    EXPECT_EQ(top->Params.GetString("NegBtnText").value_or(""), "t cancel");
    EXPECT_EQ(top->Params.GetInt("KeyboardType"), 2);
    PopupScrollPicker* script = top->object().GetComponent<PopupScrollPicker>();
    ASSERT_NE(script, nullptr);
    script->OnBtnOK();
    world.engine.StepPasses(3);
    EXPECT_EQ(answers, std::vector<std::string>{"38.2"}) << "the wheels started at the shown value";
    // 38.2 is whole entry 38 - 34 = 4 and tenth 2.
    EXPECT_EQ(Stored(TempWheelPicker::LEFT_INDEX_KEY, 0), 4);
    EXPECT_EQ(Stored(TempWheelPicker::RIGHT_INDEX_KEY, 0), 2);
}

}  // namespace
