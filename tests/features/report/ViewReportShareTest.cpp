// The share screen against the loopback file server and diary server: ticks turned into clinic lists, the
// exported file and its address, the old file's deletion, the failures that stop a confirmation, and the
// final diary upload's two answers.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/core/sync/DataSyncManager.h"
#include "framework/ui/navigation/UIToast.h"
#include "tests/features/report/ReportShareWorld.h"
#include "tests/support/NetworkWorld.h"
#include "tests/support/StubScreens.h"

using namespace vesko;

namespace {

// kClinicA is the clinic most tests open the share screen for. The helpers look at three places a
// confirmation can change: the stored reports, the files in the exported folder and the calls the
// server recorded.
class ViewReportShareTest : public test::ReportShareWorld {
protected:
    const Row kClinicA{{"hpid", "HA"}, {"dutyName", "Clinic A"}};

    // The stored report with the title; none when missing.
    static HKeyValueDataNode::Ptr StoredTitled(const std::string& a_strTitle) {
        // Reports are the rows of type 5. The search goes by title (data_3), so a test stays
        // independent of a report's id.
        HKeyValueData rows =
            AppData::current().dbFever->GetMDDataItems(0, 7, DBFever::Where("type=5"), "", true);
        // The first match wins, so reports seeded in one test need different titles.
        for (int i = 0; i < rows.Count(); ++i)
            if (Field(rows[i], "data_3") == a_strTitle) return rows[i];
        return nullptr;
    }
    // Binary mode keeps the bytes as they were uploaded. A file that cannot be opened reads as an
    // empty text, which the JSON parser then rejects.
    static std::string Slurp(const std::filesystem::path& a_path) {
        std::ifstream in(a_path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Counts every diary upload so far, so tests compare it with a count taken earlier instead of
    // with a fixed number.
    size_t Inserts() const { return world.server.Calls("InsertDataList_V2").size(); }
    // The reply has HTTP status 200 and refuses only through rc 0, so this exercises a refusal by
    // the server, not a broken connection. It answers more than one call, and the cases using it
    // come last in their tables.
    void RefuseDiaryUploads() {
        world.server.Override("InsertDataList_V2",
                              test::ScriptedReply{200, R"(<response>{"rc":"0"}</response>)"});
    }
    // Puts a real file in the server's folder and returns its address, so a test can check both
    // the delete request and whether the file is still there. The temporary stream closes at the
    // end of its statement, so the text is on disk before the address is used.
    std::string OldFile(const std::string& a_strName) {
        std::filesystem::create_directories(ExportedFolder());
        std::ofstream(ExportedFolder() / a_strName) << "old";
        return world.server.FileUrl("Exported/" + a_strName);
    }
};

// The result is the path to ask the server to delete: "./" plus the address from "/Files/" on. In
// the second row the leading "/app" is dropped, giving "./Files/Exported/a..b.dat".
TEST(ReportShareRules, TheOldFileIsDeletedOnlyWhenItsAddressNamesAFileOfTheFileServer) {
    // The server's own path is /file/ while the files lie under /Files/, so the path of this
    // address takes no part in the match.
    constexpr const char* kServer = "http://127.0.0.1:9/file/";
    const struct {
        const char* address;
        // nullopt means no delete is requested. Two dots inside a name are fine, as in a..b.dat,
        // but a path step of two dots is refused, also when written with backslashes or as %2e%2e.
        std::optional<std::string> asked;
    } cases[] = {
        {"http://127.0.0.1:9/Files/Exported/export_1.dat", "./Files/Exported/export_1.dat"},
        {"http://127.0.0.1:9/app/Files/Exported/a..b.dat", "./Files/Exported/a..b.dat"},
        {"http://127.0.0.1:8080/Files/Exported/export_1.dat", std::nullopt},   // another port
        {"https://files.example.com/app/Files/Exported/a.dat", std::nullopt},  // another host
        {"javascript:alert(1)//Files/Exported/a.dat", std::nullopt},
        {"/Files/Exported/x.dat", std::nullopt},  // "/Files/" at the very start
        {"http://127.0.0.1:9/files/Exported/x.dat", std::nullopt},
        {"http://127.0.0.1:9/Files/../x", std::nullopt},
        {"http://127.0.0.1:9/Files/Exported/..", std::nullopt},
        {"http://127.0.0.1:9/Files/Exported/..\\..\\x", std::nullopt},
        {"http://127.0.0.1:9/Files/%2e%2e/x", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ViewReportShare::OldFileToDelete(c.address, kServer), c.asked) << c.address;
    // The address is the one accepted in the first row, so only the empty server address makes the
    // difference.
    EXPECT_EQ(ViewReportShare::OldFileToDelete("http://127.0.0.1:9/Files/Exported/export_1.dat", ""),
              std::nullopt)
        << "without a file server nothing is one of its files";
}

TEST(ReportShareRules, AnUploadedFilesAddressIsOnTheFileServersSchemeHostAndPort) {
    // The capitals in the host check that hosts compare without regard to case. No port is given,
    // so https means 443, and an address that spells out :443 still matches.
    constexpr const char* kServer = "https://Files.Example.com/file/";
    // This prefix is 32 characters long. Filling it up with kMax - 32 letters gives an address of
    // exactly the maximum length, which is accepted; one letter more is refused.
    const std::string kFiles = "https://files.example.com/Files/";
    const size_t kMax = ViewReportShare::kMaxFileAddressLength;
    const struct {
        std::string address;
        bool accepted;
    } cases[] = {
        {"https://files.example.com/Files/Exported/export_1.dat", true},
        {"HTTPS://FILES.example.com:443/Files/Exported/export_1.dat", true},
        {"http://FILES.example.com:81/Files/Exported/export_1.dat", false},     // another scheme and port
        {"http://files.example.com/Files/Exported/export_1.dat", false},        // another scheme
        {"https://files.example.com:8443/Files/Exported/export_1.dat", false},  // another port
        {"https://files.example.com:99999/Files/Exported/export_1.dat", false},
        {"javascript:alert(1)", false},
        {"data:text/html,<b>x</b>", false},
        {"ftp://files.example.com/Files/x.dat", false},
        {"https://other.example.com/Files/Exported/export_1.dat", false},
        {"https://files.example.com.evil.example/Files/x.dat", false},
        {"https://files.example.com@evil.example/Files/x.dat", false},
        {"https://u@files.example.com/Files/x.dat", false},
        {"https://files.example.com/Files/a b.dat", false},
        {"https://files.example.com/Files/a\nb.dat", false},
        {"https:///Files/x.dat", false},
        {"/Files/Exported/x.dat", false},
        {"", false},
        {kFiles + std::string(kMax - kFiles.size(), 'a'), true},
        {kFiles + std::string(kMax + 1 - kFiles.size(), 'a'), false},
        {kFiles + std::string(kMax, 'a'), false},
    };
    // Only the first 80 characters are printed because some addresses are as long as the limit;
    // the size tells those apart.
    for (const auto& c : cases)
        EXPECT_EQ(ViewReportShare::IsFileServerAddress(c.address, kServer), c.accepted)
            << c.address.substr(0, 80) << " (" << c.address.size() << " characters)";
}

TEST(ReportShareRules, TheChildInfoHoldsNameBirthdayAndPhotoAsTexts) {
    HKeyValueDataNode::Ptr child = HKeyValueDataNode::CreateFromJsonString("{}");
    child->SetChild("name", "Ari \"Jr\"");
    child->SetChild("birthday", "2024-05-01");
    child->SetChild("url_baby_photo", "http://h/p.jpg");
    // The weight is set to show that it is left out: only the three expected keys may appear.
    child->SetChild("weight", "12.5");
    // Comparing the raw text also fixes the key order and the escaping of the quotes, and shows
    // url_baby_photo being written as baby_photo_url.
    EXPECT_EQ(ViewReportShare::ChildInfoJson(child.get()),
              R"({"name":"Ari \"Jr\"","birthday":"2024-05-01","baby_photo_url":"http://h/p.jpg"})");
    // Without a child all three keys are still there with empty texts, so a reader of the JSON
    // never meets a missing key.
    EXPECT_EQ(ViewReportShare::ChildInfoJson(nullptr), R"({"name":"","birthday":"","baby_photo_url":""})");
}

TEST_F(ViewReportShareTest, RowsAreTickedWhereTheReportListsTheClinic) {
    // HA stands second in the list, so the tick has to come from searching all the ids, not from
    // the first one.
    SeedReport("5001", "Both", Day(5), Day(4), "HB,HA", "Clinic B,Clinic A", 30);
    SeedReport("5002", "Other", Day(3), Day(2), "HB", "Clinic B", 60);
    ViewReportShare* share = OpenShare(kClinicA);
    ASSERT_NE(share, nullptr);
    // The placeholder must be gone and the clinic's name must stand in the text.
    EXPECT_EQ(share->Texts["TextInfo01"]->text().find("[hospital]"), std::string::npos);
    EXPECT_NE(share->Texts["TextInfo01"]->text().find("Clinic A"), std::string::npos);
    ASSERT_NE(Tick("5001"), nullptr);
    EXPECT_TRUE(Tick("5001")->On());
    EXPECT_FALSE(Tick("5002")->On());
    // CheckOrigin agrees with the tick each row starts with: true for 5001, false for 5002.
    EXPECT_TRUE(ShareReport("5001")->Params().GetBool("CheckOrigin"));
    EXPECT_FALSE(ShareReport("5002")->Params().GetBool("CheckOrigin"));
}

TEST_F(ViewReportShareTest, UntickingDropsOnlyThatClinicAndKeepsTheFile) {
    const std::string file = OldFile("kept.dat");
    // data_5 holds the clinic ids and data_6 their names, matched by position. HA stands at the
    // first and third positions, so both lists must lose both entries, leaving "HB" and "Clinic
    // B".
    SeedReport("5001", "Both", Day(5), Day(4), "HA,HB,HA", "Clinic A,Clinic B,Clinic A", 30,
               {{"data_4", file}});
    ASSERT_NE(OpenShare(kClinicA), nullptr);
    SetTick("5001", false);
    // The alert tells how a confirmation ended: 09 is success, 07 a failure before the final diary
    // upload, 06 a diary upload that was refused.
    EXPECT_EQ(Confirm(), L("text_select_hospital_09"));
    HKeyValueDataNode::Ptr stored = StoredTitled("Both");
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(Field(stored, "data_5"), "HB") << "every position of the clinic";
    EXPECT_EQ(Field(stored, "data_6"), "Clinic B");
    // Clinic B is still listed, so the report keeps its file: the address stays, and the file
    // server is asked neither to upload nor to delete.
    EXPECT_EQ(Field(stored, "data_4"), file);
    EXPECT_TRUE(FileCalls("UploadFile").empty());
    EXPECT_TRUE(FileCalls("DeleteFile").empty());
    EXPECT_TRUE(std::filesystem::exists(ExportedFolder() / "kept.dat"));
    EXPECT_EQ(ServerRecord("data_3", "Both")["data_5"], "HB") << "the diary rows went up";
}

TEST_F(ViewReportShareTest, ANewTickUploadsTheReportAndDeletesItsPreviousFile) {
    const std::string old = OldFile("previous.dat");
    // The report is already shared with Clinic B and has a file, so the new tick has to extend the
    // lists and replace that file.
    SeedReport("5001", "Shared before", Day(5), Day(4), "HB", "Clinic B", 30, {{"data_4", old}});
    ASSERT_NE(OpenShare(kClinicA), nullptr);
    SetTick("5001", true);
    EXPECT_EQ(Confirm(), L("text_select_hospital_09"));

    const std::vector<test::RecordedRequest> uploads = FileCalls("UploadFile");
    // One file serves the whole report: two clinics are listed afterwards, yet a single upload is
    // made.
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].Field("dn"), "Exported");
    ASSERT_EQ(uploads[0].files.size(), 1u);
    // The application chooses the file name, so the test takes it from the recorded request and
    // derives the expected address from it.
    const std::string name = uploads[0].files[0].fileName;
    HKeyValueDataNode::Ptr stored = StoredTitled("Shared before");
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(Field(stored, "data_4"), world.server.FileUrl("Exported/" + name));
    // The new clinic goes to the end of both lists, which keeps ids and names at matching
    // positions.
    EXPECT_EQ(Field(stored, "data_5"), "HB,HA");
    EXPECT_EQ(Field(stored, "data_6"), "Clinic B,Clinic A");
    // data_7 is itself a JSON text, with the keys checked in the ChildInfoJson test above.
    const nlohmann::json info = nlohmann::json::parse(Field(stored, "data_7"));
    EXPECT_EQ(info["name"], "Ari");
    EXPECT_TRUE(info.contains("birthday") && info.contains("baby_photo_url"));

