/*
 * These tests cover what the sync sends up: children, records, favourites and ad events, and the
 * renumbering that follows when the server gives a local row its own id. Rows made on the device
 * have negative ids. A child has to go up before its records, because the records wait until the
 * child has a server id, and the renumbering then carries that id into everything that refers to
 * the child. Tests run a step through the fixture's Run, which answers what the callback said, and
 * compare the diary file with what the server received.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/core/sync/DataSyncManager.h"
#include "tests/app/core/sync/DataSyncFixture.h"
#include "tests/support/TempDir.h"

using namespace vesko;

namespace {

using Strings = std::vector<std::string>;
using test::ScriptedReply;

// Fills in only the body and leaves the other members of the reply at their defaults; a test that
// wants the reply held sets that on the result.
ScriptedReply Body(std::string a_strBody) {
    ScriptedReply reply;
    reply.body = std::move(a_strBody);
    return reply;
}

class DataSyncUploadTest : public test::DataSyncFixture {
protected:
    // Child -3 made here with records -4 and -5 and two reminder rows, selected.
    void NewChildWithRecords() {
        AddChild(-3, "2026-12-18 09:00:00", true);
        AddRecord(-4, -3, "2026-12-18 09:01:00", true);
        AddRecord(-5, -3, "2026-12-18 09:02:00", true);
        for (const char* alarm : {"-3", "79997"}) {
            HKeyValueData row;
            row.SetChild("alarm_id", alarm);
            row.SetChild("baby_id", "-3");
            row.SetChild("type", "0");
            row.SetChild("date", "2026-12-18 11:00:00");
            ASSERT_TRUE(Await(diary().InsertAlarmItemAsync(row)));
        }
        // With the child selected, a test can see whether the selection follows the child to its
        // new id.
        cache().SetSelBabyID(-3);
    }
    // The ids start at 0 on each call, so after 30 events the last one queued has ad_id "29".
    void QueueAdEvents(int a_nCount) {
        for (int i = 0; i < a_nCount; ++i) {
            HKeyValueData event;
            event.SetChild("ad_id", std::to_string(i));
            ASSERT_TRUE(Await(diary().AddListDataAsync(event, "AdDataQueue")));
        }
    }
    // A missing list counts as empty, so a test can ask for a queue that has been moved away.
    size_t QueueSize(const char* a_szList) {
        const auto items = Await(diary().GetListDataAsync("", false, a_szList));
        return items ? items->size() : 0;
    }
};

}  // namespace

// The renumbering has to reach the records, the reminders, the selection, the download mark and
// the queued assessment, each of which refers to the child by id. Child 7 has a mark and a queue
// of its own, which shows that only the keys of -3 move.
TEST_F(DataSyncUploadTest, ANewChildIsRenumberedAndItsRecordsFollowWithTheirServerIds) {
    NewChildWithRecords();
    // The child's own keys of the diary, and another child's that stay where they are.
    ASSERT_TRUE(diary().SetString("LATEST_DATA_DATE_-3", "2026-12-18 09:02:00"));
    ASSERT_TRUE(diary().SetString("LATEST_DATA_DATE_7", "2026-12-01 00:00:00"));
    for (const char* baby : {"-3", "7"}) {
        HKeyValueData request;
        request.SetChild("temp", "38.5");
        request.SetChild("baby_id", baby);
        ASSERT_TRUE(Await(diary().AddListDataAsync(request, std::string("DiagnosisQueue_") + baby)));
    }
    // Read before the sync, so the entry's number and date can be compared with those it has after
    // the move.
    const auto before = Await(diary().GetListDataAsync("", false, "DiagnosisQueue_-3"));
    ASSERT_TRUE(before && before->size() == 1u);
    // The child step has not run yet, so the records still point at -3; the step answers false and
    // sends nothing.
    EXPECT_EQ(Run(&DataSyncManager::TrySyncFeverDataAsync), std::optional<bool>(false))
        << "records of a child without a server id wait";
    EXPECT_TRUE(server.Calls("InsertDataList_V2").empty());

    EXPECT_EQ(Run(&DataSyncManager::TrySyncBabyDataAsync), std::optional<bool>(true));
    const auto sent = server.Calls("UpdateBabyData_V2");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Field("baby_id"), "-3");
    // The joined text reads as id 1000, state "N" and name "c-3": the row was renumbered in place,
    // is no longer waiting to be uploaded, and kept its name.
    EXPECT_EQ(Column("select _id||is_modified||name from md_baby"), (Strings{"1000Nc-3"}));
    EXPECT_EQ(Column("select baby_id from md_data order by _id"), (Strings{"1000", "1000"}));
    EXPECT_EQ(Column("select baby_id from md_alarm order by _id"), (Strings{"1000", "1000"}));
    EXPECT_EQ(device().rekeyCalls, (std::vector<test::FakeDeviceHooks::Rekey>{{-3, 1000, 2}}));
    EXPECT_EQ(cache().SelBabyID(), 1000);
    EXPECT_EQ(cache().BabyList().Count(), 1);
    EXPECT_EQ(diary().GetString("LATEST_DATA_DATE_1000"), "2026-12-18 09:02:00") << "the mark moved";
    EXPECT_EQ(diary().GetString("LATEST_DATA_DATE_-3"), "");
    EXPECT_EQ(diary().GetString("LATEST_DATA_DATE_7"), "2026-12-01 00:00:00");
    EXPECT_EQ(QueueSize("DiagnosisQueue_-3"), 0u);
    const auto moved = Await(diary().GetListDataAsync("", false, "DiagnosisQueue_1000"));
    ASSERT_TRUE(moved && moved->size() == 1u) << "the queued assessment moved with the child";
    // The entry keeps its number and its date and only the child id inside its data changes. A
    // fresh date would give an old request a new term.
    EXPECT_EQ((*moved)[0].DataNo, (*before)[0].DataNo);
    EXPECT_EQ(HString::ToDateTimeToA((*moved)[0].RegDt), HString::ToDateTimeToA((*before)[0].RegDt))
        << "still within its hour";
    ASSERT_TRUE((*moved)[0].Data);
    EXPECT_EQ((*moved)[0].Data->FindChild("baby_id")->Value(), "1000");
    EXPECT_EQ(QueueSize("DiagnosisQueue_7"), 1u);

    EXPECT_EQ(Run(&DataSyncManager::TrySyncFeverDataAsync), std::optional<bool>(true));
    // The second step sends the records under child 1000, and each one takes the id the server
    // returned for it and turns to "N".
    EXPECT_EQ(Column("select _id||is_modified from md_data order by _id"), (Strings{"1001N", "1002N"}));
    const auto records = server.DiaryRecords(kUserNo);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].at("baby_id"), "1000");
    EXPECT_EQ(records[1].at("date"), "2026-12-18 09:02:00");
    EXPECT_EQ(Run(&DataSyncManager::TrySyncFeverDataAsync), std::optional<bool>(false)) << "nothing left";
}

// A screen can hold a row across a sync and save it later under the old local id. The diary
// remembers which id became which, so such a save or delete finds the renumbered row and does not
// create a second one.
TEST_F(DataSyncUploadTest, RowsHeldBeforeARenumberingAreSavedAndDeletedUnderTheServerIds) {
    NewChildWithRecords();
    // What open screens hold: the child's profile and a record, read before the sync.
    const HKeyValueDataNode::Ptr profile = Await(diary().GetBabyItemsAsync("_id=-3"))[0]->AllocClone();
    HKeyValueDataNode::Ptr record = diary().NewMDDataItem(5);
    record->SetChild("baby_id", "-3");
    record->SetChild("data_3", "A week of fever");
    ASSERT_TRUE(Await(diary().UpdateMDDataItemAsync(record)));
    // The diary gives the new record its local id during the update, so it is known only now. The
    // scripted reply below has to name it to return 1003 for it.
    const std::string localRecord = record->FindChild("_id")->Value();
    server.Override("InsertDataList_V2", Body(R"(<response>{"rc":"1","result":{"-4":"1001","-5":"1002",")" +
                                              localRecord + R"(":"1003"}}</response>)"));
    EXPECT_EQ(Run(&DataSyncManager::TrySyncBabyDataAsync), std::optional<bool>(true));
    EXPECT_EQ(Run(&DataSyncManager::TrySyncFeverDataAsync), std::optional<bool>(true));
    ASSERT_EQ(Column("select _id from md_data where type=5"), (Strings{"1003"}));
    EXPECT_EQ(diary().RenumberedId(-3), 1000);
    EXPECT_EQ(diary().RenumberedId(std::stoll(localRecord)), 1003);
    // An id that was never renumbered comes back unchanged, so callers can pass any id through.
    EXPECT_EQ(diary().RenumberedId(-77), -77) << "never renumbered";

    // The screens save after the renumbering: the renumbered rows change, no second copy appears.
    m_now = m_now.AddSeconds(5);
    profile->SetChild("name", "Mira");
    ASSERT_TRUE(Await(diary().UpdateBabyDataItemAsync(profile)));
    EXPECT_EQ(profile->FindChild("_id")->Value(), "1000") << "the screen holds the server's id from now on";
    // The save went into row 1000 and set it back to "Y", so the new name will be uploaded.
    EXPECT_EQ(Column("select _id||name||is_modified from md_baby"), (Strings{"1000MiraY"}));
    record->SetChild("data_3", "Two weeks of fever");
    ASSERT_TRUE(Await(diary().UpdateMDDataItemAsync(record)));
    EXPECT_EQ(record->FindChild("_id")->Value(), "1003");
    EXPECT_EQ(record->FindChild("baby_id")->Value(), "1000");
    // The text is id 1003, child 1000 and the escaped note, joined without separators. One result
    // means there is still one row of this type.
    EXPECT_EQ(Column("select _id||baby_id||data_3 from md_data where type=5"),
              (Strings{"10031000Two%20weeks%20of%20fever"}))
        << "texts are stored escaped";
    ASSERT_TRUE(Await(diary().DeleteMDDataItemAsync(record)));
    // A delete only sets the flag and keeps the row: "10031" is id 1003 followed by is_delete 1.
    EXPECT_EQ(Column("select _id||is_delete from md_data where type=5"), (Strings{"10031"}));
    // This delete passes the old id itself, not a held row, and still reaches child 1000.
    ASSERT_TRUE(Await(diary().DeleteBabyItemAsync(-3)));
    EXPECT_EQ(Column("select _id||is_delete from md_baby"), (Strings{"10001"}));
}

TEST_F(DataSyncUploadTest, AChildTheServerGivesNoUsableIdStaysLocal) {
    struct Case {
        const char* name;
        const char* reply;
    };
    // Only rc 1 together with a positive integer _id lets the child be renumbered. "57a" is
    // refused although it begins with a number, and a good id does not count when rc is -1.
    const Case cases[] = {
        {"accepted without update_data", R"(<response>{"rc":"1"}</response>)"},
        {"accepted without an id", R"(<response>{"rc":"1","update_data":{"name":"x"}}</response>)"},
        {"accepted with id 0", R"(<response>{"rc":"1","update_data":{"_id":"0"}}</response>)"},
        {"accepted with a text id", R"(<response>{"rc":"1","update_data":{"_id":"57a"}}</response>)"},
        {"refused", R"(<response>{"rc":"-1","update_data":{"_id":"57"}}</response>)"},
        {"an empty reply", ""},
    };
    NewChildWithRecords();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.Override("UpdateBabyData_V2", Body(c.reply));
        // The step answers true although the child was not accepted: here the answer tells that
        // the step ran, not that the server took the row.
        EXPECT_EQ(Run(&DataSyncManager::TrySyncBabyDataAsync), std::optional<bool>(true));
        EXPECT_EQ(Column("select _id||is_modified from md_baby"), (Strings{"-3Y"}));
        EXPECT_EQ(Column("select baby_id from md_data order by _id"), (Strings{"-3", "-3"}));
        EXPECT_EQ(cache().SelBabyID(), -3);
        EXPECT_TRUE(device().rekeyCalls.empty());
    }
}

TEST_F(DataSyncUploadTest, ARefusedChildDoesNotStopTheNextOne) {
    AddChild(-3, "2026-12-18 09:00:00", true);
    AddChild(-6, "2026-12-18 09:00:00", true);
    // The reply depends on the child asked about, so one run can contain both a refusal and an
    // acceptance.
    server.Override("UpdateBabyData_V2", [this](const test::ApiCall& a_call) {
        if (a_call.Field("baby_id") == "-6") return Body(R"(<response>{"rc":"0"}</response>)");
        return Body(R"(<response>{"rc":"1","update_data":{"_id":"57","name":"server"}}</response>)");
    });
    EXPECT_EQ(Run(&DataSyncManager::TrySyncBabyDataAsync), std::optional<bool>(true));
    // The accepted child -3 also takes the name from the server's reply, while the refused -6
    // keeps its id, its name and its "Y".
    EXPECT_EQ(Column("select _id||is_modified||name from md_baby order by _id"),
              (Strings{"-6Yc-6", "57Nserver"}))
        << "-6 goes first and is refused";
    EXPECT_EQ(server.Calls("UpdateBabyData_V2").size(), 2u);
}

TEST_F(DataSyncUploadTest, ARecordWithoutAServerIdInTheResultStaysToBeSentAgain) {
    AddRecord(-4, 1000, "2026-12-18 09:01:00", true);
    AddRecord(-5, 1000, "2026-12-18 09:02:00", true);
    AddRecord(-6, 1000, "2026-12-18 09:03:00", true);
    AddRecord(2000, 1000, "2026-12-18 09:04:00", true);
    // Record -4 gets "0", -5 gets "1007x" and -6 is not mentioned, so all three stay to be sent
    // again. Record 2000 already has a server id, so the "9" is ignored and the row just counts as
    // sent.
    server.Override("InsertDataList_V2",
                    Body(R"(<response>{"rc":"1","result":{"-4":"0","-5":"1007x","2000":"9"}}</response>)"));
    EXPECT_EQ(Run(&DataSyncManager::TrySyncFeverDataAsync), std::optional<bool>(true));
    EXPECT_EQ(Column("select _id||is_modified from md_data order by _id"),
              (Strings{"-6Y", "-5Y", "-4Y", "2000N"}))
        << "server ids only for local ids, and only positive integers";

    server.Override("InsertDataList_V2", Body(R"(<response>{"rc":"-1"}</response>)"));
    EXPECT_EQ(Run(&DataSyncManager::TrySyncFeverDataAsync), std::optional<bool>(false));
    // A refusal of the whole list changes no row, so the same three records are still waiting.
    EXPECT_EQ(Column("select count(*) from md_data where is_modified='Y'"), (Strings{"3"}));
}

TEST_F(DataSyncUploadTest, ARecordSavedDuringItsUploadTakesItsIdAndGoesUpAgain) {
    AddRecord(-4, 1000, "2026-12-18 09:01:00", true, R"("data_1":"38.0")");
    ScriptedReply held = Body(R"(<response>{"rc":"1","result":{"-4":"1001"}}</response>)");
    // The server keeps the reply back until it is released, which leaves time to save the record
    // while its upload is under way.
    held.hold = true;
    server.Override("InsertDataList_V2", held);
    auto said = std::make_shared<std::optional<bool>>();
    // The step is started and not awaited, because the test has to go on working while the step
    // waits for its reply.
    engine::Spawn(sync().TrySyncFeverDataAsync([said](bool a_bOk) { *said = a_bOk; }));
    ASSERT_TRUE(world.StepUntil([&] { return server.loopback().HeldCount() == 1; }));
    // Moving the clock gives the save below a later stamp than the copy that was sent, by which
    // the two can be told apart.
    m_now = m_now.AddSeconds(5);
    HKeyValueDataNode::Ptr row = HKeyValueDataNode::Create();
    row->SetChild("_id", "-4");
    row->SetChild("baby_id", "1000");
    row->SetChild("type", "1");
    row->SetChild("data_1", "39.0");
    ASSERT_TRUE(diary().UpdateMDDataItem(*row));
    server.loopback().Release();
    ASSERT_TRUE(world.StepUntil([&] { return said->has_value(); }));
    // The row takes the server's id, so a later upload changes that record and does not add
    // another, but it stays at "Y" because the 39.0 has not been sent.
    EXPECT_EQ(Column("select _id||is_modified from md_data"), (Strings{"1001Y"}));
    EXPECT_EQ(RecordValue(1001, "data_1"), "39.0");
}

TEST_F(DataSyncUploadTest, FavouritesGoUpOnlyWhenLocallyNewer) {
    struct Case {
        const char* name;
        const char* local;   // none: never saved here
        const char* server;  // none: the user has none
        bool sent;
    };
    // Dates are compared to the second and a tie sends nothing. Having no date on the server
    // counts as older than any readable local date, while a local date that does not parse is
    // never sent.
    const Case cases[] = {
        {"equal dates", "2026-12-18 09:00:00", "2026-12-18 09:00:00", false},
        {"a later local date", "2026-12-18 09:00:01", "2026-12-18 09:00:00", true},
        {"an older local date", "2026-12-18 08:59:59", "2026-12-18 09:00:00", false},
        {"a local date and none on the server", "2026-12-18 09:00:00", nullptr, true},
        {"nothing saved here", nullptr, "2026-12-18 09:00:00", false},
        {"an unreadable local date", "yesterday", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UserData& user = AppData::current().user;
        // Clears what the previous case copied into the user, so each case starts from the server
        // date it names, or from none.
        user.RemoveKey("extra");
        if (c.server) user["extra"].SetChild("hospital_fav_date", c.server);
        diary().SetString("HOSPITAL_FAVORITE", "{\"h1\":\"Clinic\"}");
        diary().SetString("HOSPITAL_FAVORITE_DATE", c.local ? c.local : "");
        const size_t before = server.Calls("UpdateUserDataExtra_V2").size();
        EXPECT_EQ(Run(&DataSyncManager::TrySyncUserDataExtraAsync), std::optional<bool>(c.sent));
        EXPECT_EQ(server.Calls("UpdateUserDataExtra_V2").size() - before, c.sent ? 1u : 0u);
        if (!c.sent) continue;
        EXPECT_EQ(server.DiaryExtra(kUserNo).at("hospital_fav_date"), c.local);
        EXPECT_EQ(user["extra"]["hospital_fav"].Value(), "{\"h1\":\"Clinic\"}");
        EXPECT_EQ(Run(&DataSyncManager::TrySyncUserDataExtraAsync), std::optional<bool>(false))
            << "copied into the user, so the next run sends nothing";
    }
}

// Of 30 events the first run sends 21 and leaves 9, the second sends those 9, and the third finds
// an empty queue and answers false. Events leave the queue only once the server has accepted them.
TEST_F(DataSyncUploadTest, AdEventsGoUpTwentyOneAtATime) {
    QueueAdEvents(30);
    EXPECT_EQ(Run(&DataSyncManager::TrySyncAdDataAsync), std::optional<bool>(true));
    EXPECT_EQ(server.DiaryAdEvents(kUserNo).size(), 21u);
    EXPECT_EQ(QueueSize("AdDataQueue"), 9u);
    EXPECT_EQ(Run(&DataSyncManager::TrySyncAdDataAsync), std::optional<bool>(true));
    EXPECT_EQ(server.DiaryAdEvents(kUserNo).size(), 30u);
    EXPECT_EQ(server.DiaryAdEvents(kUserNo).back().at("ad_id"), "29");
    EXPECT_EQ(QueueSize("AdDataQueue"), 0u);
    EXPECT_EQ(Run(&DataSyncManager::TrySyncAdDataAsync), std::optional<bool>(false));

    QueueAdEvents(2);
    server.Override("InsertAdDataList_V2", Body(R"(<response>{"rc":"0"}</response>)"));
    EXPECT_EQ(Run(&DataSyncManager::TrySyncAdDataAsync), std::optional<bool>(false));
    EXPECT_EQ(QueueSize("AdDataQueue"), 2u) << "a refused upload keeps the events";
}

// The second start waits for the first and does not run beside it or give up. Both callbacks
// answer true, and the first sends 21 events and the second the other 9; had they overlapped, both
// would have read the same 21.
TEST_F(DataSyncUploadTest, AStepStartedTwiceRunsOneAtATime) {
    QueueAdEvents(30);
    std::vector<bool> said;
    engine::Spawn(sync().TrySyncAdDataAsync([&](bool a_bOk) { said.push_back(a_bOk); }));
    engine::Spawn(sync().TrySyncAdDataAsync([&](bool a_bOk) { said.push_back(a_bOk); }));
    // The flag is already set when Spawn returns, before any frame has been stepped, so other code
    // can see at once that a sync is running.
    EXPECT_TRUE(sync().m_bSyncingAdData);
    ASSERT_TRUE(world.StepUntil([&] { return said.size() == 2; }));
    EXPECT_EQ(said, (std::vector<bool>{true, true}));
    EXPECT_EQ(server.DiaryAdEvents(kUserNo).size(), 30u) << "the second sent what the first left";
    EXPECT_FALSE(sync().m_bSyncingAdData) << "cleared at the end";
}

// The check has to look at where a path really leads, not at how it begins: the path with ".." and
// the link both start with the data folder and still end outside it. A photo that is not uploaded
// does not stop its child from being sent.
TEST_F(DataSyncUploadTest, APhotoIsReadOnlyFromAFileOfTheDataFolder) {
    const std::filesystem::path data = world.engine.te().dataFolder();
    std::filesystem::create_directories(data / "photos");
    std::ofstream(data / "photos" / "mia.jpg") << "jpeg";
    test::TempDir outside;
    std::ofstream(outside.Path() / "secret.txt") << "secret";
    // The link itself lies in the photo folder, while the file it points to lies in another
    // temporary folder.
    std::filesystem::create_symlink(outside.Path() / "secret.txt", data / "photos" / "link.jpg");
    struct Case {
        const char* name;
        std::string photo;
        bool uploaded;
    };
    const Case cases[] = {
        {"a file of the data folder", (data / "photos" / "mia.jpg").string(), true},
        {"a file elsewhere", (outside.Path() / "secret.txt").string(), false},
        {"a way out through ..", (data / "photos" / ".." / ".." / "secret.txt").string(), false},
        {"a link out of the data folder", (data / "photos" / "link.jpg").string(), false},
        {"the data folder itself", data.string(), false},
        {"an address", "https://files.example/p.jpg", false},
    };
    int id = -10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Requests are counted per case, so each case shows whether it alone sent a file.
        const size_t before = server.RequestsTo(test::AppServer::kFilePath).size();
        AddChild(id, "2026-12-18 09:00:00", true, "\"url_baby_photo\":\"" + c.photo + "\"");
        EXPECT_EQ(Run(&DataSyncManager::TrySyncBabyDataAsync), std::optional<bool>(true));
        EXPECT_EQ(server.RequestsTo(test::AppServer::kFilePath).size() - before, c.uploaded ? 1u : 0u);
        const auto sent = server.Calls("UpdateBabyData_V2").back();
        // An uploaded photo is replaced by the server's address for it in the child's data;
        // otherwise the data carries the original text unchanged.
        const std::string expected = c.uploaded ? server.FileUrl("PHOTO/mia.jpg") : c.photo;
        EXPECT_NE(sent.Field("data").value_or("").find(expected), std::string::npos) << "sent with its photo";
        // Each case needs a local id that no earlier case has used, so that its child counts as
        // new.
        --id;
    }
}

TEST_F(DataSyncUploadTest, TheDiaryRenumbersAChildOnlyToAServerIdAndNeverLosesIt) {
    NewChildWithRecords();
    struct Case {
        const char* name;
        const char* id;
    };
    // The target id must be a positive integer. A refused renumbering answers false and leaves the
    // child under -3, so the same child serves all four cases.
    const Case refused[] = {{"no id", ""}, {"id 0", "0"}, {"a local id", "-8"}, {"a text", "x1"}};
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        HKeyValueData row;
        row.SetChild("_id", c.id);
        EXPECT_FALSE(diary().RenumberBaby(-3, row));
        EXPECT_EQ(Column("select _id from md_baby"), (Strings{"-3"}));
    }

    // The trigger makes every update of a record fail, so the child cannot be moved together with
    // its records.
    test::RunSql(diary().GetDBPath(),
                 "CREATE TRIGGER refuse BEFORE UPDATE ON md_data BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    HKeyValueData row;
    row.SetChild("_id", "57");
    row.SetChild("name", "c-3");
    // The id 57 is valid here, so the false comes from the records. The child's own change must
    // not remain either, or the records would point at a child that no longer exists.
    EXPECT_FALSE(diary().RenumberBaby(-3, row));
    EXPECT_EQ(Column("select _id from md_baby order by _id"), (Strings{"-3"}))
        << "the diary stays as it was while the records could not move";
    EXPECT_EQ(Column("select baby_id from md_data"), (Strings{"-3", "-3"}));
}

// The table name must be one the diary knows. A name with a quote and further SQL, an empty one
// and one with a space all give an empty list.
TEST_F(DataSyncUploadTest, TableColumnsNameOnlyTheDiarysOwnTables) {
    const std::vector<std::string> columns = diary().TableColumns("md_baby");
    EXPECT_NE(std::find(columns.begin(), columns.end(), "url_baby_photo"), columns.end());
    for (const char* table : {"md_baby') union select 1 --", "", "md data"})
        EXPECT_TRUE(diary().TableColumns(table).empty()) << table;
}
