// A recorded COVID-19 dose in `vesko`: the parent reopens it from the main screen's timeline, moves it to
// yesterday and saves; the timeline comes back, and the post-dose questions stand once per day. The next
// morning, with another child selected, the main screen's start alert for that dose leads to the daily
// symptom level, which is stored under the dosed child and opens the review board.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "app/core/settings/DataManager.h"
#include "app/device/native/AlarmManager.h"
#include "features/home/ViewMain.h"
#include "features/home/timeline/ViewTimeline.h"
#include "features/vaccine/ViewVaccineInputReview2.h"
#include "features/vaccine/ViewVaccineInputVaccine.h"
#include "framework/core/data/HKeyValueData.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/text/Language.h"
#include "framework/ui/lists/HScrollItem.h"
#include "framework/ui/lists/HScrollRect.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/pickers/MassiveDatePicker.h"
#include "framework/ui/pickers/PopupDatePicker.h"
#include "framework/ui/popups/PopupAlert.h"
#include "framework/ui/popups/PopupAlert2.h"
#include "framework/ui/screens/HPopup.h"
#include "framework/ui/widgets/HDicMark.h"
#include "framework/ui/widgets/ToggleButton.h"
#include "framework/ui/widgets/ToggleButtonSelector.h"
#include "platform/engine/Object.h"
#include "platform/engine/render/ReadPixels.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"
#include "platform/phone/native/AndroidSide.h"
#include "tests/support/app/AppWorld.h"

using namespace vesko;

namespace {

constexpr int kDosed = 5;
constexpr int kOther = 6;

class DoseReminderRoadTest : public ::testing::Test {
protected:
    DoseReminderRoadTest() {
        world.SeedLogin({.userNo = 12, .id = "mira", .password = "pw", .credential = "tok", .record = {}});
        world.SeedSetting("TUTORIAL_03_SKIP", 1);  // the timeline's tutorial page is behind the parent
    }

    HPopup* TopPopup() const {
        Navigation* nav = Navigation::current();
        HPopup* top = nav ? nav->GetCurPopup() : nullptr;
        return top && !top->IsDestroyed() ? top : nullptr;
    }
    // Taps a shown button of a screen or popup once it can take the tap.
    bool Tap(HDicObject& a_screen, const char* a_szButton) {
        engine::Button* button = nullptr;
        if (!world.StepUntil([&] {
                button = a_screen.Buttons[a_szButton];
                return button && button->object().activeInHierarchy() && button->IsInteractable();
            }))
            return false;
        world.StepFrames(2);
        const bool tapped = world.ui().Tap(button->object());
        world.StepFrames(3);
        return tapped;
    }
    // The alert on top, none when the top popup is no alert.
    HDicObject* Alert() const {
        HPopup* top = TopPopup();
        if (!top) return nullptr;
        if (auto* first = top->object().GetComponent<PopupAlert>()) return first;
        return top->object().GetComponent<PopupAlert2>();
    }
    // The message of the alert on top, "" when none.
    std::string AlertMessage() const {
        HPopup* top = TopPopup();
        if (!top || (!top->object().GetComponent<PopupAlert>() && !top->object().GetComponent<PopupAlert2>()))
            return "";
        return top->Params.GetString("Message").value_or("");
    }
    // The queued start-popup questions, id by id.
    static std::map<std::string, int> QueuedIds() {
        std::map<std::string, int> ids;
        HKeyValueData queue =
            HKeyValueData::FromJsonString(DataManager::GetString("START_POPUP_MESSAGE", ""));
        for (int i = 0; i < queue.Count(); ++i) ++ids[queue[i]->FindChild("id")->Value()];
        return ids;
    }
    static std::string Field(const HKeyValueDataNode::Ptr& a_row, const char* a_szKey) {
        const auto* child = a_row ? a_row->FindChild(a_szKey) : nullptr;
        return child ? child->Value() : "";
    }
    static bool TimelineLoaded() {
        const ViewTimeline* v = ViewTimeline::current();
        return v && !v->m_bRequestingList && v->m_scrollRect && v->m_dataList.Count() > 0 &&
               static_cast<int>(v->m_scrollRect->ItemList().size()) == v->m_dataList.Count();
    }
    int TimelinesOnTheStack() const {
        int n = 0;
        for (const std::string& view : world.Views()) n += view == "ViewTimeline";
        return n;
    }

    // The frame on screen, written for the README when VESKO_ROAD_CAPTURE_DIR names a folder.
    void Capture(const std::string& a_strName) {
        const char* dir = std::getenv("VESKO_ROAD_CAPTURE_DIR");
        if (!dir || !*dir) return;
        world.StepFrames(3);
        EXPECT_TRUE(engine::SaveScreenPng(std::string(dir) + "/" + a_strName + ".png"));
    }

