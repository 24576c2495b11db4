/*
 * Runs the file, assessment and public service calls of ApiManager against a loopback server that
 * records each request and keeps uploaded files in a folder of its own. A test makes a call, waits
 * for the answer text, then compares the recorded request and, for files, what lies on the
 * server's disk. Calls that return a task go through Await, and calls that take a callback go
 * through Run or Start. An empty answer means that nothing was sent, while the server's own
 * refusals come back as rc codes. The last tests cover the configuration and what the traces may
 * contain.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/core/model/AppData.h"
#include "app/core/server/ApiManager.h"
#include "framework/core/data/HString.h"
#include "framework/core/net/HApiManager.h"
#include "framework/core/text/Config.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "tests/app/core/server/ApiManagerFixture.h"
#include "tests/support/TempDir.h"

using namespace vesko;
using vesko::test::AppServer;
using vesko::test::Fields;
using vesko::test::RecordedRequest;
using vesko::test::ScriptedReply;
using vesko::test::TempDir;

namespace fs = std::filesystem;

namespace {

// Turns text into the byte list an upload takes, without a closing zero.
std::vector<uint8_t> Bytes(const std::string& a_text) { return {a_text.begin(), a_text.end()}; }

// The text fields of a plain request, in the order the server listed them.
Fields PlainFields(const RecordedRequest& a_request) {
    // Keeps order and duplicates, unlike a map, so tests using it also fix the order of the
    // fields.
    return {a_request.fields.begin(), a_request.fields.end()};
}

class ApiManagerFilesTest : public vesko::test::ApiManagerFixture {
protected:
    // Fits a task into the callback form of Run: the task is spawned with Run's callback as its
    // completion, so both kinds of call are pumped and answered the same way. The lambda moves
    // a_task out, so it can run only once.
    std::string Await(engine::Task<std::string> a_task) {
        return Run([&](ApiManager::StringCallback a_cb) {
            engine::Spawn(std::move(a_task), std::function<void(std::string)>(std::move(a_cb)));
        });
    }
    // Uploads and deletes share one path, so this counts both, from the start of the test.
    size_t FileRequests() const { return server.RequestsTo(AppServer::kFilePath).size(); }

    TempDir local;  // the device's own storage
};

// The name sent is what follows the last slash or backslash, so a\b\photo.jpg goes out as
// photo.jpg. A path that yields no bytes or no name ends in an empty answer without a request.
TEST_F(ApiManagerFilesTest, ALocalFileIsUploadedUnderTheNameAfterItsLastSlashOrBackslash) {
    local.Write("kid.jpg", "JPEG kid");
    local.Write("a\\b\\photo.jpg", "JPEG photo");  // one file whose name holds backslashes
    local.Write("empty.jpg", "");
    fs::create_directories(local / "dir");
    struct Case {
        const char* name;
        std::string path;
        const char* sentName;  // none: nothing is sent
        const char* bytes;
    };
    const Case cases[] = {
        {"no slash at all", "kid.jpg", nullptr, nullptr},
        {"a plain path", (local / "kid.jpg").string(), "kid.jpg", "JPEG kid"},
        {"backslashes", (local / "a\\b\\photo.jpg").string(), "photo.jpg", "JPEG photo"},
        {"an unreadable file", (local / "missing.jpg").string(), nullptr, nullptr},
        {"a folder", (local / "dir").string() + "/", nullptr, nullptr},
        {"an empty file", (local / "empty.jpg").string(), nullptr, nullptr},
    };
    for (const auto& c : cases) {
        // Requests add up over the rows, so each row is measured against the count before it.
        const size_t before = FileRequests();
        const std::string reply = Await(api().UploadFileAsync(c.path, std::string("PHOTO")));
        if (!c.sentName) {
            EXPECT_EQ(reply, "") << c.name;
            EXPECT_EQ(FileRequests(), before) << c.name << ": no request";
            continue;
        }
        ASSERT_EQ(FileRequests(), before + 1) << c.name;
        const RecordedRequest request = server.RequestsTo(AppServer::kFilePath).back();
        EXPECT_TRUE(request.IsMultipart()) << c.name;
        ASSERT_EQ(request.files.size(), 1u) << c.name;
        EXPECT_EQ(request.files[0].name, "file1") << c.name;
        EXPECT_EQ(request.files[0].fileName, c.sentName) << c.name;
        EXPECT_EQ(request.files[0].content, c.bytes) << c.name;
        // The address in the answer is built from the folder and the sent name, not from the local
        // path.
        EXPECT_EQ(reply, "<rc>1</rc><url>" + server.FileUrl(std::string("PHOTO/") + c.sentName) + "</url>")
            << c.name;
        // Read back from the server's folder, which shows that the bytes were stored and not just
        // received.
        EXPECT_EQ(TempDir::Read(server.FileRoot() / "Files/PHOTO" / c.sentName), c.bytes) << c.name;
    }
}

TEST_F(ApiManagerFilesTest, AnUploadSendsItsPlainFieldsAndOnePartPerFileInOrder) {
    // The names and contents differ, so swapped parts would be noticed.
    std::vector<ApiManager::UploadFileItem> files;
    files.emplace_back("one.txt", Bytes("first"));
    files.emplace_back("two.png", Bytes("second"));
    const std::string reply = Await(api().UploadFileAsync(std::move(files), std::string("LOG")));
    const auto requests = server.RequestsTo(AppServer::kFilePath);
    ASSERT_EQ(requests.size(), 1u);
    const RecordedRequest& r = requests[0];
    // The multipart reader lists the text parts by name; the values are what matters, and none is encrypted.
    std::map<std::string, std::string> fields(r.fields.begin(), r.fields.end());
    // The folder travels as dn and the number of files as fc. A map is compared here, so the order
    // of the fields does not matter, unlike in the delete test.
    EXPECT_EQ(fields,
              (std::map<std::string, std::string>{
                  {"f", "UploadFile"}, {"uno", "77"}, {"dn", "LOG"}, {"fc", "2"}, {"ssk", kSessionKey}}));
    // The part names count from 1 in the order of the list.
    ASSERT_EQ(r.files.size(), 2u);
    EXPECT_EQ(r.files[0].name, "file1");
    EXPECT_EQ(r.files[0].fileName, "one.txt");
    EXPECT_EQ(r.files[0].content, "first");
    EXPECT_EQ(r.files[1].name, "file2");
    EXPECT_EQ(r.files[1].fileName, "two.png");
    // The answer carries one url for each stored file.
    EXPECT_EQ(HString::ParsingXmlAllNodes(reply, "url").size(), 2u);
    EXPECT_TRUE(server.Calls().empty()) << "nothing reached the function endpoint";
}

// One bad item stops the whole upload: a.jpg has bytes, yet it is not sent because b.jpg has none.
// Otherwise the server would hold part of a list whose caller got an empty answer.
TEST_F(ApiManagerFilesTest, AnUploadThatCannotBeCompleteSendsNothing) {
    struct Case {
        const char* name;
        std::vector<ApiManager::UploadFileItem> files;
    };
    std::vector<Case> cases;
    cases.push_back({"an empty list", {}});
    cases.push_back({"an item without bytes", {}});
    cases.back().files.emplace_back("a.jpg", Bytes("x"));
    cases.back().files.emplace_back("b.jpg", std::vector<uint8_t>{});
    cases.push_back({"an item without a name", {}});
    cases.back().files.emplace_back("", Bytes("x"));
    HApiManager::DEBUG_MODE = true;
    for (auto& c : cases) {
        engine::LogCapture log;
        EXPECT_EQ(Await(api().UploadFileAsync(std::move(c.files), std::string("PHOTO"))), "") << c.name;
        // The empty list is only required to answer empty. An item without a name logs the same
        // "bytes is null" text as one without bytes.
        if (std::string(c.name) != "an empty list") {
            EXPECT_TRUE(log.Contains("UploadFile Error => bytes is null")) << c.name;
        }
    }
    // Checked once after the loop, since a total of zero covers every row.
    EXPECT_EQ(FileRequests(), 0u);
}

// Uploads a file, turns the address from the answer into the path form that a delete expects, and
// follows the file until it is gone from the server's folder.
TEST_F(ApiManagerFilesTest, DeleteSendsThePathsAndTheSessionAndTheServerRemovesTheFile) {
    EXPECT_EQ(Await(api().DeleteFiles("")), "");
    EXPECT_EQ(FileRequests(), 0u) << "an empty path text sends nothing";

    const std::string uploaded = Await(api().UploadFileAsync("report.json", Bytes("{}"), "Exported"));
    const std::string address = HString::ParsingXml(uploaded, "url").Str();
    const size_t files = address.find("/Files/");
    // Without this stop, substr would throw on npos when the address has no /Files/ in it.
    ASSERT_NE(files, std::string::npos) << uploaded;
    ASSERT_TRUE(fs::exists(server.FileRoot() / "Files/Exported/report.json"));

    // Cuts off the host and puts a dot in front, which gives ./Files/Exported/report.json.
    const std::string path = "." + address.substr(files);
    EXPECT_EQ(Await(api().DeleteFiles(path)), "<rc>1</rc>");
    const RecordedRequest r = server.RequestsTo(AppServer::kFilePath).back();
    EXPECT_TRUE(r.IsUrlEncoded());
    // An ordered comparison: the paths go in fps in plain form, followed by the user number and
    // the session.
    EXPECT_EQ(PlainFields(r),
              (Fields{{"f", "DeleteFile"}, {"fps", path}, {"uno", "77"}, {"ssk", kSessionKey}}));
    EXPECT_FALSE(fs::exists(server.FileRoot() / "Files/Exported/report.json"));
}

// First come paths that lead out of the server's folder, answered with rc -2, then wrong sessions,
// answered with rc -9. Each part ends with a look at the disk, because a refusal code alone would
// not show that nothing was touched.
TEST_F(ApiManagerFilesTest, TheLoopbackFileServerKeepsToItsRootAndToTheSession) {
    TempDir outside;
    const fs::path victim = outside.Write("keep.txt", "keep");
    // Every refused call below aims at the same file outside the root.
    const std::string escape = fs::relative(victim, server.FileRoot()).string();
    // Makes sure the relative path really climbs out of the root. If it did not, the rows below
    // would prove nothing.
    ASSERT_EQ(escape.rfind("..", 0), 0u);
    struct Case {
        const char* name;
        // A function and not a ready task, so that each call is made only when its row is reached.
        std::function<engine::Task<std::string>()> call;
        const char* reply;
    };
    // In the list row a single outside path is enough to refuse the entire list.
    const Case cases[] = {
        {"delete through ../", [&] { return api().DeleteFiles(escape); }, "<rc>-2</rc>"},
        {"delete of a list with one path outside",
         [&] { return api().DeleteFiles("./Files/a.jpg," + escape); }, "<rc>-2</rc>"},
        {"delete by an absolute path", [&] { return api().DeleteFiles(victim.string()); }, "<rc>-2</rc>"},
        {"upload into ../",
         [&] {
             // The escape path counts from the server's root, while an upload folder lies below
             // Files, so one more ../ is needed to reach the same target.
             return api().UploadFileAsync("keep.txt", Bytes("bad"),
                                          "../" + fs::path(escape).parent_path().string());
         },
         "<rc>-2</rc>"},
        {"upload of a name with ../",
         [&] { return api().UploadFileAsync("../../" + escape, Bytes("bad"), "PHOTO"); }, "<rc>-2</rc>"},
    };
    for (const auto& c : cases) EXPECT_EQ(Await(c.call()), c.reply) << c.name;
    // Unchanged content rules out both a delete and an upload that wrote "bad" over it.
    EXPECT_EQ(TempDir::Read(victim), "keep");

    // Another user's number, or a session that is not the user's, is refused.
    const std::pair<int, const char*> sessions[] = {{78, kSessionKey}, {77, "guessed"}, {77, ""}};
    for (const auto& [userNo, ssk] : sessions) {
        // Replaces the signed-in user, so the next calls carry this number and session.
        SignIn(userNo, kUserID, ssk);
        EXPECT_EQ(Await(api().UploadFileAsync("a.jpg", Bytes("x"), "PHOTO")), "<rc>-9</rc>") << userNo << ssk;
        EXPECT_EQ(Await(api().DeleteFiles("./Files/PHOTO/a.jpg")), "<rc>-9</rc>") << userNo << ssk;
    }
    EXPECT_FALSE(fs::exists(server.FileRoot() / "Files/PHOTO/a.jpg"));
}

// The scripted codes are handed out in order, and the answer is the code text as the server sent
// it. The request JSON must arrive unchanged in the feverData field.
TEST_F(ApiManagerFilesTest, TheAssessmentCallSendsThePlainRequestAndAnswersTheScriptedCodes) {
    server.ScriptDiagnosis({"3_1_0_2_4_0_1_2_1", "1_0_0_0_0_0_0_0_0"});
    const std::string request = R"({"FeverData":{"temp":"38.6"}})";
    EXPECT_EQ(Await(api().GetDiagnosisResultAsync(request)), "3_1_0_2_4_0_1_2_1");
    EXPECT_EQ(Await(api().GetDiagnosisResultAsync(request)), "1_0_0_0_0_0_0_0_0");
    EXPECT_EQ(Await(api().GetDiagnosisResultAsync(request)), "1_0_0_0_0_0_0_0_0") << "the last code repeats";
    const auto requests = server.RequestsTo(AppServer::kDiagnosisPath);
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(PlainFields(requests[0]), WithCommon({{"feverData", request}}));
}

// The three services carry their input differently: the mask map in a GET query, the dust map in
// the query of a POST, and the dust info in the path itself. None of the values is encrypted.
TEST_F(ApiManagerFilesTest, ThePublicServicesSendTheirQueriesInPlain) {
    // The search distance comes from the app values, and 2500.7 goes out as the whole number 2501.
    AppData::current().appValue.FromDataString(
        "<AppValues><MASK_MAP_DISTANCE>2500.7</MASK_MAP_DISTANCE></AppValues>");
    EXPECT_EQ(Run([&](auto cb) { api().GetMaskMapWithPosCorona(37.5665, 126.978, cb); }),
              *AppServer::FixtureText("MaskStores"));
    const RecordedRequest mask = server.RequestsTo(AppServer::kMaskStoresPath).at(0);
    EXPECT_EQ(mask.method, "GET");
    EXPECT_EQ(mask.query, WithCommon({{"lat", "37.5665"}, {"lng", "126.978"}, {"m", "2501"}}));

    EXPECT_EQ(Run([&](auto cb) { api().GetDustMap("37.4,126.8,37.7,127.2", cb); }),
              *AppServer::FixtureText("DustMap"));
    const RecordedRequest map = server.RequestsTo(AppServer::kDustMapPath).at(0);
    EXPECT_EQ(map.method, "POST");
    EXPECT_EQ(map.query, (Fields{{"latlng", "37.4,126.8,37.7,127.2"}, {"token", AppServer::kAirToken}}));
    // Though the method is POST, the body has no fields, since everything stands in the query.
    EXPECT_TRUE(map.fields.empty());

    EXPECT_EQ(Run([&](auto cb) { api().GetDustInfo(37.5, 127.25, cb); }),
              *AppServer::FixtureText("DustInfo"));
    const auto info = server.RequestsUnder(AppServer::kDustInfoPrefix);
    ASSERT_EQ(info.size(), 1u);
    // Latitude and longitude form one path segment joined by a semicolon, with a slash after it.
    EXPECT_EQ(info[0].path, std::string(AppServer::kDustInfoPrefix) + "37.5;127.25/");
    EXPECT_EQ(info[0].query, (Fields{{"token", AppServer::kAirToken}}));

    // Bounds text cannot add query fields of its own.
    Run([&](auto cb) { api().GetDustMap("1,2&token=forged#x", cb); });
    const RecordedRequest forged = server.RequestsTo(AppServer::kDustMapPath).back();
    // The & and # must arrive inside latlng. Sent as they are, they would have split off a second
    // token and cut the real one away.
    EXPECT_EQ(forged.query, (Fields{{"latlng", "1,2&token=forged#x"}, {"token", AppServer::kAirToken}}));
}

// Guards the set-up the other tests rest on: were one of these keys to keep its packaged value, a
// test could call a real server.
TEST_F(ApiManagerFilesTest, TheTestConfigurationPointsEveryServerAtTheLoopbackServer) {
    const std::pair<const char*, std::string> keys[] = {
        {"API_URL", server.loopback().Url(AppServer::kApiPath)},
        {"FILE_API_URL", server.loopback().Url(AppServer::kFilePath)},
        {"DIAGNOSIS_URL", server.loopback().Url(AppServer::kDiagnosisPath)},
        {"API_NODE_URL", server.loopback().Url(AppServer::kNodePath)},
        {ApiManager::kMaskStockHostKey, server.loopback().Url(AppServer::kMaskPath)},
        {ApiManager::kAirQualityHostKey, server.loopback().Url(AppServer::kAirPath)},
        {ApiManager::kAirQualityTokenKey, AppServer::kAirToken},
        {"ENCRYPT_SECRET_KEY", AppServer::kFieldKey},
        {"APP_VER", "0.1.0"},
    };
    for (const auto& [key, value] : keys) EXPECT_EQ(Config::GetString(key), value) << key;
    EXPECT_TRUE(Config::GetNode("LOAD_JSON_DATA")) << "the packaged members stay";
    EXPECT_TRUE(fs::exists(config->folder() / "String/array.xml"));
    // Only the named key changes, and the loopback addresses set before it have to stay.
    Reconfigure({{"API_VER", "7"}});
    EXPECT_EQ(Config::GetString("API_VER"), "7");
    EXPECT_EQ(Config::GetString("API_URL"), server.loopback().Url(AppServer::kApiPath));
}

// An empty host turns a service off. The answer is empty and arrives before the call returns, so a
// caller must be ready for its callback to run inside the call.
TEST_F(ApiManagerFilesTest, APublicServiceWithoutAHostAnswersEmptyAtOnce) {
    Reconfigure({{ApiManager::kMaskStockHostKey, ""}, {ApiManager::kAirQualityHostKey, ""}});
    const std::function<void(ApiManager::StringCallback)> calls[] = {
        [&](auto cb) { api().GetMaskMapWithPosCorona(37.5, 127, cb); },
        [&](auto cb) { api().GetDustMap("1,2,3,4", cb); },
        [&](auto cb) { api().GetDustInfo(37.5, 127, cb); },
    };
    for (const auto& call : calls) {
        // Start is used in place of Run because its record tells whether the answer came before
        // the call returned.
        auto answers = Start(call);
        EXPECT_TRUE(answers->beforeReturn);
        EXPECT_EQ(answers->last, "");
    }
    // Gives a request that was sent by mistake time to arrive before the count is read.
    world.engine.StepPasses(5);
    EXPECT_EQ(server.loopback().RequestCount(), 0u);
    // A service without a host must not be taken for a lost connection.
    EXPECT_FALSE(world.fake().offline.OFFLINE_MODE);
}

// Sends recognisable values through the calls with tracing on, then searches the log for them.
// Request names may be logged, but field values, tokens, coordinates, file names and answers may
// not.
TEST_F(ApiManagerFilesTest, TracesHoldNoFieldValueTokenOrReplyBody) {
    // Set before the calls, so that their traces are written while the capture is open.
    HApiManager::DEBUG_MODE = true;
    engine::LogCapture log;
    // The answers are scripted to hold marked words too, so a trace of a reply body would be found
    // as well as one of a request.
    server.Override("SignUp_V2",
                    ScriptedReply{200, "<response>{\"rc\":\"1\",\"pass\":\"reply-secret\"}</response>"});
    server.OverridePublic(AppServer::PublicService::DustInfo,
                          ScriptedReply{200, "{\"city\":\"reply-city\"}"});
    Run([&](auto cb) { api().SignUp("trace-id", "trace-password", "trace@example.com", "kr", "010-9", cb); });
    Run([&](auto cb) { api().GetDustInfo(11.25, 22.5, cb); });
    Run([&](auto cb) { api().GetDustMap("trace-bounds", cb); });
    Run([&](auto cb) { api().GetMaskMapWithPosCorona(33.125, 44.5, cb); });
    Await(api().UploadFileAsync("trace-name.jpg", Bytes("trace-bytes"), "trace-dir"));
    Await(api().DeleteFiles("./Files/trace-dir/trace-name.jpg"));
    Await(api().GetDiagnosisResultAsync("trace-fever"));
    // These come first, because the search below would also pass on an empty log.
    ASSERT_TRUE(log.Contains("SignUp_V2 Request =>"));
    ASSERT_TRUE(log.Contains("UploadFile =>"));
    ASSERT_TRUE(log.Contains("OnDeleteFileResponse =>"));
    // Besides the marked values the list has pieces of format: token= would show a logged query,
    // and <rc> or <url> a logged answer.
    for (const char* secret :
         {"trace-id", "trace-password", "trace@example.com", "010-9", "reply-secret", "reply-city",
          AppServer::kAirToken, "token=", "trace-bounds", "33.125", "trace-name", "trace-bytes", "trace-dir",
          "trace-fever", kSessionKey, "<rc>", "<url>", "2_0_0"})
        EXPECT_FALSE(log.Contains(secret)) << secret;
}

}  // namespace
