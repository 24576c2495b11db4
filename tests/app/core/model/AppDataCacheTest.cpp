/*
 * Runs the app's data cache against a real diary file and checks what it selects, keeps, reloads
 * and writes back. Rows go into the diary as JSON text and are read through the cache, so a
 * difference between the two shows whether an answer was stored or read anew. The model, the
 * stored settings and the clock are global: the fixture opens the diary for user 12 and puts its
 * own clock in, and some tests swap the model or the cache midway. Asynchronous reads do their
 * work on a worker and deliver on the main thread, and several tests change the cache between
 * those two steps.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/core/controller/AppHooksImpl.h"
#include "app/core/diary/DBFever.h"
#include "app/core/diary/DiaryRecordContext.h"
#include "app/core/model/AppDataCache.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/dispatch/HProcManager.h"
#include "tests/app/core/model/AppDataFixture.h"

using namespace vesko;

namespace {

// The model with user 12's diary open on a fixed clock the test moves.
class AppDataCacheTest : public test::AppDataFixture {
protected:
    AppDataCacheTest() {
        // Reads the member at each call, so a test moves time by assigning m_now.
        HTime::SetNow([this] { return m_now; });
        AppData::current().dbFever->Init(
            12, {world.engine.te().dataFolder(), test::TestEngine::SourceFolder() / "resources" / "assets"});
    }
    // The clock function holds a pointer to this fixture, so it has to be taken out before the
    // fixture is gone.
    ~AppDataCacheTest() override { HTime::ResetNow(); }

    // Looked up at each call and not held, because tests replace the model with ResetForTests and
    // would be left with a reference into the old one.
    static AppDataCache& cache() { return AppData::current().DataCache; }
    static DBFever& diary() { return *AppData::current().dbFever; }

    // The values are pasted between double quotes as they are, so none may contain a double quote
    // or a backslash. A deleted child stays in the diary as a row with is_delete set to 1.
    static void AddChild(int64_t a_nId, const std::string& a_strBirthday, bool a_bDeleted = false,
                         const std::string& a_strWeight = "10.5") {
        ASSERT_TRUE(diary().FromBabyDataString(
            "{\"_id\":\"" + std::to_string(a_nId) + "\",\"name\":\"c" + std::to_string(a_nId) +
            "\",\"birthday\":\"" + a_strBirthday + "\",\"weight\":\"" + a_strWeight + "\",\"is_delete\":\"" +
            (a_bDeleted ? "1" : "0") + "\",\"last_update_de\":\"2026-01-01 00:00:00\"}"));
    }
    // The type decides which list a record shows up in: 1 is read by the fever list, 3 by the
    // result list and 7 by the when-fever list. The date also serves as the time of the last
    // change.
    static void AddRecord(int64_t a_nId, int64_t a_nBabyID, int a_nType, const std::string& a_strDate) {
        ASSERT_TRUE(diary().FromMDDataString("{\"_id\":\"" + std::to_string(a_nId) + "\",\"baby_id\":\"" +
                                             std::to_string(a_nBabyID) + "\",\"type\":\"" +
                                             std::to_string(a_nType) + "\",\"date\":\"" + a_strDate +
                                             "\",\"last_update_de\":\"" + a_strDate + "\"}"));
    }
    // Reads the names of the rows: the record's id in a list from the diary, the entry's name in
    // the popup queue.
    static std::vector<std::string> Ids(HKeyValueData a_rows) {
        std::vector<std::string> ids;
        for (int i = 0; i < a_rows.Count(); ++i) ids.push_back(a_rows[i]->Key());
        return ids;
    }
    // Reads the _id column and not the row's name, in the order of the list.
    static std::vector<std::string> ChildIds(HKeyValueData& a_rows) {
        std::vector<std::string> ids;
        for (int i = 0; i < a_rows.Count(); ++i) ids.push_back(Id(a_rows[i]));
        return ids;
    }
    static std::string Id(const HKeyValueDataNode::Ptr& a_row) {
        return a_row ? (*a_row)["_id"].Value() : "none";
    }

    // Hands what is queued to the workers in one pass, then blocks, running no further pass, until they have
    // finished it: a read's rows then wait for the main thread. A worker polls its list every 20 ms, so the
    // pass itself ends long before one picks the read up.
    void WorkersFinishInOnePass() {
        // The marks are queued after the read under test, so a worker that has reached its mark
        // has the read behind it. Once each worker has counted, the read is finished, wherever it
        // ran.
        const auto ran = MarkEveryWorker();
        world.engine.StepPasses(1);
        while (*ran < HProcManager::MAX_THREAD_COUNT)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The workers start a few frames after the first work for them.
    void StartEveryWorker() {
        // Has to come before WorkersFinishInOnePass. That one gives a single pass and then only
        // waits, so its count can be reached only by workers that are already running.
        const auto ran = MarkEveryWorker();
        ASSERT_TRUE(world.StepUntil([&] { return *ran == HProcManager::MAX_THREAD_COUNT; }));
    }
    // Queues one mark for each worker index. Each mark holds its own share of the counter, which
    // therefore stays alive for a mark that runs after the caller has returned.
    static std::shared_ptr<std::atomic<int>> MarkEveryWorker() {
        auto ran = std::make_shared<std::atomic<int>>(0);
        for (int w = 0; w < HProcManager::MAX_THREAD_COUNT; ++w)
            HProcManager::RunInThread([ran] { ++*ran; }, 0, 0, "mark", w);
        return ran;
    }

    // The bounds and time stamps expected below are worked out from this 10:15.
    DateTime m_now{2026, 12, 18, 10, 15, 0};
};

}  // namespace

TEST_F(AppDataCacheTest, TheSelectedChildFallsBackToTheFirstLiveChild) {
    struct Case {
        const char* name;
        std::vector<int64_t> live;
        std::vector<int64_t> deleted;
        int stored;
        std::string selected;
        int storedAfter;
    };
    // In the first case the children are added as 9, then 4, and 4 is selected, so the first child
    // is not simply the one added first. A fallback is also written to the setting. With no live
    // child nothing is selected, yet the stored 6 stays as it was.
    const std::vector<Case> cases = {
        {"no selection, two children", {9, 4}, {}, 0, "4", 4},
        {"selection deleted", {4, 9}, {6}, 6, "4", 4},
        {"selection kept", {4, 9}, {}, 9, "9", 9},
        {"no child", {}, {6}, 6, "none", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new model and a diary file named after the case keep the rows of one case out of the
        // next.
        AppData::ResetForTests();
        AppData::current().dbFever->OpenDiaryFile(
            std::string(c.name) + ".bytes",
            {world.engine.te().dataFolder(), test::TestEngine::SourceFolder() / "resources" / "assets"});
        for (int64_t id : c.live) AddChild(id, "2024-05-01 00:00:00");
        for (int64_t id : c.deleted) AddChild(id, "2024-05-01 00:00:00", true);
        // Stored before the reload, because the reload is what checks the selection against the
        // live children and replaces it.
        DataManager::SetInt("SEL_BABY_ID", c.stored);
        cache().UpdateBabyListCache();
        EXPECT_EQ(Id(cache().SelBabyData()), c.selected);
        EXPECT_EQ(DataManager::GetInt("SEL_BABY_ID", -1), c.storedAfter);
        if (c.live.empty()) {
            // The two answers differ on purpose here: the cache gives an age of 0, the hook gives
            // no value, so a caller of the hook can tell a missing child from a newborn.
            EXPECT_EQ(cache().SelBabyAge(), 0);
            EXPECT_FALSE(cache().SelBabyIsAdult());
            EXPECT_FALSE(AppHooksImpl().SelBabyAge()) << "no age without a child";
        }
    }
}

TEST_F(AppDataCacheTest, AChildIsAdultFromExactlyEighteenYearsOf365Days) {
    // 18 * 365 is 6570 days, with leap days left out. From 2026-12-18 that leads back to
    // 2008-12-22, so this child counts as adult four days before the calendar birthday. The second
    // child is one second younger and is not adult yet.
    AddChild(1, HString::ToDateTimeToA(m_now.AddDays(-18 * 365)));
    AddChild(2, HString::ToDateTimeToA(m_now.AddDays(-18 * 365).AddSeconds(1)));
    // A birthday that cannot be read makes a child who is not adult, and does not stop the list
    // from loading.
    AddChild(3, "not a date");
    cache().UpdateBabyListCache();
    struct Case {
        int id;
        bool adult;
    };
    for (const Case c : {Case{1, true}, Case{2, false}, Case{3, false}}) {
        SCOPED_TRACE(c.id);
        cache().SetSelBabyID(c.id);
        EXPECT_EQ(cache().SelBabyIsAdult(), c.adult);
    }
    cache().SetSelBabyID(1);
    EXPECT_DOUBLE_EQ(cache().SelBabyAge(), 18.0);
    EXPECT_EQ(AppHooksImpl().SelBabyAge(), std::optional<double>(18.0)) << "the hook answers the model";
}

TEST_F(AppDataCacheTest, NewRecordsTakeTheSelectedChildAndItsWeight) {
    // The weight differs from the helper's default of 10.5, so a value from elsewhere would not
    // pass.
    AddChild(4, "2024-05-01 00:00:00", false, "11.5");
    cache().UpdateBabyListCache();
    cache().SetSelBabyID(4);
    // The context is how diary code learns of the selection, so it has to follow the choice just
    // made in the cache; the new record below then takes its baby_id from the same child.
    const auto context = DiaryRecordContext::Get();
    EXPECT_EQ(context->SelBabyID(), 4);
    EXPECT_FLOAT_EQ(context->SelBabyWeight(), 11.5f);
    const HKeyValueDataNode::Ptr record = diary().NewMDDataItem(1);
    EXPECT_EQ((*record)["baby_id"].Value(), "4");
}

TEST_F(AppDataCacheTest, AnEditedSelectedChildIsSavedAndReloaded) {
    AddChild(4, "2024-05-01 00:00:00");
    cache().UpdateBabyListCache();
    (*cache().SelBabyData())["name"].SetValue("Mina's");
    // Moved on after the load, so that the stamp checked below can only be the time of the save.
    m_now = m_now.AddMinutes(1);
    cache().ApplySelBabyDataToDB();
    // Read from the diary directly, past the cache, to see that the edit was stored. The last
    // check then looks at the cache's own copy.
    HKeyValueData stored = diary().GetBabyItems();
    EXPECT_EQ((*stored[0])["name"].Value(), "Mina's");
    EXPECT_EQ((*stored[0])["last_update_de"].Value(), HString::ToDateTimeToA(m_now));
    EXPECT_EQ((*cache().SelBabyData())["name"].Value(), "Mina's");
}

TEST_F(AppDataCacheTest, TheChildrenReloadOnAWorker) {
    AddChild(4, "2024-05-01 00:00:00");
    AddChild(2, "2024-05-01 00:00:00", true);
    // Child 2 is deleted and left out. The reload both returns the list and stores it in the
    // cache, so each is checked.
    HKeyValueData list = Await(cache().UpdateBabyListCacheAsync());
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(Id(cache().BabyList()[0]), "4");
}

// A sync's reload read on a worker before a child was added (and the list reloaded at once) answers after:
// its older rows must not replace the newer list.
TEST_F(AppDataCacheTest, AReloadThatReadBeforeANewerListLandsLateAndIsNotStored) {
    AddChild(4, "2024-05-01 00:00:00");
    // The helper below steps only one pass, which is enough only once the workers are up.
    StartEveryWorker();
    // This read sees child 4 alone and is held back before its rows are delivered. Child 5 is then
    // added and the direct reload stores 4 and 5. When the held read is let go, its one row goes
    // to its caller but not into the list.
    auto stale = test::StartTask(cache().UpdateBabyListCacheAsync());
    WorkersFinishInOnePass();
    AddChild(5, "2024-05-01 00:00:00");
    cache().UpdateBabyListCache();
    ASSERT_TRUE(world.StepUntilDone(stale));
    EXPECT_EQ(stale->value.Count(), 1) << "the caller still gets what it read";
    EXPECT_EQ(ChildIds(cache().BabyList()), (std::vector<std::string>{"4", "5"}));

    // Turning down the late answer must not block the ones after it: a reload started now sees all
    // three children and replaces the list.
    AddChild(6, "2024-05-01 00:00:00");
    EXPECT_EQ(Await(cache().UpdateBabyListCacheAsync()).Count(), 3);
    EXPECT_EQ(ChildIds(cache().BabyList()), (std::vector<std::string>{"4", "5", "6"}))
        << "a reload begun later is stored again";
}

TEST_F(AppDataCacheTest, ANamedResultKeepsTheRowsOfTheChildItWasFilledFor) {
    AddChild(4, "2024-05-01 00:00:00");
    AddChild(9, "2024-05-01 00:00:00");
    AddRecord(100, 4, 1, "2026-12-17 08:00:00");
    AddRecord(101, 9, 1, "2026-12-17 09:00:00");
    AddRecord(102, 4, 2, "2026-12-17 10:00:00");
    cache().SetSelBabyID(4);
    // The first argument names the cached entry and the last one asks for a new read. For child 4
    // the entry A holds record 100 alone, as 102 has another type.
    EXPECT_EQ(Ids(cache().GetFeverListCache("A", "", "order by date desc", false)),
              std::vector<std::string>{"100"});
    // Changing the child leaves the entry A alone, so the rows of child 4 come back until a call
    // passes true. Code that switches children has to ask for a new read or clear the cache.
    cache().SetSelBabyID(9);
    EXPECT_EQ(Ids(cache().GetFeverListCache("A", "", "order by date desc", false)),
              std::vector<std::string>{"100"})
        << "an entry is not tied to a child";
    EXPECT_EQ(Ids(cache().GetFeverListCache("A", "", "order by date desc", true)),
              std::vector<std::string>{"101"});
    // The name A is already taken in the fever cache. If the types shared their entries, this call
    // would answer 101 instead of nothing.
    EXPECT_EQ(Ids(cache().GetReducerListCache("A", "", "order by date desc", false)),
              std::vector<std::string>{})
        << "each type has its own cache";

    // The new record belongs to the selected child, but the entry still answers its one row. Only
    // after ClearCache does the same call read the diary again and find both.
    AddRecord(103, 9, 1, "2026-12-17 11:00:00");
    EXPECT_EQ(cache().GetFeverListCache("A", "", "order by date desc", false).Count(), 1);
    cache().Tmp()["pass"].SetValue("pw");
    cache().ClearCache();
    EXPECT_EQ(Ids(cache().GetFeverListCache("A", "", "order by date desc", false)),
              (std::vector<std::string>{"103", "101"}));
    EXPECT_EQ(cache().Tmp()["pass"].Value(), "pw") << "clearing keeps the scratch tree";
    EXPECT_EQ(cache().BabyList().Count(), 0) << "and the children as they were (never loaded here)";

    // An empty result is kept like any other: record 104 is added afterwards, and the next call
    // still answers none. What counts is that the entry exists, not that it has rows.
    HKeyValueData results = Await(cache().GetResultListCacheAsync("R", "", "order by date desc", false));
    EXPECT_EQ(results.Count(), 0);
    AddRecord(104, 9, 3, "2026-12-17 12:00:00");
    EXPECT_EQ(Await(cache().GetResultListCacheAsync("R", "", "order by date desc", false)).Count(), 0);
    EXPECT_EQ(Ids(Await(cache().GetResultListCacheAsync("R", "", "order by date desc", true))),
              std::vector<std::string>{"104"});
    // Asks without a new read, so the row can only come from what the worker's read left in the
    // cache.
    EXPECT_EQ(Ids(cache().GetResultListCache("R", "", "order by date desc", false)),
              std::vector<std::string>{"104"})
        << "the worker's result is the cached one";
}

TEST_F(AppDataCacheTest, TheDateFormsCompareWithTheStoredFormOfTheBound) {
    AddChild(4, "2024-05-01 00:00:00");
    cache().SetSelBabyID(4);
    // Same day as the bound, earlier hour: a bound left unencoded (a space sorts before "%") would take it.
    AddRecord(200, 4, 1, "2026-12-18 08:00:00");
    AddRecord(201, 4, 1, "2026-12-18 09:15:00");
    AddRecord(202, 4, 1, "2026-12-18 10:00:00");
    AddRecord(203, 4, 7, "2026-12-18 09:00:00");
    AddRecord(204, 4, 7, "2026-12-18 09:30:00");
    // The same instant as record 201, and also one hour before the clock's 10:15, so the date form
    // and the hour form have to give the same rows.
    const DateTime from{2026, 12, 18, 9, 15, 0};
    EXPECT_EQ(Ids(cache().GetFeverListCache("F", from, "order by date asc", false)),
              (std::vector<std::string>{"201", "202"}))
        << "the bound is included";
    EXPECT_EQ(Ids(cache().GetFeverListCache("H", 1, "order by date asc", false)),
              (std::vector<std::string>{"201", "202"}))
        << "the last hour before 10:15, its start included";
    // From 09:15 on only record 204 is left. The two-hour form below starts at 08:15 and so takes
    // 203 at 09:00 as well.
    EXPECT_EQ(Ids(cache().GetWhenFeverListCache("W", from, "order by date asc", false)),
              std::vector<std::string>{"204"});
    EXPECT_EQ(Ids(cache().GetWhenFeverListCache("WH", 2, "order by date asc", false)),
              (std::vector<std::string>{"203", "204"}));
    // Lies within the last hour, but the entry H was filled before it was added, so the call has
    // to pass true to see it.
    AddRecord(205, 4, 1, "2026-12-18 10:10:00");
    EXPECT_EQ(Ids(cache().GetFeverListCache("H", 1, "order by date asc", true)),
              (std::vector<std::string>{"201", "202", "205"}));
}

TEST_F(AppDataCacheTest, TheFavouritesTakeTheNewerCopyAndTheUserCopyOnATie) {
    struct Case {
        const char* name;
        const char* userDate;  // "" for none
        const char* diaryDate;
        const char* answer;  // the "h" member of the answer, "" for an empty tree
        const char* diaryTextAfter;
        const char* diaryDateAfter;
    };
    // A newer user copy is written to the diary with its date. On a tie the user copy is the
    // answer, but the diary keeps its own text, so answer and stored text differ in that case
    // alone.
    const std::vector<Case> cases = {
        {"user newer", "2026-12-18 10:00:00", "2026-12-18 09:00:00", "user", R"({"h":"user"})",
         "2026-12-18 10:00:00"},
        {"diary newer", "2026-12-18 09:00:00", "2026-12-18 10:00:00", "diary", R"({"h":"diary"})",
         "2026-12-18 10:00:00"},
        {"equal times", "2026-12-18 10:00:00", "2026-12-18 10:00:00", "user", R"({"h":"diary"})",
         "2026-12-18 10:00:00"},
        {"both absent", "", "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The favourites are loaded once per cache, so each case needs a new model to go through
        // the choice again.
        AppData::ResetForTests();
        AppData::current().dbFever->OpenDiaryFile(
            std::string(c.name) + ".bytes",
            {world.engine.te().dataFolder(), test::TestEngine::SourceFolder() / "resources" / "assets"});
        // Looks at the first character, so an empty date leaves that copy out altogether. The
        // favourites are JSON held as text inside the user's JSON, which is why their quotes carry
        // a backslash.
        if (*c.userDate)
            AppData::current().user.FromDataString(
                std::string(
                    R"({"_id":"12","extra":{"hospital_fav":"{\"h\":\"user\"}","hospital_fav_date":")") +
                c.userDate + "\"}}");
        if (*c.diaryDate) {
            diary().SetString("HOSPITAL_FAVORITE", R"({"h":"diary"})");
            diary().SetString("HOSPITAL_FAVORITE_DATE", c.diaryDate);
        }
        // Held as a reference so that the last check can compare addresses: a second call has to
        // hand out the same tree and not build another.
        HKeyValueData& favorites = cache().GetHospitalFavorites(false);
        if (*c.answer)
            EXPECT_EQ(favorites["h"].Value(), c.answer);
        else
            EXPECT_EQ(favorites.Count(), 0);
        EXPECT_EQ(diary().GetString("HOSPITAL_FAVORITE", ""), c.diaryTextAfter);
        EXPECT_EQ(diary().GetString("HOSPITAL_FAVORITE_DATE", ""), c.diaryDateAfter);
        EXPECT_EQ(&cache().GetHospitalFavorites(false), &favorites) << "loaded once";
    }
}

TEST_F(AppDataCacheTest, FavouritesWithQuotesAndHangulSurviveASaveAndAreStampedOnlyWhenChanged) {
    HKeyValueData& favorites = cache().GetHospitalFavorites(false);
    favorites.SetChild("A1", R"(Kim's "Kids" Clinic)");
    favorites.SetChild("B2", "서울아동병원");
    cache().SaveHospitalFavorites();
    const std::string stamp = diary().GetString("HOSPITAL_FAVORITE_DATE", "");
    EXPECT_EQ(stamp, HString::ToDateTimeToA(m_now));
    // Five minutes on, a save that wrote anyway would leave a different stamp.
    m_now = m_now.AddMinutes(5);
    cache().SaveHospitalFavorites();
    EXPECT_EQ(diary().GetString("HOSPITAL_FAVORITE_DATE", ""), stamp) << "an unchanged save writes nothing";

    // A new cache has nothing loaded, so the names below have to come back from the text stored in
    // the diary.
    AppData::current().DataCache = AppDataCache();
    HKeyValueData& again = cache().GetHospitalFavorites(false);
    EXPECT_EQ(again["A1"].Value(), R"(Kim's "Kids" Clinic)");
    EXPECT_EQ(again["B2"].Value(), "서울아동병원");
    // One added entry makes the tree differ from the text it was loaded from, so this save gets a
    // new stamp, 10:20.
    again.SetChild("C3", "x");
    cache().SaveHospitalFavorites();
    EXPECT_EQ(diary().GetString("HOSPITAL_FAVORITE_DATE", ""), HString::ToDateTimeToA(m_now));
}

TEST_F(AppDataCacheTest, TheStartPopupQueueShowsDueEntriesInOrder) {
    const DateTime now = m_now;
    // Started two days ago and ended one second ago, so it is already over when it is added.
    cache().AddStartPopupMessage(1, now.AddDays(-2), now.AddSeconds(-1), "gone", "V", "{}", "Yes", "");
    EXPECT_EQ(DataManager::GetString("START_POPUP_MESSAGE", ""), "") << "an end in the past is not stored";
    // Reading with removal must not write an empty queue either: the default none comes back, so
    // the key itself is still unset.
    EXPECT_FALSE(cache().GetStartPopupMessage(true));
    EXPECT_EQ(DataManager::GetString("START_POPUP_MESSAGE", "none"), "none")
        << "nothing stored, nothing written";

    // Queued first but due only tomorrow, so it stands ahead of the two due entries and has to be
    // stepped over without being lost.
    cache().AddStartPopupMessage(7, now.AddDays(1), now.AddDays(2), "later", "V", "{}", "Yes", "No");
    // The empty text for the confirming button is replaced by the language's ok, which is checked
    // below.
    cache().AddStartPopupMessage(5, now.AddHours(-1), now.AddHours(1), "A", "Home", R"({"k":"v"})", "", "");
    cache().AddStartPopupMessage(6, now.AddHours(-1), now.AddHours(1), "B", "Home", "{}", "Go", "Later");
    // Entries are named by position from 0 and keep the order they were added in. The comparison
    // stops inside the second entry, which is enough to show the member order of a whole one.
    const std::string first =
        R"({"0":{"id":"7","start_date":"2026-12-19 10:15:00","end_date":"2026-12-20 10:15:00",)"
        R"("message":"later","btn_ok":"Yes","btn_cancel":"No","view_name":"V","params":"{}"},"1":{"id":"5",)";
    EXPECT_EQ(DataManager::GetString("START_POPUP_MESSAGE", "").substr(0, first.size()), first);

    // Passing false only looks, so the next call, which passes true, gets entry A once more and
    // takes it out. After A and B the answer is null, although the entry for tomorrow is still
    // queued.
    HKeyValueDataNode::Ptr peek = cache().GetStartPopupMessage(false);
    ASSERT_TRUE(peek);
    EXPECT_EQ((*peek)["message"].Value(), "A") << "a start tomorrow is skipped today";
    EXPECT_EQ((*peek)["btn_ok"].Value(), Language::GetString("ok"));
    EXPECT_EQ((*peek)["params"].Value(), R"({"k":"v"})");
    HKeyValueDataNode::Ptr a = cache().GetStartPopupMessage(true);
    HKeyValueDataNode::Ptr b = cache().GetStartPopupMessage(true);
    ASSERT_TRUE(a && b);
    EXPECT_EQ((*a)["message"].Value(), "A");
    EXPECT_EQ((*b)["message"].Value(), "B");
    EXPECT_FALSE(cache().GetStartPopupMessage(true));

    // One minute after the start of the remaining entry, and a day before its end.
    m_now = now.AddDays(1).AddMinutes(1);
    HKeyValueDataNode::Ptr later = cache().GetStartPopupMessage(false);
    ASSERT_TRUE(later);
    EXPECT_EQ((*later)["message"].Value(), "later") << "shown tomorrow";
    // A day after its end. Even a call that only looks removes an entry that is over and stores
    // the queue, which is then an empty object and not an unset key.
    m_now = now.AddDays(3);
    EXPECT_FALSE(cache().GetStartPopupMessage(false));
    EXPECT_EQ(DataManager::GetString("START_POPUP_MESSAGE", ""), "{}") << "dropped after its end";
}

TEST_F(AppDataCacheTest, DeletingAnIdRemovesEachOfItsEntriesAndNewNamesSkipUsedOnes) {
    const DateTime now = m_now;
    // The three entries are named 0, 1 and 2 and carry the ids 3, 4 and 3. Deleting goes by id and
    // not by name, so 0 and 2 go and 1 stays.
    for (int id : {3, 4, 3})
        cache().AddStartPopupMessage(id, now, now.AddHours(1), "m" + std::to_string(id), "V", "{}", "OK", "");
    cache().DeleteStartPopupMessage(3);
    HKeyValueData queue = HKeyValueData::FromJsonString(DataManager::GetString("START_POPUP_MESSAGE", ""));
    EXPECT_EQ(Ids(queue), std::vector<std::string>{"1"}) << "an id queued twice goes twice";

    DataManager::DeleteKey("START_POPUP_MESSAGE");
    // Here the names are 0, 1 and 2 again, and deleting id 1 takes 0 away. A name made from the
    // count alone would be 2 and would overwrite the entry for id 3.
    for (int id : {1, 2, 3}) cache().AddStartPopupMessage(id, now, now.AddHours(1), "m", "V", "{}", "OK", "");
    cache().DeleteStartPopupMessage(1);
    cache().AddStartPopupMessage(9, now, now.AddHours(1), "m", "V", "{}", "OK", "");
    queue = HKeyValueData::FromJsonString(DataManager::GetString("START_POPUP_MESSAGE", ""));
    EXPECT_EQ(Ids(queue), (std::vector<std::string>{"1", "2", "3"}))
        << "two entries left, \"2\" in use, so the next is \"3\"";

    // The next entry added replaces the unreadable text, so the queue works again without being
    // reset.
    DataManager::SetString("START_POPUP_MESSAGE", "not json");
    EXPECT_FALSE(cache().GetStartPopupMessage(true)) << "an unreadable queue reads as empty";
    cache().AddStartPopupMessage(9, now, now.AddHours(1), "fresh", "V", "{}", "OK", "");
    HKeyValueDataNode::Ptr fresh = cache().GetStartPopupMessage(true);
    ASSERT_TRUE(fresh);
    EXPECT_EQ((*fresh)["message"].Value(), "fresh");
}

TEST_F(AppDataCacheTest, SignOutLeavesANewEmptyCacheAndKeepsTheQueue) {
    AppData::current().user.FromDataString(R"({"_id":"12"})");
    AddChild(4, "2024-05-01 00:00:00");
    // Fills each part that signing out has to empty: the children with the selection 4, the
    // scratch tree, and below them a named result.
    cache().UpdateBabyListCache();
    cache().Tmp()["pass"].SetValue("pw");
    cache().GetFeverListCache("A", "", "order by date desc", false);
    cache().AddStartPopupMessage(1, m_now, m_now.AddHours(1), "m", "V", "{}", "OK", "");
    EXPECT_TRUE(Await(AppData::current().user.LogoutAsync()));
    EXPECT_EQ(cache().BabyList().Count(), 0);
    EXPECT_FALSE(cache().Tmp().ContainsKey("pass"));
    EXPECT_FALSE(cache().FeverListCache.ContainsKey("A"));
    // The selection goes as well, so the next user does not start with child 4.
    EXPECT_EQ(cache().SelBabyID(), 0);
    EXPECT_TRUE(cache().GetStartPopupMessage(false)) << "the queue is a stored setting";
}

TEST_F(AppDataCacheTest, AWorkerResultArrivingAfterSignOutIsNotStoredInTheNewCache) {
    AddChild(4, "2024-05-01 00:00:00");
    cache().SetSelBabyID(4);
    AddRecord(300, 4, 3, "2026-12-17 12:00:00");
    // Both reads are started for the old cache, and no frames are stepped before it is replaced.
    auto results = test::StartTask(cache().GetResultListCacheAsync("R", "", "order by date desc", false));
    auto children = test::StartTask(cache().UpdateBabyListCacheAsync());
    // The assignment writes into the same object, so the new cache has the address of the old one.
    // A late result cannot tell by the address that its cache is gone.
    AppData::current().DataCache = AppDataCache();
    ASSERT_TRUE(world.StepUntilDone(results));
    ASSERT_TRUE(world.StepUntilDone(children));
    EXPECT_EQ(Ids(results->value), std::vector<std::string>{"300"}) << "the caller still gets its rows";
    EXPECT_EQ(children->value.Count(), 1);
    // The rows went to the callers, but neither the named result nor the list of children may turn
    // up in the cache that follows.
    EXPECT_FALSE(cache().ResultListCache.ContainsKey("R"));
    EXPECT_EQ(cache().BabyList().Count(), 0);
}

// The model itself may be destroyed while a read is on a worker (a test's end, a scene's reload): the reads
// then answer their rows and write into no cache, neither the gone one nor the next model's.
TEST_F(AppDataCacheTest, AWorkerResultArrivingAfterTheModelIsGoneIsAnsweredAndStoredNowhere) {
    AddChild(4, "2024-05-01 00:00:00");
    cache().SetSelBabyID(4);
    AddRecord(300, 4, 3, "2026-12-17 12:00:00");
    auto results = test::StartTask(cache().GetResultListCacheAsync("R", "", "order by date desc", false));
    auto children = test::StartTask(cache().UpdateBabyListCacheAsync());
    // Unlike an assigned cache, this takes away the model the two reads were started from, so what
    // they do on arrival must not touch it.
    AppData::ResetForTests();
    ASSERT_TRUE(world.StepUntilDone(results));
    ASSERT_TRUE(world.StepUntilDone(children));
    EXPECT_EQ(Ids(results->value), std::vector<std::string>{"300"});
    EXPECT_EQ(children->value.Count(), 1);
    // Looks into the cache of the model that came after: it has to be as empty as one that no read
    // was ever started for.
    EXPECT_FALSE(cache().ResultListCache.ContainsKey("R")) << "the next model's cache";
    EXPECT_EQ(cache().BabyList().Count(), 0);
}
