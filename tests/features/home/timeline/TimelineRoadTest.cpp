// The timeline in the running application: a signed-in member's diary of 250 mixed entries opened from the
// main screen, its pages loaded as the list is scrolled, a reading reopened and edited in the temperature
// screen, a note edited in its popup (a forced sync reaches the server) and a daily note added through the
// add menu.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "app/core/settings/DataManager.h"
#include "features/fever/PopupInputToday.h"
#include "features/fever/ViewInputTemp.h"
#include "features/home/ViewMain.h"
#include "features/home/timeline/ViewTimeline.h"
#include "framework/core/text/Language.h"
#include "framework/ui/lists/HScrollItem.h"
#include "framework/ui/lists/HScrollRect.h"
#include "framework/ui/navigation/Navigation.h"
#include "platform/engine/Object.h"
#include "platform/engine/render/ReadPixels.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"
#include "tests/support/app/AppWorld.h"

using namespace vesko;
using std::chrono::minutes;

namespace {

class TimelineRoadTest : public ::testing::Test {
protected:
    TimelineRoadTest() {
        world.SeedLogin({.userNo = 12, .id = "mira", .password = "pw", .credential = "tok", .record = {}});
        // The save changes the child, which the sync then sends: the server keeps its id, as a real one does.
        world.server.Override(
            "UpdateBabyData_V2",
            test::ScriptedReply{200, R"(<response>{"rc":"1","update_data":{"_id":"7"}}</response>)"});
    }

    // 250 entries, one every 20 minutes: readings, doses, notes and results in turn.
    void SeedDiary() {
        ASSERT_TRUE(world.SeedChild(
            {{"_id", "7"}, {"name", "a"}, {"birthday", "2024-01-01 00:00:00"}, {"weight", "12"}}));
        AppData::current().DataCache.SetSelBabyID(7);
        for (int i = 0; i < 250; ++i) {
            test::AppServer::Row row = {{"_id", std::to_string(1000 + i)}, {"baby_id", "7"}};
            switch (i % 4) {
                case 0:
                    row.insert({{"type", "1"}, {"data_1", "38.5"}, {"data_2", "C"}, {"data_4", "0"}});
                    break;
                case 1:
                    row.insert(
                        {{"type", "2"}, {"data_1", "0"}, {"data_2", "5"}, {"data_3", "1"}, {"data_4", "1"}});
                    break;
                case 2:
                    row.insert({{"type", "4"}, {"data_1", "4"}, {"data_2", "1"}});
                    break;
                default:
                    row.insert({{"type", "3"}, {"data_1", "5_1"}});
                    break;
            }
            ASSERT_TRUE(world.SeedRecord(row, minutes(10 + 20 * i)));
        }
    }
    // The main screen's way to the timeline.
    void OpenTimelineFromMain() {
        ASSERT_TRUE(world.StepUntil([&] { return world.TopView() == "ViewMain" && ViewMain::current(); }));
        ASSERT_TRUE(world.ui().Tap(ViewMain::current()->Buttons["BtnTimeline"]->object()));
        ASSERT_TRUE(world.StepUntil([&] { return world.TopView() == "ViewTimeline" && Loaded(); }));
    }
    static bool Loaded() {
        const ViewTimeline* v = ViewTimeline::current();
        return v && !v->m_bRequestingList && v->m_scrollRect &&
               static_cast<int>(v->m_scrollRect->ItemList().size()) == v->m_dataList.Count();
    }
    static HScrollItem* Row(int a_nIndex) {
        const auto& rows = ViewTimeline::current()->m_scrollRect->ItemList();
        return a_nIndex < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(a_nIndex)].Get() : nullptr;
    }
    static HScrollItem* RowById(const std::string& a_strId) {
        for (const auto& r : ViewTimeline::current()->m_scrollRect->ItemList())
            if (r.Get() && r.Get()->Params.Get<HKeyValueDataNode::Ptr>("DataItem")->Key() == a_strId)
                return r.Get();
        return nullptr;
    }
    static std::string Data(const HScrollItem& a_row) {
        engine::Object* o = a_row.object().Find("History/TextData");
        return o ? o->GetComponent<engine::Text>()->text() : "none";
    }
    static int Headers() {
        int n = 0;
        for (const auto& r : ViewTimeline::current()->m_scrollRect->ItemList())
            n += r.Get() && r.Get()->object().FindChild("Date")->activeSelf();
        return n;
    }
    bool Tap(HScrollItem& a_row) {
        engine::Object* line = a_row.object().FindChild("History");
        if (!line) return false;
        line->GetComponent<engine::Button>()->onClick().Invoke();
        world.StepFrames(2);
        return true;
    }
    bool Press(HDicObject& a_screen, const char* a_szButton) {
        engine::Button* b = a_screen.Buttons[a_szButton];
        if (!b || !b->IsInteractable()) return false;
        b->onClick().Invoke();
        world.StepFrames(2);
        return true;
    }

    test::AppWorld world;
};

