// A diary holds what was measured: in `vesko`, from a fresh data folder, the temperature entries record a
// typed value as typed, refuse one that is no body temperature, and ask for a value while only an earlier
// reading is shown; the post-vaccination entries and the patch popup offer no value that was not measured.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/diary/DBFever.h"
#include "app/core/diary/DiagnosisQuery.h"
#include "app/core/model/AppData.h"
#include "features/fever/PopupFeverNFC.h"
#include "features/fever/ViewInputTemp.h"
#include "features/home/ViewMain.h"
#include "features/vaccine/PopupInputInoculationFever.h"
#include "features/vaccine/ViewVaccineInputInoculationFever.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/pickers/PopupScrollPicker.h"
#include "framework/ui/screens/HPopup.h"
#include "framework/ui/widgets/HDicMark.h"
#include "framework/ui/widgets/ToggleButton.h"
#include "platform/engine/Object.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/NativeKeyboardField.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/UiSystem.h"
#include "tests/features/vaccine/VaccineRoad.h"
#include "tests/support/app/AppWorld.h"

using namespace vesko;

namespace {

class MeasuredValuesRoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::road::SeedMember(world);
        world.SeedSetting("AppData.OptionData", R"({"UnitTemp":"0","UnitWeight":"0"})");
        world.SeedSetting("InputTempOptionChecked", 1);
        world.server.ScriptDiagnosis({"3_0_0_0_0_0_0_0_0"});
        // The server's diary knows the child, so that the syncs of the saves keep it and its readings.
        world.server.UseDiaryState();
        world.server.AddDiaryChild(12, {{"_id", std::to_string(test::road::kChild)},
                                        {"name", "Ari"},
                                        {"birthday", "2024-03-01"},
                                        {"weight", "12.5"},
                                        {"is_delete", "0"},
                                        {"last_update_de", "2026-01-01 00:00:00"}});
        ASSERT_TRUE(world.Start());
        ASSERT_TRUE(test::road::ReachMain(world));
        ASSERT_TRUE(test::road::SelectChild(
            world, {{"name", "Ari"}, {"birthday", "2024-03-01"}, {"weight", "12.5"}, {"convulsion", "0"}}));
        world.StepFrames(3);
    }

    static void SetUnit(int a_nUnit) { AppData::current().option.SetUnitTemp(a_nUnit); }
    static HKeyValueData Readings() {
        return AppData::current().dbFever->GetMDDataItems(1, test::road::kChild);
    }
    static std::string Member(const HKeyValueDataNode::Ptr& a_row, const char* a_szKey) {
        return a_row ? DiagnosisQuery::Member(*a_row, a_szKey) : "<none>";
    }
    static std::string TextOf(HDicObject& a_screen, const char* a_szName) {
        engine::Text* text = a_screen.Texts[a_szName];
        return text ? text->text() : "<none>";
    }
    bool Tap(HDicObject& a_screen, const char* a_szButton) {
        engine::Button* button = a_screen.Buttons[a_szButton];
        return button && button->object().activeInHierarchy() && world.ui().Tap(button->object());
    }
    std::string AlertMessage() {
        HPopup* top = Navigation::current()->GetCurPopup();
        return top ? top->Params.GetString("Message").value_or("") : "";
    }
    // The alert on top, once it shows, answered with its OK button.
    void AnswerAlert(const std::string& a_strExpected) {
        ASSERT_TRUE(world.StepUntil([&] { return !world.TopPopup().empty(); })) << "an alert";
        EXPECT_EQ(AlertMessage(), a_strExpected);
        HPopup* top = Navigation::current()->GetCurPopup();
        engine::Object* ok = nullptr;
        for (engine::Button* b :
             top ? top->object().GetComponentsInChildren<engine::Button>() : std::vector<engine::Button*>{})
            if (b->object().name() == "BtnOK") ok = &b->object();
        ASSERT_NE(ok, nullptr);
        const engine::Ref<HPopup> alert(top);
        ASSERT_TRUE(world.ui().Tap(*ok));
        ASSERT_TRUE(world.StepUntil([&] { return !alert.Get(); }));
    }
    // The wheels opened over a value, answered with OK as they stand; the whole and tenth shown on them.
    std::vector<int> PickOnWheels(HDicObject& a_screen, const char* a_szButton) {
        EXPECT_TRUE(Tap(a_screen, a_szButton));
        PopupScrollPicker* picker = nullptr;
        EXPECT_TRUE(world.StepUntil([&] {
            HPopup* top = Navigation::current()->GetCurPopup();
            picker = top ? top->object().GetComponent<PopupScrollPicker>() : nullptr;
            return picker != nullptr;
        })) << "on top: "
            << world.TopView() << " " << world.TopPopup();
        if (!picker) return {};
        world.StepFrames(3);
        std::vector<int> positions;
        for (const auto& column : picker->m_columnItems) positions.push_back(column->SelectedIndex);
        const engine::Ref<PopupScrollPicker> open(picker);
        EXPECT_TRUE(Tap(*picker, "BtnOK"));
        EXPECT_TRUE(world.StepUntil([&] { return !open.Get(); }));
        return positions;
    }

    ViewInputTemp* OpenEntry() {
        EXPECT_TRUE(Tap(*ViewMain::current(), "BtnInputTemp"));
        EXPECT_TRUE(world.StepUntil([&] {
            return ViewInputTemp::current() && ViewInputTemp::current()->initialised() &&
                   world.TopView() == "ViewInputTemp";
        }));
        world.StepFrames(5);
        return ViewInputTemp::current();
    }
    // Done on a saved reading: the screen closes after the assessment, whose result screen is closed too.
    void WaitSaved(int a_nReadings) {
        ASSERT_TRUE(
            world.StepUntil([&] { return Readings().Count() == a_nReadings && !ViewInputTemp::current(); }));
        ASSERT_TRUE(world.StepUntil([&] { return world.TopView() == "ViewResult"; })) << world.TopView();
        Navigation::current()->PopPopupAll(true);
        Navigation::current()->PopView("ViewResult");
        ASSERT_TRUE(test::road::ReachMain(world));
    }
    engine::NativeKeyboardField* Field(ViewInputTemp& a_entry) {
        HDicMark* mark = a_entry.DicMarks["InputFieldTemp"];
        return mark ? mark->object().GetComponent<engine::NativeKeyboardField>() : nullptr;
    }
    void TypeIn(ViewInputTemp& a_entry, const std::string& a_strTyped) {
        ToggleButton* manual = a_entry.ToggleButtons["ToggleInputManually"];
        ASSERT_NE(manual, nullptr);
        if (!manual->On()) {
            ASSERT_TRUE(world.ui().Tap(manual->object()));
        }
        engine::NativeKeyboardField* field = Field(a_entry);
        ASSERT_TRUE(field && field->object().activeInHierarchy()) << "the keyboard field";
        ASSERT_TRUE(world.ui().Tap(field->object()));
        ASSERT_TRUE(field->isEditing());
        world.ui().Type(a_strTyped);
        world.ui().Type("\n");
        ASSERT_FALSE(field->isEditing());
    }

    // A reading of the child taken minutes ago.
    void SeedReading(const char* a_szValueC, int a_nMinutesAgo) {
        ASSERT_TRUE(world.SeedRecord({{"_id", "-40"},
                                      {"baby_id", std::to_string(test::road::kChild)},
                                      {"type", "1"},
                                      {"data_1", a_szValueC},
                                      {"data_2", "C"},
                                      {"data_4", "0"}},
                                     std::chrono::minutes(a_nMinutesAgo)));
    }

    test::AppWorld world;
};

