/*
 * Checks the unit settings screen: the units a region starts with, what a pick or a cancel does to
 * them, and how a switch reaches other forms. A pick is followed along its whole path, from the
 * label on the screen through the option in memory to the JSON that DataManager keeps. Tests open
 * the screen in a new SettingsWorld, press a unit button and then answer the picker, which must be
 * open before Pick is called.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/core/model/AppData.h"
#include "app/core/model/AppDataFunc.h"
#include "app/core/settings/DataManager.h"
#include "features/account/ViewAddBaby.h"
#include "features/account/ViewSettingUnit.h"
#include "tests/features/account/SettingsWorld.h"

using namespace vesko;

namespace {

using test::SettingsWorld;
using Unit = ViewSettingUnit::Unit;

std::string StoredOption(const char* a_szMember) {
    const HKeyValueData stored = HKeyValueData::FromJsonString(DataManager::GetString("AppData.OptionData"));
    const HKeyValueDataNode* node = stored.FindChild(a_szMember);
    return node ? node->Value() : "<none>";
}

TEST(ViewSettingUnitTest, AFreshInstallShowsTheRegionsUnits) {
    struct Row {
        const char* region;
        std::string temp, weight, dose;
        bool doseRow;
    };
    // In "kr" the dose row is hidden, yet its text is still expected to be set, here to "ml".
    const Row rows[] = {
        {"us", "℉", "lb", "tsp", true},
        {"kr", "℃", "kg", "ml", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.region);
        SettingsWorld w(SettingsWorld::Options{.region = row.region});
        ViewSettingUnit* screen = w.Open<ViewSettingUnit>("ViewSettingUnit");
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->LabelText(Unit::Temp), row.temp);
        EXPECT_EQ(SettingsWorld::ButtonText(*screen, "BtnUnitTemp"), row.temp);
        EXPECT_EQ(screen->LabelText(Unit::Weight), row.weight);
        EXPECT_EQ(SettingsWorld::MarkText(*screen, "TextUnitDose"), row.dose);
        EXPECT_EQ(SettingsWorld::Shown(*screen, "UnitDose"), row.doseRow);
    }
}

TEST(ViewSettingUnitTest, APickSetsTheOptionAndACancelChangesNothing) {
    SettingsWorld w;
    ViewSettingUnit* screen = w.Open<ViewSettingUnit>("ViewSettingUnit");
    ASSERT_NE(screen, nullptr);
    struct Row {
        const char* button;
        Unit unit;
        size_t pick;
        const char* member;
        std::string label;
    };
    // The pick is the index in the picker and also the number saved: picking 2 for the dose stores
    // "2" and shows "oz".
    const Row rows[] = {
        {"BtnUnitTemp", Unit::Temp, 0, "UnitTemp", "℃"},
        {"BtnUnitDose", Unit::Dose, 2, "UnitDose", "oz"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.member);
        const std::string before = screen->LabelText(row.unit);
        const std::string stored = StoredOption(row.member);
        w.Press(*screen, row.button);
        // The false closes the picker without confirming, although another item was chosen. The
        // same pick is then confirmed, so the two runs differ only in the answer.
        w.Pick(row.pick, false);
        EXPECT_EQ(screen->LabelText(row.unit), before);
        EXPECT_EQ(StoredOption(row.member), stored) << "cancel leaves the option";
        w.Press(*screen, row.button);
        w.Pick(row.pick);
        EXPECT_EQ(screen->LabelText(row.unit), row.label);
        EXPECT_EQ(StoredOption(row.member), std::to_string(row.pick)) << "saved";
    }
    // The option in memory must agree with the saved one, since other screens read it from there.
    EXPECT_EQ(AppData::current().option.UnitTemp(), 0);
    EXPECT_EQ(AppData::current().option.UnitDoseStr(), "oz");
}

TEST(ViewSettingUnitTest, SwitchingTheWeightUnitKeepsTheStoredKilogramsAndTheFormsShowTheNewUnit) {
    SettingsWorld w;
    ASSERT_TRUE(
        w.world.SeedChild({{"_id", "5"}, {"name", "Ara"}, {"birthday", "2025-01-01"}, {"weight", "9.50"}}));
    ViewSettingUnit* screen = w.Open<ViewSettingUnit>("ViewSettingUnit");
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(AppData::current().option.UnitWeight(), 1);
    // Goes from pounds to kilograms and back, so a conversion of stored values on either switch
    // would have a chance to show.
    w.Press(*screen, "BtnUnitWeight");
    w.Pick(0);
    EXPECT_EQ(screen->LabelText(Unit::Weight), "kg");
    EXPECT_EQ(StoredOption("UnitWeight"), "0");
    w.Press(*screen, "BtnUnitWeight");
    w.Pick(1);
    EXPECT_EQ(screen->LabelText(Unit::Weight), "lb");

    // Nothing stored is converted: the child keeps its kilograms.
    HKeyValueData children = AppData::current().DataCache.UpdateBabyListCache();
    ASSERT_EQ(children.Count(), 1);
    const HKeyValueDataNode* weight = children[0]->FindChild("weight");
    ASSERT_NE(weight, nullptr);
    // Compared as text, so even a rewrite as "9.5" would fail.
    EXPECT_EQ(weight->Value(), "9.50");
    // 9.5 is exact as a float, so both sides start from the same weight. The left side formats
    // with unit 1 and the right with the current option, so the texts also confirm that pounds are
    // active again.
    EXPECT_EQ(AppDataFunc::WeightConvertor::Create().SetKG(9.5f).GetWeightStr(1, true),
              AppDataFunc::WeightConvertor::Create()
                  .SetKG(std::stof(weight->Value()))
                  .GetWeightStr(AppData::current().option.UnitWeight(), true));
    // The child form reads the unit when it opens.
    ViewAddBaby* form = w.Open<ViewAddBaby>("ViewAddBaby");
    ASSERT_NE(form, nullptr);
    ASSERT_NE(form->Texts["TextUnitWeight"], nullptr);
    EXPECT_EQ(form->Texts["TextUnitWeight"]->text(), "lb");
}

}  // namespace
