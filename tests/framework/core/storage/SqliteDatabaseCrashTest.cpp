/*
 * Forks a child that inserts batches of rows without end, kills it with SIGKILL, and checks in the
 * parent that the file is intact and holds every reported batch in full. The child sends a batch
 * number through a pipe only after its insert has returned, so a number that the parent reads
 * stands for a finished statement. The parent first waits for batch 30, then kills, reaps the
 * child, drains the pipe and only then counts rows.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "framework/core/storage/HDBObject.h"
#include "tests/support/framework/StorageFixtures.h"

using namespace vesko;
using vesko::test::QueryColumn;
using vesko::test::TemplateFolders;

namespace {

constexpr int kRowsPerBatch = 100;

// The child: writes batches of rows until it is killed, reporting each batch once its statement returned.
[[noreturn]] void WriteUntilKilled(const SqliteFolders& a_folders, int a_report) {
    HDBObject db;
    db.Init("crash.bytes", "dataTest.bytes", a_folders);
    for (int32_t batch = 0;; ++batch) {
        HKeyValueData rows;
        for (int i = 0; i < kRowsPerBatch; ++i) {
            auto& row = rows[std::to_string(i)];
            row.SetChild("Category", "b" + std::to_string(batch));
            row.SetChild("Value", "{\"i\":\"" + std::to_string(i) + "\",\"text\":\"체온 기록 " +
                                      std::to_string(batch) + "\"}");
        }
        // _exit() ends the child without running the exit handlers it inherited from the test
        // process. An exit by code also makes WIFSIGNALED false in the parent, so a failed insert
        // or report shows up there.
        if (!db.InsertMultiRowsQuery(*rows.ToKeyValueDataNode(), "DataList")) _exit(3);
        if (write(a_report, &batch, sizeof batch) != sizeof batch) _exit(4);
    }
}

}  // namespace

TEST(SqliteDatabaseCrashTest, AWriterKilledDuringABatchLeavesAnIntactFileWithEveryCommittedRow) {
    TemplateFolders f;
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(report[0]);
        WriteUntilKilled(f.folders(), report[1]);
    }
    // The parent has to drop its own copy of the write end, or its reads would never see end of
    // file once the child is gone.
    close(report[1]);
    int32_t batch = -1;
    int32_t lastReported = -1;
    while (lastReported < 30 && read(report[0], &batch, sizeof batch) == sizeof batch) lastReported = batch;
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Numbers written between the parent's last read and the kill are still in the pipe. The loop
    // below collects them, so that lastReported covers them too.
    EXPECT_TRUE(WIFSIGNALED(status)) << "the writer ran until it was killed";
    while (read(report[0], &batch, sizeof batch) == sizeof batch) lastReported = batch;
    close(report[0]);
    ASSERT_GE(lastReported, 30);

    const auto file = f.data() / "crash.bytes";
    EXPECT_EQ(QueryColumn(file, "pragma integrity_check"), std::vector<std::string>{"ok"});
    for (int32_t b = 0; b <= lastReported; ++b)
        ASSERT_EQ(
            QueryColumn(file, "select count(*) from DataList where Category='b" + std::to_string(b) + "'"),
            std::vector<std::string>{std::to_string(kRowsPerBatch)})
            << "batch " << b;
    // A batch is one statement: the one in flight is there whole or not at all.
    const int total = std::stoi(QueryColumn(file, "select count(*) from DataList").front());
    EXPECT_EQ(total % kRowsPerBatch, 0);
    // Batches count from 0, so lastReported = 30 means 31 reported batches, and one more may have
    // been committed before its report was sent: at most 32 * 100 = 3200 rows.
    EXPECT_LE(total, (lastReported + 2) * kRowsPerBatch);

    // The next writer (after the hot journal is rolled back on open) goes on normally.
    HDBObject db;
    db.Init("crash.bytes", "dataTest.bytes", f.folders());
    EXPECT_TRUE(db.SetString("after", "crash"));
    EXPECT_EQ(db.GetString("after"), "crash");
}
