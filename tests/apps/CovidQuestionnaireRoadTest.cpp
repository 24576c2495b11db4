// Companion mode as a parent meets it in `vesko`: the main screen's temperature button opens the
// questionnaire template (the configuration replaces the entry screen by it), the three pages are answered
// with taps, and the confirmed save stores the daily record, the test record and the reading as one entry,
// assessed like any reading. With VESKO_QV_CAPTURE_DIR set, each page is captured there as a PNG.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "features/fever/CovidQuestionnaire.h"
#include "features/fever/ViewInputTemp.h"
#include "features/home/ViewMain.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/popups/PopupAlert.h"
#include "framework/ui/screens/HPopup.h"
#include "framework/ui/widgets/HDicMark.h"
#include "framework/ui/widgets/ToggleButton.h"
#include "framework/ui/widgets/ToggleButtonSelector.h"
#include "platform/engine/Object.h"
#include "platform/engine/render/ReadPixels.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/ScrollRect.h"
#include "tests/support/app/AppWorld.h"

using namespace vesko;

namespace {

void Capture(test::AppWorld& a_world, const char* a_szName) {
    const char* dir = std::getenv("VESKO_QV_CAPTURE_DIR");
    if (!dir || !*dir) return;
    a_world.StepFrames(3);
    EXPECT_TRUE(engine::SaveScreenPng((std::filesystem::path(dir) / a_szName).string()));
}

// The answer face of a question's choice that the user sees and taps.
engine::Object* Choice(ViewInputTemp& a_view, const char* a_szQuestion, int a_nIndex) {
    HDicMark* mark = a_view.DicMarks[a_szQuestion];
    auto* selector = mark ? mark->object().GetComponent<ToggleButtonSelector>() : nullptr;
    if (!selector) return nullptr;
    std::vector<ToggleButton*> buttons;
    for (ToggleButton* b : selector->object().GetComponentsInChildren<ToggleButton>(false))
        buttons.push_back(b);
    if (a_nIndex >= static_cast<int>(buttons.size())) return nullptr;
    engine::Button* face = buttons[static_cast<size_t>(a_nIndex)]->OffFaceButton();
    return face ? &face->object() : nullptr;
}

TEST(CovidQuestionnaireRoadTest, TheMainScreensTemperatureButtonLeadsThroughTheQuestionnaireToOneSavedEntry) {
    test::AppWorld::Options options;
    options.config["REPLACE_VIEWS"] = R"({"ViewInputTemp":"ViewInputTemp_QV"})";
    test::AppWorld world(options);
    world.SeedLogin({.userNo = 12, .id = "mira", .password = "pw", .credential = "tok", .record = {}});
    world.SeedSetting("AppData.OptionData", R"({"UnitTemp":"0","UnitWeight":"0"})");
    // The server's diary knows the child, so the main screen's sync keeps it and its records.
    world.server.UseDiaryState();
    world.server.AddDiaryChild(12, {{"_id", "5"},
                                    {"name", "Ari"},
                                    {"birthday", "2024-03-01"},
                                    {"weight", "12.5"},
                                    {"is_delete", "0"},
                                    {"last_update_de", "2026-01-01 00:00:00"}});
    world.server.ScriptDiagnosis({"3_0_0_0_0_0_0_0_0"});
    ASSERT_TRUE(world.Start());
    ASSERT_TRUE(world.StepUntil([&] { return world.TopView() == "ViewMain" && ViewMain::current(); }))
        << "the automatic login opens the main screen";
    ASSERT_TRUE(
        world.SeedChild({{"_id", "5"}, {"name", "Ari"}, {"birthday", "2024-03-01"}, {"weight", "12.5"}}));
    AppData::current().DataCache.UpdateBabyListCache();
    AppData::current().DataCache.SetSelBabyID(5);
    // The main screen's first sync runs on; once it has asked for the records its assessment step is over,
    // so that the request queued below is sent by the entry's own step, which opens the result.
    ASSERT_TRUE(world.StepUntil([&] { return !world.server.Calls("GetDataList_V2").empty(); }));
    world.StepFrames(3);

    ASSERT_TRUE(world.ui().Tap(ViewMain::current()->Buttons["BtnInputTemp"]->object()));
    ASSERT_TRUE(world.StepUntil([&] { return ViewInputTemp::current() && world.TopPopup().empty(); }));
    world.StepFrames(5);
    ViewInputTemp& entry = *ViewInputTemp::current();
    ASSERT_TRUE(entry.IsCompanionMode()) << world.TopView();
    EXPECT_EQ(world.TopView(), "ViewInputTemp_QV");
    ASSERT_FALSE(entry.m_ltSymptomToggleItems.empty()) << "the packaged symptom list";
    ASSERT_FALSE(entry.m_ltPickerCountryItems.empty()) << "the packaged countries";
    entry.SetTemperature(38.6f, "");
    ASSERT_NE(entry.ScrollRects["ScrollRect"], nullptr);
    entry.ScrollRects["ScrollRect"]->SetVerticalNormalizedPosition(0.0f);
    world.StepFrames(3);
    engine::Object* tested = Choice(entry, "BtnSelL101", 1);
    ASSERT_NE(tested, nullptr);
    ASSERT_TRUE(world.ui().Tap(*tested));
    world.StepFrames(3);
    entry.ScrollRects["ScrollRect"]->SetVerticalNormalizedPosition(0.0f);
    world.StepFrames(3);
    engine::Object* positive = Choice(entry, "BtnSelL102", 1);
    ASSERT_NE(positive, nullptr);
    ASSERT_TRUE(world.ui().Tap(*positive));
    world.StepFrames(2);
    EXPECT_EQ(entry.CovidAnswer("BtnSelL101"), 1);
    EXPECT_EQ(entry.CovidAnswer("BtnSelL102"), 1);
    Capture(world, "qv_page0.png");

    ASSERT_TRUE(world.ui().Tap(entry.Buttons["BtnDone"]->object()));
    world.StepFrames(5);
    ASSERT_EQ(entry.CovidPage(), 1);
    for (const char* q : {"BtnSelL11", "BtnSelL13"}) {
        engine::Object* no = Choice(entry, q, 0);
        ASSERT_NE(no, nullptr) << q;
        ASSERT_TRUE(world.ui().Tap(*no)) << q;
        world.StepFrames(2);
        EXPECT_EQ(entry.CovidAnswer(q), 0) << q;
    }
    Capture(world, "qv_page1.png");
    ASSERT_TRUE(world.ui().Tap(entry.Buttons["BtnDone"]->object()));
    world.StepFrames(5);
    ASSERT_EQ(entry.CovidPage(), 2);

    ToggleButton* symptom = nullptr;
    for (const auto& ref : entry.m_ltSymptomToggleItems)
        if (ref && ref->Extra.GetString("ID").value_or("") == "202") symptom = ref.Get();
    ASSERT_NE(symptom, nullptr) << "a plain symptom of the packaged list";
    ASSERT_TRUE(world.ui().Tap(symptom->OffFaceButton()->object()));
    world.StepFrames(3);
    EXPECT_TRUE(symptom->On());
    engine::Object* worse = Choice(entry, "BtnSelL22", 0);
    ASSERT_NE(worse, nullptr);
    world.StepFrames(3);
    ASSERT_TRUE(world.ui().Tap(*worse));
    world.StepFrames(2);
    // Down to the end of the page, where its Done is.
    ASSERT_NE(entry.ScrollRects["ScrollRect"], nullptr);
    entry.ScrollRects["ScrollRect"]->SetVerticalNormalizedPosition(0.0f);
    world.StepFrames(3);
    Capture(world, "qv_page2.png");
    ASSERT_TRUE(world.ui().Tap(entry.Buttons["BtnDoneP3"]->object()));
    ASSERT_TRUE(world.StepUntil([&] { return world.TopPopup() == "PopupAlert"; }));
    world.StepFrames(3);
    Capture(world, "qv_confirm.png");
    HPopup* alert = Navigation::current()->GetCurPopup();
    ASSERT_NE(alert, nullptr);
    alert->object().GetComponent<PopupAlert>()->OnBtnOK();

    ASSERT_TRUE(world.StepUntil([&] { return world.TopView() == "ViewResult"; }))
        << "assessed like any reading";
    DBFever& diary = *AppData::current().dbFever;
    HKeyValueData readings = diary.GetMDDataItems(1, 5);
    HKeyValueData tests = diary.GetMDDataItems(CovidQuestionnaire::TEST_RECORD, 5);
    HKeyValueData dailies = diary.GetMDDataItems(CovidQuestionnaire::DAILY_RECORD, 5);
    ASSERT_EQ(readings.Count(), 1);
    ASSERT_EQ(tests.Count(), 1);
    ASSERT_EQ(dailies.Count(), 1);
    const std::string group = (*readings[0])["group_id"].Value();
    EXPECT_EQ((*tests[0])["group_id"].Value(), group);
    EXPECT_EQ((*dailies[0])["group_id"].Value(), group);
    EXPECT_EQ((*dailies[0])["data_6"].Value(), "202-1");
    EXPECT_EQ((*tests[0])["data_1"].Value(), "1");
    EXPECT_EQ((*tests[0])["data_2"].Value(), "1");
    EXPECT_EQ((*readings[0])["data_1"].Value(), "38.6");
}

}  // namespace