// The field starts empty (the last reading its placeholder), so typing never runs on behind a "0.0"; the
// point left out is put back where a reading has it; anything else outside 34-41 °C or 93-105 °F is refused
// with "null_fever" and records nothing, never moved to the range's bound.
TEST_F(MeasuredValuesRoadTest, ATypedTemperatureIsRecordedAsTypedAndOneThatIsNoReadingIsRefused) {
    struct Case {
        int unit;
        const char* typed;
        const char* recorded;  // none: refused
    };
    const Case cases[] = {
        {1, "101.5", "101.5"}, {0, "38.7", "38.7"}, {0, "365", "36.5"},   {1, "985", "98.5"},
        {1, "1005", "100.5"},  {0, "4", nullptr},   {0, "42.3", nullptr}, {1, "35.0", nullptr},
        {1, "1005.", nullptr}, {0, "abc", nullptr},
    };
    int readings = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.unit == 1 ? " F" : " C"));
        SetUnit(c.unit);
        ViewInputTemp* entry = OpenEntry();
        ASSERT_NE(entry, nullptr);
        TypeIn(*entry, c.typed);
        EXPECT_EQ(Field(*entry)->text(), c.recorded ? c.recorded : c.typed)
            << "the field shows what was typed";
        ASSERT_TRUE(Tap(*entry, "BtnDone"));
        if (!c.recorded) {
            AnswerAlert(Language::GetString("null_fever"));
            EXPECT_EQ(Readings().Count(), readings) << "nothing recorded";
            ASSERT_NE(ViewInputTemp::current(), nullptr) << "the entry stays for another value";
            ASSERT_TRUE(Tap(*entry, "BtnBack"));
            ASSERT_TRUE(test::road::ReachMain(world));
            continue;
        }
        WaitSaved(++readings);
        const HKeyValueDataNode::Ptr newest = Readings()[0];
        EXPECT_EQ(Member(newest, "data_1"), c.recorded);
        EXPECT_EQ(Member(newest, "data_2"), c.unit == 1 ? "F" : "C");
        EXPECT_EQ(Member(newest, "data_3"), "") << "typed, not from the patch";
    }
}

