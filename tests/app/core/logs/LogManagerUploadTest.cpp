// The log keeper's upload loop against the loopback server, with the real controller: when batches go, what
// a batch holds, and what a reply marks as sent.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/core/controller/AppManager.h"
#include "app/core/logs/LogManager.h"
#include "app/core/model/AppData.h"
#include "app/core/settings/DataManager.h"
#include "framework/core/data/HKeyValueData.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "tests/app/core/controller/AppManagerFixture.h"
#include "tests/app/core/logs/LogManagerFixture.h"

using namespace vesko;
using engine::Log;
using Json = nlohmann::ordered_json;

namespace {

// Each test puts entries in the log file first, lets the controller start the keeper, then moves
// virtual time on by upload intervals and reads what arrived back from the server. Counts taken
// from the keeper begin again with each new keeper, while the server's list of batches goes on
// growing over a Restart.
class LogManagerUploadTest : public test::AppManagerFixture {
protected:
    LogManagerUploadTest() : files(engine().dataFolder()) { Log::SetConsoleEnabled(false); }
    // Runs before the base fixture is torn down, so the keeper is gone while the engine and the
    // server it works with still exist.
    ~LogManagerUploadTest() override {
        StopKeeper();
        Log::SetConsoleEnabled(true);
    }

    // Null before a keeper is started and after StopKeeper; the step helpers below use it
    // unchecked, so StartApp has to come first.
    static LogManager* Keeper() { return LogManager::existing(); }
    // Does nothing without a keeper, so the destructor may call it after a test that already
    // stopped its own. The frame stepped after Destroy lets the engine act on it before the caller
    // goes on.
    void StopKeeper() {
        if (LogManager* keeper = Keeper()) {
            engine::Object::Destroy(&keeper->object());
            world.engine.StepFrame();
        }
    }
    // The controller, which starts the keeper, until the launch data and the data sets are in.
    void StartApp() {
        ASSERT_NE(StartController(), nullptr);
        ASSERT_NE(Keeper(), nullptr) << "the controller starts the keeper";
        ASSERT_TRUE(
            StepUntil([] { return AppManager::AppLaunchApiCalled && AppData::current().InitJsonDataEnd(); }));
    }
    // The argument is pasted in unquoted and has to be the text of a JSON array: ["a"] becomes
    // {"LOG_EXCLUDE_KEYWORDS":["a"]}. It takes the place of the whole APPDATA set.
    static void SetKeywords(const char* a_szJsonArray) {
        AppData::current().Data.Set(
            "APPDATA",
            HKeyValueData::FromJsonString(std::string(R"({"LOG_EXCLUDE_KEYWORDS":)") + a_szJsonArray + "}"));
    }
    // One upload interval of virtual time, then real steps until the batches ended reach the count.
    bool StepInterval(int a_nBatchesEnded) {
        // The extra 0.05 s carries the clock past the end of the interval. The count waited for is
        // the keeper's total so far, not the number of batches in this interval, so a second call
        // in one run passes 2.
        StepVirtual(LogManager::existing()->SERVER_SYNC_INTERVAL_SEC + 0.05);
        return StepUntil([&] { return Keeper()->BatchCount() >= a_nBatchesEnded; });
    }
    // A new entry, written before the next interval ends.
    void WriteEntry(const std::string& a_strText) {
        // Read before logging, so that a write which finishes at once still counts as new.
        const int before = Keeper()->WrittenCount();
        Log::Error(a_strText);
        ASSERT_TRUE(StepUntil([&] { return Keeper()->WrittenCount() > before; }));
    }
    // The index runs over the batches of all keepers in the test. One that has not arrived gives a
    // null value, which iterates as empty, so a missing batch shows as a failed comparison and not
    // as a read out of range.
    Json Batch(size_t a_nIndex) const {
        const auto batches = server.LogBatches();
        if (a_nIndex >= batches.size()) return Json();
        return Json::parse(batches[a_nIndex]);
    }
    // The ordered JSON type keeps the members as the batch wrote them, so comparing the names
    // checks their order too.
    static std::vector<std::string> MemberNames(const Json& a_batch) {
        std::vector<std::string> names;
        for (const auto& [name, member] : a_batch.items()) names.push_back(name);
        return names;
    }
    static std::vector<std::string> Messages(const Json& a_batch) {
        std::vector<std::string> messages;
        for (const auto& [name, member] : a_batch.items()) messages.push_back(member.value("Message", ""));
        return messages;
    }
    // The workers are drained first, so that a number still on its way to the file is seen. The
    // answer is text, and empty while no batch has been accepted.
    std::string Latest() {
        world.engine.DrainWorkers();
        return files.LatestLogNo();
    }
    // Both ends are included: Entries(6, 10) gives the five texts from entry 6 to entry 10.
    static std::vector<std::string> Entries(int a_nFrom, int a_nTo) {
        std::vector<std::string> out;
        for (int i = a_nFrom; i <= a_nTo; ++i) out.push_back("[ViewMain] entry " + std::to_string(i) + "\n");
        return out;
    }