    test::AppWorld world;
};

TEST_F(DoseReminderRoadTest, ADoseMovedFromTheTimelineAsksTheNextMorningForTheSymptomLevel) {
    ASSERT_TRUE(world.Start());
    ASSERT_TRUE(world.StepUntil([&] { return world.TopView() == "ViewMain" && world.TopPopup().empty(); }));
    ASSERT_TRUE(
        world.SeedChild({{"_id", "5"}, {"name", "Ari"}, {"birthday", "1990-03-01"}, {"weight", "60"}}));
    ASSERT_TRUE(
        world.SeedChild({{"_id", "6"}, {"name", "Bo"}, {"birthday", "2024-03-01"}, {"weight", "12"}}));
    AppData::current().DataCache.UpdateBabyListCache();
    AppData::current().DataCache.SetSelBabyID(kDosed);

    // A first dose three days ago at 09:00, saved earlier: its remaining days are queued.
    const DateTime now = HTime::Now();
    const DateTime today(now.Year(), now.Month(), now.Day());
    const DateTime given = today.AddDays(-3).AddHours(9);
    ASSERT_TRUE(world.SeedRecord({{"_id", "900"},
                                  {"baby_id", "5"},
                                  {"type", "104"},
                                  {"data_1", HString::ToDateTimeToA(given).substr(0, 10)},
                                  {"data_2", "1"},
                                  {"data_3", "1"},
                                  {"data_4", "2"},
                                  {"date", HString::ToDateTimeToA(given)}},
                                 std::chrono::minutes(0)));
    AlarmManager::SetCovidVaccineAlarm(given, kDosed, "Ari", 1, 1);
    ASSERT_FALSE(QueuedIds().empty());

    // The timeline's dose row opens the dose editor.
    ViewMain* main = ViewMain::current();
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(Tap(*main, "BtnTimeline"));
    ASSERT_TRUE(world.StepUntil([&] { return world.TopView() == "ViewTimeline" && TimelineLoaded(); }));
    HScrollItem* row = nullptr;
    for (const auto& item : ViewTimeline::current()->m_scrollRect->ItemList())
        if (item.Get() && item.Get()->Params.Get<HKeyValueDataNode::Ptr>("DataItem")->Key() == "900")
            row = item.Get();
    ASSERT_NE(row, nullptr) << "the dose is listed";
    engine::Object* line = row->object().FindChild("History");
    ASSERT_NE(line, nullptr);
    world.StepFrames(3);
    ASSERT_TRUE(world.ui().Tap(*line));
    ASSERT_TRUE(world.StepUntil([&] { return ViewVaccineInputVaccine::current() != nullptr; }));
    ViewVaccineInputVaccine* editor = ViewVaccineInputVaccine::current();
    ASSERT_TRUE(world.StepUntil([&] { return world.TopView() == "ViewVaccineInputVaccine"; }));
    EXPECT_EQ(editor->m_dateVaccineDate, given);
    EXPECT_EQ(editor->ChosenVaccineID(), "1");
    EXPECT_EQ(editor->ChosenPlaceID(), "2");
    Capture("ViewVaccineInputVaccine_edit");

    // The date picker moves the dose to yesterday; the time of day stays.
    ASSERT_TRUE(Tap(*editor, "BtnDate"));
    PopupDatePicker* picker = nullptr;
    ASSERT_TRUE(world.StepUntil([&] {
        HPopup* top = TopPopup();
        picker = top ? top->object().GetComponent<PopupDatePicker>() : nullptr;
        return picker && picker->m_pickerDate.Get();
    }));
    world.StepFrames(3);
    picker->m_pickerDate->SetDate(today.AddDays(-1));
    ASSERT_TRUE(Tap(*picker, "BtnOK"));
    const DateTime moved = today.AddDays(-1).AddHours(9);
    ASSERT_TRUE(world.StepUntil([&] { return editor->m_dateVaccineDate == moved; }));

    // Done: the timeline is closed for the write and opened anew, once.
    ASSERT_TRUE(Tap(*editor, "BtnDone"));
    ASSERT_TRUE(world.StepUntil([&] {
        return ViewVaccineInputVaccine::current() == nullptr && world.TopView() == "ViewTimeline" &&
               TimelineLoaded();
    }));
    EXPECT_EQ(TimelinesOnTheStack(), 1) << "one fresh timeline";
    HKeyValueData doses = AppData::current().dbFever->GetMDDataItems(104, kDosed);
    ASSERT_EQ(doses.Count(), 1) << "the record is edited, not added";
    EXPECT_EQ(Field(doses[0], "date"), HString::ToDateTimeToA(moved));
    EXPECT_EQ(Field(doses[0], "data_1"), HString::ToDateTimeToA(moved).substr(0, 10));

    // Each day still ahead stands once, whatever the earlier save queued.
    std::map<std::string, int> queued = QueuedIds();
    ASSERT_FALSE(queued.empty());
    for (const auto& [id, count] : queued) EXPECT_EQ(count, 1) << id;
    const std::string day2 = std::to_string(kDosed + 200002);
    ASSERT_EQ(queued.count(day2), 1u) << "tomorrow at 10:00 is day 2 of the moved dose";
    // The reminders of the Android side follow the moved day: day d at 10:00, d days after it.
    const auto dueAt = [&](int a_nDay) {
        const auto& reminders = world.side().store().reminders();
        const auto found = reminders.find(kDosed + 200000 + a_nDay);
        return found == reminders.end() ? std::string("none") : found->second.date.substr(0, 16);
    };
    for (int d = 2; d <= 7; ++d) {
        SCOPED_TRACE(d);
        const std::string due = HString::ToDateTimeToA(today.AddDays(-1 + d).AddHours(10)).substr(0, 16);
        EXPECT_TRUE(world.StepUntil([&] { return dueAt(d) == due; })) << dueAt(d) << " instead of " << due;
    }

    // The next morning at 10:30, another child selected, the app is started again.
    AppData::current().DataCache.SetSelBabyID(kOther);
    const DateTime morning = today.AddDays(1).AddHours(10).AddMinutes(30);
    const auto wall =
        world.engine().WallNow() +
        std::chrono::milliseconds(morning.ToLocalMilliseconds() - HTime::Now().ToLocalMilliseconds());
    ASSERT_TRUE(world.RestartAt(wall));
    std::string question = Language::GetString("covid_vaccine_alarm_msg2");
    HString::ReplaceAll(question, "[name]", "Ari");
    HString::ReplaceAll(question, "[n]", "2");
    ASSERT_TRUE(world.StepUntil([&] { return world.TopView() == "ViewMain" && AlertMessage() == question; }))
        << world.TopView() << " / " << world.TopPopup() << " / " << AlertMessage();
    ASSERT_NE(Alert(), nullptr);
    ASSERT_TRUE(Tap(*Alert(), "BtnOK"));
    ASSERT_TRUE(world.StepUntil(
        [&] { return ViewVaccineInputReview2::current() && world.TopView() == "ViewVaccineInputReview2"; }));
    ViewVaccineInputReview2* level = ViewVaccineInputReview2::current();
    EXPECT_EQ(level->m_nBabyID, kDosed);
    std::string heading = Language::GetString("POPUP_VACCINE_INPUT_REVIEW_TEXT23");
    HString::ReplaceAll(heading, "[name]", "Ari");
    EXPECT_EQ(level->Texts["TextTop"]->text(), heading);

    // Done without a level is refused with its one-button alert.
    ASSERT_TRUE(Tap(*level, "BtnDone"));
    ASSERT_TRUE(world.StepUntil(
        [&] { return AlertMessage() == Language::GetString("POPUP_VACCINE_INPUT_REVIEW_TEXT11"); }));
    HPopup* refusal = TopPopup();
    EXPECT_EQ(refusal->Params.GetString("NegBtnText").value_or(""), "");
    ASSERT_TRUE(Tap(*Alert(), "BtnOK"));
    ASSERT_TRUE(world.StepUntil([&] { return TopPopup() == nullptr; }));
    EXPECT_EQ(AppData::current().dbFever->GetMDDataItems(107, kDosed).Count(), 0);

    // Level 2, then Done: the day's record under the dosed child, and the review board.
    ToggleButtonSelector* group = level->DicMarks["ToggleButtonSelectorPain"]->toggleButtonSelector();
    ASSERT_NE(group, nullptr);
    std::vector<ToggleButton*> levels;
    for (ToggleButton* b : group->object().GetComponentsInChildren<ToggleButton>(false)) levels.push_back(b);
    ASSERT_GT(levels.size(), 2u);
    ASSERT_TRUE(world.ui().Tap(levels[2]->OffFaceButton()->object()));
    ASSERT_TRUE(world.StepUntil([&] { return group->SelectedIndex() == 2; }));
    EXPECT_EQ(level->Texts["TextSymptomLevel"]->text(),
              Language::GetString("POPUP_VACCINE_INPUT_REVIEW_TEXT14"));
    Capture("ViewVaccineInputReview2_level");
    ASSERT_TRUE(Tap(*level, "BtnDone"));
    ASSERT_TRUE(world.StepUntil([&] {
        return ViewVaccineInputReview2::current() == nullptr && world.TopView() == "ViewVaccineReview";
    }));
    EXPECT_EQ(AppData::current().dbFever->GetMDDataItems(107, kOther).Count(), 0);
    HKeyValueData levelsStored = AppData::current().dbFever->GetMDDataItems(107, kDosed);
    ASSERT_EQ(levelsStored.Count(), 1);
    EXPECT_EQ(Field(levelsStored[0], "data_1"), "2");
    EXPECT_EQ(Field(levelsStored[0], "data_2"), "1");
    EXPECT_EQ(Field(levelsStored[0], "data_3"), "1");
    EXPECT_EQ(Field(levelsStored[0], "data_4"), "2");
    EXPECT_EQ(QueuedIds().count(day2), 0u) << "the question left the queue when it was shown";
}

}  // namespace
