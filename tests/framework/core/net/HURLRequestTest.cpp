#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/data/HString.h"
#include "framework/core/net/HURLRequest.h"
#include "framework/core/net/HttpTransfer.h"
#include "platform/engine/Log.h"
#include "tests/support/NetworkWorld.h"

using namespace vesko;
using vesko::engine::LogCapture;
using vesko::test::NetworkWorld;
using vesko::test::ScriptedReply;
using vesko::test::StartTask;

namespace {

ScriptedReply Held(std::string a_body) {
    ScriptedReply reply{200, std::move(a_body)};
    reply.hold = true;
    return reply;
}

}  // namespace

TEST(HURLRequestTest, EncryptsTextFieldsAndNeverFileParts) {
    NetworkWorld world;
    world.server.SetFieldKey("field-key");
    world.server.Reply("/api", {200, "<response>{}</response>"});

    HURLRequest request(world.server.Url("/api"), "field-key");
    request.AddArgument("f", "login");
    request.AddArgument("password", "p@ss 한글");
    request.AddArgument("count", 42);
    const std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0};
    request.AddFile("photo", "a.png", png);

    const std::string args = request.ToArgumentsString();
    EXPECT_EQ(args.rfind(world.server.Url("/api") + "?f=", 0), 0u) << args;
    EXPECT_EQ(args.find("login"), std::string::npos) << args;
    EXPECT_EQ(args.find("p@ss"), std::string::npos) << args;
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
    EXPECT_EQ(r.Decrypted("count"), "42");
    ASSERT_EQ(r.files.size(), 1u);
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
    const std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 7, 7};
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
        request.AddArgument("a", "1 & 2");
        for (size_t i = 0; i < c.files.size(); ++i)
            request.AddFile("file" + std::to_string(i), "f.bin", c.files[i]);
        auto result = StartTask(request.RequestAsync());
        ASSERT_TRUE(world.StepUntilDone(result)) << c.name;
        const auto r = world.server.Requests().at(0);
        EXPECT_EQ(r.IsMultipart(), c.multipart) << c.name;
        EXPECT_EQ(r.IsUrlEncoded(), !c.multipart) << c.name;
        EXPECT_EQ(r.Field("a"), "1 & 2") << c.name;
        ASSERT_EQ(r.files.size(), c.types.size()) << c.name;
        for (size_t i = 0; i < c.types.size(); ++i) {
            const auto& file = r.files[i];
            EXPECT_EQ(file.contentType, c.types[std::stoi(file.name.substr(4))])
                << c.name << ' ' << file.name;
        }
    }
}

TEST(HURLRequestTest, GetSendsHeadersAndNoForm) {
    NetworkWorld world;
    world.server.Reply("/q", {200, "got"});
    HURLRequest request(world.server.Url("/q?x=1"));
    request.AddArgument("ignored", "y");
    request.m_headers.SetChild("Authorization", "Bearer t");
    request.m_headers.SetChild("X-Order", "2");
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
    ASSERT_TRUE(world.StepUntil([&] { return world.server.HeldCount() == 1; }));

    world.engine.te().StepSeconds(9.9 - (world.engine.te().engine().time() - start));
    EXPECT_FALSE(result->done);
    world.engine.te().StepSeconds(0.2);
    ASSERT_TRUE(result->done);
    EXPECT_EQ(result->value, "Error : Request timeout.");
    EXPECT_GE(result->time - start, 10.0);
    EXPECT_LE(result->time - start, 10.0 + 0.05);
    EXPECT_EQ(http::HttpTransfer::ActiveCount(), 0u) << "the transfer is aborted";

    world.server.Release();
    world.engine.te().StepFrames(20);
    EXPECT_EQ(result->value, "Error : Request timeout.");
}

TEST(HURLRequestTest, WithoutTimerTheCallWaitsForTheReply) {
    NetworkWorld world(50);
    world.server.Reply("/slow", Held("worth the wait"));
    HURLRequest request(world.server.Url("/slow"));
    auto result = StartTask(request.RequestAsync(true, 0));
    ASSERT_TRUE(world.StepUntil([&] { return world.server.HeldCount() == 1; }));
    world.engine.te().StepSeconds(60);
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
        if (c.seconds == 0) {
            world.engine.te().StepFrame();
            ASSERT_TRUE(result->done) << c.name;
        } else {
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
    auto request = std::make_unique<HURLRequest>(world.server.Url("/slow"));
    bool finished = false;
    const auto handle = engine::Spawn([](HURLRequest& r, bool& done) -> engine::Task<void> {
        auto task = r.RequestAsync();
        co_await std::move(task);
        done = true;
    }(*request, finished));
    ASSERT_TRUE(world.StepUntil([&] { return world.server.HeldCount() == 1; }));
    EXPECT_EQ(http::HttpTransfer::ActiveCount(), 1u);
    world.engine.te().engine().Tasks().Stop(handle);
    request.reset();
    world.engine.te().StepSeconds(11);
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
    auto result = StartTask(request.RequestAsync(true, 0));
    ASSERT_TRUE(world.StepUntilDone(result));
    EXPECT_EQ(result->value.rfind("Error : ", 0), 0u) << result->value;
    EXPECT_NE(result->value.find("\"X-Token\""), std::string::npos) << result->value;
    EXPECT_EQ(world.server.RequestCount(), 0u);
}