    const std::vector<test::RecordedRequest> deletes = FileCalls("DeleteFile");
    ASSERT_EQ(deletes.size(), 1u);
    // The request carries the relative path that OldFileToDelete makes from the stored address,
    // not the address itself.
    EXPECT_EQ(deletes[0].Field("fps"), "./Files/Exported/previous.dat");
    EXPECT_FALSE(std::filesystem::exists(ExportedFolder() / "previous.dat"));
    // Only the previous file may go; the one just uploaded has to remain, since the stored address
    // now points to it.
    EXPECT_TRUE(std::filesystem::exists(ExportedFolder() / name));
    const Row up = ServerRecord("data_3", "Shared before");
    // The count check keeps at() from throwing when the uploaded row has no data_4; the comparison
    // then fails with an empty text instead.
    EXPECT_EQ(up.count("data_4") ? up.at("data_4") : "", Field(stored, "data_4"));
    // A folder that was never created and one that is empty both count as cleaned up.
    EXPECT_TRUE(!std::filesystem::exists(world.dataFolder() / ".Export") ||
                std::filesystem::is_empty(world.dataFolder() / ".Export"))
        << "the export (the child's name, birthday and entries) is deleted once uploaded";
}

// An old address that cannot be turned into a file path must not block sharing: the confirmation
// succeeds, the new address is stored and just the delete is skipped.
TEST_F(ViewReportShareTest, AnAddressThatNamesNoServerFileIsNotDeleted) {
    for (const char* address : {"http://127.0.0.1:9/uploads/old.dat", "http://127.0.0.1:9/Files/../x"}) {
        SCOPED_TRACE(address);
        const std::string title = std::string("Report ") + address;
        // Each pass makes one upload, so the ids become 5100 and 5101 and the two reports do not
        // collide.
        SeedReport(std::to_string(5100 + static_cast<int>(FileCalls("UploadFile").size())), title, Day(5),
                   Day(4), "", "", 1, {{"data_4", address}});
        ASSERT_NE(OpenShare(kClinicA), nullptr);
        // The row is looked up by title and its key read from the screen's own list, so the tick
        // does not depend on the seeded id.
        for (int i = 0; i < ViewReportShare::current()->m_dataCur.Count(); ++i)
            if (Field(ViewReportShare::current()->m_dataCur[i], "data_3") == title)
                SetTick(ViewReportShare::current()->m_dataCur[i]->Key(), true);
        EXPECT_EQ(Confirm(), L("text_select_hospital_09"));
        AnswerAlert(true);
        // The screen has to be gone before the next pass opens it again, or OpenShare would meet
        // the old one.
        ASSERT_TRUE(world.StepUntil([&] { return world.TopView() != "ViewReportShare"; }));
        EXPECT_NE(Field(StoredTitled(title), "data_4"), address) << "the new file replaced it";
    }
    // One upload for each of the two addresses, and no delete for either.
    EXPECT_EQ(FileCalls("UploadFile").size(), 2u);
    EXPECT_TRUE(FileCalls("DeleteFile").empty());
}

// The upload reply is outside input: an address that is no file of the file server is no upload, and the
// share screen says the share failed.
TEST_F(ViewReportShareTest, AnUploadReplyWhoseAddressIsNoFileOfTheFileServerIsAFailedUpload) {
    // The three addresses have a scheme that is not http, a foreign host, and a length of over a
    // million characters (1 << 20 letters after the prefix).
    const std::string addresses[] = {"javascript:alert(1)", "http://evil.example/Files/Exported/x.dat",
                                     "http://127.0.0.1/Files/" + std::string(1 << 20, 'a')};
    SeedReport("5201", "Hostile", Day(5), Day(4), "", "", 1);
    ASSERT_NE(OpenShare(kClinicA), nullptr);
    // One tick is enough for all three passes, because a failed confirmation leaves the screen
    // open with its ticks.
    SetTick("5201", true);
    for (const std::string& address : addresses) {
        SCOPED_TRACE(address.substr(0, 60));
        // The reply reports success with rc 1, so the address alone makes the upload fail. The
        // handler captures the address by value and so does not depend on the loop variable.
        world.server.loopback().Handle(test::AppServer::kFilePath, [address](const test::RecordedRequest&) {
            return test::ScriptedReply{.body = "<rc>1</rc><url>" + address + "</url>"};
        });
        EXPECT_EQ(Confirm(), L("text_select_hospital_07"));
        EXPECT_EQ(Field(StoredTitled("Hostile"), "data_4"), "") << "nothing is stored or sent on";
        EXPECT_EQ(Field(StoredTitled("Hostile"), "data_5"), "");
        AnswerAlert(true);
        // The next pass confirms again on this same screen, so it must still be on top.
        EXPECT_EQ(world.TopView(), "ViewReportShare");
    }
    // Every confirmation tried a new upload; an earlier failure does not make the report count as
    // sent.
    EXPECT_EQ(FileCalls("UploadFile").size(), 3u);
    EXPECT_TRUE(FileCalls("DeleteFile").empty());
}

TEST_F(ViewReportShareTest, ASecondUploadFailingStopsTheConfirmationAndARetryListsTheClinicOnce) {
    SeedReport("5001", "Newer", Day(3), Day(2), "", "", 30);
    SeedReport("5002", "Older", Day(9), Day(8), "", "", 60);
    ASSERT_NE(OpenShare(kClinicA), nullptr);
    SetTick("5001", true);
    SetTick("5002", true);
    // Reports are uploaded in the order of the list, newest first, so "Newer" gets the success and
    // "Older" the failure.
    world.server.ScriptUploads({true, false});
    // Taken before confirming, so uploads from opening the screen do not count.
    const size_t inserts = Inserts();
    EXPECT_EQ(Confirm(), L("text_select_hospital_07"));
    EXPECT_EQ(FileCalls("UploadFile").size(), 2u);
    // Each report is saved right after its own upload and not all at the end, so a later failure
    // does not undo it.
    EXPECT_EQ(Field(StoredTitled("Newer"), "data_5"), "HA") << "saved before the failure";
    EXPECT_NE(Field(StoredTitled("Newer"), "data_4"), "");
    EXPECT_EQ(Field(StoredTitled("Older"), "data_5"), "") << "the failing report is unchanged";
    EXPECT_EQ(Field(StoredTitled("Older"), "data_4"), "");
    EXPECT_EQ(Inserts(), inserts) << "no diary upload";
    // MODIFIED is set because one report did change, while BTN_OK stays unset because the
    // confirmation did not finish. The two flags are independent.
    EXPECT_TRUE(ViewReportShare::current()->ViewComponent->Params.GetBool("MODIFIED"));
    EXPECT_FALSE(ViewReportShare::current()->ViewComponent->Params.GetBool("BTN_OK"));
    AnswerAlert(true);
    EXPECT_EQ(world.TopView(), "ViewReportShare") << "the screen stays with its ticks";
    EXPECT_TRUE(Tick("5002")->On());

    // Again: the uploaded report is not sent a second time, and no list names the clinic twice.
    const std::string newerFile = Field(StoredTitled("Newer"), "data_4");
    EXPECT_EQ(Confirm(), L("text_select_hospital_09"));
    // Two uploads from the first attempt plus one for "Older" make three; "Newer" is skipped.
    EXPECT_EQ(FileCalls("UploadFile").size(), 3u);
    // A second pass that simply appended would give "HA,HA" here.
    EXPECT_EQ(Field(StoredTitled("Newer"), "data_5"), "HA");
    EXPECT_EQ(Field(StoredTitled("Newer"), "data_6"), "Clinic A");
    EXPECT_EQ(Field(StoredTitled("Newer"), "data_4"), newerFile);
    EXPECT_EQ(Field(StoredTitled("Older"), "data_5"), "HA");
    EXPECT_GT(Inserts(), inserts);
}

TEST_F(ViewReportShareTest, TheUploadedFileHoldsTheChildAndTheDaysRowsFromMidnightToMidnight) {
    SeedReport("5001", "One day", Day(2), Day(2), "", "", 30);
    // The report covers a single day, so its range runs from this midnight to the next. The
    // entries lie one minute before it, on both of its ends, at noon inside it and one minute
    // after it.
    const DateTime day = Midnight(2);
    SeedEntry("7001", day.AddMinutes(-1), {{"type", "1"}, {"data_1", "37.1"}, {"data_2", "C"}});
    SeedEntry("7002", day, {{"type", "1"}, {"data_1", "37.2"}, {"data_2", "C"}});
    SeedEntry("7003", day.AddHours(12), {{"type", "2"}, {"data_1", "0"}, {"data_2", "5"}, {"data_3", "1"}});
    SeedEntry("7004", day.AddDays(1), {{"type", "1"}, {"data_1", "37.4"}, {"data_2", "C"}});
    SeedEntry("7005", day.AddDays(1).AddMinutes(1), {{"type", "1"}, {"data_1", "37.5"}, {"data_2", "C"}});
    ASSERT_NE(OpenShare(kClinicA), nullptr);
    SetTick("5001", true);
    EXPECT_EQ(Confirm(), L("text_select_hospital_09"));
    const std::vector<std::filesystem::path> files = ExportedFiles();
    ASSERT_EQ(files.size(), 1u);
    // ordered_json keeps the keys in the order of the file. The plain json type sorts them, which
    // would hide the order checked below.
    const nlohmann::ordered_json exported = nlohmann::ordered_json::parse(Slurp(files[0]));
    const auto& child = exported["BabyInfo"];
    EXPECT_EQ(child["name"], "Ari");
    EXPECT_EQ(child["gender"], "1");
    EXPECT_EQ(child["weight"], "12.5");
    EXPECT_EQ(child["convulsion"], "0");
    EXPECT_TRUE(child.contains("birthday") && child.contains("sharedate"));
    std::vector<std::string> ids;
    for (const auto& [key, row] : exported["DataList"].items()) {
        ids.push_back(key);
        // Each row's id appears twice, as its key in DataList and as _id inside the row, and the
        // two must agree.
        EXPECT_EQ(row["_id"], key);
    }
    // Both midnights belong to the range, so 7002 and 7004 are in while 7001 and 7005 are out. The
    // newest entry comes first.
    EXPECT_EQ(ids, (std::vector<std::string>{"7004", "7003", "7002"}));
}

TEST_F(ViewReportShareTest, OfflineOrWithoutAClinicNothingIsSentOrSaved) {
    const struct {
        const char* name;
        Row clinic;
        bool offline;
    } cases[] = {
        {"offline", kClinicA, true},
        {"no hpid", {{"dutyName", "Nameless"}}, false},
        {"no dutyName", {{"hpid", "HX"}}, false},
    };
    // One report serves all the cases, since none of them may change it.
    SeedReport("5001", "Report", Day(3), Day(2), "", "", 30);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(OpenShare(c.clinic), nullptr);
        SetTick("5001", true);
        // Without a network: a reply to a call of the running application would take the flag back.
        std::optional<test::ScopedReachability> network;
        // The optional lets the override live only in the offline case and end at a chosen point,
        // before the screen is closed.
        if (c.offline) network.emplace(engine::NetworkReachability::NotReachable);
        AppManager::OFFLINE_MODE = c.offline;
        // What sharing would send: files to the file server and diary rows. Other calls of the running
        // application (statistics, ads) may come meanwhile.
        const auto sent = [&] {
            return world.server.RequestsTo(test::AppServer::kFilePath).size() +
                   world.server.Calls("InsertDataList_V2").size();
        };
        const size_t requests = sent();
        EXPECT_EQ(Confirm(), L("text_select_hospital_07"));
        EXPECT_EQ(sent(), requests) << "no upload, no diary rows";
        EXPECT_EQ(Field(StoredTitled("Report"), "data_5"), "");
        // Nothing was saved, so the screen must not report a change to the one that opened it.
        EXPECT_FALSE(ViewReportShare::current()->ViewComponent->Params.GetBool("MODIFIED"));
        AnswerAlert(true);
        // Network and offline flag are restored first, so closing the screen and the next case run
        // online again.
        network.reset();
        AppManager::OFFLINE_MODE = false;
        // A failed confirmation leaves the screen open, so the test has to close it itself.
        ViewReportShare::current()->OnBtnCancel();
        ASSERT_TRUE(world.StepUntil([&] { return world.TopView() != "ViewReportShare"; }));
    }
}

