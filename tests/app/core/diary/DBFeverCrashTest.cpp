/*
 * Kills a writing child process with SIGKILL and checks that the diary file it leaves is intact.
 * The child sends an id through a pipe only after the database call answered true, so the parent
 * knows which work must have survived. The parent opens the database only after the child is dead.
 * Work that was in flight at the kill may be there or not, but never in part where a renumbering
 * is concerned.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "app/core/diary/DBFever.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestEngine.h"
#include "tests/support/framework/StorageFixtures.h"

using namespace vesko;
using vesko::test::QueryColumn;
using vesko::test::TempDir;
using vesko::test::TestEngine;

namespace {

constexpr int kReported = 200;

// The child: saves new records until it is killed, reporting each id once its save answered true.
[[noreturn]] void SaveUntilKilled(const SqliteFolders& a_folders, int a_report) {
    DBFever db;
    db.OpenDiaryFile("crash.bytes", a_folders);
    for (int i = 0;; ++i) {
        // Each three records share a group: 0 is of type 2, 1 and 2 are of type 1, and all three
        // have group_id 0.
        auto item = db.NewMDDataItem(i % 3 == 0 ? 2 : 1);
        (*item)["data_1"].SetValue(std::string("38.") + std::to_string(i % 10));
        (*item)["memo"].SetValue("체온 기록 '" + std::to_string(i) + "'");
        (*item)["group_id"].SetValue(std::to_string(i / 3));
        // _exit skips the cleanup of the test process copied by fork. It also makes the parent's
        // WIFSIGNALED check fail, so a failed save is not taken for the kill.
        if (!db.UpdateMDDataItem(*item)) _exit(3);
        const int64_t id = *DBFever::ParseId((*item)["_id"].Value());
        // Bytes already in the pipe outlive the killed writer, and a write this small is not
        // split, so the parent reads whole ids.
        if (write(a_report, &id, sizeof id) != sizeof id) _exit(4);
    }
}

constexpr int kRecordsPerChild = 3;

// The child: adds local children -1, -2, ... each with its records and renumbers each to 1000 + n, until it
// is killed, reporting n once its renumbering answered true.
[[noreturn]] void RenumberUntilKilled(const SqliteFolders& a_folders, int a_report) {
    DBFever db;
    db.OpenDiaryFile("crash.bytes", a_folders);
    for (int64_t n = 1;; ++n) {
        const std::string local = std::to_string(-n);
        HKeyValueData child;
        child.SetChild("_id", local);
        child.SetChild("name", "아이 " + std::to_string(n));
        if (!db.InsertQuery(child, "md_baby")) _exit(3);
        HKeyValueData records;
        for (int r = 0; r < kRecordsPerChild; ++r) {
            HKeyValueDataNode& record = records[std::to_string(r)];
            // Keeps record ids apart between children: child 2 gets -200000, -200001 and -200002.
            record.SetChild("_id", std::to_string(-100000 * n - r));
            record.SetChild("baby_id", local);
            record.SetChild("type", "1");
        }
        if (!db.InsertMultiRowsQuery(*records.ToKeyValueDataNode(), "md_data")) _exit(3);
        HKeyValueData server;
        server.SetChild("_id", std::to_string(1000 + n));
        server.SetChild("name", "아이 " + std::to_string(n));
        if (!db.RenumberBaby(-n, server)) _exit(3);
        if (write(a_report, &n, sizeof n) != sizeof n) _exit(4);
    }
}

}  // namespace

TEST(DBFeverCrashTest, ARenumberingKilledAtAnyPointLeavesTheChildWhollyLocalOrWhollyRenumbered) {
    constexpr int kKills = 12;
    int renumbered = 0;
    for (int round = 0; round < kKills; ++round) {
        SCOPED_TRACE("kill " + std::to_string(round));
        TempDir data;
        const SqliteFolders folders{data.Path(), TestEngine::SourceFolder() / "resources" / "assets"};
        int report[2];
        ASSERT_EQ(pipe(report), 0);
        // Forked while the parent has no database open, since an SQLite connection must not be
        // carried across a fork.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(report[0]);
            RenumberUntilKilled(folders, report[1]);
        }
        // The parent's own write end has to be closed, or the draining read below would never see
        // the end of the pipe and would hang.
        close(report[1]);
        // A few renumberings in, then at a point further into the next cycle each round: the kill lands
        // across the setup and every step of the renumbering, whatever the machine's speed.
        int64_t n = 0;
        // Waits for 2, 3 or 4 reports. With at least two, the measured cycle lies between two
        // reports and leaves out the child's startup.
        const int64_t wait = 2 + round % 3;
        auto last = std::chrono::steady_clock::now();
        std::chrono::steady_clock::duration cycle{};
        while (n < wait && read(report[0], &n, sizeof n) == sizeof n) {
            const auto now = std::chrono::steady_clock::now();
            cycle = now - last;
            last = now;
        }
        // Aims at the middle of one of twelve equal slices of a cycle: round 0 waits 1/24 of it,
        // round 11 waits 23/24. Multiplying before dividing keeps the integer duration exact
        // enough.
        std::this_thread::sleep_for(cycle * (2 * round + 1) / (2 * kKills));
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status)) << "the renumbering ran until it was killed";
        // Takes up the reports sent between the last timed read and the kill; n ends as the last
        // one, because a read at the end of the pipe leaves it unchanged.
        while (read(report[0], &n, sizeof n) == sizeof n) {
        }
        close(report[0]);
        ASSERT_GE(n, wait);
        renumbered += static_cast<int>(n);

        DBFever db;
        db.OpenDiaryFile("crash.bytes", folders);  // rolls back the hot journal of a renumbering in flight
        const auto file = data / "crash.bytes";
        EXPECT_EQ(QueryColumn(file, "pragma integrity_check"), std::vector<std::string>{"ok"});
        const auto count = [&file](const std::string& a_sql) { return QueryColumn(file, a_sql).front(); };
        // Goes one past the last report: child n + 1 may have been renumbered in full and killed
        // before it could report.
        for (int64_t i = 1; i <= n + 1; ++i) {
            SCOPED_TRACE("child " + std::to_string(i));
            const std::string local = std::to_string(-i), server = std::to_string(1000 + i);
            const std::string renumberedChildren = count("select count(*) from md_baby where _id=" + server);
            if (i <= n) {
                EXPECT_EQ(renumberedChildren, "1") << "a renumbering that answered true holds";
            }
            if (renumberedChildren == "0")
                continue;  // wholly before: set up in part or whole, not renumbered
            // Once the new id exists, nothing may remain under the local one and all three records
            // must have moved along.
            EXPECT_EQ(count("select count(*) from md_baby where _id=" + local), "0");
            EXPECT_EQ(count("select count(*) from md_data where baby_id=" + local), "0");
            EXPECT_EQ(count("select count(*) from md_data where baby_id=" + server),
                      std::to_string(kRecordsPerChild));
        }
    }
    EXPECT_GE(renumbered, kKills * 2);
}

TEST(DBFeverCrashTest, ASaverKilledMidBatchLeavesAnIntactDiaryWithEverySaveThatAnsweredTrue) {
    TempDir data;
    const SqliteFolders folders{data.Path(), TestEngine::SourceFolder() / "resources" / "assets"};
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(report[0]);
        SaveUntilKilled(folders, report[1]);
    }
    close(report[1]);
    std::vector<int64_t> saved;
    int64_t id = 0;
    while (saved.size() < kReported && read(report[0], &id, sizeof id) == sizeof id) saved.push_back(id);
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status)) << "the saver ran until it was killed";
    while (read(report[0], &id, sizeof id) == sizeof id) saved.push_back(id);
    close(report[0]);
    ASSERT_GE(saved.size(), static_cast<size_t>(kReported));

    const auto file = data / "crash.bytes";
    EXPECT_EQ(QueryColumn(file, "pragma integrity_check"), std::vector<std::string>{"ok"});
    DBFever db;
    db.OpenDiaryFile("crash.bytes", folders);  // rolls back the hot journal of the save in flight
    HKeyValueData rows = db.GetMDDataItems(0, 0, {}, "order by _id desc");
    for (const int64_t s : saved) EXPECT_TRUE(rows.ContainsKey(std::to_string(s))) << "record " << s;
    EXPECT_LE(rows.Count(), static_cast<int>(saved.size()) + 1) << "at most the save in flight besides";
    // Local ids run downwards, so the stored index must be at or below the last reported id. With
    // -200 reported, -200 or -201 is fine, while -199 would hand out a used id again.
    const int64_t last = *DBFever::ParseId(db.GetString("LOCAL_AI_INDEX"));
    EXPECT_LE(last, saved.back());

    // The diary goes on: the next id is new, and a save lands.
    auto next = db.NewMDDataItem(1);
    EXPECT_FALSE(rows.ContainsKey(next->Key()));
    EXPECT_TRUE(db.UpdateMDDataItem(*next));
    EXPECT_EQ(QueryColumn(file, "pragma integrity_check"), std::vector<std::string>{"ok"});
}
