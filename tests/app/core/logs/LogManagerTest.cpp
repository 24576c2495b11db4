// The log keeper's store: which reports become entries, what an entry holds, when it is written, and the
// purge at start.
#include <gtest/gtest.h>

#include <algorithm>
#include <latch>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/core/controller/AppManager.h"
#include "app/core/logs/LogManager.h"
#include "app/core/model/AppData.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/dispatch/HProcManager.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "tests/app/core/logs/LogManagerFixture.h"
#include "tests/app/core/server/ApiManagerFixture.h"

using namespace vesko;
using engine::Log;
using engine::LogLevel;
using test::QueryColumn;

namespace {

// The keeper is not made by the fixture but by a test's first call to Keeper() or shared(), so a
// test can fill the database file beforehand or choose whether a view stack exists by then.
class LogManagerTest : public test::ApiManagerFixture {
protected:
    LogManagerTest() : files(world.engine.te().dataFolder()) {
        AppManager::ResetForTests();
        Log::SetConsoleEnabled(false);
    }
    // The keeper is destroyed and a frame stepped before AppManager is reset, so it does not carry
    // over into the next test.
    ~LogManagerTest() override {
        if (LogManager* keeper = LogManager::existing()) {
            engine::Object::Destroy(&keeper->object());
            world.engine.StepFrame();
        }
        Log::SetConsoleEnabled(true);
        AppManager::ResetForTests();
    }

    LogManager& Keeper() {
        LogManager* keeper = LogManager::shared();
        // EXPECT is used because ASSERT needs a function that returns void.
        EXPECT_NE(keeper, nullptr);
        return *keeper;
    }
    // Steps until that many entries were written since the keeper was made.
    bool WaitWritten(int a_nCount) {
        // The comparison is "at least" because one step may write several entries at once and pass
        // the wanted count.
        return world.StepUntil([&] { return Keeper().WrittenCount() >= a_nCount; });
    }
    // Read once no statement of the keeper runs.
    std::vector<std::string> Column(const std::string& a_strExpression) {
        world.engine.DrainWorkers();
        return files.Column(a_strExpression);
    }
    std::vector<std::string> Messages() { return Column("Message"); }

    test::LogFiles files;
};

TEST_F(LogManagerTest, ErrorsAssertionsAndExceptionsAreKeptWarningsAndPlainLinesAreNot) {
    struct Case {
        LogLevel type;
        const char* stored;  // "" when no entry is made
    };
    const Case cases[] = {
        {LogLevel::Error, "Error"}, {LogLevel::Assert, "Assert"}, {LogLevel::Exception, "Exception"},
        {LogLevel::Warning, ""},    {LogLevel::Info, ""},
    };
    test::OpenViewStack("ViewDefault");
    Keeper();
    std::vector<std::string> expected;
    int kept = 0;
    for (const auto& c : cases) {
        const std::string text = std::string("report of ") + LogManager::StoredTypeName(c.type);
        Log::Write(c.type, text, "at Frame()");
        if (*c.stored) {
            // A message is the view's name in brackets, the text, a newline and the stack. The
            // newline stays when the stack is empty, as the tests without a stack expect.
            expected.push_back(std::string(c.stored) + "|[ViewDefault] " + text + "\nat Frame()");
            ++kept;
        }
    }
    ASSERT_TRUE(WaitWritten(kept));
    // Waiting for the kept count alone would not notice a Warning or Info entry that arrives
    // later.
    world.engine.StepPasses(5);  // a dropped report that was written after all would show now
    EXPECT_EQ(Column("Type || '|' || Message"), expected);
    EXPECT_EQ(Column("Extra"),
              std::vector<std::string>(expected.size(), R"({"UserNo":"77","AppVer":"0.1.0"})"));
    EXPECT_EQ(Column("RegDt"), std::vector<std::string>(expected.size(), "2026-12-18 09:30:00"));
}

TEST_F(LogManagerTest, MessagesOfAnyContentAreStoredAsReportedWithQuotesBackquoted) {
    struct Case {
        const char* what;
        std::string text;
        std::string stack;
        std::string stored;  // after "[ViewDefault] "
    };
    const std::string big(1 << 20, 'x');
    // Single and double quotes both become backquotes, in the text and in the stack, so a message
    // cannot end the SQL string it is placed in. Percent signs come back unchanged, which shows
    // that the text is neither unescaped nor used as a format.
    const Case cases[] = {
        {"both quotes", R"(it's "done")", R"(at Save('a'))", "it`s `done`\nat Save(`a`)"},
        {"statement text", "x'); drop table Log; --", "", "x`); drop table Log; --\n"},
        {"escape-like text", "50%25 off %zz", "", "50%25 off %zz\n"},
        {"null", "null", "", "null\n"},
        {"a megabyte", big, "", big + "\n"},
        {"non-ASCII", "온도 38.5 ℃", "", "온도 38.5 ℃\n"},
    };
    test::OpenViewStack("ViewDefault");
    Keeper();
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        Log::Exception(c.text, c.stack);
        expected.push_back("[ViewDefault] " + c.stored);
    }
    ASSERT_TRUE(WaitWritten(static_cast<int>(std::size(cases))));
    // Rows are read in LogNo order, so this also checks that entries are written in the order they
    // were reported.
    EXPECT_EQ(Messages(), expected);
}