TEST_F(TimelineRoadTest, AMixedDiaryPagesInReopensItsEntriesAndTakesANewNote) {
    ASSERT_TRUE(world.Start());
    ASSERT_TRUE(world.StepUntil([&] {
        const AppData& model = AppData::current();
        return model.user.UserNo == 12 && model.dbFever && model.dbFever->IsInit() &&
               world.TopView() == "ViewMain";
    }));
    world.StepFrames(10);
    SeedDiary();
    AppData::current().option.SetUnitTemp(0);
    DataManager::SetBool("TUTORIAL_03_SKIP", true);
    DataManager::SetInt("TUTORIAL_05_SKIP", 1);
    OpenTimelineFromMain();
    ViewTimeline* view = ViewTimeline::current();
    EXPECT_EQ(view->m_dataList.Count(), 100) << "the first page";
    EXPECT_GE(Headers(), 2) << "a header for each date of the page";
    EXPECT_EQ(Row(0)->object().FindChild("Date")->activeSelf(), true);

    for (const int expected : {200, 250}) {
        view->m_scrollRect->ScrollToBottom();
        ASSERT_TRUE(world.StepUntil([&] { return view->m_dataList.Count() == expected && Loaded(); }))
            << expected;
    }
    EXPECT_TRUE(view->m_bSelectItemsAll);

    // A reading reopens in the temperature screen; its save brings a fresh timeline with the new value.
    const std::string reading = Row(0)->Params.Get<HKeyValueDataNode::Ptr>("DataItem")->Key();
    ASSERT_TRUE(Tap(*Row(0)));
    ASSERT_TRUE(
        world.StepUntil([&] { return world.TopView() == "ViewInputTemp" && ViewInputTemp::current(); }));
    world.StepFrames(5);
    // A value set on the screen (a shown text alone is not recorded).
    ViewInputTemp::current()->SetTemperature(39.1f, "");
    ASSERT_TRUE(Press(*ViewInputTemp::current(), "BtnDone"));
    // The new reading is assessed and its result opens over the fresh timeline, perhaps before the timeline
    // has read its rows; the user goes back.
    ASSERT_TRUE(world.StepUntil([&] {
        return world.TopView() == "ViewResult" && ViewTimeline::current() && ViewTimeline::current() != view;
    }));
    view = ViewTimeline::current();
    Navigation::current()->PopView("ViewResult");
    ASSERT_TRUE(world.StepUntil(
        [&] { return world.TopView() == "ViewTimeline" && view->object().activeInHierarchy() && Loaded(); }));
    ASSERT_NE(RowById(reading), nullptr);
    EXPECT_EQ(Data(*RowById(reading)), "39.1℃ (" + Language::GetString("ear") + ")");
    int timelines = 0;
    for (const std::string& name : world.Views()) timelines += name == "ViewTimeline";
    EXPECT_EQ(timelines, 1);

    // A note edited in its popup comes back as its own row, redrawn, and a forced sync reaches the server.
    HScrollItem* note = RowById("1002");
    ASSERT_NE(note, nullptr);
    ASSERT_EQ(Data(*note), Language::GetString("memo_1").substr(0, Language::GetString("memo_1").find('_')));
    const size_t syncsBefore = world.server.Calls("GetDataList_V2").size();
    ASSERT_TRUE(Tap(*note));
    ASSERT_TRUE(world.StepUntil([&] { return PopupInputToday::current() != nullptr; }));
    world.StepFrames(5);
    PopupInputToday::current()->m_nSelMemoType = 3;
    PopupInputToday::current()->OnBtnSave();
    ASSERT_TRUE(world.StepUntil([&] { return PopupInputToday::current() == nullptr; }));
    ASSERT_TRUE(world.StepUntil([&] {
        return Data(*note) ==
               Language::GetString("memo_3").substr(0, Language::GetString("memo_3").find('_'));
    }));
    EXPECT_EQ(RowById("1002"), note) << "the same row, not a reload";
    ASSERT_TRUE(world.StepUntil([&] { return world.server.Calls("GetDataList_V2").size() > syncsBefore; }));

    // The add menu's daily note adds an entry at the top.
    ASSERT_TRUE(Press(*view, "BtnMenu"));
    ASSERT_TRUE(world.StepUntil([&] { return view->Buttons["BtnMenu"]->IsInteractable(); }));
    ASSERT_TRUE(Press(*view, "BtnMenu03"));
    ASSERT_TRUE(world.StepUntil([&] { return PopupInputToday::current() != nullptr; }));
    world.StepFrames(5);
    PopupInputToday::current()->m_nSelMemoType = 2;
    PopupInputToday::current()->OnBtnSave();
    ASSERT_TRUE(world.StepUntil([&] { return PopupInputToday::current() == nullptr; }));
    // The list held 100 entries before the reload as well: the new entry at the top is what is waited for.
    ASSERT_TRUE(world.StepUntil([&] {
        if (!Loaded() || view->m_dataList.Count() != 100 || !Row(0)) return false;
        const HKeyValueDataNode::Ptr item = Row(0)->Params.Get<HKeyValueDataNode::Ptr>("DataItem");
        const HKeyValueDataNode* type = item ? item->FindChild("type") : nullptr;
        return type && type->Value() == "4";
    }));
    EXPECT_FALSE(view->m_bShowMenu);
    EXPECT_EQ(Data(*Row(0)),
              Language::GetString("memo_2").substr(0, Language::GetString("memo_2").find('_')));
    EXPECT_EQ(Row(0)->Params.Get<HKeyValueDataNode::Ptr>("DataItem")->FindChild("type")->Value(), "4");

    // A developer's look at the screen: VESKO_TIMELINE_CAPTURE=FILE.png writes the timeline as it stands.
    if (const char* capture = std::getenv("VESKO_TIMELINE_CAPTURE")) {
        world.StepFrames(30);
        EXPECT_TRUE(engine::SaveScreenPng(capture));
    }
}

}  // namespace
