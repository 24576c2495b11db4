// A parent in `vesko` records a fever reducer given after a vaccination: from the follow-up page of the
// temperature entry to the medicine entry, ibuprofen, a product of up to two tablets, two tablets, Done, the
// daily-limit question answered yes, and the dose stored with the post-vaccination mark.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "features/fever/PopupSelectTablet.h"
#include "features/vaccine/ViewVaccineInoculationFeverQna.h"
#include "features/vaccine/ViewVaccineInputMedicine.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/pickers/PopupSimplePicker2.h"
#include "framework/ui/popups/PopupAlert.h"
#include "framework/ui/screens/HPopup.h"
#include "framework/ui/widgets/HDicMark.h"
#include "framework/ui/widgets/ToggleButton.h"
#include "platform/engine/render/ReadPixels.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/InputField.h"
#include "tests/features/vaccine/VaccineRoad.h"
#include "tests/support/app/AppWorld.h"

using namespace vesko;

namespace {

// The world is a member, so googletest builds a fresh one for each test. It isn't started here:
// the test seeds its data first and then calls Start itself.
class MedicineRoadTest : public ::testing::Test {
protected:
    // A missing key gives null and an inactive object fails the second check, so in both cases the
    // answer is false and nothing is tapped. An ASSERT_TRUE around the call therefore also shows
    // that the button was active on the screen.
    bool Tap(HDicObject& a_screen, const char* a_szButton) {
        engine::Button* button = a_screen.Buttons[a_szButton];
        return button && button->object().activeInHierarchy() && world.ui().Tap(button->object());
    }
    static HPopup* Top() { return Navigation::current()->GetCurPopup(); }