TEST_F(LogManagerTest, AReportBeforeTheViewStackIsWrittenWithTheViewThenOnTop) {
    Keeper();
    Log::Error("early");
    // Without a view stack the report has to wait, however many frames pass.
    world.engine.StepPasses(20);
    EXPECT_EQ(Keeper().WrittenCount(), 0);
    EXPECT_TRUE(Messages().empty());

    Navigation* nav = test::OpenViewStack();
    ASSERT_NE(nav, nullptr);
    // The popup is pushed before another frame runs, so the expected "[PopupDefault]" proves that
    // the name is taken when the entry is written, not when it is reported.
    nav->PushPopup("PopupDefault");  // on top by the time the wait ends
    ASSERT_TRUE(WaitWritten(1));
    world.engine.DrainWorkers();
    // The view stack's own complaints about templates this test program lacks are entries as well.
    EXPECT_EQ(QueryColumn(files.Path(), "select Message from Log where Message like '%early%'"),
              std::vector<std::string>{"[PopupDefault] early\n"});
}

TEST_F(LogManagerTest, AnEmptyViewStackIsNamedNull) {
    // A stack without views differs from no stack at all: here the entry is written, under the
    // name "null", instead of being held back.
    test::OpenViewStack();
    Keeper();
    Log::Error("no view");
    ASSERT_TRUE(WaitWritten(1));
    EXPECT_EQ(Messages(), std::vector<std::string>{"[null] no view\n"});
}

TEST_F(LogManagerTest, FourThreadsReportingAtOnceLoseNoEntry) {
    constexpr int kThreads = 4;
    // Every entry is a committed write: the threads start together, so that a hundred each overlap.
    constexpr int kEach = 100;
    test::OpenViewStack("ViewDefault");
    Keeper();
    // Each thread counts itself in and blocks until all four have arrived. The latch is captured
    // by reference, so the threads are joined before it goes out of scope.
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &start] {
            start.arrive_and_wait();
            for (int i = 0; i < kEach; ++i) Log::Error("t" + std::to_string(t) + " #" + std::to_string(i));
        });
    }
    for (auto& thread : threads) thread.join();
    ASSERT_TRUE(WaitWritten(kThreads * kEach));
    const std::vector<std::string> messages = Messages();
    EXPECT_EQ(messages.size(), static_cast<size_t>(kThreads * kEach));
    // Texts run from "t0 #0" to "t3 #99" and are all different. With 400 rows and 400 distinct
    // texts, none was lost and none written twice.
    EXPECT_EQ(std::set<std::string>(messages.begin(), messages.end()).size(), messages.size());
}

// The hook may run while the dispatcher holds the lock of its lists (a failing pass logs there): it must
// queue into the keeper's own inbox, never into the dispatcher.
TEST_F(LogManagerTest, TheHookQueuesOnlyIntoTheKeepersInbox) {
    // No view stack is open yet, so a report stays in the inbox, where it can be counted.
    LogManager& keeper = Keeper();
    // Start-up work has to leave the dispatcher first, or the count taken next could change for
    // reasons unrelated to the hook.
    world.engine.StepPasses(3);
    world.engine.DrainWorkers();
    const size_t dispatcherBefore = HProcManager::PendingCount();
    std::thread([] { Log::Error("from a thread"); }).join();
    EXPECT_EQ(HProcManager::PendingCount(), dispatcherBefore);
    EXPECT_EQ(keeper.PendingCount(), 1u);
    // Calls the hook directly: a Warning is turned away before the inbox, not filtered out later
    // at the write.
    keeper.OnLogMessage("dropped", "", LogLevel::Warning);
    EXPECT_EQ(keeper.PendingCount(), 1u);

    // Reports made from inside dispatcher work, on the main thread and on a worker, are written too.
    test::OpenViewStack("ViewDefault");
    world.engine.StepPasses(3);
    world.engine.DrainWorkers();
    // Opening the view stack can add entries of its own. They are deleted so that the final
    // comparison sees the thread's entry and the two made below.
    test::RunSql(files.Path(), "delete from Log where Message not like '%from a thread%'");
    // WrittenCount covers entries written so far, including those just deleted, so the wait is for
    // two more than this.
    const int before = keeper.WrittenCount();
    HProcManager::RunOnMainThread([] { Log::Error("from a main-thread item"); });
    HProcManager::RunInThread([] { Log::Error("from a worker item"); });
    ASSERT_TRUE(WaitWritten(before + 2));
    std::vector<std::string> messages = Messages();
    // The main-thread item and the worker item may report in either order, so the rows are
    // compared sorted.
    std::sort(messages.begin(), messages.end());
    EXPECT_EQ(messages, (std::vector<std::string>{"[ViewDefault] from a main-thread item\n",
                                                  "[ViewDefault] from a thread\n",
                                                  "[ViewDefault] from a worker item\n"}));
}