    test::LogFiles files;
};

TEST_F(LogManagerUploadTest, TwelveEntriesSendFiveAndTheRestWaitForANewEntryOrTheNextStart) {
    files.Prefill(12);
    StartApp();
    StepVirtual(LogManager::existing()->SERVER_SYNC_INTERVAL_SEC - 0.2);
    EXPECT_EQ(Keeper()->BatchesQueued(), 0) << "no batch before the first interval";

    ASSERT_TRUE(StepInterval(1));
    EXPECT_EQ(MemberNames(Batch(0)), (std::vector<std::string>{"0", "1", "2", "3", "4"}));
    EXPECT_EQ(Messages(Batch(0)), Entries(1, 5));
    EXPECT_EQ(Latest(), "5");

    // Three more intervals pass with 7 entries unsent. Waiting until the ended batches equal the
    // queued ones makes sure none is still under way when they are counted.
    StepVirtual(3 * LogManager::existing()->SERVER_SYNC_INTERVAL_SEC);
    ASSERT_TRUE(StepUntil([] { return Keeper()->BatchCount() == Keeper()->BatchesQueued(); }));
    EXPECT_EQ(Keeper()->BatchesQueued(), 1) << "nothing was written since: the other 7 wait";
    EXPECT_EQ(server.LogBatches().size(), 1u);

    // The new entry only sets the next batch off. The batch itself is still filled from the oldest
    // unsent entry, so it holds 6 to 10 and not the new one.
    WriteEntry("a new entry");
    ASSERT_TRUE(StepInterval(2));
    EXPECT_EQ(Messages(Batch(1)), Entries(6, 10));
    EXPECT_EQ(Latest(), "10");

    // The next process sends from entry 11 on, once its launch data are in.
    StopKeeper();
    Restart();
    StartApp();
    // The new keeper counts from zero, so its first batch is number 1, but the server already
    // holds two, so the same batch has index 2 there.
    ASSERT_TRUE(StepInterval(1));
    const std::vector<std::string> messages = Messages(Batch(2));
    // The size is checked before two iterators are taken. Only the first two messages are
    // compared, as the entries logged since the prefill follow them.
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(messages.begin(), messages.begin() + 2), Entries(11, 12));
}

TEST_F(LogManagerUploadTest, ABatchMemberCarriesTheEntryTheTagAndTheDeviceInfo) {
    config.reset();
    config.emplace(server, std::map<std::string, std::string>{{"APP_PKG_NAME", "com.tavro.vesko's"}});
    // The doubled apostrophe arrives as a single backtick, while 50%25, the double quotes and the
    // line break arrive as they are.
    files.Insert("[ViewMain] it''s 50%25 \"done\"\nat Save()", "2026-12-18 09:00:00", "Exception");
    StartApp();
    const std::string deviceInfo = Await(DataManager::GetDeviceInfoAsync());
    ASSERT_TRUE(StepInterval(1));

    const auto calls = server.Calls("WriteLogs");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Names(), (std::vector<std::string>{"f", "logData"})) << "no common fields";
    EXPECT_TRUE(calls[0].encrypted);
    const Json member = Batch(0)["0"];
    // The device info goes through the same change from apostrophe to backtick, so the expected
    // text has to as well.
    std::string expectedInfo = deviceInfo;
    std::replace(expectedInfo.begin(), expectedInfo.end(), '\'', '`');
    const Json expected = {{"LogFrom", "77"},
                           {"Type", "Exception"},
                           {"Tag", "com.tavro.vesko`s"},
                           {"Message", "[ViewMain] it`s 50%25 \"done\"\nat Save()"},
                           {"Extra", "0.1.0 / " + expectedInfo},
                           {"RegDt", "2026-12-18 09:00:00"}};
    EXPECT_EQ(member, expected);
}