TEST_F(ViewReportShareTest, TheFinalDiaryUploadsAnswerDecidesTheAlertAndAnyAnswerCloses) {
    const struct {
        const char* name;
        bool accept;
        const char* alert;
    } cases[] = {{"accepted", true, "text_select_hospital_09"},
                 {"refused", false, "text_select_hospital_06"}};
    SeedReport("5001", "Report", Day(3), Day(2), "", "", 30);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.accept) RefuseDiaryUploads();
        ViewReportShare* share = OpenShare(kClinicA);
        ASSERT_NE(share, nullptr);
        // Flipping the tick gives each pass something to save: the first pass adds the clinic, the
        // second opens with it ticked and removes it.
        SetTick("5001", !Tick("5001")->On());
        EXPECT_EQ(Confirm(), L(c.alert));
        HView* view = share->ViewComponent.Get();
        EXPECT_TRUE(view->Params.GetBool("BTN_OK"));
        // Both flags are set even after a refusal, because the report was already saved on the
        // device before the diary upload.
        EXPECT_TRUE(view->Params.GetBool("MODIFIED"));
        // Answering No closes the screen just as Yes does in the other tests.
        AnswerAlert(false);
        EXPECT_TRUE(world.StepUntil([&] { return world.TopView() != "ViewReportShare"; }));
    }
}

