// The report file as the clinic viewer's pane reads it: the records it keeps, in the file's order, and the
// cached copy that is dropped when it does not parse.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "features/clinic/ReportFileH.h"
#include "framework/core/resources/HResLoader.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/PhoneProcess.h"
#include "tests/support/StartTask.h"
#include "tests/support/TempDir.h"

using namespace vesko;

namespace {

// Keeps the list's order, so comparing the result checks the order as well as the content.
std::vector<std::string> Keys(HKeyValueData& a_list) {
    std::vector<std::string> keys;
    for (int i = 0; i < a_list.Count(); ++i) keys.push_back(a_list[i]->Key());
    return keys;
}

}  // namespace

// Records 4, 5 and 6 fall out, for a date that does not read, a missing "_id" and a value that is
// no object, which makes skipped 3. Record 7 has a type of neither list and stays in records
// alone, while record 1 shows that a date without a time is enough. Sorting by key would give 1,
// 3, 7, 9, so the expected 9, 3, 7, 1 proves that the file's order is kept.
TEST(ReportFileHTest, TheRecordsWithAnIdAndADateAreKeptInTheFilesOrderBesideFeverAndReducerLists) {
    HKeyValueData file;
    ASSERT_TRUE(file.SetJsonString(R"({"BabyInfo":{"name":"Mina"},"DataList":{
        "9":{"_id":"9","type":"1","date":"2026-12-02 10:00:00"},
        "3":{"_id":"3","type":"2","date":"2026-12-02 09:00:00"},
        "4":{"_id":"4","type":"1","date":"yesterday"},
        "5":{"type":"1","date":"2026-12-02 08:00:00"},
        "6":"plain",
        "7":{"_id":"7","type":"3","date":"2026-12-02 07:00:00"},
        "1":{"_id":"1","type":"1","date":"2026-12-01"}}})"));
    ReportFileH report = ReportFileH::Sort(file);
    EXPECT_EQ(Keys(report.records), (std::vector<std::string>{"9", "3", "7", "1"}));
    EXPECT_EQ(Keys(report.fever), (std::vector<std::string>{"9", "1"}));
    EXPECT_EQ(Keys(report.reducer), (std::vector<std::string>{"3"}));
    EXPECT_EQ(report.skipped, 3);
    EXPECT_TRUE(report.file.FindChild("BabyInfo"));

    // A file without a DataList gives empty lists and counts nothing as skipped.
    HKeyValueData none;
    ASSERT_TRUE(none.SetJsonString(R"({"BabyInfo":{"name":"Mina"}})"));
    const ReportFileH empty = ReportFileH::Sort(none);
    EXPECT_EQ(empty.records.Count(), 0);
    EXPECT_EQ(empty.skipped, 0);
}

// The first three loads use one address, so what each leaves in the cache decides what the next
// one reads; their order matters.
TEST(ReportFileHTest, AFileThatIsNotJsonIsDroppedFromTheCacheAndDownloadedAgainNextTime) {
    test::TempDir data;
    test::LoopbackServer loopback;
    test::PhoneProcess process(data.Path());
    const std::string url = loopback.Url("/r/report.json");
    const auto load = [&] {
        // The task moves on only as frames are stepped. The check is an EXPECT because ASSERT
        // cannot be used in a lambda that returns a value.
        auto read = test::StartTask(ReportFileH::LoadAsync(url));
        EXPECT_TRUE(process.StepUntil([&] { return read->done; }));
        return std::move(read->value);
    };
    loopback.Reply("/r/report.json", test::ScriptedReply{.body = "{ not json"});
    std::optional<ReportFileH> broken = load();
    // A file that arrives but does not parse still gives a result, with nothing in it. No result
    // at all is kept for a failed download, as the 404 at the end shows.
    ASSERT_TRUE(broken);
    EXPECT_FALSE(broken->file.FindChild("BabyInfo"));
    EXPECT_FALSE(std::filesystem::exists(HResLoader::GetHomeCachePath(url, 0))) << "dropped from the cache";

    loopback.Reply("/r/report.json",
                   test::ScriptedReply{.body = R"({"BabyInfo":{"name":"Mina"},"DataList":{"2":{"_id":"2",)"
                                               R"("type":"1","date":"2026-12-01 10:00:00"}}})"});
    // This load can succeed only because the broken copy is gone from the cache.
    std::optional<ReportFileH> good = load();
    ASSERT_TRUE(good);
    EXPECT_EQ(Keys(good->fever), std::vector<std::string>{"2"});
    EXPECT_TRUE(std::filesystem::exists(HResLoader::GetHomeCachePath(url, 0)));

    // The server's answer is broken again, so getting record 2 back shows that the cached copy was
    // used.
    loopback.Reply("/r/report.json", test::ScriptedReply{.body = "{ not json"});
    std::optional<ReportFileH> cached = load();
    ASSERT_TRUE(cached);
    EXPECT_EQ(Keys(cached->records), std::vector<std::string>{"2"}) << "read from the cache, not the server";

    // A path not loaded before, so no cached copy can stand in for the failed answer.
    loopback.Reply("/r/gone.json", test::ScriptedReply{.status = 404});
    auto missing = test::StartTask(ReportFileH::LoadAsync(loopback.Url("/r/gone.json")));
    ASSERT_TRUE(process.StepUntil([&] { return missing->done; }));
    EXPECT_FALSE(missing->value);
}