TEST_F(LogManagerUploadTest, ExcludedEntriesAreSkippedAndPassedForGood) {
    struct Case {
        const char* what;
        const char* keywords;
        std::vector<std::string> members;
        bool latestIsLast;  // every entry walked: the last one's number is stored
    };
    // Member names are positions in the walk, skipped entries included. With entries 2 and 3
    // excluded, entries 1, 4, 5, 6 and 7 go out as 0, 3, 4, 5 and 6: still five members. An empty
    // keyword matches every entry, so the walk reaches the end with nothing to send.
    const Case cases[] = {
        {"a keyword in entries 2 and 3", R"(["SKIPME", "not there"])", {"0", "3", "4", "5", "6"}, false},
        {"an empty keyword", R"(["SKIPME", ""])", {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The server still holds the batch of the case before, so this case's batch is found by
        // the count at its start.
        const size_t index = server.LogBatches().size();
        files.Prefill(7, {2, 3}, "SKIPME");
        StartApp();
        SetKeywords(c.keywords);
        ASSERT_TRUE(StepInterval(1));
        EXPECT_EQ(MemberNames(Batch(index)), c.members);
        world.engine.DrainWorkers();
        // Asked of the file and not written as 7, because the app may log entries of its own after
        // the seven prefilled ones.
        const std::string last = test::QueryColumn(files.Path(), "select max(LogNo) from Log").front();
        EXPECT_EQ(Latest(), c.latestIsLast ? last : "7");
        if (!c.latestIsLast) {
            EXPECT_EQ(Messages(Batch(index)),
                      (std::vector<std::string>{"[ViewMain] entry 1\n", "[ViewMain] entry 4\n",
                                                "[ViewMain] entry 5\n", "[ViewMain] entry 6\n",
                                                "[ViewMain] entry 7\n"}));
        }
        // The keeper has to be stopped before its file is removed. Without the removal the next
        // case would find the old entries and the stored number.
        StopKeeper();
        Restart();
        std::filesystem::remove(files.Path());
    }
}

TEST_F(LogManagerUploadTest, OnlyAnRcOfOneMarksTheBatchAsSent) {
    struct Case {
        const char* what;
        test::ScriptedReply reply;
        bool marks;
    };
    auto text = [](std::string a_body, int a_status = 200) {
        test::ScriptedReply reply;
        reply.body = std::move(a_body);
        reply.status = a_status;
        return reply;
    };
    // The accepted reply has to stay last: once a batch is marked, the next one no longer begins
    // at entry 1. A 500 is refused even with an rc of 1 in its body, and so is an rc given as
    // JSON.
    const Case cases[] = {
        {"rc 0", text("<rc>0</rc>"), false},
        {"no rc", text(R"(<response>{"rc":"1"}</response>)"), false},
        {"empty", text(""), false},
        {"server error", text("<rc>1</rc>", 500), false},
        {"rc -1", text("<rc>-1</rc>"), false},
        {"rc 1", text("<rc>1</rc>"), true},
    };
    files.Prefill(3);
    StartApp();
    int batches = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server.Override("WriteLogs", c.reply);
        // The first batch goes for the three prefilled entries. Each later one needs a new entry,
        // since a refused batch is not sent again by itself.
        if (batches > 0) WriteEntry(std::string("after ") + c.what);
        ASSERT_TRUE(StepInterval(++batches));
        // Every batch walks from the first entry again until one is accepted.
        EXPECT_EQ(Messages(Batch(batches - 1)).front(), "[ViewMain] entry 1\n");
        if (!c.marks) {
            EXPECT_EQ(Latest(), "");
        }
    }
    world.engine.DrainWorkers();
    // By now three prefilled and five new entries are stored. The last batch took the first five,
    // so 5 is stored and not 8.
    EXPECT_EQ(Latest(), "5") << "five members of the last batch";
}

TEST_F(LogManagerUploadTest, WithoutThePhoneControllerEntriesAreStoredButNeverSent) {
    test::OpenViewStack("ViewDefault");
    // With no controller to start the keeper, the test asks for it itself.
    LogManager* keeper = LogManager::shared();
    // Sets by hand both conditions that StartApp waits for, so the missing controller is the one
    // thing left that can hold the batches back.
    ASSERT_TRUE(Await(AppData::current().InitJsonData()));
    AppManager::AppLaunchApiCalled = true;
    Log::Error("kept in the clinic edition");
    ASSERT_TRUE(StepUntil([&] { return keeper->WrittenCount() == 1; }));
    StepVirtual(30);
    EXPECT_EQ(keeper->BatchesQueued(), 0);
    EXPECT_TRUE(server.LogBatches().empty());

    // The same keeper sends once a controller is there.
    ASSERT_NE(StartController(), nullptr);
    // The controller takes over the running keeper instead of making a second one, so the entry
    // written before it came is sent in the first batch.
    EXPECT_EQ(Keeper(), keeper);
    ASSERT_TRUE(StepInterval(1));
    EXPECT_EQ(server.LogBatches().size(), 1u);
}

}  // namespace
