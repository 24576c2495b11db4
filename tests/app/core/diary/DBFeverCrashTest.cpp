#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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
        auto item = db.NewMDDataItem(i % 3 == 0 ? 2 : 1);
        (*item)["data_1"].SetValue(std::string("38.") + std::to_string(i % 10));
        (*item)["memo"].SetValue("체온 기록 '" + std::to_string(i) + "'");
        (*item)["group_id"].SetValue(std::to_string(i / 3));
        if (!db.UpdateMDDataItem(*item)) _exit(3);
        const int64_t id = *DBFever::ParseId((*item)["_id"].Value());
        if (write(a_report, &id, sizeof id) != sizeof id) _exit(4);
    }
}

}  // namespace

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
    const int64_t last = *DBFever::ParseId(db.GetString("LOCAL_AI_INDEX"));
    EXPECT_LE(last, saved.back());

    // The diary goes on: the next id is new, and a save lands.
    auto next = db.NewMDDataItem(1);
    EXPECT_FALSE(rows.ContainsKey(next->Key()));
    EXPECT_TRUE(db.UpdateMDDataItem(*next));
    EXPECT_EQ(QueryColumn(file, "pragma integrity_check"), std::vector<std::string>{"ok"});
}
