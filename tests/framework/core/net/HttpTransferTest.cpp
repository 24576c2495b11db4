/*
 * Tests HttpTransfer, the layer that runs requests through libcurl, without HURLRequest on top. A
 * transfer is started, polled with engine frames in between until Poll reports the end, and its
 * outcome is then compared with what a loopback server recorded. The rules that need no
 * connection, such as the decision on a redirect, the decoding of a body and the size limits, are
 * called directly with tables of cases. Configuration and environment are changed through scoped
 * objects created before the transfer starts, so that a change covers the whole transfer and ends
 * with its scope.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "framework/core/net/CurlEasy.h"
#include "framework/core/net/HttpTransfer.h"
#include "platform/engine/Log.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/RealTimeDeadline.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TestEngine.h"
#include "tests/support/framework/ScopedConfig.h"

using namespace vesko;
using namespace vesko::http;
using vesko::engine::LogCapture;
using vesko::test::LoopbackServer;
using vesko::test::ScopedConfig;
using vesko::test::ScopedEnv;
using vesko::test::ScriptedReply;
using vesko::test::TestEngine;

namespace {

// Steps frames, giving the server time between them, until the transfer has finished.
bool StepUntilDone(TestEngine& a_engine, HttpTransfer& a_transfer) {
    // A real-time deadline, because the server works in real time: a transfer that hangs makes the
    // test fail instead of blocking it.
    const auto end = std::chrono::steady_clock::now() + vesko::test::kRealTimeDeadline;
    // Poll comes first, so a transfer that has already ended needs no further frame.
    while (!a_transfer.Poll()) {
        if (std::chrono::steady_clock::now() > end) return false;
        a_engine.StepFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Leaves the file members at their defaults, which makes the part a text field; one part marked as
// a file turns the whole form into multipart.
FormPart Text(std::string a_name, std::string a_value) {
    FormPart part;
    part.name = std::move(a_name);
    part.value = std::move(a_value);
    return part;
}

// The target goes into the Location header as given, so it may name another server or scheme. The
// status decides whether a POST stays one.
ScriptedReply RedirectTo(std::string a_to, int a_status = 302) {
    ScriptedReply r{a_status, ""};
    r.headers = {{"Location", std::move(a_to)}};
    return r;
}

}  // namespace

TEST(HttpTransferTest, UrlEncodedPostKeepsFieldsAndHeaders) {
    TestEngine engine;
    LoopbackServer server;
    server.Reply("/api", {200, "ok"});
    // The values hold the form's own separators, a space, Korean text in both name and value, and
    // nothing at all: an empty value still has to arrive as a field.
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
    // Fields are compared by position, so their order is part of what is checked.
    ASSERT_EQ(r.fields.size(), 4u);
    EXPECT_EQ(r.fields[0], (std::pair<std::string, std::string>{"f", "login"}));
    EXPECT_EQ(r.fields[1].second, "a&b=c d");
    EXPECT_EQ(r.fields[2], (std::pair<std::string, std::string>{"이름", "홍길동"}));
    EXPECT_EQ(r.fields[3].second, "");
    // Sent as "X-Session" and looked up in lower case: header names do not depend on case.
    EXPECT_EQ(r.Header("x-session"), "s1");
    EXPECT_EQ(r.Header("X-Two"), "2");
    // libcurl can add "Expect: 100-continue" to a POST and then wait for an interim answer before
    // sending the body; the header must not appear.
    EXPECT_FALSE(r.Header("Expect"));
}

TEST(HttpTransferTest, AFilePartMakesTheFormMultipart) {
    TestEngine engine;
    LoopbackServer server;
    server.Reply("/upload", {200, "stored"});
    // Zero bytes in the middle and at the end show that the content is sent by length.
    std::vector<uint8_t> bytes = {0x89, 'P', 'N', 'G', 0, 1, 2, 0xFF, 0};
    // The members in order are name, text value, file mark, file name, content type and bytes; the
    // text value stays empty for a file.
    Form form = {Text("f", "upload"), FormPart{"file", "", true, "photo.png", "image/png", bytes}};
    auto transfer = HttpTransfer::Start(server.Url("/upload"), true, form, {});
    // The && keeps a null transfer from being dereferenced and fails the assertion instead.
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
    // The delay makes sure that the transfer is polled several times before there is a reply.
    slow.delay = std::chrono::milliseconds(30);
    server.Reply("/list", slow);
    // %ED%95%9C is the escaped UTF-8 form of 한. The address has to go out as it is: escaping it
    // again would deliver the percent signs as text. The form is passed on purpose, and a GET has
    // to leave it out.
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
        // The server is destroyed at the end of this block, which leaves a port number where
        // nothing listens.
        LoopbackServer gone;
        closedPort = gone.port();
    }
    struct Case {
        std::string url;
        std::string errorPart;
    };
    // The first letters of "onnect" and "rotocol" are left out so that either case matches. The
    // dropped connection has no fixed wording, so its empty part matches any text and the check
    // for a non-empty error does the work.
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

    // The path that works: /hop answers with 302, and the body is that of /final.
    auto followed = HttpTransfer::Start(server.Url("/hop"), false, {}, {});
    ASSERT_TRUE(followed && StepUntilDone(engine, *followed));
    EXPECT_TRUE(followed->outcome().ok) << followed->outcome().error;
    EXPECT_EQ(followed->outcome().body, "arrived");

    // The first request is plain HTTP and is answered; it is the step to the next address that has
    // to fail, with an error about the protocol.
    for (const char* path : {"/to-file", "/to-ftp"}) {
        auto refused = HttpTransfer::Start(server.Url(path), false, {}, {});
        ASSERT_TRUE(refused && StepUntilDone(engine, *refused));
        EXPECT_FALSE(refused->outcome().ok) << path;
        EXPECT_NE(refused->outcome().error.find("rotocol"), std::string::npos) << refused->outcome().error;
    }
}

TEST(HttpTransferTest, CertificatesAreVerified) {
    TestEngine engine;
    // The server's certificate is not one the client accepts, so the connection has to fail during
    // the TLS handshake.
    LoopbackServer server(LoopbackServer::Options{.tls = true});
    server.Reply("/secure", {200, "must not arrive"});
    auto transfer = HttpTransfer::Start(server.Url("/secure"), true, {Text("password", "pw")}, {});
    ASSERT_TRUE(transfer && StepUntilDone(engine, *transfer));
    EXPECT_FALSE(transfer->outcome().ok);
    EXPECT_NE(transfer->outcome().error.find("certificate"), std::string::npos) << transfer->outcome().error;
    // No request arrived at all: the password in the form was not sent before the certificate was
    // checked.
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
        // Polls until the server holds the request, so that the transfer is abandoned with a
        // connection open and a reply pending.
        while (server.HeldCount() == 0 && std::chrono::steady_clock::now() < end) {
            transfer->Poll();
            engine.StepFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(server.HeldCount(), 1u);
        EXPECT_FALSE(transfer->done());
    }
    // Leaving the block destroyed the unfinished transfer, and that alone has to take it off the
    // active list.
    EXPECT_EQ(HttpTransfer::ActiveCount(), 0u);
    server.Release();
}

TEST(HttpTransferTest, BodyTextFollowsTheNamedCharacterSet) {
    struct Case {
        std::string contentType;
        std::string body;
        std::optional<std::string> text;
    };
    // The bytes B0 A1 are 가 in EUC-KR and become EA B0 80 in UTF-8; E9 is é in ISO-8859-1 and
    // becomes C3 A9. Without a character set the bytes pass unchanged. The name may be quoted or
    // followed by another parameter. An unknown set and bytes that are invalid in the named set
    // give no text, which differs from an empty one.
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
        // Built by hand, as BodyAsText needs just the content type and the body of a successful
        // outcome.
        Outcome outcome;
        outcome.ok = true;
        outcome.contentType = c.contentType;
        outcome.body = c.body;
        EXPECT_EQ(BodyAsText(outcome), c.text) << c.contentType;
    }
}

// The request's own headers (a session token) and its form (a password) stay with the origin they were meant
// for: another port is another origin.
TEST(HttpTransferTest, RedirectsTakeHeadersAndFormsOnlyWithinTheirOrigin) {
    TestEngine engine;
    // Both servers run on the same host and differ in their port, which is enough to make them two
    // origins.
    LoopbackServer home;
    LoopbackServer other;
    home.Reply("/final", {200, "home"});
    other.Reply("/final", {200, "other"});
    // Sends the client back home, for the row that leaves the first origin and returns to it.
    other.Reply("/bounce", RedirectTo(home.Url("/final")));
    struct Case {
        const char* name;
        std::string to;
        int status;
        bool post;
        bool ok;
        LoopbackServer* arrivesAt;  // none: nothing may arrive anywhere after the first hop
        const char* method;
        bool headerAndForm;  // the token header arrives, and the password field with a POST
    };
    // 307 and 308 keep the method and the form, so towards another origin they are refused, as
    // following them would hand over the password. 301 and 303 turn the POST into a GET, which has
    // no form and may go on without the token. Coming home after a foreign hop does not bring the
    // token back.
    const Case cases[] = {
        {"same origin 307 POST", home.Url("/final"), 307, true, true, &home, "POST", true},
        {"same origin 308 POST", home.Url("/final"), 308, true, true, &home, "POST", true},
        {"same origin 302 GET", home.Url("/final"), 302, false, true, &home, "GET", true},
        {"other port 302 GET", other.Url("/final"), 302, false, true, &other, "GET", false},
        {"other port 301 POST becomes a GET", other.Url("/final"), 301, true, true, &other, "GET", false},
        {"other port 303 POST becomes a GET", other.Url("/final"), 303, true, true, &other, "GET", false},
        {"other port 307 POST", other.Url("/final"), 307, true, false, nullptr, "", false},
        {"other port 308 POST", other.Url("/final"), 308, true, false, nullptr, "", false},
        {"home again after another origin", other.Url("/bounce"), 302, false, true, &home, "GET", false},
    };
    for (const auto& c : cases) {
        // The same path is scripted anew for each row, with that row's target and status.
        home.Reply("/start", RedirectTo(c.to, c.status));
        // Both servers live through all rows, so arrivals are counted as a difference from these
        // values.
        const size_t homeBefore = home.RequestCount("/final"), otherBefore = other.RequestCount("/final");
        auto transfer = HttpTransfer::Start(home.Url("/start"), c.post, {Text("password", "secret-pw")},
                                            {{"X-Token", "session-token"}});
        ASSERT_TRUE(transfer && StepUntilDone(engine, *transfer)) << c.name;
        EXPECT_EQ(transfer->outcome().ok, c.ok) << c.name << ": " << transfer->outcome().error;
        EXPECT_EQ(home.RequestCount("/final") - homeBefore, c.arrivesAt == &home ? 1u : 0u) << c.name;
        EXPECT_EQ(other.RequestCount("/final") - otherBefore, c.arrivesAt == &other ? 1u : 0u) << c.name;
        if (!c.arrivesAt) {
            EXPECT_NE(transfer->outcome().error.find("another origin"), std::string::npos)
                << c.name << ": " << transfer->outcome().error;
            // A refused redirect has no final request to look at.
            continue;
        }
        // The last request recorded there is the final hop, as each row finishes before the next
        // begins.
        const auto r = c.arrivesAt->Requests().back();
        EXPECT_EQ(r.path, "/final") << c.name;
        EXPECT_EQ(r.method, c.method) << c.name;
        EXPECT_EQ(r.Header("X-Token").has_value(), c.headerAndForm) << c.name;
        // Even within the origin the form goes along only while the request is still a POST.
        const bool formExpected = c.headerAndForm && std::string(c.method) == "POST";
        EXPECT_EQ(r.body.find("secret-pw") != std::string::npos, formExpected) << c.name;
        EXPECT_EQ(transfer->outcome().body, c.arrivesAt == &home ? "home" : "other") << c.name;
    }
    // Every hop's own headers went to the first origin.
    for (const auto& r : home.Requests()) {
        if (r.path == "/start") {
            EXPECT_EQ(r.Header("X-Token"), "session-token");
        }
    }
}

TEST(HttpTransferTest, RedirectStepsRefuseDowngradesForeignFormsAndLongChains) {
    struct Case {
        const char* name;
        std::string from, to;
        long status;
        bool post, leftOrigin;
        int hops;
        bool follow, sameOrigin, nextPost;
    };
    const Case cases[] = {
        {"https to http", "https://a.test/x", "http://a.test/y", 302, false, false, 0, false, false, false},
        {"https to http of another host", "https://a.test/x", "http://b.test/", 301, false, false, 0, false,
         false, false},
        {"https to https elsewhere", "https://a.test/x", "https://b.test/y", 302, false, false, 0, true,
         false, false},
        {"http to https is another origin", "http://a.test/x", "https://a.test/x", 302, false, false, 0, true,
         false, false},
        {"default port and letter case", "http://a.test/x", "HTTP://A.TEST:80/y", 307, true, false, 0, true,
         true, true},
        {"another port", "http://a.test:8080/x", "http://a.test:8081/x", 302, false, false, 0, true, false,
         false},
        {"once left, never home", "http://a.test/x", "http://a.test/y", 302, false, true, 1, true, false,
         false},
        {"form to another host", "http://a.test/x", "http://b.test/x", 308, true, false, 0, false, false,
         false},
        {"303 asks for a GET", "http://a.test/x", "http://a.test/y", 303, true, false, 0, true, true, false},
        {"file address", "http://a.test/x", "file:///etc/passwd", 302, false, false, 0, false, false, false},
        {"the tenth redirect is the last", "http://a.test/x", "http://a.test/y", 302, false, false, 9, true,
         true, false},
        {"an eleventh is refused", "http://a.test/x", "http://a.test/y", 302, false, false, 10, false, false,
         false},
    };
    for (const auto& c : cases) {
        // Both leading addresses are the same here; that an earlier hop went elsewhere is told by
        // leftOrigin, which keeps sameOrigin false even when the addresses match.
        const RedirectStep step = NextRedirect(c.from, c.from, c.to, c.status, c.post, c.leftOrigin, c.hops);
        EXPECT_EQ(step.follow, c.follow) << c.name << ": " << step.error;
        // An error text is present exactly when the step is refused.
        EXPECT_EQ(step.error.empty(), c.follow) << c.name;
        // The remaining members describe the next request, so they are compared only when there is
        // one.
        if (!step.follow) continue;
        EXPECT_EQ(step.sameOrigin, c.sameOrigin) << c.name;
        EXPECT_EQ(step.post, c.nextPost) << c.name;
    }
    // Downloads follow redirects inside libcurl: an https address may be redirected to https only.
    EXPECT_STREQ(RedirectProtocols("https://a.test/x"), "https");
    // The scheme is recognised in capitals too; otherwise such an address would be allowed to fall
    // back to http.
    EXPECT_STREQ(RedirectProtocols("HTTPS://a.test/x"), "https");
    EXPECT_STREQ(RedirectProtocols("http://a.test/x"), "http,https");
}

TEST(HttpTransferTest, AHeaderWithALineBreakIsNeverSent) {
    TestEngine engine;
    LoopbackServer server;
    server.Reply("/api", {200, "ok"});
    struct Case {
        std::string name, value;
        std::string logged;  // the name as the log and the error show it
    };
    // Carriage return, line feed and zero byte are refused each on its own in a value, and so are
    // a line break, a colon or nothing at all in a name. The zero row gives its length explicitly,
    // because a string built from the plain literal would end after "t".
    const Case cases[] = {
        {"X-Token", "t\r\nX-Injected: 1", "X-Token"},
        {"X-Token", "t\nX-Injected: 1", "X-Token"},
        {"X-Token", "t\rX-Injected: 1", "X-Token"},
        {"X-Token", std::string("t\0X-Injected: 1", 16), "X-Token"},
        {"X-Injected: 1\r\nX-Token", "t", "X-Injected: 1\\r\\nX-Token"},
        {"X-Bad:Name", "t", "X-Bad:Name"},
        {"", "t", ""},
    };
    for (const auto& c : cases) {
        LogCapture log;
        // A valid header goes along with the bad one: the request fails as a whole and is not sent
        // without the offending header.
        auto transfer = HttpTransfer::Start(server.Url("/api"), true, {Text("a", "1")},
                                            {{"X-Fine", "1"}, {c.name, c.value}});
        // A refused header still gives a transfer object, so callers find the error in the outcome
        // as with other failures.
        ASSERT_TRUE(transfer) << c.logged;
        // The first Poll already reports the end, since nothing was sent that could be waited for.
        EXPECT_TRUE(transfer->Poll()) << c.logged << ": fails at once";
        EXPECT_FALSE(transfer->outcome().ok) << c.logged;
        EXPECT_NE(transfer->outcome().error.find("\"" + c.logged + "\""), std::string::npos)
            << transfer->outcome().error;
        // Exactly one error line per refused request, with the name quoted and its line breaks
        // written as \r\n.
        EXPECT_EQ(log.Count(engine::LogLevel::Error, "\"" + c.logged + "\""), 1) << c.logged;
        // A raw line break from a header name would let it forge a log line of its own.
        for (const auto& line : log.Lines())
            EXPECT_EQ(line.message.find_first_of("\r\n"), std::string::npos) << line.message;
        // In these rows "X-Injected" occurs in the value alone, so finding it in the log would
        // mean that the value was written there.
        if (c.name == "X-Token") {
            EXPECT_FALSE(log.Contains("X-Injected")) << "the value stays out of the log";
        }
    }
    EXPECT_EQ(HttpTransfer::ActiveCount(), 0u);
    ASSERT_TRUE(server.WaitForRequests(0));
    EXPECT_EQ(server.RequestCount(), 0u);

    // A colon is refused in a name but is ordinary text in a value.
    auto fine =
        HttpTransfer::Start(server.Url("/api"), true, {Text("a", "1")}, {{"X-Token", "t: with colon"}});
    ASSERT_TRUE(fine && StepUntilDone(engine, *fine));
    EXPECT_TRUE(fine->outcome().ok) << fine->outcome().error;
    EXPECT_EQ(server.Requests().at(0).Header("X-Token"), "t: with colon");
}

// The limit counts the body as decoded: the loopback server gzips text replies for a client that accepts it,
// so the megabyte of text below travels as about a kilobyte.
TEST(HttpTransferTest, RepliesPastTheLimitFailCountedAfterDecoding) {
    // Set before the transfers start, so that the limit of 65536 bytes applies to them.
    const ScopedConfig config("\"HTTP_REPLY_LIMIT_BYTES\": 65536");
    TestEngine engine;
    LoopbackServer server;
    // 1 << 20 is 1048576 bytes, sixteen times the limit once decoded, though far below it as sent.
    // Judged by its compressed size this reply would pass.
    server.Reply("/huge-text", {200, std::string(1 << 20, 'x')});
    // Exactly at the limit, which still has to pass: the limit is the largest size allowed.
    server.Reply("/at-limit", {200, std::string(65536, 'y')});
    // Not a text type, so this one covers a reply that is over the limit without any decoding.
    server.Reply("/huge-binary", {200, std::string(100000, '\1'), "application/octet-stream"});
    struct Case {
        const char* path;
        bool ok;
    };
    for (const Case c : {Case{"/huge-text", false}, Case{"/at-limit", true}, Case{"/huge-binary", false}}) {
        auto transfer = HttpTransfer::Start(server.Url(c.path), false, {}, {});
        ASSERT_TRUE(transfer && StepUntilDone(engine, *transfer)) << c.path;
        EXPECT_EQ(transfer->outcome().ok, c.ok) << c.path << ": " << transfer->outcome().error;
        if (c.ok) {
            EXPECT_EQ(transfer->outcome().body.size(), 65536u) << c.path;
        } else {
            EXPECT_NE(transfer->outcome().error.find("larger than 65536 bytes"), std::string::npos)
                << c.path << ": " << transfer->outcome().error;
            // What was kept of a refused body does not exceed the limit either, so memory use
            // stays bounded.
            EXPECT_LE(transfer->outcome().body.size(), 65536u) << c.path;
        }
    }
    // Confirms that the client offered gzip; without that, the first row would have travelled
    // uncompressed and shown nothing about decoding.
    EXPECT_NE(server.Requests().at(0).Header("Accept-Encoding").value_or("").find("gzip"), std::string::npos);
}

TEST(HttpTransferTest, BodyLimitsComeFromTheConfigurationWithSaneDefaults) {
    struct Case {
        const char* common;
        int64_t request, download;
    };
    // 32 << 20 is 33554432 bytes and 256 << 20 is 268435456. A number written as a string is
    // accepted. Zero, negative values and text that is not entirely a number fall back to the
    // default, so "12k" does not become 12.
    const Case cases[] = {
        {"", 32 << 20, int64_t{256} << 20},
        {"\"HTTP_REPLY_LIMIT_BYTES\": 1000, \"DOWNLOAD_LIMIT_BYTES\": \"2000\"", 1000, 2000},
        {"\"HTTP_REPLY_LIMIT_BYTES\": 0, \"DOWNLOAD_LIMIT_BYTES\": -5", 32 << 20, int64_t{256} << 20},
        {"\"HTTP_REPLY_LIMIT_BYTES\": \"lots\", \"DOWNLOAD_LIMIT_BYTES\": \"12k\"", 32 << 20,
         int64_t{256} << 20},
    };
    for (const auto& c : cases) {
        const ScopedConfig config(c.common);
        EXPECT_EQ(BodyLimit(Purpose::Request), c.request) << c.common;
        EXPECT_EQ(BodyLimit(Purpose::Download), c.download) << c.common;
    }
    {
        // The packaged configuration names the defaults, as numbers.
        const vesko::test::ScopedFixtureTexts packaged(std::filesystem::path(VESKO_SOURCE_DIR) / "resources");
        // Reads the configuration again, now from the packaged resources.
        Config::Init();
        EXPECT_EQ(BodyLimit(Purpose::Request), kDefaultRequestLimitBytes);
        EXPECT_EQ(BodyLimit(Purpose::Download), kDefaultDownloadLimitBytes);
        // Compared as text as well: a setting that is absent would give the same limit through the
        // fallback, so this shows that the file really names it.
        EXPECT_EQ(Config::GetString("DOWNLOAD_LIMIT_BYTES"), std::to_string(kDefaultDownloadLimitBytes));
    }
    // The packaged texts are out of scope here; loading once more keeps their values from staying
    // behind for later tests.
    Config::Init();
}

// A proxy that does not answer: whatever goes through it fails. 0.0.0.0 reaches the loopback server without
// being one of the loopback names, so only the environment's list can keep it direct.
TEST(HttpTransferTest, TheEnvironmentsNoProxyAddsToTheLoopbackList) {
    TestEngine engine;
    LoopbackServer server;
    server.Reply("/x", {200, "direct"});
    int deadPort;
    {
        // As the block ends the server goes away, and its port serves as the address of a proxy
        // that refuses connections.
        LoopbackServer gone;
        deadPort = gone.port();
    }
    const std::string viaAny = "http://0.0.0.0:" + std::to_string(server.port()) + "/x";
    struct Case {
        std::optional<std::string> lower, upper;
        std::string url;
        bool direct;
    };
    // Either spelling of the variable works, spaces around an entry are ignored, and "*" keeps
    // every address direct. The server's own loopback address stays direct with a list that does
    // not name it and with no list at all: the environment adds to the built-in names and does not
    // replace them.
    const Case cases[] = {
        {std::nullopt, std::nullopt, viaAny, false},
        {"0.0.0.0", std::nullopt, viaAny, true},
        {std::nullopt, " example.org, 0.0.0.0 ", viaAny, true},
        {"*", std::nullopt, viaAny, true},
        {"example.org", std::nullopt, viaAny, false},
        {"example.org", std::nullopt, server.Url("/x"), true},
        {std::nullopt, std::nullopt, server.Url("/x"), true},
    };
    for (const auto& c : cases) {
        // One object per row, so the variables of one row do not reach the next.
        ScopedEnv env;
        // The remaining proxy variables are removed, because a proxy set on the machine that runs
        // the test would change the result.
        env.Set("http_proxy", "http://127.0.0.1:" + std::to_string(deadPort))
            .Set("HTTP_PROXY", std::nullopt)
            .Set("all_proxy", std::nullopt)
            .Set("ALL_PROXY", std::nullopt)
            .Set("no_proxy", c.lower)
            .Set("NO_PROXY", c.upper);
        const std::string label =
            c.url + " no_proxy=" + c.lower.value_or("-") + " NO_PROXY=" + c.upper.value_or("-");
        auto transfer = HttpTransfer::Start(c.url, false, {}, {});
        ASSERT_TRUE(transfer && StepUntilDone(engine, *transfer)) << label;
        // Success is the sign of a direct connection, since the proxy address leads nowhere.
        EXPECT_EQ(transfer->outcome().ok, c.direct) << label << ": " << transfer->outcome().error;
        if (c.direct) {
            EXPECT_EQ(transfer->outcome().body, "direct") << label;
        }
    }
}

// Callers ask in one frame and take the reply in a later one, even when the loopback server answers within
// the asking frame's own turn of the transfers (a kept-alive connection, a reply at once).
TEST(HttpTransferTest, AReplyIsNeverTakenInTheFrameThatSentTheRequest) {
    TestEngine engine;
    LoopbackServer server;
    server.Reply("/fast", ScriptedReply{200, "ok"});
    int takenInTheSameFrame = 0;
    // Whether a reply is there early depends on timing, so one round proves little; later rounds
    // can also reuse the connection, which makes an early reply more likely.
    for (int i = 0; i < 60; ++i) {
        // Begins a new frame for the round, so the start and both polls below fall into the same
        // one.
        engine.StepFrame();
        auto transfer = HttpTransfer::Start(server.Url("/fast"), false, {}, {});
        ASSERT_TRUE(transfer);
        // The frame's turn, then the reply time of a fast server, then asked again in the same frame.
        if (transfer->Poll()) ++takenInTheSameFrame;
        // Long enough for a quick reply to reach the socket before the second Poll, which must
        // still report that the transfer is not finished.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (transfer->Poll()) ++takenInTheSameFrame;
        // The frames stepped in here are what allow the reply to be taken.
        ASSERT_TRUE(StepUntilDone(engine, *transfer));
        EXPECT_EQ(transfer->outcome().body, "ok");
    }
    EXPECT_EQ(takenInTheSameFrame, 0);
}
