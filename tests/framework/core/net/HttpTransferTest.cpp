#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "framework/core/net/HttpTransfer.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/RealTimeDeadline.h"
#include "tests/support/TestEngine.h"

using namespace vesko;
using namespace vesko::http;
using vesko::test::LoopbackServer;
using vesko::test::ScriptedReply;
using vesko::test::TestEngine;

namespace {

// Steps frames, giving the server time between them, until the transfer has finished.
bool StepUntilDone(TestEngine& a_engine, HttpTransfer& a_transfer) {
    const auto end = std::chrono::steady_clock::now() + vesko::test::kRealTimeDeadline;
    while (!a_transfer.Poll()) {
        if (std::chrono::steady_clock::now() > end) return false;
        a_engine.StepFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

FormPart Text(std::string a_name, std::string a_value) {
    FormPart part;
    part.name = std::move(a_name);
    part.value = std::move(a_value);
    return part;
}

}  // namespace

TEST(HttpTransferTest, UrlEncodedPostKeepsFieldsAndHeaders) {
    TestEngine engine;
    LoopbackServer server;
    server.Reply("/api", {200, "ok"});
    const Form form = {Text("f", "login"), Text("q", "a&b=c d"), Text("이름", "홍길동"), Text("empty", "")};
    auto transfer =
        HttpTransfer::Start(server.Url("/api"), true, form, {{"X-Session", "s1"}, {"X-Two", "2"}});
    ASSERT_TRUE(transfer);
    ASSERT_TRUE(StepUntilDone(engine, *transfer));
    EXPECT_TRUE(transfer->outcome().ok) << transfer->outcome().error;
    EXPECT_EQ(transfer->outcome().body, "ok");
    EXPECT_EQ(transfer->outcome().status, 200);

    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& r = requests[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_TRUE(r.IsUrlEncoded()) << r.contentType;
    ASSERT_EQ(r.fields.size(), 4u);
    EXPECT_EQ(r.fields[0], (std::pair<std::string, std::string>{"f", "login"}));
    EXPECT_EQ(r.fields[1].second, "a&b=c d");
    EXPECT_EQ(r.fields[2], (std::pair<std::string, std::string>{"이름", "홍길동"}));
    EXPECT_EQ(r.fields[3].second, "");
    EXPECT_EQ(r.Header("x-session"), "s1");
    EXPECT_EQ(r.Header("X-Two"), "2");
    EXPECT_FALSE(r.Header("Expect"));
}

TEST(HttpTransferTest, AFilePartMakesTheFormMultipart) {
    TestEngine engine;
    LoopbackServer server;
    server.Reply("/upload", {200, "stored"});
    std::vector<uint8_t> bytes = {0x89, 'P', 'N', 'G', 0, 1, 2, 0xFF, 0};
    Form form = {Text("f", "upload"), FormPart{"file", "", true, "photo.png", "image/png", bytes}};
    auto transfer = HttpTransfer::Start(server.Url("/upload"), true, form, {});
    ASSERT_TRUE(transfer && StepUntilDone(engine, *transfer));
    EXPECT_TRUE(transfer->outcome().ok) << transfer->outcome().error;

    const auto r = server.Requests().at(0);
    EXPECT_TRUE(r.IsMultipart()) << r.contentType;
    EXPECT_EQ(r.Field("f"), "upload");
    ASSERT_EQ(r.files.size(), 1u);
    EXPECT_EQ(r.files[0].name, "file");
    EXPECT_EQ(r.files[0].fileName, "photo.png");
    EXPECT_EQ(r.files[0].contentType, "image/png");
    EXPECT_EQ(r.files[0].content, std::string(bytes.begin(), bytes.end()));
}

TEST(HttpTransferTest, GetSendsNoBody) {
    TestEngine engine;
    LoopbackServer server;
    ScriptedReply slow{200, "[1,2]"};
    slow.delay = std::chrono::milliseconds(30);
    server.Reply("/list", slow);
    auto transfer =
        HttpTransfer::Start(server.Url("/list?page=2&q=%ED%95%9C"), false, {Text("ignored", "x")}, {});
    ASSERT_TRUE(transfer && StepUntilDone(engine, *transfer));
    EXPECT_EQ(transfer->outcome().body, "[1,2]");
    const auto r = server.Requests().at(0);
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.body, "");
    EXPECT_EQ(r.Query("page"), "2");
    EXPECT_EQ(r.Query("q"), "한");
}

TEST(HttpTransferTest, FailuresCarryTheTransportsText) {
    TestEngine engine;
    LoopbackServer server;
    server.Reply("/500", {500, "boom"});
    ScriptedReply drop{200, "never"};
    drop.drop = true;
    server.Reply("/drop", drop);
    int closedPort;
    {
        LoopbackServer gone;
        closedPort = gone.port();
    }
    struct Case {
        std::string url;
        std::string errorPart;
    };
    const Case cases[] = {
        {server.Url("/500"), "500"},
        {server.Url("/missing"), "404"},
        {server.Url("/drop"), ""},
        {"http://127.0.0.1:" + std::to_string(closedPort) + "/", "onnect"},
        {"file:///etc/hostname", "rotocol"},
        {"ftp://127.0.0.1/", "rotocol"},
        {"gopher://127.0.0.1/", "rotocol"},
    };
    for (const auto& c : cases) {
        auto transfer = HttpTransfer::Start(c.url, true, {Text("a", "1")}, {});
        ASSERT_TRUE(transfer) << c.url;
        ASSERT_TRUE(StepUntilDone(engine, *transfer)) << c.url;
        EXPECT_FALSE(transfer->outcome().ok) << c.url;
        EXPECT_FALSE(transfer->outcome().error.empty()) << c.url;
        EXPECT_NE(transfer->outcome().error.find(c.errorPart), std::string::npos)
            << c.url << ": " << transfer->outcome().error;
    }
}

TEST(HttpTransferTest, RedirectsOnlyToHttp) {
    TestEngine engine;
    LoopbackServer server;
    server.Reply("/final", {200, "arrived"});
    const auto redirect = [](std::string a_to) {
        ScriptedReply r{302, ""};
        r.headers = {{"Location", std::move(a_to)}};
        return r;
    };
    server.Reply("/hop", redirect(server.Url("/final")));
    server.Reply("/to-file", redirect("file:///etc/hostname"));
    server.Reply("/to-ftp", redirect("ftp://127.0.0.1/x"));

    auto followed = HttpTransfer::Start(server.Url("/hop"), false, {}, {});
    ASSERT_TRUE(followed && StepUntilDone(engine, *followed));
    EXPECT_TRUE(followed->outcome().ok) << followed->outcome().error;
    EXPECT_EQ(followed->outcome().body, "arrived");

    for (const char* path : {"/to-file", "/to-ftp"}) {
        auto refused = HttpTransfer::Start(server.Url(path), false, {}, {});
        ASSERT_TRUE(refused && StepUntilDone(engine, *refused));
        EXPECT_FALSE(refused->outcome().ok) << path;
        EXPECT_NE(refused->outcome().error.find("rotocol"), std::string::npos) << refused->outcome().error;
    }
}

TEST(HttpTransferTest, CertificatesAreVerified) {
    TestEngine engine;
    LoopbackServer server(LoopbackServer::Options{.tls = true});
    server.Reply("/secure", {200, "must not arrive"});
    auto transfer = HttpTransfer::Start(server.Url("/secure"), true, {Text("password", "pw")}, {});
    ASSERT_TRUE(transfer && StepUntilDone(engine, *transfer));
    EXPECT_FALSE(transfer->outcome().ok);
    EXPECT_NE(transfer->outcome().error.find("certificate"), std::string::npos) << transfer->outcome().error;
    EXPECT_EQ(server.RequestCount(), 0u);
}

TEST(HttpTransferTest, AnAbandonedTransferLeavesTheMultiHandle) {
    TestEngine engine;
    LoopbackServer server;
    ScriptedReply held{200, "late"};
    held.hold = true;
    server.Reply("/held", held);
    {
        auto transfer = HttpTransfer::Start(server.Url("/held"), true, {Text("a", "1")}, {});
        ASSERT_TRUE(transfer);
        EXPECT_EQ(HttpTransfer::ActiveCount(), 1u);
        const auto end = std::chrono::steady_clock::now() + vesko::test::kRealTimeDeadline;
        while (server.HeldCount() == 0 && std::chrono::steady_clock::now() < end) {
            transfer->Poll();
            engine.StepFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(server.HeldCount(), 1u);
        EXPECT_FALSE(transfer->done());
    }
    EXPECT_EQ(HttpTransfer::ActiveCount(), 0u);
    server.Release();
}

TEST(HttpTransferTest, BodyTextFollowsTheNamedCharacterSet) {
    struct Case {
        std::string contentType;
        std::string body;
        std::optional<std::string> text;
    };
    const Case cases[] = {
        {"", "plain \xea\xb0\x80", "plain \xea\xb0\x80"},
        {"application/json; charset=UTF-8", "{\"a\":\"\xea\xb0\x80\"}", "{\"a\":\"\xea\xb0\x80\"}"},
        {"text/html; charset=\"euc-kr\"", "\xb0\xa1", "\xea\xb0\x80"},
        {"text/html; charset=ks_c_5601-1987", "\xb0\xa1", "\xea\xb0\x80"},
        {"text/plain; charset=iso-8859-1; format=flowed", "caf\xe9", "caf\xc3\xa9"},
        {"text/plain; charset=no-such-set", "x", std::nullopt},
        {"text/plain; charset=euc-kr", "\xff\xff", std::nullopt},
    };
    for (const auto& c : cases) {
        Outcome outcome;
        outcome.ok = true;
        outcome.contentType = c.contentType;
        outcome.body = c.body;
        EXPECT_EQ(BodyAsText(outcome), c.text) << c.contentType;
    }
}
