/*
 * These tests drive the download side of the diary sync, and the full sync around it, against a
 * loopback server, then read the result back from the diary file. A test seeds or scripts the
 * server's reply, awaits a sync call, and compares the stored rows, the stamp kept as the download
 * mark, and the view's log. The mark kept by one download becomes the date_from of the next, so
 * tests that need a fresh download clear it first. Record downloads ask for the selected child, so
 * a child has to be selected before them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/sync/DataSyncManager.h"
#include "framework/core/text/Language.h"
#include "platform/engine/Log.h"
#include "tests/app/core/sync/DataSyncFixture.h"

using namespace vesko;

namespace {

using Strings = std::vector<std::string>;
using test::ScriptedReply;

class DataSyncManagerTest : public test::DataSyncFixture {
protected:
    // Seeds the server with child 1000 and n readings of it, stamped a second apart from 08:00:00.
    void SeedServer(int a_nRecords) {
        // The child carries a stamp of the day before its records, so a mark taken from the wrong
        // kind of row would show in the date.
        server.AddDiaryChild(kUserNo,
                             {{"_id", "1000"}, {"name", "Mia"}, {"last_update_de", "2026-12-17 08:00:00"}});
        // Record i gets id 2000 + i and the stamp 08:00:00 plus i seconds, so ids and stamps rise
        // together: with 250 records the last one is 2249, stamped 08:04:09.
        for (int i = 0; i < a_nRecords; ++i)
            server.AddDiaryRecord(kUserNo,
                                  {{"_id", std::to_string(2000 + i)},
                                   {"baby_id", "1000"},
                                   {"type", "1"},
                                   {"data_1", "38.5"},
                                   {"date", At(DateTime(2026, 12, 18, 8, 0, 0).AddSeconds(i))},
                                   {"last_update_de", At(DateTime(2026, 12, 18, 8, 0, 0).AddSeconds(i))}});
        // The record download sends the selected child's id as baby_id, so without this selection
        // the seeded records would not be the ones asked for.
        cache().SetSelBabyID(1000);
    }
    size_t CallsOf(const char* a_szFunction) const { return server.Calls(a_szFunction).size(); }
    static std::string Mark(const std::string& a_strKey) { return diary().GetString(a_strKey, "none"); }
    // The expected log entry is built from the same language text the sync shows, so the
    // comparison does not depend on the wording, only on the two numbers.
    static std::string Progress(int a_nCur, int a_nMax) {
        std::string text = Language::GetString("LOADING_DATA_SYNC_PROGRESS");
        HString::ReplaceAll(text, "[CUR]", std::to_string(a_nCur));
        HString::ReplaceAll(text, "[MAX]", std::to_string(a_nMax));
        return "msg " + text;
    }
};

}  // namespace

// The unsent child -3 gives the children step something to upload, so its "no" comes from being
// offline and not from having no work.
TEST_F(DataSyncManagerTest, OfflineEveryStepSaysNoAndNothingIsAsked) {
    SeedServer(1);
    AddChild(-3, "2026-12-18 09:00:00", true);
    SetOffline(true);
    EXPECT_FALSE(Await(sync().TrySyncAllDataAsync(true)));
    using Step = engine::Task<void> (DataSyncManager::*)(DataSyncManager::BoolCallback);
    const std::pair<const char*, Step> steps[] = {
        {"children", &DataSyncManager::TrySyncBabyDataAsync},
        {"records", &DataSyncManager::TrySyncFeverDataAsync},
        {"favourites", &DataSyncManager::TrySyncUserDataExtraAsync},
        {"ad events", &DataSyncManager::TrySyncAdDataAsync},
    };
    // Comparing with an optional that holds false also catches a callback that was never called,
    // which Run answers as an empty optional.
    for (const auto& [name, step] : steps) EXPECT_EQ(Run(step), std::optional<bool>(false)) << name;
    auto said = std::make_shared<std::optional<bool>>();
    // This step hands its callback a result node as well, so it does not fit Run and is awaited on
    // its own.
    Await(sync().TrySyncDiagnosisDataAsync(
        [said](bool a_bOk, HKeyValueDataNode::Ptr a_result) { *said = a_bOk && a_result != nullptr; }));
    EXPECT_EQ(*said, std::optional<bool>(false));
    EXPECT_TRUE(server.Calls().empty());
    EXPECT_TRUE(server.RequestsUnder("/").empty());
}

// One failed call of a sync must not cut the signed-in phone off: a server that answers with an error is
// there, and after a call that got no reply the next sync past the back-off reaches the server again.
TEST_F(DataSyncManagerTest, AFailedCallKeepsNoLaterSyncFromTheServer) {
    // The reply breaks off inside a long body, so the client gets no complete answer; the 503 case
    // differs in that a whole reply does arrive.
    ScriptedReply dropped{200, std::string(4096, 'x')};
    dropped.drop = true;
    struct Case {
        const char* name;
        ScriptedReply failure;
        bool backOff;  // the sync right after it stays off the network until the back-off has passed
    };
    const Case cases[] = {{"a 503", {503, "busy"}, false}, {"a connection dropped midway", dropped, true}};
    SeedServer(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.Override("GetBabyData_V2", c.failure);
        // The full sync still answers true when its child download fails; only a sync held back by
        // the back-off answers false below.
        EXPECT_TRUE(Await(sync().TrySyncAllDataAsync(true)));
        server.ClearOverride("GetBabyData_V2");
        // Counted after the failed call, so the differences below hold only the syncs that follow
        // it.
        const size_t before = CallsOf("GetBabyData_V2");
        // After the 503 the next sync goes out at once and adds one call. After the dropped
        // connection it answers false and adds none until the back-off has run out.
        EXPECT_EQ(Await(sync().TrySyncAllDataAsync(true)), !c.backOff);
        EXPECT_EQ(CallsOf("GetBabyData_V2") - before, c.backOff ? 0u : 1u);
        if (c.backOff) {
            // Moves a tenth of a second past the first retry delay, so the sync that follows is no
            // longer held back.
            world.engine.te().StepSeconds(OfflineFlags::kRetryFirstSeconds + 0.1);
            EXPECT_TRUE(Await(sync().TrySyncAllDataAsync(true)));
            EXPECT_EQ(CallsOf("GetBabyData_V2") - before, 1u);
        }
        EXPECT_FALSE(world.fake().offline.OFFLINE_MODE) << "a well-formed reply clears the switch";
        EXPECT_EQ(Column("select _id from md_baby"), (Strings{"1000"}));
    }
}

TEST_F(DataSyncManagerTest, DownloadsRunOncePerSyncMinutesUnlessForced) {
    struct Case {
        const char* name;
        float syncMinutes;
        bool forceSecond;
        size_t downloads;  // of each kind after two syncs 30 s apart
    };
    // The syncs lie exactly 30 s apart. A limit of 0.5 minutes is also 30 s, and 30 is not more
    // than 30, so the second sync downloads nothing; with a limit of 0 the same 30 s is enough.
    const Case cases[] = {
        {"one minute", 1, false, 1},
        {"one minute, the second forced", 1, true, 2},
        {"half a minute counts as passed only after more than that", 0.5f, false, 1},
        {"zero minutes make every sync due", 0, false, 2},
    };
    SeedServer(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reset makes the first sync of each case due again, whatever the previous case
        // downloaded. It also calls for the view to be set anew, in the same order as in the
        // fixture's constructor.
        DataSyncManager::ResetForTests();
        sync().SetView(view);
        AppData::current().appValue.SyncMinutes = c.syncMinutes;
        const size_t children = CallsOf("GetBabyData_V2"), records = CallsOf("GetDataList_V2");
        EXPECT_TRUE(Await(sync().TrySyncAllDataAsync()));
        // The sync reads its time through the fixture's clock function, so changing m_now is
        // enough to let 30 seconds pass without waiting.
        m_now = m_now.AddSeconds(30);
        EXPECT_TRUE(Await(sync().TrySyncAllDataAsync(c.forceSecond)));
        EXPECT_EQ(CallsOf("GetBabyData_V2") - children, c.downloads);
        EXPECT_EQ(CallsOf("GetDataList_V2") - records, c.downloads);
    }
}

// The mark has to be the highest stamp of a download, not the stamp of the last row. Child 1001 is
// listed after 1000 but is a day older, and record 2003 is a second older than 2002.
TEST_F(DataSyncManagerTest, AFirstSyncAsksFromTheStartAndKeepsTheNewestStamp) {
    SeedServer(3);
    // The server lists rows by _id: the last ones listed are older than the newest.
    server.AddDiaryChild(kUserNo,
                         {{"_id", "1001"}, {"name", "Noa"}, {"last_update_de", "2026-12-16 08:00:00"}});
    server.AddDiaryRecord(kUserNo, {{"_id", "2003"},
                                    {"baby_id", "1000"},
                                    {"type", "1"},
                                    {"data_1", "38.1"},
                                    {"date", "2026-12-18 08:00:01"},
                                    {"last_update_de", "2026-12-18 08:00:01"}});
    // Two rounds are needed: the first has no mark and asks from the start, the second shows in
    // its request which mark the first one left.
    ASSERT_TRUE(Await(sync().GetBabyDataAsync()));
    ASSERT_TRUE(Await(sync().GetFeverDataAsync()));
    ASSERT_TRUE(Await(sync().GetBabyDataAsync()));
    ASSERT_TRUE(Await(sync().GetFeverDataAsync()));
    for (const char* function : {"GetBabyData_V2", "GetDataList_V2"}) {
        const auto calls = server.Calls(function);
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[0].Field("date_from"), "") << function;
        EXPECT_EQ(calls[0].Field("first_sync"), "1") << function;
        EXPECT_EQ(calls[1].Field("first_sync"), "0") << function;
    }
    EXPECT_EQ(server.Calls("GetBabyData_V2")[1].Field("date_from"), "2026-12-17 08:00:00");
    EXPECT_EQ(server.Calls("GetDataList_V2")[1].Field("date_from"), "2026-12-18 08:00:02");
    EXPECT_EQ(server.Calls("GetDataList_V2")[0].Field("baby_id"), "1000");
    EXPECT_EQ(Mark("LATEST_BABY_DATA_DATE"), "2026-12-17 08:00:00");
    EXPECT_EQ(Mark("LATEST_DATA_DATE_1000"), "2026-12-18 08:00:02");
    // Id and state are joined into one text, so "2000N" means row 2000 stored as server data, with
    // nothing to upload.
    EXPECT_EQ(Column("select _id||is_modified from md_data order by _id"),
              (Strings{"2000N", "2001N", "2002N", "2003N"}));
    EXPECT_EQ(cache().BabyList().Count(), 2) << "the child list is reloaded";
}

// A reply with rc 1 and no rows is a success with nothing to do, while a refusal or an empty body
// is a failure. In both outcomes the mark stays and the view is not touched, not even with "show".
TEST_F(DataSyncManagerTest, AnEmptyDownloadKeepsTheMarkAndShowsNoPopup) {
    struct Case {
        const char* name;
        const char* body;
        bool ok;
    };
    const Case cases[] = {
        {"a count of 0", R"(<response>{"rc":"1","data_cnt":"0","data_list":[]}</response>)", true},
        {"no list at all", R"(<response>{"rc":"1"}</response>)", true},
        {"refused", R"(<response>{"rc":"-1","data_cnt":"2"}</response>)", false},
        {"an empty reply", "", false},
    };
    cache().SetSelBabyID(1000);
    diary().SetString("LATEST_DATA_DATE_1000", "2026-12-01 00:00:00");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.Override("GetDataList_V2", ScriptedReply{200, c.body});
        EXPECT_EQ(Await(sync().GetFeverDataAsync()), c.ok);
        EXPECT_EQ(Mark("LATEST_DATA_DATE_1000"), "2026-12-01 00:00:00");
        EXPECT_TRUE(view->log.empty());
    }
}

// Each body holds at least one complete row, yet none is written: a reply is taken as a whole or
// not at all. Writing the readable part and moving the mark could leave out the rows that were
// lost.
TEST_F(DataSyncManagerTest, ARecordsReplyThatDoesNotReadWritesNothingAndKeepsTheMark) {
    const std::string row =
        R"({"_id":"2000","baby_id":"1000","type":"1","last_update_de":"2026-12-18 08:00:00"})";
    struct Case {
        const char* name;
        std::string body;
    };
    const Case cases[] = {
        {"cut off inside a row",
         R"(<response>{"rc":"1","data_cnt":"2","data_list":[)" + row + R"(,{"_id":"20</response>)"},
        {"no JSON between the tags", "<response>rc=1 data_list=" + row + "</response>"},
        {"no closing tag", R"(<response>{"rc":"1","data_cnt":"1","data_list":[)" + row + "]}"},
    };
    cache().SetSelBabyID(1000);
    // A row already stored as server data, so the check below shows both that nothing was added
    // and that nothing was removed.
    AddRecord(5, 1000, "2026-12-02 00:00:00", false);
    diary().SetString("LATEST_DATA_DATE_1000", "2026-12-01 00:00:00");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.Override("GetDataList_V2", ScriptedReply{200, c.body});
        EXPECT_FALSE(Await(sync().GetFeverDataAsync()));
        EXPECT_EQ(Mark("LATEST_DATA_DATE_1000"), "2026-12-01 00:00:00");
        EXPECT_EQ(Column("select _id from md_data"), (Strings{"5"}));
        EXPECT_TRUE(view->log.empty());
    }
}

TEST_F(DataSyncManagerTest, TwoHundredFiftyRecordsGoInThreeStatementsWithEveryRowShown) {
    SeedServer(250);
    Strings written;
    // The probe runs inside the progress message of a row, before that row is written, and records
    // how many rows the table holds at that moment.
    view->probe = [&] { written.push_back(Column("select count(*) from md_data").front()); };
    ASSERT_TRUE(Await(sync().GetFeverDataAsync()));
    // One "show", 250 progress messages and one "hide" make 252 entries, so messages 1 to 250 sit
    // at the index equal to their row number.
    ASSERT_EQ(view->log.size(), 252u);
    EXPECT_EQ(view->log.front(), "show");
    EXPECT_EQ(view->log[1], Progress(1, 250));
    EXPECT_EQ(view->log[250], Progress(250, 250));
    EXPECT_EQ(view->log.back(), "hide");
    // What was written when each row was reached: a statement after every hundredth row.
    ASSERT_EQ(written.size(), 250u);
    // Index 99 is the message of row 100, shown before the first hundred are written; index 100 is
    // row 101, by which time they are.
    EXPECT_EQ(written[99], "0");
    EXPECT_EQ(written[100], "100");
    EXPECT_EQ(written[199], "100");
    EXPECT_EQ(written[200], "200");
    EXPECT_EQ(written[249], "200");
    // The last 50 rows do not fill a batch and are written after the final message, which is why
    // the probe last saw 200 while the table now holds 250.
    EXPECT_EQ(Column("select count(*) from md_data where is_modified='N'"), (Strings{"250"}));
}

TEST_F(DataSyncManagerTest, ALocalUnsentCopyWinsOnlyWhenStrictlyNewer) {
    struct Case {
        const char* name;
        int localLaterBy;  // seconds
        const char* data1;
        const char* modified;
    };
    // The server's copy is stamped 08:00:00, so the local copies carry 08:00:01, 08:00:00 and
    // 07:59:59. Only the first keeps its 37.0 and its "Y"; a tie goes to the server.
    const Case cases[] = {
        {"one second newer: the local change stays", 1, "37.0", "Y"},
        {"equal: the server's copy replaces it", 0, "38.5", "N"},
        {"older: the server's copy replaces it", -1, "38.5", "N"},
    };
    SeedServer(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        diary().DeleteQuery("_id=2000", "md_data");
        AddRecord(2000, 1000, At(DateTime(2026, 12, 18, 8, 0, 0).AddSeconds(c.localLaterBy)), true,
                  R"("data_1":"37.0")");
        // An empty mark makes each case a first download again, so the row is asked for from the
        // start and not from the stamp the previous case kept.
        diary().SetString("LATEST_DATA_DATE_1000", "");
        ASSERT_TRUE(Await(sync().GetFeverDataAsync()));
        EXPECT_EQ(RecordValue(2000, "data_1"), c.data1);
        EXPECT_EQ(RecordValue(2000, "is_modified"), c.modified);
    }
}

// The parent saves a record while its download is on the way (after the unsent copies were read, before
// the rows are written): the save is kept and still goes up; an older unsent save is replaced as before.
TEST_F(DataSyncManagerTest, ASaveMadeDuringTheDownloadIsKeptWhenNewer) {
    struct Case {
        const char* name;
        int savedLaterBy;  // seconds after the server's copy
        const char* data1;
        const char* modified;
    };
    // Record 2001 is stamped 08:00:01 on the server, so the save made here carries 08:01:01 in the
    // first case and 07:59:01 in the second.
    const Case cases[] = {
        {"a newer save stays and waits to be uploaded", 60, "36.9", "Y"},
        {"an older save is replaced by the server's copy", -60, "38.5", "N"},
    };
    SeedServer(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        diary().DeleteQuery("1=1", "md_data");
        diary().SetString("LATEST_DATA_DATE_1000", "");
        bool saved = false;
        // The first progress message comes after the reply has arrived and before any row is
        // written, which is the moment the save has to fall into. The flag keeps the messages of
        // the other two rows from saving again.
        view->probe = [&] {
            if (saved) return;
            saved = true;
            AddRecord(2001, 1000, At(DateTime(2026, 12, 18, 8, 0, 1).AddSeconds(c.savedLaterBy)), true,
                      R"("data_1":"36.9")");
        };
        ASSERT_TRUE(Await(sync().GetFeverDataAsync()));
        ASSERT_TRUE(saved);
        EXPECT_EQ(RecordValue(2001, "data_1"), c.data1);
        EXPECT_EQ(RecordValue(2001, "is_modified"), c.modified);
        // Three rows came down. When the newer save is kept it stays at "Y", which leaves two rows
        // as server data; otherwise all three are.
        EXPECT_EQ(Column("select count(*) from md_data where is_modified='N'"),
                  (Strings{c.modified[0] == 'Y' ? "2" : "3"}))
            << "the other rows are written";
    }
}

TEST_F(DataSyncManagerTest, DownloadedRowsKeepOnlyColumnsAndNeedIntegerIds) {
    cache().SetSelBabyID(1000);
    // The count says 9 while five rows follow. The ids "abc" and "0" and the child id "1.5" cost
    // their rows; the unknown member "bogus" and the nested object are left out while their row
    // 2001 is kept.
    server.Override(
        "GetDataList_V2",
        ScriptedReply{200, R"(<response>{"rc":"1","data_cnt":"9","data_list":[)"
                           R"({"_id":"2001","baby_id":"1000","type":"1","data_1":"38.1","bogus":"x",)"
                           R"("nested":{"a":"1"},"last_update_de":"2026-12-18 08:00:00"},)"
                           R"({"_id":"abc","baby_id":"1000","last_update_de":"2026-12-18 08:00:01"},)"
                           R"({"_id":"2003","baby_id":"1.5","last_update_de":"2026-12-18 08:00:02"},)"
                           R"({"_id":"0","baby_id":"1000","last_update_de":"2026-12-18 08:00:03"},)"
                           R"({"_id":"2005","baby_id":"1000","type":"2","memo":"m",)"
                           R"("last_update_de":"2026-12-18 08:00:04"}]}</response>)"});
    ASSERT_TRUE(Await(sync().GetFeverDataAsync())) << "a count above the rows present writes the rows it has";
    EXPECT_EQ(Column("select _id from md_data order by _id"), (Strings{"2001", "2005"}));
    EXPECT_EQ(RecordValue(2005, "memo"), "m") << "a row with other members is written whole";
    EXPECT_EQ(RecordValue(2001, "data_1"), "38.1");
    EXPECT_EQ(Mark("LATEST_DATA_DATE_1000"), "2026-12-18 08:00:04") << "dropped rows set no mark";
}

// Ids below 1 are the device's own, of rows never uploaded: a downloaded row with one is refused, so the
// local record keeps its entry and is still uploaded.
TEST_F(DataSyncManagerTest, ADownloadedRowWithoutAPositiveIdNeverReplacesALocalOne) {
    struct Row {
        const char* what;
        std::string id, babyId;
    };
    // Each refused row breaks the rule in one id only, so the record id and the child id are shown
    // to be checked separately.
    const Row rows[] = {
        {"a negative record id", "-5", "1000"},
        {"a negative child id", "2001", "-1"},
        {"a child id of 0", "2002", "0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        cache().SetSelBabyID(1000);
        diary().DeleteQuery("1=1", "md_data");
        diary().SetString("LATEST_DATA_DATE_1000", "");
        AddRecord(-5, 1000, "2026-12-18 07:00:00", true, R"("memo":"mine")");
        // The refused row is stamped 09:00:00, later than both the local record and the accepted
        // row 2100. By date alone it would replace record -5 in the first case, and it would push
        // the mark to 09:00:00 if it counted.
        server.Override("GetDataList_V2",
                        ScriptedReply{200, R"(<response>{"rc":"1","data_cnt":"2","data_list":[)"
                                           R"({"_id":")" +
                                               row.id + R"(","baby_id":")" + row.babyId +
                                               R"(","memo":"theirs","last_update_de":"2026-12-18 09:00:00"},)"
                                               R"({"_id":"2100","baby_id":"1000","memo":"ok",)"
                                               R"("last_update_de":"2026-12-18 08:00:00"}]}</response>)"});
        // The capture has to exist before the download starts, since the message about dropped
        // rows is logged during it.
        engine::LogCapture log;
        ASSERT_TRUE(Await(sync().GetFeverDataAsync()));
        EXPECT_EQ(RecordValue(-5, "memo"), "mine");
        EXPECT_EQ(RecordValue(-5, "is_modified"), "Y") << "still waits to be uploaded";
        EXPECT_EQ(Column("select _id from md_data order by _id"), (Strings{"-5", "2100"}));
        EXPECT_TRUE(log.Contains("dropped 1 rows without positive integer ids"));
        EXPECT_EQ(Mark("LATEST_DATA_DATE_1000"), "2026-12-18 08:00:00") << "a refused row sets no mark";
    }
}

TEST_F(DataSyncManagerTest, ADownloadedChildWithoutAPositiveIdIsRefused) {
    diary().DeleteQuery("1=1", "md_baby");
    AddChild(-1, "2026-12-17 07:00:00", true);
    // The server's child -1 is two hours newer than the local one, so the rule that the newer copy
    // wins would not protect it; only the check of the id does. The valid child 1000 in the same
    // reply is still stored.
    server.Override(
        "GetBabyData_V2",
        ScriptedReply{200, R"(<response>{"rc":"1","data":{"baby_cnt":"3","baby_list":[)"
                           R"({"_id":"-1","name":"Server","last_update_de":"2026-12-17 09:00:00"},)"
                           R"({"_id":"0","name":"Zero","last_update_de":"2026-12-17 09:00:00"},)"
                           R"({"_id":"1000","name":"Mia","last_update_de":"2026-12-17 08:00:00"}]}})"
                           R"(</response>)"});
    ASSERT_TRUE(Await(sync().GetBabyDataAsync()));
    EXPECT_EQ(Column("select _id from md_baby order by _id"), (Strings{"-1", "1000"}));
    EXPECT_EQ(Column("select is_modified from md_baby where _id=-1"), (Strings{"Y"}))
        << "the local child still waits to be uploaded";
    EXPECT_EQ(Column("select name from md_baby where _id=-1"), (Strings{"c-1"}));
}

// The 150 rows have ids 2000 to 2149, so 2120 falls into the second batch. That batch fails as a
// whole, the first hundred rows stay, and the unchanged mark makes the next download ask for the
// same span again.
TEST_F(DataSyncManagerTest, ABatchThatFailsToWriteKeepsTheMark) {
    SeedServer(150);
    diary().SetString("LATEST_DATA_DATE_1000", "2026-12-01 00:00:00");
    test::RunSql(diary().GetDBPath(),
                 "CREATE TRIGGER refuse BEFORE INSERT ON md_data WHEN NEW._id = 2120 "
                 "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    EXPECT_FALSE(Await(sync().GetFeverDataAsync()));
    EXPECT_EQ(Mark("LATEST_DATA_DATE_1000"), "2026-12-01 00:00:00");
    EXPECT_EQ(view->log.back(), "hide") << "the popup closes on a failure too";
    EXPECT_EQ(Column("select count(*) from md_data"), (Strings{"100"}));
}

TEST_F(DataSyncManagerTest, AFullSyncRunsEveryStepAndEndsWithTheStatistics) {
    SeedServer(1);
    Strings order;
    // The step notes how many server calls had been made when it ran, so "after 2 calls" proves
    // that it came after both downloads. The captured locals outlive it because the sync is
    // awaited to its end.
    sync().SetStatisticsUpload([&]() -> engine::Task<void> {
        order.push_back("statistics after " + std::to_string(server.Calls().size()) + " calls");
        co_return;
    });
    EXPECT_TRUE(Await(sync().TrySyncAllDataAsync()));
    Strings functions;
    for (const auto& call : server.Calls()) functions.push_back(call.function);
    EXPECT_EQ(functions, (Strings{"GetBabyData_V2", "GetDataList_V2"})) << "nothing to upload, nothing sent";
    EXPECT_EQ(order, (Strings{"statistics after 2 calls"}));
}