// The share's diary upload waits while another one runs; when that one reads the share's saved report and
// sends it, the share's finds nothing left to send, and the report is on the server all the same.
TEST_F(ViewReportShareTest, AReportSentByAnotherDiaryUploadMeanwhileIsShared) {
    SeedReport("5001", "Report", Day(3), Day(2), "", "", 30);
    const struct {
        const char* name;
        bool otherAccepted;
        const char* alert;
    } cases[] = {{"the other upload sent it", true, "text_select_hospital_09"},
                 {"the other upload was refused, and so was the share's", false, "text_select_hospital_06"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.otherAccepted) RefuseDiaryUploads();
        ViewReportShare* share = OpenShare(kClinicA);
        ASSERT_NE(share, nullptr);
        DataSyncManager& sync = DataSyncManager::current();
        // Setting the flag by hand stands in for an upload in progress, so the share's own upload
        // has to wait until the test clears it.
        sync.m_bSyncingMDData = true;  // another diary upload is running
        const bool tick = !Tick("5001")->On();
        SetTick("5001", tick);
        ASSERT_TRUE(Press(*share, "BtnOK"));
        // The save comes before the wait, so the stored list already shows the change: "HA" in the
        // first pass, empty in the second.
        ASSERT_TRUE(world.StepUntil([&] {
            return Field(StoredTitled("Report"), "data_5") == (tick ? "HA" : "");
        })) << "the share saved the report";
        world.StepFrames(3);
        ASSERT_TRUE(share->Confirming()) << "the share's upload waits";
        const size_t before = Inserts();
        sync.m_bSyncingMDData = false;
        // Shared ownership keeps the flag alive for the callback, whenever the spawned task
        // finishes.
        auto otherDone = std::make_shared<bool>(false);
        // Started before the next frame, it takes the turn first.
        engine::Spawn(sync.TrySyncFeverDataAsync({}), [otherDone] { *otherDone = true; });
        ASSERT_TRUE(world.StepUntil([&] {
            // The share screen may no longer exist at this point, so a null pointer counts as
            // finished too.
            ViewReportShare* s = ViewReportShare::current();
            return *otherDone && (!s || !s->Confirming()) && !TopAlert().empty();
        }));
        EXPECT_EQ(TopAlert(), L(c.alert));
        // If the other upload is accepted, it sends the report and the share's own finds nothing
        // left: one call. If it is refused, the report is still unsent and the share tries as
        // well: two calls.
        EXPECT_EQ(Inserts(), before + (c.otherAccepted ? 1 : 2)) << "the report went up once";
        AnswerAlert(false);
        EXPECT_TRUE(world.StepUntil([&] { return world.TopView() != "ViewReportShare"; }));
    }
}