// The newest reading of the day is where the entry starts, not a value it records: Done untouched asks for
// one and adds nothing; the wheels confirmed over the hint are a value set here.
TEST_F(MeasuredValuesRoadTest, AnUntouchedSaveAsksForAValueAndTheLastReadingIsOnlyAHint) {
    SeedReading("38.6", 150);
    ViewInputTemp* entry = OpenEntry();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(TextOf(*entry, "TextInputTemp"), "38.6") << "the hint";
    ASSERT_TRUE(Tap(*entry, "BtnDone"));
    AnswerAlert(Language::GetString("null_fever"));
    EXPECT_EQ(Readings().Count(), 1) << "no reading the parent did not set";
    ASSERT_NE(ViewInputTemp::current(), nullptr);

    const std::vector<int> positions = PickOnWheels(*entry, "BtnInputTemp");
    EXPECT_EQ(positions, (std::vector<int>{38 - 34, 6})) << "the wheels start at the hint";
    ASSERT_TRUE(Tap(*entry, "BtnDone"));
    WaitSaved(2);
    EXPECT_EQ(Member(Readings()[0], "data_1"), "38.6");

    // With the keyboard the hint waits as the placeholder; leaving the field untouched sets nothing.
    entry = OpenEntry();
    ASSERT_NE(entry, nullptr);
    TypeIn(*entry, "");
    EXPECT_EQ(Field(*entry)->text(), "");
    EXPECT_EQ(Field(*entry)->placeholder(), "38.6");
    ASSERT_TRUE(Tap(*entry, "BtnDone"));
    AnswerAlert(Language::GetString("null_fever"));
    EXPECT_EQ(Readings().Count(), 2);
}

// The post-vaccination entry opens empty under its hint with Done asking for a value; its wheels start at the
// day's reading. The note popup shows no "0.0" and gives the unit; the patch popup opened before a reading
// shows no value and no Save until the wheels give one.
TEST_F(MeasuredValuesRoadTest, ThePostVaccinationEntriesAndThePatchPopupOfferNoValueThatWasNotMeasured) {
    SetUnit(1);
    SeedReading("37.5", 150);
    Navigation::current()->PushView("ViewVaccineInputInoculationFever");
    ASSERT_TRUE(world.StepUntil([&] {
        return ViewVaccineInputInoculationFever::current() &&
               world.TopView() == "ViewVaccineInputInoculationFever";
    }));
    world.StepFrames(5);
    ViewVaccineInputInoculationFever& vaccine = *ViewVaccineInputInoculationFever::current();
    EXPECT_EQ(TextOf(vaccine, "TextInputTemp"), "");
    EXPECT_TRUE(vaccine.Texts["TextInputTempHint"]->object().activeInHierarchy());
    ASSERT_TRUE(Tap(vaccine, "BtnDone"));
    AnswerAlert(Language::GetString("null_fever"));
    EXPECT_EQ(Readings().Count(), 1);
    EXPECT_EQ(PickOnWheels(vaccine, "BtnInputTemp"), (std::vector<int>{99 - 93, 5})) << "99.5 °F";
    EXPECT_EQ(TextOf(vaccine, "TextInputTemp"), "99.5");
    ASSERT_TRUE(Tap(vaccine, "BtnDone"));
    ASSERT_TRUE(world.StepUntil([&] { return Readings().Count() == 2; }));
    EXPECT_EQ(Member(Readings()[0], "data_1"), "99.5");
    EXPECT_EQ(Member(Readings()[0], "data_5"), "1");
    ASSERT_TRUE(world.StepUntil([&] { return !ViewVaccineInputInoculationFever::current(); }));
    world.StepFrames(3);

    Navigation::current()->PushPopup("PopupInputInoculationFever", HParams());
    ASSERT_TRUE(world.StepUntil([&] { return world.TopPopup() == "PopupInputInoculationFever"; }));
    world.StepFrames(3);
    PopupInputInoculationFever& note = *PopupInputInoculationFever::current();
    engine::Object* row = note.object().Find("Canvas/Body/Layout/RowTemp");
    ASSERT_NE(row, nullptr);
    std::vector<std::string> shown;
    for (engine::Text* t : row->GetComponentsInChildren<engine::Text>())
        if (t->object().activeInHierarchy()) shown.push_back(t->text());
    EXPECT_EQ(shown, std::vector<std::string>{Language::GetString("input_temp_hint")}) << "no 0.0, once";
    ASSERT_TRUE(Tap(note, "BtnSave"));
    AnswerAlert(Language::GetString("null_fever"));
    PickOnWheels(note, "BtnInputTemp");
    EXPECT_EQ(TextOf(note, "TextInputTemp"), "99.5℉")
        << "the wheels where the last pick left them, with the unit";
    Navigation::current()->PopPopupAll(true);
    ASSERT_TRUE(world.StepUntil([&] { return world.TopPopup().empty(); }));

    Navigation::current()->PushPopup("PopupFeverNFC", HParams(), true);
    ASSERT_TRUE(world.StepUntil([&] { return world.TopPopup() == "PopupFeverNFC"; }));
    world.StepFrames(3);
    PopupFeverNFC& patch = *PopupFeverNFC::current();
    EXPECT_EQ(TextOf(patch, "TextTemp"), "") << "no 32.0 °F for a reading that never came";
    EXPECT_FALSE(patch.Buttons["BtnSave"]->object().activeInHierarchy());
    PickOnWheels(patch, "TextTemp");
    EXPECT_EQ(TextOf(patch, "TextTemp"), "99.5");
    ASSERT_TRUE(Tap(patch, "BtnSave")) << "a value set on the wheels can be saved";
    ASSERT_TRUE(world.StepUntil([&] { return Readings().Count() == 3; }));
    EXPECT_EQ(Member(Readings()[0], "data_1"), "99.5");
}