TEST_F(LogManagerTest, ThePurgeAtStartKeepsExactlyOneMonthAndDeletesOneSecondMore) {
    // Copies the packaged database without adding entries. The rows have to be in place before
    // Keeper(), because the purge belongs to its start.
    files.Prefill(0);
    files.Insert("one month and a second", "2026-11-18 09:29:59");
    files.Insert("exactly one month", "2026-11-18 09:30:00");
    files.Insert("today", "2026-12-18 08:00:00");
    files.Insert("last year", "2025-12-18 09:30:00");
    Keeper();
    world.engine.StepPasses(3);
    // With the test's time at 2026-12-18 09:30:00 the limit is 2026-11-18 09:30:00. A row at the
    // limit stays and 09:29:59 goes. The row from last year shows that the year counts, not just
    // month and day.
    EXPECT_EQ(Messages(), (std::vector<std::string>{"exactly one month", "today"}));
}

TEST_F(LogManagerTest, OneMonthBeforeClampsTheDayToTheShorterMonth) {
    struct Case {
        DateTime time, expected;
    };
    // The time of day is kept and the day is cut to the month's length: 31 March gives 28 February
    // in 2026 but 29 in the leap year 2024. January steps back to December of the year before, and
    // January of year 1, which has no month before it, gives MinValue.
    const Case cases[] = {
        {DateTime(2026, 12, 18, 9, 30, 0), DateTime(2026, 11, 18, 9, 30, 0)},
        {DateTime(2026, 1, 15, 0, 0, 1), DateTime(2025, 12, 15, 0, 0, 1)},
        {DateTime(2026, 3, 31, 23, 59, 59), DateTime(2026, 2, 28, 23, 59, 59)},
        {DateTime(2024, 3, 31, 12, 0, 0), DateTime(2024, 2, 29, 12, 0, 0)},
        {DateTime(2026, 5, 31, 12, 0, 0), DateTime(2026, 4, 30, 12, 0, 0)},
        {DateTime(1, 1, 20, 0, 0, 0), DateTime::MinValue()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LogManager::OneMonthBefore(c.time), c.expected) << HString::ToDateTimeToA(c.time);
}

TEST_F(LogManagerTest, AFailedWriteLosesTheEntryWithoutLoggingAgain) {
    test::OpenViewStack("ViewDefault");
    LogManager& keeper = Keeper();
    // The keeper's start-up work must be over before the table is dropped, so that the report
    // below is what meets the missing table.
    world.engine.StepPasses(3);
    world.engine.DrainWorkers();
    test::RunSql(files.Path(), "drop table Log;");
    Log::Error("lost");
    world.engine.StepPasses(30);
    // The write is on a worker: let it fail before the table comes back.
    world.engine.DrainWorkers();
    world.engine.StepPasses(3);
    // A failed write is not counted, and the empty inbox shows that the entry was not put back for
    // another try.
    EXPECT_EQ(keeper.WrittenCount(), 0);
    EXPECT_EQ(keeper.PendingCount(), 0u);
    // The failure itself made no report: nothing more is queued or written, frame after frame.
    test::RunSql(
        files.Path(),
        "CREATE TABLE Log (LogNo INTEGER PRIMARY KEY AUTOINCREMENT, Type TEXT, Message TEXT, Extra TEXT, "
        "RegDt TEXT);");
    world.engine.StepPasses(30);
    EXPECT_TRUE(Messages().empty());
    // The keeper must still work after a failure. The count is still 0, so waiting for 1 means
    // waiting for this entry.
    Log::Error("kept");
    ASSERT_TRUE(WaitWritten(1));
    EXPECT_EQ(Messages(), std::vector<std::string>{"[ViewDefault] kept\n"});
}

TEST_F(LogManagerTest, SharedMakesOneKeeperOnItsOwnObject) {
    test::OpenViewStack("ViewDefault");
    LogManager* first = LogManager::shared();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(LogManager::current(), first);
    // Init on an existing keeper has to return that same keeper rather than make a second one.
    EXPECT_EQ(LogManager::Init(), first);
    EXPECT_EQ(first->object().name(), "LogManager");
    EXPECT_EQ(first->GetDBPath(), (world.engine.te().dataFolder() / "dataLog.bytes").string());
    Log::Error("once");
    ASSERT_TRUE(WaitWritten(1));
    // The extra passes give a duplicate entry time to appear after the first was written.
    world.engine.StepPasses(5);
    EXPECT_EQ(Messages().size(), 1u) << "a second subscriber would write the report twice";
}

}  // namespace