TEST_F(ViewReportShareTest, TheRowButtonsOpenTheDetailAndTheEditorAndAnEditReadsTheListAgain) {
    world.stubs().Add(nav(), "ViewReportDetail");
    SeedReport("5001", "Cough", Day(3), Day(2), "", "", 30);
    ASSERT_NE(OpenShare(kClinicA), nullptr);
    // The row is fetched from the report's parameters at each use, so no pointer to a row is kept
    // across screen changes.
    const auto rowOf = [](const char* a_szId) {
        return ShareReport(a_szId)->Params().Get<engine::Ref<HScrollItem>>("ScrollItem").Get();
    };
    ASSERT_NE(rowOf("5001"), nullptr);
    ASSERT_TRUE(TapRow(*rowOf("5001"), "BtnSelect"));
    ASSERT_TRUE(world.StepUntil([&] { return world.TopView() == "ViewReportDetail"; }));
    // The pointers are compared, not the contents: the detail gets the very node the list holds.
    EXPECT_EQ(world.stubs().Last("ViewReportDetail")->bag().TryGet<HKeyValueDataNode::Ptr>("DataItem")->get(),
              ShareReport("5001").get());
    world.stubs().Last("ViewReportDetail")->Close();
    ASSERT_TRUE(world.StepUntil([&] { return world.TopView() == "ViewReportShare"; }));

    // This tick is never confirmed, so it exists only on the screen and must be lost when the list
    // is read again.
    SetTick("5001", true);
    ASSERT_TRUE(TapRow(*rowOf("5001"), "BtnModify"));
    ASSERT_TRUE(world.StepUntil([&] { return PopupReport::current() && world.TopPopup() == "PopupReport"; }));
    world.StepFrames(2);
    EXPECT_EQ(PopupReport::current()->m_dataCur.get(), ShareReport("5001").get());
    ASSERT_TRUE(Press(*PopupReport::current(), "BtnMake"));
    // The list is read again: the ticks start from the stored lists.
    ASSERT_TRUE(world.StepUntil([&] { return ShareBuilt() && Tick("5001") && !Tick("5001")->On(); }));
}