// The main screen's assessment mark shows only beside a reading that was assessed, in the colour of its
// level, and a tap opens that assessment.
TEST_F(MeasuredValuesRoadTest, TheAssessmentMarkShowsOnlyForAnAssessmentThatExistsInItsLevel) {
    ViewMain& main = *ViewMain::current();
    auto refresh = [&] {
        const int fever = main.feverRefreshes();
        main.UpdateView();
        ASSERT_TRUE(
            world.StepUntil([&] { return main.feverRefreshes() > fever && main.refreshesRunning() == 0; }));
    };
    engine::Button* mark = main.Buttons["BtnRecentReport"];
    ASSERT_NE(mark, nullptr);
    SeedReading("38.6", 30);
    refresh();
    EXPECT_TRUE(world.StepUntil([&] { return TextOf(main, "TextRecentTemp").rfind("38.6", 0) == 0; }));
    EXPECT_FALSE(mark->object().activeInHierarchy()) << "a reading never assessed has no level";

    world.server.ScriptDiagnosis({"15_0_0_0_0_0_0_0_0"});
    ViewInputTemp* entry = OpenEntry();
    ASSERT_NE(entry, nullptr);
    TypeIn(*entry, "38.9");
    ASSERT_TRUE(Tap(*entry, "BtnDone"));
    WaitSaved(2);
    refresh();
    ASSERT_TRUE(world.StepUntil([&] { return mark->object().activeInHierarchy(); })) << "assessed";
    engine::Image* icon = main.Buttons["ImgRecentReportIcon"]->object().GetComponent<engine::Image>();
    const engine::SpriteHandle level3 = engine::UiSystem::Current()->LoadSprite("Images/Result/icon_level_3");
    ASSERT_TRUE(icon->sprite() && level3);
    EXPECT_EQ(icon->sprite()->name, level3->name) << "the assessment's level";
    ASSERT_TRUE(world.ui().Tap(mark->object()));
    ASSERT_TRUE(world.StepUntil([&] { return world.TopView() == "ViewResult"; })) << world.TopView();
}

// Times read in the order of the text language: "3:05 AM" in English, "오전 03:05" in Korean.
TEST_F(MeasuredValuesRoadTest, TheEntrysTimesReadInTheOrderOfTheTextLanguage) {
    for (int language : {1, 0}) {
        SCOPED_TRACE(language == 1 ? "English" : "Korean");
        Language::SetLANGUAGE_TYPE(language);
        ViewInputTemp* entry = OpenEntry();
        ASSERT_NE(entry, nullptr);
        const DateTime at = entry->checkDateTime();
        const int hour = at.Hour() % 12 == 0 ? 12 : at.Hour() % 12;
        const std::string minutes = (at.Minute() < 10 ? "0" : "") + std::to_string(at.Minute());
        const std::string half = Language::GetString(at.Hour() >= 12 ? "time_pm" : "time_am");
        const std::string expected =
            language == 1 ? std::to_string(hour) + ":" + minutes + " " + half
                          : half + " " + (hour < 10 ? "0" : "") + std::to_string(hour) + ":" + minutes;
        EXPECT_EQ(half,
                  language == 1 ? (at.Hour() >= 12 ? "PM" : "AM") : (at.Hour() >= 12 ? "오후" : "오전"));
        EXPECT_EQ(TextOf(*entry, "TextCheckTime"), expected);
        EXPECT_EQ(TextOf(*entry, "TextFeverTime"), expected);
        ASSERT_TRUE(Tap(*entry, "BtnBack"));
        ASSERT_TRUE(test::road::ReachMain(world));
    }
}

}  // namespace
