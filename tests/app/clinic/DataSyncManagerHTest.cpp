// The clinic's share download against the loopback server's "GetHospitalShare_V2", into a real clinic
// database from the packaged template.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/clinic/ApiManagerH.h"
#include "app/clinic/AppDataH.h"
#include "app/clinic/DBFeverH.h"
#include "app/clinic/DataSyncManagerH.h"
#include "framework/core/data/HKeyValueData.h"
#include "framework/core/text/Language.h"
#include "platform/engine/Log.h"
#include "tests/app/clinic/ClinicFixture.h"
#include "tests/app/core/sync/DataSyncFixture.h"

using namespace vesko;
using vesko::test::AppServer;
using vesko::test::RecordingSyncView;
using vesko::test::ScriptedReply;

namespace {

// Runs the share download and compares three things that must agree: the rows in the clinic
// database, the mark under this key, and the calls the recording view received. The mark is the
// update time of the newest row written, and the next download asks from there. The fixture signs
// in first, because the database belongs to the signed-in clinic and without one the download is
// refused. Ordinary rows are added to the server, while unusual or broken replies are set with
// Override. Tests that loop over such replies empty the table and set the mark back for each case,
// since the database stays open throughout.
constexpr const char* kMarkKey = "LATEST_DATA_DATE_H1100001";

// Makes a row as the server sends it, with text for every member. Id 3 gives baby_id 503 and
// data_id 9003; baby ids repeat after seven rows, so 7 and 14 both give 500. The hpids name two
// clinics, which lets a test see that the list is stored whole.
AppServer::Row ShareRow(int a_nId, const std::string& a_strUpdate, const std::string& a_strName = "Mina") {
    return {{"_id", std::to_string(a_nId)},
            {"hpids", "H1100001,H2200002"},
            {"baby_id", std::to_string(500 + a_nId % 7)},
            {"baby_name", a_strName},
            {"baby_birthday", "2024-03-01"},
            {"data_id", std::to_string(9000 + a_nId)},
            {"update_date", a_strUpdate},
            {"share_data", R"({"report_title":"Fever","json_data_url":"https://files.example/r.json"})"}};
}

// Counts minutes from 2026-12-01 00:00:00, so a higher number is a newer row. 250 gives 04:10:00
// on that day, from 250 / 60 = 4 and 250 % 60 = 10. The month is fixed, so the count must stay
// below 31 * 1440 = 44640.
std::string Stamp(int a_nMinute) {
    char text[32];
    std::snprintf(text, sizeof text, "2026-12-%02d %02d:%02d:00", 1 + a_nMinute / 1440, a_nMinute / 60 % 24,
                  a_nMinute % 60);
    return text;
}

class DataSyncManagerHTest : public vesko::test::ClinicFixture {
protected:
    DataSyncManagerHTest() {
        // Signing in comes first because db() needs the clinic's open database. The view is
        // attached afterwards.
        SignIn();
        view = std::make_shared<RecordingSyncView>();
        sync().SetView(view);
    }
    static DataSyncManagerH& sync() { return DataSyncManagerH::current(); }
    // Looked up at each call, because a change of the signed-in clinic puts another database into
    // the model and a kept reference would point to the old one.
    static DBFeverH& db() { return *AppDataH::current().dbFever; }
    bool Download() { return Await(sync().GetHospitalShareAsync()); }
    static int StoredRows() { return db().GetHospitalShareItems("", {}, "").Count(); }
    // Empty as long as no download has stored a mark.
    static std::string Mark() { return db().GetString(kMarkKey, ""); }
    // Walks back from the end of the log to the newest entry that begins with "msg " and cuts off
    // those four characters. Entries such as "show" and "hide" are passed over; without a message
    // the result is empty.
    std::string LastMessage() const {
        for (auto it = view->log.rbegin(); it != view->log.rend(); ++it)
            if (it->rfind("msg ", 0) == 0) return it->substr(4);
        return "";
    }

    std::shared_ptr<RecordingSyncView> view;
};

TEST_F(DataSyncManagerHTest, TheFirstDownloadAsksForEverythingAndTheNextFromTheNewestRow) {
    // The newest row is the second one added, so a mark taken from the first or the last of them
    // would be wrong.
    server.AddHospitalShare(ShareRow(1, "2026-12-10 08:00:00"));
    server.AddHospitalShare(ShareRow(2, "2026-12-11 09:15:30"));
    server.AddHospitalShare(ShareRow(3, "2026-12-09 07:00:00"));
    ASSERT_TRUE(Download());
    EXPECT_EQ(Mark(), "2026-12-11 09:15:30");
    EXPECT_EQ(StoredRows(), 3);
    ASSERT_TRUE(Download());
    const auto calls = server.Calls("GetHospitalShare_V2");
    ASSERT_EQ(calls.size(), 2u);
    // Without a mark the request has an empty date_from and calls itself a first sync; with one it
    // sends the mark and 0.
    EXPECT_EQ(calls[0].Field("date_from"), "");
    EXPECT_EQ(calls[0].Field("first_sync"), "1");
    EXPECT_EQ(calls[1].Field("date_from"), "2026-12-11 09:15:30");
    EXPECT_EQ(calls[1].Field("first_sync"), "0");
    const HKeyValueData rows = db().GetHospitalShareItems("", {}, "");
    const HKeyValueDataNode* row = rows.FindChild("2");
    ASSERT_NE(row, nullptr) << "rows are keyed by _id";
    // The share_data of ShareRow does not depend on the time, so an empty one will do for the
    // comparison.
    EXPECT_EQ((*row).FindChild("share_data")->Value(), ShareRow(2, "").at("share_data"));
    EXPECT_EQ((*row).FindChild("hpids")->Value(), "H1100001,H2200002");
}

TEST_F(DataSyncManagerHTest, RowsAreWrittenAHundredToAStatementWithTheProgressPerRow) {
    for (int i = 1; i <= 250; ++i) server.AddHospitalShare(ShareRow(i, Stamp(i)));
    std::vector<std::pair<std::string, int>> seen;  // a message and the rows stored when it was shown
    // Counts the stored rows at the moment a message is shown, which reveals when each batch
    // reached the table. The numbers picked are the first and last row of each batch.
    view->probe = [&] {
        const std::string message = LastMessage();
        for (const char* at : {"1/", "100/", "101/", "200/", "201/", "250/"})
            if (message.find(std::string(" ") + at) != std::string::npos)
                seen.emplace_back(message, StoredRows());
    };
    ASSERT_TRUE(Download());
    std::string progress = Language::GetString("LOADING_DATA_SYNC_PROGRESS");
    ASSERT_NE(progress.find("[CUR]"), std::string::npos);
    auto text = [&](int a_nCur) {
        std::string message = progress;
        HString::ReplaceAll(message, "[CUR]", std::to_string(a_nCur));
        HString::ReplaceAll(message, "[MAX]", "250");
        return message;
    };
    // A row is announced before its batch is written: at 100 the table is still empty, at 101 it
    // has the first hundred. At 250 the last fifty are still to come, so the full 250 are counted
    // after the download.
    const std::vector<std::pair<std::string, int>> expected = {
        {text(1), 0}, {text(100), 0}, {text(101), 100}, {text(200), 100}, {text(201), 200}, {text(250), 200}};
    EXPECT_EQ(seen, expected) << "the batches are 100, 100 and 50";
    EXPECT_EQ(view->log.front(), "show");
    EXPECT_EQ(view->log.back(), "hide");
    EXPECT_EQ(LastMessage(), text(250));
    EXPECT_EQ(StoredRows(), 250);
    EXPECT_EQ(Mark(), Stamp(250));
}

TEST_F(DataSyncManagerHTest, NothingNewAnswersTrueWithoutThePopupAndKeepsTheMark) {
    // This test adds no rows to the server, so the reply has nothing to write. That counts as
    // success, and the mark must not move.
    db().SetString(kMarkKey, "2026-12-01 00:00:00");
    ASSERT_TRUE(Download());
    EXPECT_TRUE(view->log.empty()) << "no loading popup";
    EXPECT_EQ(Mark(), "2026-12-01 00:00:00");
}

TEST_F(DataSyncManagerHTest, AFailedDownloadKeepsTheMarkAndTheRowsOfEarlierBatches) {
    auto reply = [](const std::string& a_strJson) {
        return ScriptedReply{.body = "<response>" + a_strJson + "</response>"};
    };
    // Ids start at 1 and times at Stamp(101), which is 01:41:00, so each row is newer than the
    // mark set for the case.
    auto rowsJson = [](int a_nCount) {
        std::string list;
        for (int i = 1; i <= a_nCount; ++i) {
            list += std::string(i > 1 ? "," : "") + "{\"_id\":\"" + std::to_string(i) +
                    "\",\"update_date\":\"" + Stamp(100 + i) + "\"}";
        }
        return "[" + list + "]";
    };
    struct Row {
        const char* what;
        ScriptedReply answer;
        int rowsStored;
        bool popupShown;
        const char* refusedId = nullptr;  // the table refuses to write the row of this id
    };
    // The first four replies fail before anything is written, so no popup appears. The last one
    // has 150 rows: the first hundred form a full statement and stay, while row 120 is in the
    // second and takes the other 49 down with it. Since the mark stays too, the next download asks
    // for both batches again.
    const Row rows[] = {
        {"rc 0", reply(R"({"rc":"0","data_cnt":"1","data_list":[{"_id":"1"}]})"), 0, false},
        {"no reply", ScriptedReply{.status = 500}, 0, false},
        {"a reply that is no JSON", reply("rows follow"), 0, false},
        {"data_list that is no list", reply(R"({"rc":"1","data_cnt":"1","data_list":{"_id":"1"}})"), 0,
         false},
        {"a batch refused after a full batch",
         reply(R"({"rc":"1","data_cnt":"150","data_list":)" + rowsJson(150) + "}"), 100, true, "120"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        db().DeleteQuery("1=1", DBFeverH::SHARE_TABLE);
        db().SetString(kMarkKey, "2026-12-01 00:00:00");
        view->log.clear();
        ResetOfflineSwitch();  // the failed replies before count into it
        server.Override("GetHospitalShare_V2", row.answer);
        // The trigger lets the database itself refuse one row. RAISE(ABORT) undoes the statement
        // it interrupts but leaves earlier ones alone, which is why 100 rows remain and not 119.
        if (row.refusedId)
            test::RunSql(db().GetDBPath(), std::string("CREATE TRIGGER refuse BEFORE INSERT ON ") +
                                               DBFeverH::SHARE_TABLE + " WHEN NEW._id = " + row.refusedId +
                                               " BEGIN SELECT RAISE(ABORT, 'refused'); END;");
        EXPECT_FALSE(Download());
        // A trigger stays in the database file until it is dropped and would refuse this id in
        // later downloads as well.
        if (row.refusedId) test::RunSql(db().GetDBPath(), "DROP TRIGGER refuse;");
        EXPECT_EQ(Mark(), "2026-12-01 00:00:00");
        EXPECT_EQ(StoredRows(), row.rowsStored);
        EXPECT_EQ(!view->log.empty(), row.popupShown);
        if (row.popupShown) {
            EXPECT_EQ(view->log.back(), "hide");
        }
    }
}

// One malformed row must not hold back the others of its reply: every retry would get the same reply.
TEST_F(DataSyncManagerHTest, AMalformedRowIsDroppedAndLoggedAndTheOthersAreWritten) {
    // The first good row is the newer one, and the dropped rows with a readable time are dated
    // 2026-12-09, later than both. A mark of 2026-12-05 thus comes neither from the last row
    // written nor from a dropped one.
    const std::string good1 = R"({"_id":"1","update_date":"2026-12-05 00:00:00"})";
    const std::string good2 = R"({"_id":"2","update_date":"2026-12-04 00:00:00"})";
    struct Row {
        const char* what;
        std::string bad;  // sent between the two good rows
        const char* logged;
    };
    // The whole _id has to be a number above 0. "1 or 1" begins with a valid one but is not cut
    // down to it, otherwise it would collide with the first good row.
    const Row rows[] = {
        {"a row without _id", R"({"update_date":"2026-12-09 00:00:00"})", "_id is no positive integer"},
        {"an _id that is no integer", R"({"_id":"1 or 1","update_date":"2026-12-09 00:00:00"})",
         "_id is no positive integer"},
        {"an _id of -0", R"({"_id":"-0","update_date":"2026-12-09 00:00:00"})", "_id is no positive integer"},
        {"an _id of -3", R"({"_id":"-3","update_date":"2026-12-09 00:00:00"})", "_id is no positive integer"},
        {"an _id of 0", R"({"_id":"0","update_date":"2026-12-09 00:00:00"})", "_id is no positive integer"},
        {"an update_date that does not parse", R"({"_id":"3","update_date":"yesterday"})",
         "update_date is no time"},
        {"no update_date", R"({"_id":"3"})", "update_date is no time"},
        {"an entry that is no object", R"("row")", "no object"},
        {"an entry that is a list", R"([1,2])", "no object"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        db().DeleteQuery("1=1", DBFeverH::SHARE_TABLE);
        db().SetString(kMarkKey, "2026-12-01 00:00:00");
        // The bad entry stands in the middle, which makes it row 2 of 3 in the log, and the good
        // row behind it shows that the work goes on.
        server.Override("GetHospitalShare_V2",
                        ScriptedReply{.body = R"(<response>{"rc":"1","data_cnt":"3","data_list":[)" + good1 +
                                              "," + row.bad + "," + good2 + "]}</response>"});
        engine::LogCapture log;
        EXPECT_TRUE(Download());
        const HKeyValueData stored = db().GetHospitalShareItems("", {}, "order by _id");
        EXPECT_EQ(stored.Count(), 2);
        EXPECT_NE(stored.FindChild("1"), nullptr);
        EXPECT_NE(stored.FindChild("2"), nullptr);
        EXPECT_EQ(Mark(), "2026-12-05 00:00:00") << "the newest row written, not the dropped one";
        EXPECT_TRUE(log.Contains("share row 2 of 3 dropped: ") && log.Contains(row.logged));
    }
}

// A server that adds a field, or counts more rows than it sends, still gets every clinic the rows it sent.
TEST_F(DataSyncManagerHTest, UnknownMembersAreDroppedAndTheRowsPresentAreWritten) {
    // Puts the extra text into the row at the given position, counted from 1; a position of 0
    // matches no row. The text follows the last member, so it has to begin with a comma.
    auto rowsJson = [](int a_nCount, const std::string& a_strExtra, int a_nExtraAt) {
        std::string list;
        for (int i = 1; i <= a_nCount; ++i) {
            list += std::string(i > 1 ? "," : "") + "{\"_id\":\"" + std::to_string(i) +
                    "\",\"baby_name\":\"Mina\",\"update_date\":\"" + Stamp(100 + i) + "\"" +
                    (i == a_nExtraAt ? a_strExtra : "") + "}";
        }
        return "[" + list + "]";
    };
    struct Row {
        const char* what;
        std::string reply;
        int rowsStored;
        int droppedMembers;
        const char* shareData = nullptr;  // as stored for the row of the extra members
    };
    // The rows present decide and not data_cnt: 150 counted and 120 sent stores 120, 3 counted and
    // 5 sent stores 5. The nickname is on row 101, the first of the second batch. Of the members a
    // and b, b is an object and still counts as one, which makes two. An object in share_data is
    // no unknown member, as that column exists.
    const Row rows[] = {
        {"more rows counted than sent",
         R"({"rc":"1","data_cnt":"150","data_list":)" + rowsJson(120, "", 0) + "}", 120, 0},
        {"fewer rows counted than sent",
         R"({"rc":"1","data_cnt":"3","data_list":)" + rowsJson(5, "", 0) + "}", 5, 0},
        {"a member without a column",
         R"({"rc":"1","data_cnt":"150","data_list":)" + rowsJson(150, R"(,"nickname":"x")", 101) + "}", 150,
         1},
        {"new members on every row",
         R"({"rc":"1","data_cnt":"2","data_list":)" + rowsJson(2, R"(,"a":"1","b":{"c":"2"})", 2) + "}", 2,
         2},
        {"share_data sent as an object",
         R"({"rc":"1","data_cnt":"1","data_list":)" +
             rowsJson(
                 1,
                 R"(,"share_data":{"report_title":"Fever","json_data_url":"https://files.example/r.json"})",
                 1) +
             "}",
         1, 0, R"({"report_title":"Fever","json_data_url":"https://files.example/r.json"})"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        db().DeleteQuery("1=1", DBFeverH::SHARE_TABLE);
        db().SetString(kMarkKey, "2026-12-01 00:00:00");
        server.Override("GetHospitalShare_V2",
                        ScriptedReply{.body = "<response>" + row.reply + "</response>"});
        engine::LogCapture log;
        EXPECT_TRUE(Download());
        EXPECT_EQ(StoredRows(), row.rowsStored);
        // Times rise with the id, so the last row is the newest: 120 rows give Stamp(220), which
        // is 03:40:00.
        EXPECT_EQ(Mark(), Stamp(100 + row.rowsStored)) << "the mark moves to the newest row written";
        HKeyValueData stored = db().GetHospitalShareItems("", {}, "");
        ASSERT_GT(stored.Count(), 0);
        EXPECT_EQ(stored[0]->FindChild("baby_name")->Value(), "Mina");
        EXPECT_EQ(stored[0]->FindChild("nickname"), nullptr);
        if (row.shareData) {
            EXPECT_EQ(stored.FindChild("1")->FindChild("share_data")->Value(), row.shareData)
                << "kept as its JSON text";
        }
        // The number is part of the text searched for: two dropped members need "2 members", and
        // with none dropped the line with 0 must not appear.
        const bool logged = log.Contains(std::to_string(row.droppedMembers) + " members that are no columns");
        EXPECT_EQ(logged, row.droppedMembers > 0);
    }
}

// One statement takes its columns from its first row: a later row with more members keeps them all.
TEST_F(DataSyncManagerHTest, RowsWithOtherMembersThanTheRowBeforeKeepEveryMember) {
    // Rows 1 and 3 have three members, both rows of id 2 have five. Had the columns of row 1
    // served for all, data_id and share_data would be lost. The second row of id 2 is later in the
    // list and in time, so its values must win. The share_data is JSON inside a JSON string, hence
    // the escaped quotes, which are gone once stored.
    const std::string list =
        R"([{"_id":"1","baby_name":"Mina","update_date":"2026-12-05 00:00:00"},)"
        R"({"_id":"2","baby_name":"Joon","update_date":"2026-12-06 00:00:00","data_id":"9002",)"
        R"("share_data":"{\"report_title\":\"Cold\"}"},)"
        R"({"_id":"3","baby_name":"Hana","update_date":"2026-12-07 00:00:00"},)"
        R"({"_id":"2","baby_name":"Joon Park","update_date":"2026-12-08 00:00:00","data_id":"9002",)"
        R"("share_data":"{\"report_title\":\"Fever\"}"}])";
    server.Override(
        "GetHospitalShare_V2",
        ScriptedReply{.body = R"(<response>{"rc":"1","data_cnt":"4","data_list":)" + list + "}</response>"});
    ASSERT_TRUE(Download());
    const HKeyValueData stored = db().GetHospitalShareItems("", {}, "order by _id");
    // Four rows arrive, but two share an id.
    ASSERT_EQ(stored.Count(), 3);
    const HKeyValueDataNode* second = stored.FindChild("2");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->FindChild("baby_name")->Value(), "Joon Park") << "the later row of one id";
    EXPECT_EQ(second->FindChild("data_id")->Value(), "9002");
    EXPECT_EQ(second->FindChild("share_data")->Value(), R"({"report_title":"Fever"})");
    EXPECT_EQ(stored.FindChild("3")->FindChild("baby_name")->Value(), "Hana");
    EXPECT_EQ(Mark(), "2026-12-08 00:00:00");
}

TEST_F(DataSyncManagerHTest, ARowReceivedAgainWithALaterTimeReplacesTheStoredOne) {
    server.AddHospitalShare(ShareRow(7, "2026-12-10 08:00:00", "Mina"));
    ASSERT_TRUE(Download());
    // The later time puts the row past the mark of the first download, so it is sent again. The
    // table is keyed by _id, so it replaces the old row and the count stays at 1.
    server.AddHospitalShare(ShareRow(7, "2026-12-12 10:00:00", "Mina Park"));
    ASSERT_TRUE(Download());
    const HKeyValueData rows = db().GetHospitalShareItems("", {}, "");
    ASSERT_EQ(rows.Count(), 1);
    EXPECT_EQ(rows.FindChild("7")->FindChild("baby_name")->Value(), "Mina Park");
    EXPECT_EQ(Mark(), "2026-12-12 10:00:00");
}

TEST_F(DataSyncManagerHTest, WithoutASignedInClinicNothingIsAsked) {
    // Empties the user without a sign-out, so the database from the constructor is still open and
    // it is the absent user that stops the download before a request goes out.
    AppDataH::current().user = AppDataH::UserData();
    EXPECT_FALSE(Download());
    EXPECT_TRUE(server.Calls("GetHospitalShare_V2").empty());
}

TEST_F(DataSyncManagerHTest, TextConditionsCompareWithTheStoredFormAndTakeValuesOnlyBound) {
    server.AddHospitalShare(ShareRow(1, "2026-12-10 08:00:00", "김민지"));
    server.AddHospitalShare(ShareRow(2, "2026-12-11 08:00:00", "Kim"));
    server.AddHospitalShare(ShareRow(3, "2026-12-12 08:00:00", "김민지"));
    ASSERT_TRUE(Download());
    struct Row {
        const char* what;
        std::string condition;
        SqlParams values;
        std::vector<std::string> ids;  // newest first
    };
    // Text is stored in an escaped form, so a search value has to go through StoredText as well;
    // the plain Hangul name finds nothing. Values are bound to the question mark, so the quotes in
    // the value that looks like SQL are compared as text and match no name.
    const Row rows[] = {
        {"the escaped form finds the Hangul name",
         "baby_name = ?",
         {DBFeverH::StoredText("김민지")},
         {"3", "1"}},
        {"the plain form does not", "baby_name = ?", {std::string("김민지")}, {}},
        {"a value that looks like SQL stays a value",
         "baby_name = ?",
         {DBFeverH::StoredText("x' or '1'='1")},
         {}},
        {"no condition lists all", "", {}, {"3", "2", "1"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The blocking call and the one on a worker get the same condition, values and order, and
        // must list the same ids.
        for (bool onWorker : {false, true}) {
            HKeyValueData found =
                onWorker ? Await(db().GetHospitalShareItemsAsync(row.condition, row.values,
                                                                 "order by update_date desc"))
                         : db().GetHospitalShareItems(row.condition, row.values, "order by update_date desc");
            std::vector<std::string> ids;
            // The key of a row is its _id, and going by index keeps the order of the query, so the
            // sorting is compared too.
            for (int i = 0; i < found.Count(); ++i) ids.push_back(found[i]->Key());
            EXPECT_EQ(ids, row.ids) << (onWorker ? "on a worker" : "blocking");
        }
    }
}

}  // namespace