TEST_F(ViewReportShareTest, TheFindersClinicDetailOpensTheShareScreenForItsClinic) {
    // The report already lists HQ, so the tick at the end proves that the screen opened for this
    // clinic.
    SeedReport("5001", "Cough", Day(3), Day(2), "HQ", "Quay Clinic", 30);
    HKeyValueDataNode::Ptr clinic = ClinicNode({{"hpid", "HQ"},
                                                {"dutyName", "Quay Clinic"},
                                                {"dutyAddr", "1 Quay"},
                                                {"flagReport", "Y"},
                                                {"wgs84Lat", "37.53"},
                                                {"wgs84Lon", "126.97"}});
    nav().PushView("ViewHospitalInfo", HParams::Create().SetObject("DataItem", clinic));
    ASSERT_TRUE(world.StepUntil([&] { return world.TopView() == "ViewHospitalInfo"; }));
    world.StepFrames(3);
    engine::Button* share = nullptr;
    // The name alone is not enough, since a button can be present but hidden; only one that is
    // active with all its parents can be tapped.
    for (engine::Button* b : nav().GetTopView()->object().GetComponentsInChildren<engine::Button>(false))
        if (b->object().name() == "BtnShare" && b->object().activeInHierarchy()) share = b;
    ASSERT_NE(share, nullptr);
    ASSERT_TRUE(world.ui().Tap(share->object()));
    ViewReportShare* screen = AwaitShare();
    ASSERT_NE(screen, nullptr);
    // The finder hands over its own clinic node, not a copy.
    EXPECT_EQ(screen->m_dataItem.get(), clinic.get());
    EXPECT_TRUE(Tick("5001")->On());
}