    test::AppWorld world;
};

TEST_F(MedicineRoadTest, TwoTabletsOfIbuprofenAreConfirmedAndStored) {
    // The member and the setting are put in place before Start, so they are already there when the
    // app comes up.
    test::road::SeedMember(world);
    world.SeedSetting("InputTempOptionChecked", 1);
    ASSERT_TRUE(world.Start());
    ASSERT_TRUE(test::road::ReachMain(world));
    ASSERT_TRUE(
        test::road::SelectChild(world, {{"name", "Ari"}, {"birthday", "2024-03-01"}, {"weight", "10"}}));
    // 18 ml of ibuprofen at the start of today: with 10 ml more the day's 20 ml are passed.
    const DateTime now = HTime::Now();
    // The first ten characters are the date; midnight is appended to them. The row thus belongs to
    // today and sorts behind the new dose when the rows are read newest first.
    const std::string dayStart = HString::ToDateTimeToA(now).substr(0, 10) + " 00:00:00";
    HKeyValueData earlier;
    for (const auto& [key, value] :
         std::vector<std::pair<std::string, std::string>>{{"_id", "9001"},
                                                          {"baby_id", "5"},
                                                          {"type", "2"},
                                                          {"date", dayStart},
                                                          {"data_1", "0"},
                                                          {"data_2", "18"},
                                                          {"data_3", "3"},
                                                          {"data_4", "2"},
                                                          {"is_delete", "0"},
                                                          {"last_update_de", dayStart}})
        earlier.SetChild(key, value);
    // Written straight into the diary, without the entry page, so this row raises no question of
    // its own. Its type 2 and baby_id 5 are the values the query at the end asks for.
    ASSERT_TRUE(AppData::current().dbFever->UpdateMDDataItem(*earlier.ToKeyValueDataNode()));

    // The follow-up page, as a saved temperature opens it.
    Navigation::current()->PushView("ViewVaccineInoculationFeverQna");
    ASSERT_TRUE(world.StepUntil([&] { return ViewVaccineInoculationFeverQna::current() != nullptr; }));
    world.StepFrames(5);
    ASSERT_TRUE(Tap(*ViewVaccineInoculationFeverQna::current(), "BtnInputMedicine"));
    ASSERT_TRUE(world.StepUntil([&] { return world.TopView() == "ViewVaccineInputMedicine"; }));
    // The page can be the top view before its setup has ended, so its own flag is awaited before
    // its marks are used.
    ASSERT_TRUE(world.StepUntil(
        [] { return ViewVaccineInputMedicine::current && ViewVaccineInputMedicine::current->IsInitDone(); }));
    ViewVaccineInputMedicine* entry = ViewVaccineInputMedicine::current;

    HDicMark* kinds = entry->DicMarks["ToggleGroupReducerType"];
    ASSERT_NE(kinds, nullptr);
    ASSERT_GE(kinds->object().childCount(), 2u);
    // Children count from 0, so this is the second toggle; the size check above keeps the index
    // valid.
    engine::Object* ibuprofen = kinds->object().GetChild(1);
    ASSERT_NE(ibuprofen, nullptr);
    ASSERT_TRUE(world.ui().Tap(*ibuprofen));
    ASSERT_TRUE(world.StepUntil([&] { return world.TopPopup() == "PopupSimplePicker2"; }))
        << world.TopPopup();
    PopupSimplePicker2* picker = Top()->GetComponent<PopupSimplePicker2>();
    ASSERT_NE(picker, nullptr);
    // The list size stands for "not found". The loop doesn't stop at a match, so the last one
    // wins: with six items and matches at 1 and 4, row is 4; without a match it stays 6 and the
    // ASSERT_LT below fails before the index is used.
    size_t row = picker->m_listItems.size();
    for (size_t i = 0; i < picker->m_listItems.size(); ++i)
        if (picker->m_listItems[i].GetInt("MAX") == 2) row = i;
    ASSERT_LT(row, picker->m_ltToggleButtons.size()) << "a demo product of up to two tablets";
    // Read while the picker is still open, because the expected dose is worked out from it after
    // the popups have gone.
    const std::string md = picker->m_listItems[row].GetString("MD").value_or("");
    ASSERT_TRUE(world.ui().Tap(picker->m_ltToggleButtons[row]->object()));
    world.StepFrames(2);
    ASSERT_TRUE(Tap(*picker, "BtnOK"));
    ASSERT_TRUE(world.StepUntil([&] { return world.TopPopup() == "PopupSelectTablet2"; }))
        << world.TopPopup();
    ASSERT_TRUE(Tap(*Top()->GetComponent<PopupSelectTablet>(), "Btn02"));
    ASSERT_TRUE(world.StepUntil([&] { return world.TopPopup().empty(); }));
    // Two tablets double the product's MD: an MD of 5 must show as 10.
    EXPECT_EQ(entry->InputFields["InputFieldMedicineDose"]->text(), HString::ToFtoa(HString::ToAtof(md) * 2));

    world.StepFrames(30);
    test::road::Capture(world, "ViewVaccineInputMedicine");
    // The page goes away once the dose is saved, so from here on the handle is asked whether it
    // still exists before the raw pointer is used.
    const engine::Ref<ViewVaccineInputMedicine> ref(entry);
    ASSERT_TRUE(Tap(*entry, "BtnDone"));
    std::vector<std::string> asked;
    // Answers yes to up to four alerts in a row. Each wait ends on either an alert or the page's
    // disappearance, and the limit keeps a question that returns again and again from looping for
    // ever.
    for (int i = 0; i < 4 && ref.Get(); ++i) {
        if (!world.StepUntil([&] { return !ref.Get() || (Top() && Top()->GetComponent<PopupAlert>()); }))
            break;
        if (!ref.Get()) break;
        PopupAlert* alert = Top()->GetComponent<PopupAlert>();
        asked.push_back(Top()->Params.GetString("Message").value_or(""));
        ASSERT_TRUE(Tap(*alert, "BtnOK"));
        // Gives the answered alert time to leave, so that the next round doesn't record it a
        // second time.
        world.StepFrames(3);
    }
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked[0], Language::GetString("volume_over_2"));
    ASSERT_TRUE(
        world.StepUntil([&] { return !ref.Get() && world.TopView() == "ViewVaccineInoculationFeverQna"; }));

    // Two rows are expected, the seeded one and the new one; the descending date puts the new one
    // at index 0.
    HKeyValueData doses = AppData::current().dbFever->GetMDDataItems(2, 5, {}, "order by date desc");
    ASSERT_EQ(doses.Count(), 2);
    EXPECT_EQ((*doses[0])["data_6"].Value(), "1");
    EXPECT_EQ((*doses[0])["data_4"].Value(), "2");
    // The stored value is the doubled MD divided by 20, not the number in the field: an MD of 5
    // shows 10 and stores 0.5.
    EXPECT_FLOAT_EQ(HString::ToAtof((*doses[0])["data_2"].Value()), HString::ToAtof(md) * 2 / 20.f);
}

}  // namespace
