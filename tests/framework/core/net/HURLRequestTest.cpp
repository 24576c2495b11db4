/*
 * Drives HURLRequest from its argument list to the text its caller receives. A test scripts a
 * reply on a local server, starts RequestAsync as a task, steps engine frames until the task has
 * ended, and compares both the result text and the request that the server recorded. Time-outs
 * count the engine's frame time, so those tests first wait until the request has reached the
 * server and then move virtual time by exact amounts. TrickleServer is a raw socket server with
 * its own thread, for the case where a body has to arrive piece by piece; it shares its state with
 * the test thread under one mutex and condition variable.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "framework/core/data/HString.h"
#include "framework/core/net/HURLRequest.h"
#include "framework/core/net/HttpTransfer.h"
#include "platform/engine/Log.h"
#include "tests/support/NetworkWorld.h"
#include "tests/support/PacedFrame.h"

using namespace vesko;
using vesko::engine::LogCapture;
using vesko::test::NetworkWorld;
using vesko::test::ScriptedReply;
using vesko::test::StartTask;

namespace {

// A 200 reply that the server keeps back until the test calls Release, so the request is known to
// have arrived while nothing answers it.
ScriptedReply Held(std::string a_body) {
    ScriptedReply reply{200, std::move(a_body)};
    reply.hold = true;
    return reply;
}

}  // namespace

TEST(HURLRequestTest, EncryptsTextFieldsAndNeverFileParts) {
    NetworkWorld world;
    // The server gets the same key as the request, so that Decrypted can turn the recorded fields
    // back into the text that was added.
    world.server.SetFieldKey("field-key");
    world.server.Reply("/api", {200, "<response>{}</response>"});

    HURLRequest request(world.server.Url("/api"), "field-key");
    request.AddArgument("f", "login");
    request.AddArgument("password", "p@ss 한글");
    request.AddArgument("count", 42);
    // The eight signature bytes and one more, a zero: the content has to be carried by length, as
    // a zero-terminated string would lose its end.
    const std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0};
    request.AddFile("photo", "a.png", png);

    const std::string args = request.ToArgumentsString();
    // rfind with position 0 tries the very start alone, so this is a "begins with" check.
    EXPECT_EQ(args.rfind(world.server.Url("/api") + "?f=", 0), 0u) << args;
    EXPECT_EQ(args.find("login"), std::string::npos) << args;
    EXPECT_EQ(args.find("p@ss"), std::string::npos) << args;
    // The expected text is encrypted afresh here, which can match only because the same text and
    // key give the same output.
    EXPECT_NE(args.find("f=" + HString::EncryptAES256("login", "field-key")), std::string::npos) << args;
    EXPECT_NE(args.find("&photo=a.png"), std::string::npos) << args;

    auto result = StartTask(request.RequestAsync());
    ASSERT_TRUE(world.StepUntilDone(result));
    EXPECT_EQ(result->value, "<response>{}</response>");

    const auto r = world.server.Requests().at(0);
    EXPECT_TRUE(r.IsMultipart());
    EXPECT_EQ(r.Field("f"), HString::EncryptAES256("login", "field-key"));
    EXPECT_EQ(r.Decrypted("f"), "login");
    EXPECT_EQ(r.Decrypted("password"), "p@ss 한글");
    // The integer was turned into text before encryption, so it comes back as the two characters
    // "42".
    EXPECT_EQ(r.Decrypted("count"), "42");
    ASSERT_EQ(r.files.size(), 1u);
    // File bytes arrive exactly as added, although this request has a key and its text fields are
    // encrypted.
    EXPECT_EQ(r.files[0].content, std::string(png.begin(), png.end()));
    EXPECT_EQ(r.files[0].contentType, "image/png");
}

TEST(HURLRequestTest, FormKindAndFileTypesFollowTheParts) {
    struct Case {
        const char* name;
        std::vector<std::vector<uint8_t>> files;
        bool multipart;
        std::vector<std::string> types;
    };
    // Signature plus two bytes of content, which is enough to be typed as image/png.
    const std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 7, 7};
    // Exactly the eight signature bytes with nothing behind them; the table expects this to be
    // sent as a plain octet stream, like the JPEG and the empty file.
    const std::vector<uint8_t> signatureOnly(png.begin(), png.begin() + 8);
    const std::vector<uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 1, 2, 3, 4, 5};
    const Case cases[] = {
        {"text only", {}, false, {}},
        {"one PNG", {png}, true, {"image/png"}},
        {"signature alone, JPEG, empty",
         {signatureOnly, jpeg, {}},
         true,
         {"application/octet-stream", "application/octet-stream", "application/octet-stream"}},
    };
    for (const auto& c : cases) {
        NetworkWorld world;
        world.server.Reply("/form", {200, "ok"});
        HURLRequest request(world.server.Url("/form"));
        // The space and the ampersand have meaning in a URL-encoded form, so the value survives
        // only if it is escaped. Without a key it arrives as readable text.
        request.AddArgument("a", "1 & 2");
        for (size_t i = 0; i < c.files.size(); ++i)
            request.AddFile("file" + std::to_string(i), "f.bin", c.files[i]);
        auto result = StartTask(request.RequestAsync());
        ASSERT_TRUE(world.StepUntilDone(result)) << c.name;
        const auto r = world.server.Requests().at(0);
        EXPECT_EQ(r.IsMultipart(), c.multipart) << c.name;
        // The two kinds exclude each other: one file part, even an empty one, is enough to leave
        // the URL-encoded form.
        EXPECT_EQ(r.IsUrlEncoded(), !c.multipart) << c.name;
        EXPECT_EQ(r.Field("a"), "1 & 2") << c.name;
        ASSERT_EQ(r.files.size(), c.types.size()) << c.name;
        for (size_t i = 0; i < c.types.size(); ++i) {
            const auto& file = r.files[i];
            // Parts are matched by name and not by position: "file2" gives substr(4) = "2", the
            // index of the expected type.
            EXPECT_EQ(file.contentType, c.types[std::stoi(file.name.substr(4))])
                << c.name << ' ' << file.name;
        }
    }
}

TEST(HURLRequestTest, GetSendsHeadersAndNoForm) {
    NetworkWorld world;
    world.server.Reply("/q", {200, "got"});
    HURLRequest request(world.server.Url("/q?x=1"));
    // Arguments belong to the form, which a GET does not have; the checks below find an empty
    // body, while the query written into the address itself is kept.
    request.AddArgument("ignored", "y");
    request.m_headers.SetChild("Authorization", "Bearer t");
    request.m_headers.SetChild("X-Order", "2");
    // The false argument selects GET; the other tests rely on the default or pass true for a POST.
    auto result = StartTask(request.RequestAsync(false));
    ASSERT_TRUE(world.StepUntilDone(result));
    EXPECT_EQ(result->value, "got");
    const auto r = world.server.Requests().at(0);
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.body, "");
    EXPECT_EQ(r.Query("x"), "1");
    EXPECT_EQ(r.Header("Authorization"), "Bearer t");
    EXPECT_EQ(r.Header("X-Order"), "2");
}

TEST(HURLRequestTest, ErrorsBecomeErrorTexts) {
    NetworkWorld world;
    world.server.Reply("/500", {500, "internal detail"});
    // The transfer itself succeeds with status 200, but the character set cannot be converted, so
    // there is no text to hand on.
    ScriptedReply unreadable{200, "x"};
    unreadable.contentType = "text/plain; charset=no-such-set";
    world.server.Reply("/unreadable", unreadable);
    struct Case {
        std::string path;
        float timer;
        std::string result;
    };
    const Case cases[] = {
        {"/500", 10, "Error : The requested URL returned error: 500"},
        {"/missing", 10, "Error : The requested URL returned error: 404"},
        {"/unreadable", 0, ""},  // no result and no timer: "" once the task has ended
    };
    for (const auto& c : cases) {
        LogCapture log;
        // The query stands in for a session token: the log has to name the address up to the
        // question mark and nothing after it.
        HURLRequest request(world.server.Url(c.path) + "?session=SECRET");
        auto result = StartTask(request.RequestAsync(true, c.timer));
        ASSERT_TRUE(world.StepUntilDone(result)) << c.path;
        EXPECT_EQ(result->value, c.result) << c.path;
        EXPECT_TRUE(log.Contains(world.server.Url(c.path))) << c.path;
        EXPECT_FALSE(log.Contains("SECRET")) << c.path;
    }
}

// The reply is held by the server; only virtual time moves the timer.
TEST(HURLRequestTest, TimeOutAfterTenSecondsOfFrameTimeAndTheLateReplyIsIgnored) {
    NetworkWorld world(50);
    world.server.Reply("/slow", Held("too late"));
    HURLRequest request(world.server.Url("/slow"));
    request.AddArgument("a", "1");
    const double start = world.engine.te().engine().time();
    auto result = StartTask(request.RequestAsync());
    // The request must be with the server before virtual time moves, otherwise the steps below
    // would run ahead of the real connection.
    ASSERT_TRUE(world.StepUntil([&] { return world.server.HeldCount() == 1; }));

    // Frame time already spent on waiting is subtracted: if 0.3 s have gone, 9.6 s are stepped and
    // the clock stands at 9.9 s after the start, just short of the limit.
    vesko::test::StepSecondsWhileHeld(world.engine.te(), 9.9 - (world.engine.te().engine().time() - start));
    EXPECT_FALSE(result->done);
    // From 9.9 s to 10.1 s, across the limit of 10 s.
    vesko::test::StepSecondsWhileHeld(world.engine.te(), 0.2);
    ASSERT_TRUE(result->done);
    EXPECT_EQ(result->value, "Error : Request timeout.");
    EXPECT_GE(result->time - start, 10.0);
    EXPECT_LE(result->time - start, 10.0 + 0.05);
    EXPECT_EQ(http::HttpTransfer::ActiveCount(), 0u) << "the transfer is aborted";

    // The server now answers a caller that has given up; the extra frames give a late reply the
    // chance to replace the result, which must stay as it is.
    world.server.Release();
    world.engine.te().StepFrames(20);
    EXPECT_EQ(result->value, "Error : Request timeout.");
}

TEST(HURLRequestTest, WithoutTimerTheCallWaitsForTheReply) {
    NetworkWorld world(50);
    world.server.Reply("/slow", Held("worth the wait"));
    HURLRequest request(world.server.Url("/slow"));
    // A timer of 0 switches the time-out off, so only the reply can end the call.
    auto result = StartTask(request.RequestAsync(true, 0, 0));
    ASSERT_TRUE(world.StepUntil([&] { return world.server.HeldCount() == 1; }));
    // Sixty times the usual 10 s limit, with the reply still held.
    vesko::test::StepSecondsWhileHeld(world.engine.te(), 600);
    EXPECT_FALSE(result->done);
    world.server.Release();
    ASSERT_TRUE(world.StepUntilDone(result));
    EXPECT_EQ(result->value, "worth the wait");
}

TEST(HURLRequestTest, OfflineAndEmptyAddressesNeverReachTheNetwork) {
    struct Case {
        const char* name;
        bool offlineMode;
        engine::NetworkReachability reachability;
        bool emptyUrl;
        float timer;
        std::string result;
        double seconds;  // when it completes
    };
    using R = engine::NetworkReachability;
    // Offline mode and a missing network end the call at once with an empty text, even with a
    // timer of 10. An empty address ends at once without a timer, but with one it runs the timer
    // out and reports the time-out.
    const Case cases[] = {
        {"offline mode", true, R::ViaLocalAreaNetwork, false, 10, "", 0},
        {"no network", false, R::NotReachable, false, 10, "", 0},
        {"carrier network counts", false, R::ViaCarrierDataNetwork, true, 0, "", 0},
        {"empty address, no timer", false, R::ViaLocalAreaNetwork, true, 0, "", 0},
        {"empty address, timer", false, R::ViaLocalAreaNetwork, true, 3, "Error : Request timeout.", 3},
    };
    for (const auto& c : cases) {
        NetworkWorld world(50);
        world.fake().offline.OFFLINE_MODE = c.offlineMode;
        engine::Platform::SetInternetReachabilityOverride(c.reachability);
        HURLRequest request(c.emptyUrl ? "" : world.server.Url("/any"));
        const double start = world.engine.te().engine().time();
        auto result = StartTask(request.RequestAsync(true, c.timer));
        // Zero seconds means that a single frame has to be enough.
        if (c.seconds == 0) {
            world.engine.te().StepFrame();
            ASSERT_TRUE(result->done) << c.name;
        } else {
            // A little more than the timer, 3.05 s for a timer of 3, so that the frame in which it
            // runs out is included.
            world.engine.te().StepSeconds(c.seconds + 0.05);
            ASSERT_TRUE(result->done) << c.name;
            EXPECT_GE(result->time - start, c.seconds) << c.name;
        }
        EXPECT_EQ(result->value, c.result) << c.name;
        EXPECT_EQ(world.server.RequestCount(), 0u) << c.name;
    }
}

TEST(HURLRequestTest, StoppingTheAwaiterAbortsTheTransfer) {
    NetworkWorld world(50);
    world.server.Reply("/slow", Held("unused"));
    // Held by pointer so that the test can destroy the request while the engine keeps running.
    auto request = std::make_unique<HURLRequest>(world.server.Url("/slow"));
    bool finished = false;
    // The coroutine takes its references as parameters, which are kept in its frame. Captures
    // would live in the lambda object, a temporary that is gone after this statement while the
    // coroutine still runs.
    const auto handle = engine::Spawn([](HURLRequest& r, bool& done) -> engine::Task<void> {
        auto task = r.RequestAsync();
        co_await std::move(task);
        done = true;
    }(*request, finished));
    ASSERT_TRUE(world.StepUntil([&] { return world.server.HeldCount() == 1; }));
    EXPECT_EQ(http::HttpTransfer::ActiveCount(), 1u);
    // The awaiting coroutine refers to the request, so it is stopped before the request is
    // destroyed.
    world.engine.te().engine().Tasks().Stop(handle);
    request.reset();
    // Beyond the default time-out of 10 s: a task that had survived the stop would end here and
    // set finished.
    vesko::test::StepSecondsWhileHeld(world.engine.te(), 11);
    EXPECT_FALSE(finished);
    EXPECT_EQ(http::HttpTransfer::ActiveCount(), 0u);
    world.server.Release();
}

TEST(HURLRequestTest, AHeaderWithALineBreakFailsTheRequestUnsent) {
    NetworkWorld world;
    world.server.Reply("/api", {200, "ok"});
    HURLRequest request(world.server.Url("/api"));
    request.AddArgument("f", "ping");
    request.m_headers.SetChild("X-Token", "t\r\nX-Injected: 1");
    // Without a timer the error text checked below cannot come from a time-out.
    auto result = StartTask(request.RequestAsync(true, 0));
    ASSERT_TRUE(world.StepUntilDone(result));
    EXPECT_EQ(result->value.rfind("Error : ", 0), 0u) << result->value;
    EXPECT_NE(result->value.find("\"X-Token\""), std::string::npos) << result->value;
    EXPECT_EQ(world.server.RequestCount(), 0u);
}

namespace {

// A server that answers one request with a body of a_nChunks chunks, each sent only when the test asks for
// it: a large reply on a slow link.
class TrickleServer {
public:
    explicit TrickleServer(int a_nChunks, size_t a_nChunkBytes)
        : m_nChunks(a_nChunks), m_nChunkBytes(a_nChunkBytes) {
        // The port in the address stays 0, which lets the system pick a free one; getsockname then
        // reads back which it was. The thread starts last, when the socket already listens.
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length);
        m_nPort = ntohs(address.sin_port);
        ::listen(m_listen, 1);
        m_thread = std::thread([this] { Serve(); });
    }
    ~TrickleServer() {
        {
            // The flag is set under the lock so that a wait in Serve cannot miss it. The listening
            // socket is closed after the join, since Serve polls it until then.
            std::lock_guard lock(m_lock);
            m_bStop = true;
        }
        m_changed.notify_all();
        m_thread.join();
        ::close(m_listen);
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_nPort) + "/big"; }
    std::string Body() const {
        std::string body;
        // Each chunk is one repeated letter, chunk 0 all 'a' and chunk 19 all 't', so a lost or
        // misplaced chunk changes the text.
        for (int i = 0; i < m_nChunks; ++i)
            body += std::string(m_nChunkBytes, static_cast<char>('a' + i % 26));
        return body;
    }
    // Lets the next chunk go and waits (real time) until it has been written.
    bool SendChunk() {
        std::unique_lock lock(m_lock);
        // The first call raises the allowance to 1 and waits for m_nSent to reach 1. Waiting gives
        // up the lock, which Serve needs to report the chunk. A false result means the real-time
        // deadline passed.
        const int target = ++m_nAllowed;
        m_changed.notify_all();
        return m_changed.wait_for(lock, vesko::test::kRealTimeDeadline,
                                  [&] { return m_nSent >= target || m_bStop; });
    }
    // True once the request has been read and the reply's head sent, so from then on the client
    // waits for body bytes alone.
    bool Requested() {
        std::lock_guard lock(m_lock);
        return m_bRequest;
    }
    // Whether the client has read every byte written so far: none is left unacknowledged on this side, so
    // all reached the client's socket, and none is left unread there. The transfer reads on the main
    // thread, in a frame; a client socket that is gone has read all it will.
    bool ClientHasRead() {
        int clientPort = 0;
        {
            std::lock_guard lock(m_lock);
            // Port 0 means that no client has been accepted yet.
            if (m_nClientPort == 0) return false;
            int unacknowledged = 0;
            // Once this side has closed, after the last chunk, only the client's socket tells.
            if (m_client >= 0 && (::ioctl(m_client, SIOCOUTQ, &unacknowledged) != 0 || unacknowledged != 0))
                return false;
            // Copied so that the search below runs without the lock and does not hold up the
            // serving thread.
            clientPort = m_nClientPort;
        }
        std::error_code ec;
        // The client lives in this same process, so its socket is among the process's own
        // descriptors. It is the one whose local port equals the peer port that Serve noted; the
        // server's end has the listening port instead.
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
            const std::string name = entry.path().filename().string();
            int fd = -1;
            // Entries are named after descriptor numbers; a name that is not a number is skipped.
            if (std::from_chars(name.data(), name.data() + name.size(), fd).ec != std::errc{}) continue;
            struct stat info {};
            sockaddr_in local{};
            socklen_t length = sizeof local;
            if (::fstat(fd, &info) != 0 || !S_ISSOCK(info.st_mode) ||
                ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0 ||
                local.sin_family != AF_INET || ntohs(local.sin_port) != clientPort)
                continue;
            int unread = 0;
            return ::ioctl(fd, FIONREAD, &unread) == 0 && unread == 0;
        }
        return true;
    }

private:
    void Serve() {
        int client = -1;
        while (client < 0) {
            {
                std::lock_guard lock(m_lock);
                if (m_bStop) return;
            }
            pollfd waiting{m_listen, POLLIN, 0};
            // Waits at most 20 ms at a time, so that a stop is noticed even if no client ever
            // connects.
            if (::poll(&waiting, 1, 20) > 0) client = ::accept(m_listen, nullptr, nullptr);
        }
        {
            sockaddr_in peer{};
            socklen_t length = sizeof peer;
            ::getpeername(client, reinterpret_cast<sockaddr*>(&peer), &length);
            // Descriptor and port are published together, so ClientHasRead sees either both or
            // neither.
            std::lock_guard lock(m_lock);
            m_client = client;
            m_nClientPort = ntohs(peer.sin_port);
        }
        char buffer[4096];
        std::string request;
        // The blank line ends the request head; that is all a GET sends.
        while (request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            request.append(buffer, static_cast<size_t>(n));
        }
        // The full length is announced up front, 20 * 1000 = 20000 bytes in the test below, so the
        // client knows that more is due while chunks are held back.
        const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                                 std::to_string(m_nChunks * m_nChunkBytes) + "\r\nConnection: close\r\n\r\n";
        ::send(client, head.data(), head.size(), MSG_NOSIGNAL);
        {
            std::lock_guard lock(m_lock);
            m_bRequest = true;
        }
        m_changed.notify_all();
        const std::string body = Body();
        for (int i = 0; i < m_nChunks; ++i) {
            std::unique_lock lock(m_lock);
            // Chunk i may go once more than i chunks are allowed: after one SendChunk, chunk 0
            // goes and chunk 1 waits.
            m_changed.wait(lock, [&] { return m_nAllowed > i || m_bStop; });
            if (m_bStop) break;
            // The send runs without the lock so that the test thread can look at the state
            // meanwhile. MSG_NOSIGNAL turns a closed connection into an error return instead of a
            // signal that would end the process.
            lock.unlock();
            ::send(client, body.data() + i * m_nChunkBytes, m_nChunkBytes, MSG_NOSIGNAL);
            lock.lock();
            m_nSent = i + 1;
            m_changed.notify_all();
        }
        // Closing and resetting m_client happen under one lock, so ClientHasRead cannot query a
        // descriptor that is closed or already reused.
        std::lock_guard lock(m_lock);
        ::close(client);
        m_client = -1;
    }

    int m_nChunks;
    size_t m_nChunkBytes;
    int m_listen = -1;
    int m_nPort = 0;
    std::thread m_thread;
    std::mutex m_lock;
    std::condition_variable m_changed;
    // Chunks the test has allowed so far; m_nSent follows it and does not pass it. Both are
    // guarded by m_lock.
    int m_nAllowed = 0;
    int m_nSent = 0;
    int m_client = -1;
    // Kept after the connection is closed, because ClientHasRead still needs it to find the
    // client's end.
    int m_nClientPort = 0;
    bool m_bRequest = false;
    bool m_bStop = false;
};

}  // namespace

// The time-out measures silence, not the whole reply: a reply that takes 40 s but never pauses for 10 s
// arrives; one that then stops coming times out 10 s after its last byte.
TEST(HURLRequestTest, TheTimeOutRunsOnlyWhileNoBytesArrive) {
    struct Row {
        const char* what;
        int chunksSent;  // of 20
        bool arrives;
    };
    for (const Row row : {Row{"every chunk, 2 s apart", 20, true}, Row{"stalls after 8 chunks", 8, false}}) {
        SCOPED_TRACE(row.what);
        NetworkWorld world(50);
        TrickleServer server(20, 1000);
        HURLRequest request(server.Url());
        auto result = StartTask(request.RequestAsync(false, 10));
        ASSERT_TRUE(world.StepUntil([&] { return server.Requested(); }));
        const double start = world.engine.te().engine().time();
        double lastChunk = start;
        for (int i = 0; i < row.chunksSent && !result->done; ++i) {
            // The pause comes before each chunk, so the first goes at about 2 s and the twentieth
            // at about 40 s, with no gap near 10 s.
            vesko::test::StepSecondsWhileHeld(world.engine.te(), 2);
            ASSERT_TRUE(server.SendChunk());
            // Read in a frame that the machine's load may put off; a little frame time passes, far below the
            // time-out.
            ASSERT_TRUE(world.StepUntil([&] { return server.ClientHasRead(); }));
            // Taken after the client has read the chunk, since reading is what restarts the count
            // of silence.
            lastChunk = world.engine.te().engine().time();
        }
        if (row.arrives) {
            ASSERT_TRUE(world.StepUntilDone(result));
            EXPECT_EQ(result->value, server.Body());
            EXPECT_GT(result->time - start, 38.0) << "longer than one time-out";
        } else {
            // 9.5 s of silence stay below the limit, and the further second makes 10.5 s, which is
            // past it.
            vesko::test::StepSecondsWhileHeld(world.engine.te(), 9.5);
            EXPECT_FALSE(result->done) << "timed out while bytes still came";
            vesko::test::StepSecondsWhileHeld(world.engine.te(), 1);
            ASSERT_TRUE(result->done);
            EXPECT_EQ(result->value, HURLRequest::kTimeoutText);
            // The chunk was read slightly before lastChunk was noted, so the measured silence may
            // come out a little under 10 s.
            EXPECT_GE(result->time - lastChunk, 10.0 - 0.1) << "counted from the last chunk";
        }
    }
}