TEST_F(ViewReportShareTest, WithoutReportsAToastShowsAndTheScreenCloses) {
    // No report is seeded, and the screen is pushed directly because it is expected to close by
    // itself.
    nav().PushView("ViewReportShare", HParams::Create().SetObject("DataItem", ClinicNode(kClinicA)));
    ASSERT_TRUE(world.StepUntil([&] {
        // The toast may not exist yet in the first frames, so each pointer is checked before its
        // text is read.
        UIToast* toast = UIToast::current();
        return toast && toast->TextMessage && toast->TextMessage->text() == L("text_share_report_04");
    }));
    ASSERT_TRUE(world.StepUntil([&] { return world.TopView() == "ViewMain"; }));
}

TEST_F(ViewReportShareTest, BtnOkOfTheShareScreenClosesTheChoiceAndTheListShowsTheClinic) {
    fake.SetRows(ReportClinics(2));
    SeedReport("5001", "Cough", Day(3), Day(2), "", "", 30);
    ViewReportSelectHospital* choice = OpenChoice();
    ASSERT_NE(choice, nullptr);
    // Index 1 is the second clinic, and the seeded names count from zero, so its name ends in 0001
    // as expected below.
    ListRows(choice)[1]->button()->onClick().Invoke();
    ASSERT_NE(AwaitShare(), nullptr);
    SetTick("5001", true);
    EXPECT_EQ(Confirm(), L("text_select_hospital_09"));
    AnswerAlert(true);
    // The clinic choice lies between the list and the share screen. Ending on the list shows that
    // it closed as well.
    ASSERT_TRUE(world.StepUntil([&] { return world.TopView() == "ViewReport" && ListBuilt(); }));
    ASSERT_EQ(Rows().size(), 1u);
    EXPECT_NE(RowText(*Rows()[0]).find("병원 0001"), std::string::npos) << "reloaded on MODIFIED";
}

}  // namespace
