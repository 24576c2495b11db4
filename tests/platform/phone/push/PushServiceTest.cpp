/*
 * Runs the push service on test engines with their own data folders and checks both what listeners
 * receive and what is left on disk. Answers, tokens and messages are expected on a stepped frame
 * and not inside the call that causes them, so the tests look once before the step and once after
 * it. Several tests simulate a later run by copying a stored file into a second engine's folder.
 * That copy has to come before PushService::Of is first called for that engine, so that the
 * service finds the file whenever it reads it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/phone/native/AndroidSide.h"
#include "platform/phone/push/PushService.h"
#include "tests/support/TestEngine.h"

namespace vesko::test {
namespace {

namespace fs = std::filesystem;
using phone::PushDependencyStatus;
using phone::PushMessage;
using phone::PushService;

// A file that cannot be opened reads as empty text, so a missing file shows up as a failed
// comparison in the caller.
std::string ReadAll(const fs::path& a_file) {
    std::ifstream in(a_file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Makes the parent folder first, since the inbox may not exist yet. The stream is a temporary, so
// the file is flushed and closed before the function returns and the next frame can read it whole.
void Write(const fs::path& a_file, const std::string& a_text) {
    fs::create_directories(a_file.parent_path());
    std::ofstream(a_file, std::ios::binary | std::ios::trunc) << a_text;
}

// A service on a test engine with a listener that records what reaches it.
struct PushWorld {
    PushWorld() : service(PushService::Of(te.engine())) {
        PushService::Listener listener;
        // Both callbacks hold this, so a PushWorld has to stay where it was built and must not be
        // copied or moved.
        listener.onToken = [this](const std::string& a_token) { tokens.push_back(a_token); };
        listener.onMessage = [this](const PushMessage& a_message) { messages.push_back(a_message); };
        service.AddListener(std::move(listener));
    }
    fs::path Inbox() const { return te.dataFolder() / PushService::kInboxFolderName; }

    // Declared before service, because members are initialised in this order and the reference is
    // taken from this engine.
    TestEngine te{50};
    PushService& service;
    std::vector<std::string> tokens;
    std::vector<PushMessage> messages;
};

TEST(PushServiceTest, TheDependencyCheckAnswersOnTheNextFrame) {
    for (PushDependencyStatus status : {PushDependencyStatus::Available, PushDependencyStatus::Missing}) {
        TestEngine te;
        PushService& service = PushService::Of(te.engine());
        service.SetDependencyStatus(status);
        std::vector<PushDependencyStatus> answers;
        service.CheckDependencies([&](PushDependencyStatus a_status) { answers.push_back(a_status); });
        // Still empty here, so the callback is not run from inside CheckDependencies.
        EXPECT_TRUE(answers.empty()) << ToString(status);
        te.StepFrame();
        EXPECT_EQ(answers, std::vector<PushDependencyStatus>{status}) << ToString(status);
    }
}

TEST(PushServiceTest, TheTokenIsMadeOnceAndKeptInTheDataFolder) {
    PushWorld world;
    // Adding the listener reports nothing by itself; the token event comes with the first frame.
    EXPECT_TRUE(world.tokens.empty());
    world.te.StepFrame();
    ASSERT_EQ(world.tokens.size(), 1u) << "a token event at start";
    const std::string token = world.tokens[0];
    EXPECT_EQ(token.size(), PushService::kTokenLength);
    EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos);
    const fs::path file = world.te.dataFolder() / PushService::kTokenFileName;
    EXPECT_EQ(ReadAll(file), token + "\n");

    // The next run on the same folder reads it back.
    TestEngine again;
    fs::copy_file(file, again.dataFolder() / PushService::kTokenFileName);
    EXPECT_EQ(PushService::Of(again.engine()).Token(), token);

    world.service.RefreshToken();
    // The refresh is not reported inside the call either; the second event needs the next frame.
    EXPECT_EQ(world.tokens.size(), 1u);
    world.te.StepFrame();
    ASSERT_EQ(world.tokens.size(), 2u);
    EXPECT_NE(world.tokens[1], token);
    EXPECT_EQ(ReadAll(file), world.tokens[1] + "\n");

    world.service.SetTokenOverride("");
    EXPECT_EQ(world.service.Token(), "");
}

TEST(PushServiceTest, AStoredTokenThatCannotBeReadGivesANewOne) {
    // These fail in different ways: "0123" has valid digits and only its length is against it,
    // while the run of G contains no lowercase hex digit at all.
    const std::string stored[] = {"", "not a token", "0123", std::string(64, 'G')};
    for (const std::string& text : stored) {
        TestEngine te;
        const fs::path file = te.dataFolder() / PushService::kTokenFileName;
        // Written before the service is asked for, so that it meets the bad text and not an empty
        // folder.
        Write(file, text);
        const std::string token = PushService::Of(te.engine()).Token();
        EXPECT_EQ(token.size(), PushService::kTokenLength) << text;
        EXPECT_EQ(ReadAll(file), token + "\n") << text;
    }
}

TEST(PushServiceTest, MessagesAreReadFromTheirJson) {
    std::string why;
    auto message = phone::ParsePushMessage(
        R"({"data":{"url":"https://a.example","n":3,"browser":"N"},"title":"T"})", why);
    ASSERT_TRUE(message);
    // The expected order is not alphabetical, so a sorted container in between would put "browser"
    // first and fail here.
    EXPECT_EQ(message->data, (std::vector<std::pair<std::string, std::string>>{
                                 {"url", "https://a.example"}, {"n", "3"}, {"browser", "N"}}))
        << "in the sender's order, numbers as their text";
    EXPECT_EQ(message->title, std::optional<std::string>("T"));
    EXPECT_FALSE(message->body);
    // The last three are valid JSON and fail only because there is no object under "data".
    for (const char* bad : {"", "not json", "[1]", R"({"title":"T"})", R"({"data":"x"})"}) {
        EXPECT_FALSE(phone::ParsePushMessage(bad, why)) << bad;
        EXPECT_FALSE(why.empty()) << bad;
    }
}

TEST(PushServiceTest, TheInboxIsReadOnceASecondAndItsFilesDeleted) {
    PushWorld world;
    world.te.StepFrame();  // the first read: an empty inbox
    Write(world.Inbox() / "a.json", R"({"data":{"url":"https://a.example"},"title":"T","body":"B"})");
    Write(world.Inbox() / "b.json", "not json");
    Write(world.Inbox() / "c.json", R"({"title":"no data"})");
    // This file and the next hold a well-formed message, so only their names can keep them from
    // being read.
    Write(world.Inbox() / "note.txt", R"({"data":{}})");
    Write(world.Inbox() / "d.json.part", R"({"data":{}})");
    world.te.StepSeconds(0.9);
    EXPECT_TRUE(world.messages.empty()) << "not before a second has passed";
    EXPECT_TRUE(fs::exists(world.Inbox() / "a.json"));
    // Brings the time since the first read to about 1.1 seconds, past the one second between
    // reads. The extra frame below leaves room for the message to reach the listener.
    world.te.StepSeconds(0.2);
    world.te.StepFrame();
    ASSERT_EQ(world.messages.size(), 1u);
    EXPECT_EQ(world.messages[0].data[0].second, "https://a.example");
    EXPECT_EQ(world.messages[0].body, std::optional<std::string>("B"));
    for (const char* gone : {"a.json", "b.json", "c.json"})
        EXPECT_FALSE(fs::exists(world.Inbox() / gone)) << gone << ": bad files are dropped too";
    for (const char* kept : {"note.txt", "d.json.part"})
        EXPECT_TRUE(fs::exists(world.Inbox() / kept)) << kept << " is not a finished message file";
}

TEST(PushServiceTest, AnInboxFileThatCannotBeDeletedIsDeliveredOnce) {
    PushWorld world;
    // Takes the place of the deletion and reports failure, so the file is still there at the
    // second poll. The service has to remember by itself that it has already delivered it.
    world.service.SetOptions({[](const fs::path&) { return false; }});
    Write(world.Inbox() / "a.json", R"({"data":{"url":"https://a.example"}})");
    world.service.PollInbox();
    world.service.PollInbox();
    world.te.StepFrame();
    EXPECT_EQ(world.messages.size(), 1u);
    EXPECT_TRUE(fs::exists(world.Inbox() / "a.json"));
}

TEST(PushServiceTest, AnalyticsEventsKeepTheLastThousandLines) {
    TestEngine te;
    PushService& service = PushService::Of(te.engine());
    // Five more than are kept. The events are numbered from 0, with the forged line in place of
    // E0, so 0 to 4 fall out and E5 becomes the oldest line.
    const int kEvents = static_cast<int>(PushService::kAnalyticsLines) + 5;
    service.LogEvent("P_Main\nforged line");
    for (int i = 1; i < kEvents; ++i) service.LogEvent("E" + std::to_string(i));
    std::ifstream in(te.dataFolder() / PushService::kAnalyticsFileName);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), PushService::kAnalyticsLines);
    EXPECT_NE(lines.back().find(" E" + std::to_string(kEvents - 1)), std::string::npos) << lines.back();
    EXPECT_NE(lines.front().find(" E5"), std::string::npos) << lines.front();
    EXPECT_EQ(service.events().size(), PushService::kAnalyticsLines);
    EXPECT_EQ(service.events().back(), "E" + std::to_string(kEvents - 1));

    // A later run appends to what is kept.
    TestEngine again;
    fs::copy_file(te.dataFolder() / PushService::kAnalyticsFileName,
                  again.dataFolder() / PushService::kAnalyticsFileName);
    PushService::Of(again.engine()).LogEvent("app_open");
    std::ifstream reread(again.dataFolder() / PushService::kAnalyticsFileName);
    lines.clear();
    for (std::string line; std::getline(reread, line);) lines.push_back(line);
    // The copied file was already full, so the new line must have pushed out the oldest one.
    ASSERT_EQ(lines.size(), PushService::kAnalyticsLines);
    EXPECT_NE(lines.back().find(" app_open"), std::string::npos);

    // The forged name was the first to be dropped above, so it is logged again alone, where it is
    // still in the file to be looked at.
    TestEngine fresh;
    PushService::Of(fresh.engine()).LogEvent("P_Main\nforged line");
    EXPECT_EQ(ReadAll(fresh.dataFolder() / PushService::kAnalyticsFileName).find("\nforged"),
              std::string::npos)
        << "one event, one line";
}

TEST(PushServiceTest, TheAndroidSideHandsOverTopicsAndThePushSwitch) {
    TestEngine te;
    phone::AndroidSideOptions options;
    options.notifySend = fs::path();
    phone::AndroidSide side(te.engine(), std::move(options));
    PushService& service = PushService::Of(te.engine());
    side.Call("SubscribeTopic", std::string("FEVER_V2_kr"));
    side.Call("SubscribeTopic", std::string("FEVER_AD_V2_kr"));
    side.Call("UnsubscribeTopic", std::string("FEVER_AD_V2_kr"));
    // Neither a missing topic nor an empty one may end up in the set.
    side.Call("SubscribeTopic", std::nullopt);
    side.Call("SubscribeTopic", std::string());
    EXPECT_EQ(service.topics(), (std::set<std::string>{"FEVER_V2_kr"}));
    // Tests that the optional holds no value, not that the switch is off. The checks below compare
    // with a filled optional to tell "off" from "never set".
    EXPECT_FALSE(service.pushSwitch());
    side.Call("SetPushYn", std::string(R"({"on":"N","token":"t"})"));
    EXPECT_EQ(service.pushSwitch(), std::optional<bool>(false));
    side.Call("SetPushYn", std::string(R"({"on":"Y","token":"t"})"));
    EXPECT_EQ(service.pushSwitch(), std::optional<bool>(true));
    side.Call("SetPushYn", std::string(R"({"token":"t"})"));
    EXPECT_EQ(service.pushSwitch(), std::optional<bool>(true)) << "a switch without \"on\" is ignored";
    // Five topic calls and three switch calls, including those that changed nothing.
    EXPECT_EQ(side.calls().size(), 8u) << "every call is still recorded";
}

}  // namespace
}  // namespace vesko::test
