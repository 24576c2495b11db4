/*
 * Drives a real ViewTimeline through Navigation over a diary seeded record by record, while stubs
 * stand in for the editors it opens and log each opening with its parameter bag. The usual path is
 * Seed, then Open, then a click event invoked on a row, toggle or button, after which the rows,
 * the toast text and the logged openings are read back. Seeding comes before Open or before a
 * reload, because the list changes only when the screen reads the diary again. An editor answers
 * through the callback in its bag, and the timeline then redraws one row or reloads from the first
 * page. Screen work spreads over frames, so results are awaited with StepUntil rather than read
 * straight after an action.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/core/settings/DataManager.h"
#include "app/device/push/FirebaseManager.h"
#include "features/home/timeline/DiaryEntryDisplay.h"
#include "features/home/timeline/ViewTimeline.h"
#include "features/vaccine/ViewVaccineLocalReaction.h"
#include "features/vaccine/ViewVaccineReaction.h"
#include "framework/core/data/HString.h"
#include "framework/ui/lists/HScrollRect.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/navigation/UIToast.h"
#include "framework/ui/screens/TemplateInstance.h"
#include "framework/ui/widgets/ToggleButton.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Input.h"
#include "platform/phone/push/PushService.h"
#include "tests/features/home/timeline/TimelineFixture.h"
#include "tests/support/FakeUiHooks.h"
#include "tests/support/StubScreens.h"
#include "tests/support/VaccineEditorStandIns.h"

using namespace vesko;

namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// Gives each test its own navigation, analytics object and set of stub editors, with helpers that
// find rows by record id. Rows are looked up by id because filters and reloads change what stands
// at a given position.
class ViewTimelineTest : public test::TimelineFixture {
protected:
    // The analytics object has to exist before a timeline opens, since opening logs an event
    // through the push service. The stubs are added last because they are registered on the
    // current Navigation.
    ViewTimelineTest() {
        FirebaseManager::ResetForTests();
        m_analytics = engine::Object::Create("FirebaseManager")->AddComponent<FirebaseManager>();
        // A Navigation that is already current is kept, so there is one for the stubs and the
        // pushed screens to share.
        if (!Navigation::current()) InstantiateTemplate<Navigation>({"Navigation"}, nullptr);
        world.engine.StepPasses(3);
        // These are the screens and popups the timeline can open. The two reaction diaries are
        // left out on purpose: the tests that reach them use the real screens.
        for (const char* name :
             {"ViewInputTemp", "ViewInputTemp_QV", "ViewInputMedicine", "ViewResult", "PopupInputToday",
              "PopupSymptom", "PopupInputHospital", "PopupVaccination", "PopupTutorial", "ViewTimelineChart",
              "ViewVaccineInputInoculationFever", "ViewVaccineInputMedicine", "ViewVaccineInputVaccine"})
            m_stubs.Add(*Navigation::current(), name);
        // With the tutorial skipped, no PopupTutorial opening mixes into the tests that count
        // openings or expect none. The tutorial test sets this flag itself.
        DataManager::SetBool("TUTORIAL_03_SKIP", true);
    }
    // Navigation goes first and takes the screens below it along, then the analytics object. The
    // frame step afterwards lets the pending destruction happen before the analytics state is
    // reset for the next test.
    ~ViewTimelineTest() override {
        if (Navigation* nav = Navigation::current()) engine::Object::Destroy(&nav->object());
        engine::Object::Destroy(&m_analytics->object());
        world.engine.StepFrame();
        FirebaseManager::ResetForTests();
    }

    // A stored record of child 7, dated minutes before the request time.
    void Seed(int a_nId, int a_nType, int a_nMinutesAgo, const Fields& a_fields = {}) {
        HKeyValueDataNode::Ptr row = Record(a_fields);
        row->SetChild("_id", std::to_string(a_nId));
        row->SetChild("baby_id", "7");
        row->SetChild("type", std::to_string(a_nType));
        row->SetChild("is_delete", "0");
        // A larger minute count means an older entry, so records seeded with rising minutes appear
        // in seeding order in the newest-first list: one from 1 minute ago stands above one from 2
        // minutes ago.
        row->SetChild("date", HString::ToDateTimeToA(m_now.AddMinutes(-a_nMinutesAgo)));
        row->SetChild("last_update_de", HString::ToDateTimeToA(m_now));
        // The record enters the diary as JSON text. A failed assertion here leaves only Seed, so
        // the calling test runs on without that record.
        ASSERT_TRUE(diary().FromMDDataString(row->ToJsonString())) << a_nId;
    }
    // Pushes the timeline and waits for its first page to be laid out.
    ViewTimeline* Open() {
        // The checks are expectations because a fatal assertion cannot be used in a function that
        // returns a value. Callers must therefore test the result for null before using it.
        HView* view = Navigation::current()->PushView("ViewTimeline");
        EXPECT_NE(view, nullptr);
        if (!view) return nullptr;
        EXPECT_TRUE(
            world.StepUntil([] { return ViewTimeline::current() && Loaded(*ViewTimeline::current()); }));
        return ViewTimeline::current();
    }
    // A finished request is not enough, because rows are made over several frames: with 100
    // records read and 40 rows made this is still false. An empty list with no request running
    // counts as loaded.
    static bool Loaded(const ViewTimeline& a_view) {
        return !a_view.m_bRequestingList && a_view.m_scrollRect &&
               static_cast<int>(a_view.m_scrollRect->ItemList().size()) == a_view.m_dataList.Count();
    }
    // Just after a reload has been asked for, the old rows can still satisfy Loaded. The frame
    // stepped first gives the reload a chance to begin before the wait looks at the list.
    bool WaitLoaded(ViewTimeline& a_view) {
        world.engine.StepFrame();
        return world.StepUntil([&] { return Loaded(a_view); });
    }
    static std::vector<HScrollItem*> Rows(const ViewTimeline& a_view) {
        std::vector<HScrollItem*> out;
        // References that have gone empty are skipped, so this can return fewer rows than ItemList
        // holds.
        for (const auto& r : a_view.m_scrollRect->ItemList())
            if (r.Get()) out.push_back(r.Get());
        return out;
    }
    static std::string Id(const HScrollItem& a_row) {
        // Both the parameter and the pointer stored in it may be missing. Such a row gives "none",
        // which matches no seeded id.
        const auto* record = a_row.Params.TryGet<HKeyValueDataNode::Ptr>("DataItem");
        return record && *record ? (*record)->Key() : "none";
    }
    static std::vector<std::string> Ids(const ViewTimeline& a_view) {
        std::vector<std::string> out;
        for (HScrollItem* row : Rows(a_view)) out.push_back(Id(*row));
        return out;
    }
    // The ids of the rows shown, each with "+" when its date header shows.
    static std::vector<std::string> Shown(const ViewTimeline& a_view) {
        std::vector<std::string> out;
        for (HScrollItem* row : Rows(a_view)) {
            // Rows hidden by a filter are inactive and are left out here. Ids has no such check
            // and would return them too.
            if (!row->object().activeSelf()) continue;
            out.push_back(Id(*row) + (row->object().FindChild("Date")->activeSelf() ? "+" : ""));
        }
        return out;
    }
    // Returns null when no row holds the record, so callers assert before using the result.
    static HScrollItem* RowOf(const ViewTimeline& a_view, const std::string& a_strId) {
        for (HScrollItem* row : Rows(a_view))
            if (Id(*row) == a_strId) return row;
        return nullptr;
    }
    // The click event is invoked directly, so the row need not be scrolled into sight. The line is
    // "History" for the entry itself or "HistorySub" for the extra line below it.
    void TapEntry(const ViewTimeline& a_view, const std::string& a_strId, const char* a_szLine = "History") {
        HScrollItem* row = RowOf(a_view, a_strId);
        ASSERT_NE(row, nullptr) << a_strId;
        engine::Object* line = row->object().FindChild(a_szLine);
        ASSERT_NE(line, nullptr) << a_strId << " " << a_szLine;
        line->GetComponent<engine::Button>()->onClick().Invoke();
        world.engine.StepPasses(2);
    }
    // The click goes to the button of the face that matches the present state, so each call flips
    // the toggle. Index 0 is All and the higher ones are the single categories.
    void Toggle(ViewTimeline& a_view, int a_nIndex) {
        ToggleButton* t = a_view.m_toggleButtons[static_cast<size_t>(a_nIndex)].Get();
        ASSERT_NE(t, nullptr);
        (t->On() ? t->OnFaceButton() : t->OffFaceButton())->onClick().Invoke();
        world.engine.StepPasses(2);
    }
    // The back button, until the screen is gone.
    void Close(ViewTimeline& a_view) {
        // Waiting for the screen to go matters when a test opens another one: Open accepts any
        // current, loaded timeline and could otherwise return the one being closed.
        Press(a_view, "BtnBack");
        EXPECT_TRUE(world.StepUntil([] { return ViewTimeline::current() == nullptr; }));
    }
    // Whether the button is interactable is not checked, so a test that depends on the menu
    // animation being over must wait for that itself.
    void Press(ViewTimeline& a_view, const char* a_szButton) {
        engine::Button* b = a_view.Buttons[a_szButton];
        ASSERT_NE(b, nullptr) << a_szButton;
        b->onClick().Invoke();
        world.engine.StepPasses(2);
    }
    void BackKey() {
        // The key is down for exactly one frame and then released, so that the next call counts as
        // a new press.
        engine::Input::Current()->SetKey(engine::KeyCode::Escape, true);
        world.engine.StepFrame();
        engine::Input::Current()->SetKey(engine::KeyCode::Escape, false);
        world.engine.StepPasses(2);
    }
    static std::string ToastText() {
        UIToast* toast = UIToast::current();
        // Without a toast, or without its text object, the answer is "none", so a comparison fails
        // cleanly instead of following a null pointer.
        return toast && toast->TextMessage ? toast->TextMessage->text() : "none";
    }

    test::ScopedUiHooks m_hooks;
    // Members are built before the constructor body and destroyed after the destructor body, so
    // the stubs are there both when they are registered and while Navigation is being torn down.
    test::StubScreens m_stubs;
    // A plain pointer to a component on an engine object; the destructor destroys that object.
    FirebaseManager* m_analytics = nullptr;
};

TEST_F(ViewTimelineTest, OpeningLogsItsEventAndPublishesItself) {
    phone::PushService& service = phone::PushService::Of(world.engine.te().engine());
    // The count is taken before opening, so the test asks for exactly one new event whatever the
    // service already holds.
    const size_t before = service.events().size();
    ViewTimeline* view = Open();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(service.events().size(), before + 1);
    EXPECT_EQ(service.events().back(), "P_Timeline");
    for (int i = 0; i < ViewTimeline::m_nTabCount; ++i) EXPECT_TRUE(view->m_toggleButtons[i]->On()) << i;
    EXPECT_FALSE(view->m_layoutMenu->object().activeSelf());
    EXPECT_FALSE(view->m_btnScrollToTop->object().activeSelf());
    Close(*view);
}

TEST_F(ViewTimelineTest, PagesOfAHundredEndWithTheFirstShortPage) {
    struct Case {
        int records;
        int firstPage;
        bool firstComplete;
    };
    // A page holds 100 records, and a shorter one proves the end. 99 records end the list at once.
    // 100 fill the page, so the end shows only when a second read brings nothing and the count
    // stays at 100. 101 need the second read for one more row.
    const Case cases[] = {{99, 99, true}, {100, 100, false}, {101, 100, false}};
    for (const Case& c : cases) {
        // The ids start at 1000 times the record count, such as 99000, 100000 and 101000, so no
        // two cases share an id. Record i is i minutes old, which makes the first id the newest.
        for (int i = 0; i < c.records; ++i) Seed(1000 * c.records + i, 4, i, {{"data_1", "2"}});
        ViewTimeline* view = Open();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->m_nSelectCountCur, c.firstPage) << c.records;
        EXPECT_EQ(view->m_bSelectItemsAll, c.firstComplete) << c.records;
        if (!c.firstComplete) {
            view->m_scrollRect->ScrollToBottom();
            ASSERT_TRUE(world.StepUntil([&] { return view->m_bSelectItemsAll && Loaded(*view); }))
                << c.records;
            EXPECT_EQ(view->m_nSelectCountCur, c.records) << c.records << ": the next page is appended";
            EXPECT_EQ(static_cast<int>(Rows(*view).size()), c.records) << c.records;
        }
        const std::vector<std::string> ids = Ids(*view);
        EXPECT_EQ(ids.front(), std::to_string(1000 * c.records)) << "newest first";
        Close(*view);
        // The diary outlives the closed screen, so each case removes its own records. Left in
        // place, the 99 records of the first case would add to the 100 of the second and spoil its
        // counts.
        for (int i = 0; i < c.records; ++i) {
            HKeyValueDataNode::Ptr gone = Record({{"_id", std::to_string(1000 * c.records + i)}});
            ASSERT_TRUE(diary().DeleteMDDataItem(*gone));
        }
    }
}

TEST_F(ViewTimelineTest, APagesRowsAreMadeAFewPerFrameAndAReloadMidwayMakesEachRowOnce) {
    for (int i = 0; i < 100; ++i) Seed(100 + i, 4, 10 + i, {{"data_1", "2"}});
    // Open is not used because it waits until every row exists. This test has to catch the moment
    // when all 100 records are read but their rows are still being made.
    ASSERT_NE(Navigation::current()->PushView("ViewTimeline"), nullptr);
    ASSERT_TRUE(world.StepUntil(
        [] { return ViewTimeline::current() && ViewTimeline::current()->m_dataList.Count() == 100; }));
    ViewTimeline* view = ViewTimeline::current();
    std::vector<size_t> counts;
    // Each sample is taken before its step, so eight samples span seven frames. Neighbouring
    // samples may differ by at most kRowsPerFrame and the last must be 100. A list that shrank
    // would wrap round in the unsigned subtraction and fail as well.
    for (int frame = 0; frame < 8; ++frame) {
        counts.push_back(view->m_scrollRect->ItemList().size());
        world.engine.StepFrame();
    }
    for (size_t i = 1; i < counts.size(); ++i)
        EXPECT_LE(counts[i] - counts[i - 1], static_cast<size_t>(ViewTimeline::kRowsPerFrame)) << i;
    EXPECT_EQ(counts.back(), 100u);

    // A reload while the rows are still being made ends with one row per record.
    view->RefreshList();
    // The frame between the two calls lets the first reload get under way, so the second one
    // interrupts it instead of simply following it in the same frame.
    world.engine.StepFrame();
    view->RefreshList();
    // The second read may answer a slow worker only after the list looked loaded once.
    ASSERT_TRUE(world.StepUntil([&] { return Loaded(*view) && Rows(*view).size() == 100u; }))
        << Rows(*view).size();
    // One more frame shows that no late batch adds rows once the list has reached 100.
    world.engine.StepFrame();
    EXPECT_EQ(Rows(*view).size(), 100u);
    EXPECT_EQ(Ids(*view).front(), "100");
}

TEST_F(ViewTimelineTest, AFailedReadIsAnEmptyPageThatEndsTheList) {
    for (int i = 0; i < 3; ++i) Seed(1 + i, 4, i, {{"data_1", "2"}});
    // The diary cannot be read (a file that is no database gives every statement its failure value).
    model().dbFever = std::make_shared<DBFever>();
    // The three records went into the earlier diary before it was swapped, so the empty list below
    // comes from the failed read and not from a lack of data.
    ViewTimeline* view = Open();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->m_bSelectItemsAll);
    EXPECT_EQ(view->m_nSelectCountCur, 0);
    EXPECT_TRUE(Rows(*view).empty());
}

TEST_F(ViewTimelineTest, ARecordReadAgainOnTheNextPageUpdatesItsRowInsteadOfAddingOne) {
    for (int i = 0; i < 101; ++i) Seed(100 + i, 4, 10 + i, {{"data_1", "4"}, {"data_2", "1"}});
    ViewTimeline* view = Open();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->m_nSelectCountCur, 100);
    // A newer entry arrives and the last one of the first page changes: the next page starts with it again.
    Seed(1, 4, 1, {{"data_1", "4"}, {"data_2", "2"}});
    HKeyValueDataNode::Ptr last = diary().GetMDDataItems(0, 7, DBFever::Where("_id=199"))[0];
    ASSERT_NE(last, nullptr);
    last->SetChild("data_2", "5");
    ASSERT_TRUE(diary().UpdateMDDataItem(*last));
    // The first page held ids 100 to 199. With id 1 now on top, 100 records stand before 199, so
    // the second page, starting at position 100, brings 199 and 200. Record 199 updates its row
    // and 200 is added, which makes 101. Id 1 lies before that page and is not listed.
    view->m_scrollRect->ScrollToBottom();
    ASSERT_TRUE(world.StepUntil([&] { return view->m_bSelectItemsAll && Loaded(*view); }));
    const std::vector<std::string> ids = Ids(*view);
    EXPECT_EQ(ids.size(), 101u) << "no second row for the record read twice";
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "199"), 1);
    EXPECT_EQ(view->m_dataList.FindChild("199")->FindChild("data_2")->Value(), "5")
        << "its values are the new ones";
    EXPECT_EQ(view->m_nSelectCountCur, 101);
}

TEST_F(ViewTimelineTest, OnlyTheListedTypesAppearAndResultsAndReadingsArePrepared) {
    // The quote in the group id is deliberate: unescaped in a query it would end the text early,
    // and the companions would not be found.
    Seed(1, 1, 10, {{"data_1", "38.5"}, {"data_2", "C"}, {"group_id", "g'1"}});
    // Two records of type 101 share the group, 11 and 12 minutes old. The newer one, id 2, must
    // become the companion. Neither gets a row of its own, and nor does the type 102 record.
    Seed(2, 101, 11, {{"data_1", "1"}, {"data_2", "1"}, {"group_id", "g'1"}});
    Seed(3, 101, 12, {{"data_1", "0"}, {"data_2", "0"}, {"group_id", "g'1"}});
    Seed(4, 102, 13, {{"data_6", "1-2"}, {"group_id", "g'1"}});
    Seed(5, 3, 14, {{"data_1", "5_0_0_0_0_0_0_0_0_1-CV002"}});
    Seed(6, 3, 15, {{"data_1", "29"}});
    // These get the ids 105, 107, 203 and 207, and none of them may appear in the list.
    for (int type : {5, 7, 103, 107}) Seed(100 + type, type, 20);
    Seed(8, 104, 30, {{"data_3", "1"}});
    Seed(9, 106, 31);
    Seed(10, 1, 32, {{"data_1", "37.0"}, {"data_2", "C"}, {"group_id", "other"}});
    ViewTimeline* view = Open();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Ids(*view), (std::vector<std::string>{"1", "5", "6", "8", "9", "10"}));
    HKeyValueDataNode& reading = *view->m_dataList.FindChild("1");
    HKeyValueDataNode* record = DiaryEntryDisplay::Companion(reading, DiaryEntryDisplay::COVID_RECORD);
    ASSERT_NE(record, nullptr) << "the group id, quote and all, found its companions";
    EXPECT_EQ(record->Key(), "2") << "the newest companion record";
    ASSERT_NE(DiaryEntryDisplay::Companion(reading, DiaryEntryDisplay::COVID_SYMPTOM), nullptr);
    EXPECT_EQ(reading.FindChild(DiaryEntryDisplay::COVID_RECORD), nullptr)
        << "kept as parameters, not fields";
    EXPECT_EQ(
        DiaryEntryDisplay::Companion(*view->m_dataList.FindChild("10"), DiaryEntryDisplay::COVID_RECORD),
        nullptr);
    // Both records have type 3 and were seeded without a subtype; loading derives it from data_1.
    // The long value seeded for id 5 gives "100", and "29" gives "3".
    EXPECT_EQ(view->m_dataList.FindChild("5")->FindChild("subtype")->Value(), "100");
    EXPECT_EQ(view->m_dataList.FindChild("6")->FindChild("subtype")->Value(), "3");
    EXPECT_EQ(SubRows(*RowOf(*view, "1")), 1);
}

TEST_F(ViewTimelineTest, FiltersHideCategoriesAndMoveTheDateHeaders) {
    // Two days, a reading above a note on each; the companion result of the first day has its level line.
    SetLocale("kr");
    // In minutes, the unit Seed takes: the second day's entries are 1500 and 1530 minutes old,
    // against 60 to 100 for the first.
    const int day = 24 * 60;
    Seed(1, 1, 60, {{"data_1", "38.5"}, {"data_2", "C"}});
    Seed(2, 4, 90, {{"data_1", "4"}, {"data_2", "1"}});
    Seed(3, 3, 100, {{"data_1", "5_0_0_0_0_0_0_0_0_1-CV002"}});
    Seed(4, 1, day + 60, {{"data_1", "37.5"}, {"data_2", "C"}});
    Seed(5, 4, day + 90, {{"data_1", "4"}, {"data_2", "2"}});
    ViewTimeline* view = Open();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Shown(*view), (std::vector<std::string>{"1+", "2", "3", "4+", "5"}));
    EXPECT_EQ(SubRows(*RowOf(*view, "3")), 1) << "the level line is a part of its row";

    // Switching category 1 off hides the readings 1 and 4. Each was the top row of its date, so
    // the headers move down to 2 and 5, the first rows still shown.
    Toggle(*view, 1);
    EXPECT_EQ(Shown(*view), (std::vector<std::string>{"2+", "3", "5+"}));
    EXPECT_FALSE(view->m_toggleButtons[0]->On()) << "one category off turns All off";
    EXPECT_EQ(ToastText(), L("filter_1_off"));

    Toggle(*view, 9);
    EXPECT_EQ(Shown(*view), (std::vector<std::string>{"2+", "5+"}))
        << "the companion result files under results";
    EXPECT_EQ(ToastText(), L("filter_9_off"));

    // Switching category 9 on first leaves category 1 as the last one still off, so it is this
    // second toggle that turns All back on and sets the toast text checked next.
    Toggle(*view, 9);
    Toggle(*view, 1);
    EXPECT_EQ(ToastText(), L("filter_1_on"));
    EXPECT_TRUE(view->m_toggleButtons[0]->On()) << "the last one on turns All on";
    EXPECT_EQ(Shown(*view), (std::vector<std::string>{"1+", "2", "3", "4+", "5"}));

    // The text is overwritten with a marker, because the toast of the last toggle would still be
    // there. If All showed a toast of its own, the marker would be gone.
    UIToast::current()->TextMessage->SetText("earlier");
    Toggle(*view, 0);
    EXPECT_EQ(Shown(*view), std::vector<std::string>{}) << "All switches every category";
    for (int i = 1; i < ViewTimeline::m_nTabCount; ++i) EXPECT_FALSE(view->m_toggleButtons[i]->On()) << i;
    EXPECT_EQ(ToastText(), "earlier") << "All shows no toast";
    Toggle(*view, 0);
    EXPECT_EQ(Shown(*view), (std::vector<std::string>{"1+", "2", "3", "4+", "5"}));
}

TEST_F(ViewTimelineTest, ATapOpensTheEntrysEditorWithTheTimelinesBag) {
    SetLocale("kr");
    // Records of one type differ in the field that decides the editor. Among the readings, id 1
    // has data_5 set, id 2 has companions through its group and id 5 has neither. Among the doses,
    // ids 6 and 7 differ only in data_6. Ids 3 and 4 are companions of 2 without rows of their
    // own, so no case taps them.
    Seed(1, 1, 1, {{"data_1", "38.5"}, {"data_2", "C"}, {"data_5", "1"}});
    Seed(2, 1, 2, {{"data_1", "38.5"}, {"data_2", "C"}, {"group_id", "g"}});
    Seed(3, 101, 3, {{"data_1", "0"}, {"group_id", "g"}});
    Seed(4, 102, 4, {{"data_6", ""}, {"group_id", "g"}});
    Seed(5, 1, 5, {{"data_1", "38.5"}, {"data_2", "C"}});
    Seed(6, 2, 6, {{"data_1", "0"}, {"data_2", "5"}, {"data_3", "1"}, {"data_4", "1"}, {"data_6", "1"}});
    Seed(7, 2, 7, {{"data_1", "0"}, {"data_2", "5"}, {"data_3", "1"}, {"data_4", "1"}});
    Seed(8, 2, 8, {{"data_1", "1"}});
    Seed(9, 4, 9, {{"data_1", "2"}});
    Seed(10, 4, 10, {{"data_1", "1"}, {"data_2", "1"}});
    Seed(11, 4, 11, {{"data_1", "3"}, {"data_2", "1"}});
    Seed(12, 4, 12, {{"data_1", "4"}, {"data_2", "1"}});
    Seed(13, 4, 13, {{"data_1", "5"}, {"data_2", "BCG"}});
    Seed(14, 3, 14, {{"data_1", "5"}});
    Seed(15, 104, 15, {{"data_3", "1"}});
    Seed(16, 105, 16);
    Seed(17, 106, 17);
    ViewTimeline* view = Open();
    ASSERT_NE(view, nullptr);
    struct Case {
        const char* id;
        const char* line;
        const char* opens;
    };
    const Case cases[] = {
        {"1", "History", "ViewVaccineInputInoculationFever"},
        {"2", "History", "ViewInputTemp_QV"},
        {"2", "HistorySub", "ViewInputTemp_QV"},
        {"5", "History", "ViewInputTemp"},
        {"6", "History", "ViewVaccineInputMedicine"},
        {"7", "History", "ViewInputMedicine"},
        {"8", "History", "ViewInputMedicine"},
        {"9", "History", "ViewInputMedicine"},
        {"10", "History", "PopupSymptom"},
        {"11", "History", "PopupInputHospital"},
        {"12", "History", "PopupInputToday"},
        {"13", "History", "PopupVaccination"},
        {"14", "History", "ViewResult"},
        {"15", "History", "ViewVaccineInputVaccine"},
    };
    for (const Case& c : cases) {
        const size_t before = m_stubs.openings().size();
        TapEntry(*view, c.id, c.line);
        ASSERT_EQ(m_stubs.openings().size(), before + 1) << c.id << " " << c.line;
        // openings() gives read-only access, while the opening has to be closed further down,
        // hence the cast.
        test::StubOpening& opening = const_cast<test::StubOpening&>(m_stubs.openings().back());
        EXPECT_EQ(opening.name, c.opens) << c.id;
        EXPECT_EQ(opening.bag().GetString("From"), "Timeline") << c.id;
        const auto* item = opening.bag().TryGet<HKeyValueDataNode::Ptr>("DataItem");
        ASSERT_NE(item, nullptr) << c.id;
        // The pointers are compared, not the contents. The editor changes the very record the list
        // holds, which is how a row can be redrawn without reading the diary again.
        EXPECT_EQ(item->get(), view->m_dataList.FindChild(c.id)) << c.id << ": the held record itself";
        EXPECT_NE(opening.bag().TryGet<HRunnable::FuncT<HParams>>("Callback"), nullptr) << c.id;
        // Closing without an answer leaves the list as it was, so the next case taps the same
        // rows.
        opening.Close();
        world.engine.StepPasses(2);
    }
    // The reaction diaries are the real screens, editing the held record.
    const auto opensForEdit = [&](const char* a_szId, const auto& a_current) {
        // Each reaction diary is reached through its own current(), so the caller passes a getter.
        // A failed assertion in here ends only this lambda, not the test.
        TapEntry(*view, a_szId, "History");
        ASSERT_TRUE(world.StepUntil([&] { return a_current() != nullptr; })) << a_szId;
        world.engine.StepPasses(3);
        ReactionDiaryScreen* editor = a_current();
        EXPECT_EQ(editor->m_dataCur.get(), view->m_dataList.FindChild(a_szId)) << a_szId;
        EXPECT_EQ(editor->Params.GetString("From"), "Timeline") << a_szId;
        EXPECT_NE(editor->Params.TryGet<HRunnable::FuncT<HParams>>("Callback"), nullptr) << a_szId;
        // The reference turns empty once the screen is destroyed, which is what the wait checks;
        // the plain pointer must not be used after OnBtnBack.
        const engine::Ref<ReactionDiaryScreen> ref(editor);
        editor->OnBtnBack();
        ASSERT_TRUE(world.StepUntil([&] { return !ref.Get(); })) << a_szId;
        world.engine.StepPasses(2);
    };
    opensForEdit("16", [] { return static_cast<ReactionDiaryScreen*>(ViewVaccineLocalReaction::current()); });
    opensForEdit("17", [] { return static_cast<ReactionDiaryScreen*>(ViewVaccineReaction::current()); });
}

TEST_F(ViewTimelineTest, AVaccinationMemoOutsideKoreaOpensNothing) {
    // The same memo opens PopupVaccination in the test that sets the "kr" locale. This test sets
    // no locale, so the fixture's default applies.
    Seed(1, 4, 1, {{"data_1", "5"}, {"data_2", "BCG"}});
    Seed(2, 2, 2, {{"data_1", "7"}});
    ViewTimeline* view = Open();
    ASSERT_NE(view, nullptr);
    // TapEntry fails the test when a row is missing, so the empty list of openings means that the
    // taps did nothing, not that there was nothing to tap.
    TapEntry(*view, "1");
    TapEntry(*view, "2");
    EXPECT_TRUE(m_stubs.openings().empty()) << "nor does a record of no row kind";
}

TEST_F(ViewTimelineTest, AnEditRedrawsItsRowAndADeleteReloadsTheList) {
    Seed(1, 4, 1, {{"data_1", "4"}, {"data_2", "1"}});
    Seed(2, 4, 2, {{"data_1", "4"}, {"data_2", "2"}});
    ViewTimeline* view = Open();
    ASSERT_NE(view, nullptr);
    HScrollItem* first = RowOf(*view, "1");
    HScrollItem* second = RowOf(*view, "2");
    ASSERT_TRUE(first && second);

    // A popup editor answers while the timeline is active: the one row is filled again.
    m_stubs.SetReaction("PopupInputToday", [](test::StubOpening& a_o) {
        (*a_o.bag().TryGet<HKeyValueDataNode::Ptr>("DataItem"))->SetChild("data_2", "3");
        a_o.AnswerUpdated();
        a_o.Close();
    });
    TapEntry(*view, "2");
    world.engine.StepPasses(2);
    // Only the tapped row may change: record 2 goes from memo_2 to memo_3, while record 1 keeps
    // memo_1.
    EXPECT_EQ(TextOf(*second, "History", "TextData"), Name("memo_3"));
    EXPECT_EQ(TextOf(*first, "History", "TextData"), Name("memo_1"));
    EXPECT_EQ(RowOf(*view, "2"), second) << "the row stays; no reload";

    // A delete reloads from the first page.
    m_stubs.SetReaction("PopupInputToday", [this](test::StubOpening& a_o) {
        HKeyValueDataNode::Ptr item = *a_o.bag().TryGet<HKeyValueDataNode::Ptr>("DataItem");
        ASSERT_TRUE(diary().DeleteMDDataItem(*item));
        // The argument marks the answer as a delete. The plain answer used before reports only an
        // update and leads to the redraw of a single row.
        a_o.AnswerUpdated(true);
        a_o.Close();
    });
    TapEntry(*view, "1");
    // The old list of two rows would already pass Loaded, so the helper that steps a frame first
    // is needed here.
    ASSERT_TRUE(WaitLoaded(*view));
    EXPECT_EQ(Ids(*view), std::vector<std::string>{"2"});
    EXPECT_EQ(view->m_nSelectCountCur, 1);
}

TEST_F(ViewTimelineTest, AViewEditorsAnswerWaitsUntilTheTimelineIsShownAgain) {
    Seed(1, 1, 1, {{"data_1", "38.5"}, {"data_2", "C"}});
    ViewTimeline* view = Open();
    ASSERT_NE(view, nullptr);
    HScrollItem* row = RowOf(*view, "1");
    TapEntry(*view, "1");
    test::StubOpening* editor = m_stubs.Last("ViewInputTemp");
    ASSERT_NE(editor, nullptr);
    (*editor->bag().TryGet<HKeyValueDataNode::Ptr>("DataItem"))->SetChild("data_1", "36.5");
    editor->AnswerUpdated();
    world.engine.StepPasses(3);
    // The old text is required only while the editor has made the timeline inactive. If the
    // timeline stays active beneath it, the row may already have been redrawn.
    if (!view->object().activeInHierarchy()) {
        EXPECT_EQ(TextOf(*row, "History", "TextData"), "38.5℃ (" + L("ear") + ")") << "not while covered";
    }
    editor->Close();
    ASSERT_TRUE(
        world.StepUntil([&] { return TextOf(*row, "History", "TextData") == "36.5℃ (" + L("ear") + ")"; }));
}

TEST_F(ViewTimelineTest, TheAddMenuOpensEditorsWithItsBagAndTheBackKeyClosesItFirst) {
    ViewTimeline* view = Open();
    ASSERT_NE(view, nullptr);
    Press(*view, "BtnMenu");
    EXPECT_TRUE(view->m_bShowMenu);
    EXPECT_TRUE(view->m_layoutMenu->object().activeSelf());
    EXPECT_FALSE(view->Buttons["BtnMenu"]->IsInteractable()) << "until the animation ends";
    ASSERT_TRUE(world.StepUntil([&] { return view->Buttons["BtnMenu"]->IsInteractable(); }));
    // The angle is read back in the range 0 to 360, so -135 appears as 360 - 135 = 225.
    EXPECT_NEAR(view->DicMarks["BtnMenu"]->object().localEulerAngles().z, 225, 0.5)
        << "turned by -135 degrees";

    struct Case {
        const char* button;
        const char* opens;
    };
    const Case cases[] = {{"BtnMenu01", "ViewInputTemp"},    {"BtnMenu02", "ViewInputMedicine"},
                          {"BtnMenu03", "PopupInputToday"},  {"BtnMenu04", "PopupSymptom"},
                          {"BtnMenu05", "PopupVaccination"}, {"BtnMenu06", "PopupInputHospital"}};
    const HParams* firstBag = nullptr;
    // The editors are closed here without an answer, so the callback is only checked for being
    // there; what it does follows below. The bag holds no DataItem, as the menu adds an entry and
    // has none to edit.
    for (const Case& c : cases) {
        Press(*view, c.button);
        test::StubOpening* opening = m_stubs.Last(c.opens);
        ASSERT_NE(opening, nullptr) << c.button;
        EXPECT_EQ(opening->bag().Count(), 1) << c.button << ": only the callback";
        EXPECT_NE(opening->bag().TryGet<HRunnable::FuncT<HParams>>("Callback"), nullptr) << c.button;
        if (!firstBag) firstBag = &opening->bag();
        opening->Close();
        world.engine.StepPasses(2);
    }

    // An answer closes the menu at once; an update reloads the list.
    Seed(1, 4, 1, {{"data_1", "2"}});
    m_stubs.SetReaction("PopupInputToday", [](test::StubOpening& a_o) {
        a_o.AnswerUpdated();
        a_o.Close();
    });
    Press(*view, "BtnMenu03");
    // These checks follow the press without a wait: an answer hides the menu without playing the
    // closing animation, unlike the back key further down.
    EXPECT_FALSE(view->m_bShowMenu);
    EXPECT_FALSE(view->m_layoutMenu->object().activeSelf());
    EXPECT_NEAR(view->DicMarks["BtnMenu"]->object().localEulerAngles().z, 0, 0.5);
    ASSERT_TRUE(WaitLoaded(*view));
    EXPECT_EQ(Ids(*view), std::vector<std::string>{"1"});

    Press(*view, "BtnMenu");
    ASSERT_TRUE(world.StepUntil([&] { return view->Buttons["BtnMenu"]->IsInteractable(); }));
    BackKey();
    ASSERT_EQ(ViewTimeline::current(), view) << "the back key closed the menu only";
    EXPECT_FALSE(view->m_bShowMenu);
    // The back key clears m_bShowMenu at once, but the layout stays active until its animation
    // ends. The second press comes only after that and after the button works again, so it reaches
    // the screen and not a menu still closing.
    ASSERT_TRUE(world.StepUntil([&] { return !view->m_layoutMenu->object().activeSelf(); }));
    ASSERT_TRUE(world.StepUntil([&] { return view->Buttons["BtnMenu"]->IsInteractable(); }));
    BackKey();
    EXPECT_TRUE(world.StepUntil([] { return ViewTimeline::current() == nullptr; })) << "then the screen";
}

TEST_F(ViewTimelineTest, TheChartButtonReplacesTheTimeline) {
    ViewTimeline* view = Open();
    ASSERT_NE(view, nullptr);
    Press(*view, "BtnGraph");
    // The timeline must be gone, not merely covered. The chart then has been opened once, with an
    // empty bag.
    ASSERT_TRUE(world.StepUntil([] { return ViewTimeline::current() == nullptr; }));
    ASSERT_EQ(m_stubs.Count("ViewTimelineChart"), 1);
    EXPECT_TRUE(m_stubs.Last("ViewTimelineChart")->open());
    EXPECT_EQ(m_stubs.Last("ViewTimelineChart")->bag().Count(), 0);
}

TEST_F(ViewTimelineTest, TheTutorialPageShowsUntilItIsSkipped) {
    for (const bool skip : {false, true}) {
        DataManager::SetBool("TUTORIAL_03_SKIP", skip);
        // The stub's count runs on through both passes, so only the difference tells what this
        // opening did.
        const int before = m_stubs.Count("PopupTutorial");
        ViewTimeline* view = Open();
        ASSERT_NE(view, nullptr);
        // The popup does not come at once, so the same wait is made in both passes: without it,
        // finding no popup in the skipped pass would prove nothing.
        for (int i = 0; i < 30; ++i) world.engine.StepFrame();  // 0.6 s of the virtual clock
        ASSERT_EQ(m_stubs.Count("PopupTutorial") - before, skip ? 0 : 1) << skip;
        if (!skip) {
            EXPECT_EQ(m_stubs.Last("PopupTutorial")->bag().GetInt("Index"), 3);
            m_stubs.Last("PopupTutorial")->Close();
        }
        Close(*view);
    }
}

}  // namespace

namespace {

// Counts the timelines that Navigation holds as sub views. A destroyed screen stays among the
// children until its destruction is carried out, so pending ones are left out. Without a
// Navigation the loop does not run and the result is 0.
int Timelines() {
    int n = 0;
    Navigation* nav = Navigation::current();
    for (size_t i = 0; nav && i < nav->object().childCount(); ++i) {
        engine::Object* child = nav->object().GetChild(i);
        HView* view = child->GetComponent<HView>();
        n +=
            view && nav->IsSubView(view) && !child->IsDestroyPending() && child->GetComponent<ViewTimeline>();
    }
    return n;
}

TEST_F(ViewTimelineTest, AVaccinationEditorFromTheTimelineLeavesOneFreshTimeline) {
    Seed(1, 104, 1, {{"data_3", "1"}});
    Seed(2, 105, 2, {{"data_1", "1"}, {"data_2", "1"}});
    Seed(3, 106, 3, {{"data_1", "2"}});
    Seed(4, 2, 4, {{"data_1", "0"}, {"data_2", "5"}, {"data_3", "1"}, {"data_4", "1"}, {"data_6", "1"}});
    test::VaccineEditorStandIns::Add(m_stubs, *Navigation::current());
    for (const char* id : {"1", "2", "3", "4"}) {
        ViewTimeline* view = Open();
        ASSERT_NE(view, nullptr);
        // This tells when the old screen is really gone. Comparing plain pointers could mislead,
        // as a new timeline may be given the same address.
        const engine::Ref<ViewTimeline> old(view);
        TapEntry(*view, id);
        // The reaction diaries are the real screens: their Done saves the entry as it was opened.
        const auto save = [&](const auto& a_current) {
            ASSERT_TRUE(world.StepUntil([&] { return a_current() != nullptr; })) << id;
            world.engine.StepPasses(3);
            a_current()->OnBtnDone();
        };
        if (std::string(id) == "2")
            save([] { return ViewVaccineLocalReaction::current(); });
        else if (std::string(id) == "3")
            save([] { return ViewVaccineReaction::current(); });
        ASSERT_TRUE(world.StepUntil([&] { return ViewTimeline::current() && !old.Get(); })) << id;
        // The fresh timeline reads its own first page, so it is awaited separately from the change
        // of screens.
        ASSERT_TRUE(world.StepUntil([&] { return Loaded(*ViewTimeline::current()); })) << id;
        // One timeline means that the old one was not left beneath the new one. The count of 4
        // then shows that saving changed the entry in place and added none.
        EXPECT_EQ(Timelines(), 1) << id;
        EXPECT_EQ(ViewTimeline::current()->m_dataList.Count(), 4) << id << ": the fresh one reads the diary";
        Close(*ViewTimeline::current());
    }
}

TEST_F(ViewTimelineTest, AVaccinationEditorElsewhereAnswersThroughItsCallback) {
    struct Case {
        test::VaccineEditorStandIns::Outcome outcome;
        bool deleted;
    };
    for (const Case& c : {Case{test::VaccineEditorStandIns::Outcome::Saved, false},
                          Case{test::VaccineEditorStandIns::Outcome::Deleted, true}}) {
        test::VaccineEditorStandIns::Add(m_stubs, *Navigation::current(), c.outcome);
        for (const std::string& name : test::VaccineEditorStandIns::Names()) {
            HParams answer;
            bool answered = false;
            // No "From" entry is passed, unlike in a tap on the timeline, so the editor has to
            // report through the callback. The callback writes to locals of this loop pass, which
            // is why the answer is awaited and checked before the pass ends.
            Navigation::current()->PushView(
                name, HParams::Create().SetCallback<HParams>("Callback", [&](HParams a_answer) {
                    answer = a_answer;
                    answered = true;
                }));
            world.engine.StepPasses(3);
            ASSERT_TRUE(answered) << name;
            EXPECT_TRUE(answer.GetBool("UPDATED")) << name;
            EXPECT_EQ(answer.GetBool("DELETED"), c.deleted) << name;
            EXPECT_FALSE(m_stubs.Last(name)->open()) << name << " closes";
        }
    }
    EXPECT_EQ(m_stubs.Count("ViewTimeline"), 0);
}

}  // namespace
