/*
 * Checks how push topics are worked out, stored and subscribed, by running the real manager
 * against a scripted Android side, push service and server. Each test sets up stored settings, the
 * token or the signed-in user, makes a manager, awaits InitTopics and then reads back three
 * places: the DataManager store, the calls the Android side received and the requests the server
 * received. Much of the work is queued, so the tests step the engine before they count anything.
 * Server calls add up over a test, whereas the Android side's calls can be cleared between steps.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/app/device/push/FirebaseFixture.h"

namespace vesko::test {
namespace {

using Texts = std::vector<std::string>;

// Starts each test with marketing consent given, which is why the "Ad" topic appears beside
// "Default" unless a test withdraws it.
class FirebaseManagerTopicsTest : public FirebaseFixture {
protected:
    FirebaseManagerTopicsTest() { DataManager::SetBool("MARKETING_AGREE_YN", true); }
    size_t DeviceUpdates() { return server.Calls("UpdateDeviceInfo").size(); }
    // Steps until the device updates queued by an initialisation have reached the server. Each update is two
    // calls sent at once, which may arrive in either order: both are waited for.
    void SettleUpdates(size_t a_nExpected) {
        // The expected number is a running total since the test began, not the number of new
        // updates, because the server's list of calls is not cleared.
        EXPECT_TRUE(world.StepUntil([&] {
            return server.Calls("UpdateDeviceInfo_V2").size() >= a_nExpected &&
                   DeviceUpdates() >= a_nExpected;
        }));
        // The wait ends as soon as enough calls are there. These extra passes let a surplus call
        // arrive too, so that the callers' exact comparisons can fail on it.
        world.engine.StepPasses(3);
    }
};

// One device through its life: every step an initialisation, with what the Android side and the server got.
TEST_F(FirebaseManagerTopicsTest, TheTopicsFollowTheSwitchConsentAndTestMode) {
    struct Step {
        const char* name;
        std::function<void()> before;
        bool force;
        // A topic may stand in both lists of one step: withdrawing consent unsubscribes
        // FEVER_V2_kr with the others, then subscribes it again. The lists are compared
        // separately, so the order within each is checked but not the order between them.
        Texts unsubscribed;
        Texts subscribed;
        Texts topicKeys;
        size_t pushSwitchCalls;  // forced or changed hand-overs
        size_t deviceUpdates;    // made by the step
    };
    // The steps build on one another and cannot be reordered: consent stays withdrawn once test
    // mode goes on, so that step expects "Default" and "Test" without "Ad".
    const Step steps[] = {
        {"the start (its token event sends the device info, which asks for the topics)",
         [] {},
         false,
         {},
         {"FEVER_V2_kr", "FEVER_AD_V2_kr"},
         {"Default", "Ad"},
         1,
         2},
        {"a restart with the same state", [this] { Restart(); }, false, {}, {}, {"Default", "Ad"}, 0, 0},
        {"consent withdrawn",
         [] { DataManager::SetBool("MARKETING_AGREE_YN", false); },
         true,
         {"FEVER_V2_kr", "FEVER_AD_V2_kr", "FEVER_TEST_V2_kr"},
         {"FEVER_V2_kr"},
         {"Default"},
         1,
         1},
        {"test mode on",
         [] { DataManager::SetBool("IsTestMode", true); },
         true,
         {"FEVER_V2_kr", "FEVER_AD_V2_kr", "FEVER_TEST_V2_kr"},
         {"FEVER_V2_kr", "FEVER_TEST_V2_kr"},
         {"Default", "Test"},
         1,
         1},
        // Written straight to the store: the switch's own setter queues a refresh of its own.
        {"push off",
         [] { DataManager::SetBool("PUSH_YN", false); },
         true,
         {"FEVER_V2_kr", "FEVER_AD_V2_kr", "FEVER_V2_kr_0.1.0"},
         {},
         {},
         2,  // the changed switch, then the forced hand-over
         1},
    };
    size_t updatesBefore = 0;
    Make();
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.before();
        world.engine.StepPasses(3);
        // The manager is looked up afresh in each step, not kept from Make(), because a step may
        // call Restart().
        const auto topics = Await(FirebaseManager::current()->InitTopics(s.force));
        // Has to come before the counts below: the device updates may still be on their way when
        // InitTopics answers.
        SettleUpdates(updatesBefore + s.deviceUpdates);
        ASSERT_TRUE(topics);
        EXPECT_EQ(Keys(*topics), s.topicKeys);
        EXPECT_EQ(Args("UnsubscribeTopic"), s.unsubscribed);
        EXPECT_EQ(Args("SubscribeTopic"), s.subscribed);
        EXPECT_EQ(side->CountOf("SetPushYn"), s.pushSwitchCalls);
        EXPECT_EQ(DeviceUpdates(), updatesBefore + s.deviceUpdates);
        // Cleared only after the checks, so the next step's lists hold that step's calls alone.
        // The server's calls stay, hence the new baseline on the next line.
        side->ClearCalls();
        updatesBefore = DeviceUpdates();
    }
    // These lines look at what the last step, push off, leaves behind: no record of the latest
    // topic data, and an empty set written as "{}".
    EXPECT_EQ(DataManager::GetString("TOPIC_DATA_LATEST"), "");
    EXPECT_EQ(DataManager::GetString("PUSH_TOPICS"), "{}");
    // The optional must hold an empty string; one with no value would fail the comparison.
    EXPECT_EQ(FirebaseManager::current()->TopicText(), std::optional<std::string>(""));
    EXPECT_EQ(DataManager::GetPushToken(), service().Token()) << "the push info carries the token";
}

TEST_F(FirebaseManagerTopicsTest, TheFirstInitialisationStoresWhatTheNextOneCompares) {
    FirebaseManager* manager = Make();
    const auto topics = Await(manager->InitTopics(false));
    ASSERT_TRUE(topics);
    const std::string token = service().Token();
    EXPECT_EQ(DataManager::GetString("PushToken"), token);
    // Compared as exact text, so the order of the fields counts, and so does writing the flags as
    // "0" and "1". AgreeMarketing is "1" because the fixture gave consent.
    EXPECT_EQ(
        DataManager::GetString("TOPIC_DATA_LATEST"),
        R"({"IsTest":"0","AgreeMarketing":"1","Token":")" + token + R"(","Locale":"kr","AppVer":"0.1.0"})");
    EXPECT_EQ(DataManager::GetString("PUSH_TOPICS"), R"({"Default":"FEVER_V2_kr","Ad":"FEVER_AD_V2_kr"})");
    EXPECT_TRUE(DataManager::GetBool("NATIVE_PUSH_YN_SET_2", false));
    EXPECT_EQ(manager->TopicText(), std::optional<std::string>("FEVER_V2_kr,FEVER_AD_V2_kr"));

    // A stored empty set reads back as empty whether it was written "" or "{}".
    for (const char* stored : {"", "{}"}) {
        DataManager::SetString("PUSH_TOPICS", stored);
        // Drops the set held in memory, so the unforced call has to read the stored text. A count
        // of 0 shows that it did: topics worked out anew from the unchanged settings would be two.
        manager->Topics.reset();
        const auto again = Await(manager->InitTopics(false));
        ASSERT_TRUE(again) << stored;
        EXPECT_EQ(again->Count(), 0) << stored;
    }
}

TEST_F(FirebaseManagerTopicsTest, AnUnforcedInitialisationWithTopicsAsksNoToken) {
    FirebaseManager* manager = Make();
    // Fills the topics while the service still has a real token; the override that follows must
    // not come earlier.
    ASSERT_TRUE(Await(manager->InitTopics(false)));
    service().SetTokenOverride("");  // asking now would end with none
    side->ClearCalls();
    const auto topics = Await(manager->InitTopics(false));
    ASSERT_TRUE(topics);
    EXPECT_EQ(Keys(*topics), (Texts{"Default", "Ad"}));
    // Not one call of any kind reached the Android side, so the answer came from what the manager
    // already held.
    EXPECT_TRUE(side->calls().empty());
    EXPECT_FALSE(Await(manager->InitTopics(true))) << "a forced one asks, and an empty token answers none";
}

TEST_F(FirebaseManagerTopicsTest, AnEmptyTokenAnswersNoneAndStoresNothing) {
    // Set before Make(), so that the manager's start does not pick up a real token and store it.
    service().SetTokenOverride("");
    FirebaseManager* manager = Make();
    EXPECT_FALSE(Await(manager->InitTopics(true)));
    EXPECT_FALSE(manager->Topics);
    EXPECT_EQ(DataManager::GetString("PushToken"), "");
    EXPECT_EQ(DataManager::GetString("TOPIC_DATA_LATEST"), "");
    EXPECT_FALSE(DataManager::GetBool("NATIVE_PUSH_YN_SET_2", false));
    EXPECT_EQ(side->CountOf("SubscribeTopic"), 0u);
}

TEST_F(FirebaseManagerTopicsTest, NothingBeforeTheDependencyCheckOrWithNobodySignedIn) {
    struct Case {
        const char* name;
        phone::PushDependencyStatus status;
        int userNo;
    };
    // Each case breaks one condition and keeps the other, so a failure points to the condition
    // that was not respected.
    const Case cases[] = {{"check failed", phone::PushDependencyStatus::Missing, kUserNo},
                          {"nobody signed in", phone::PushDependencyStatus::Available, 0}};
    for (const Case& c : cases) {
        service().SetDependencyStatus(c.status);
        AppData::current().user.UserNo = c.userNo;
        // With false, Make() returns before the dependency check has finished; the passes below
        // give the check time to end.
        FirebaseManager* manager = Make(false);
        world.engine.StepPasses(5);
        // With nobody signed in the manager still counts as initialised, so the missing topics
        // below come from the absent user and not from the check.
        EXPECT_EQ(manager->m_bInit, c.status == phone::PushDependencyStatus::Available) << c.name;
        EXPECT_FALSE(Await(manager->InitTopics(true))) << c.name;
        EXPECT_EQ(side->CountOf("SubscribeTopic"), 0u) << c.name;
        // Each case needs a manager of its own, so this one is destroyed and a frame run before
        // the next is made.
        engine::Object::Destroy(&manager->object());
        world.engine.StepFrame();
    }
}

TEST_F(FirebaseManagerTopicsTest, TwoInitialisationsAtOnceRunOneAfterTheOther) {
    FirebaseManager* manager = Make();
    // The late locale holds the first initialisation open for five frames, which leaves room to
    // start the second in the middle of it.
    side->Answer("GetLocale", "kr", ScriptedNativeSide::When::AfterFrames, 5);
    NativeManager::ResetForTests();  // the cached locale would answer at once
    NativeManager::Init();
    std::optional<HKeyValueData> first, second;
    bool firstDone = false, secondDone = false;
    engine::Spawn(manager->InitTopics(false), std::function<void(std::optional<HKeyValueData>)>(
                                                  [&](std::optional<HKeyValueData> a_topics) {
                                                      first = std::move(a_topics);
                                                      firstDone = true;
                                                  }));
    // No frame has run since Spawn, so the flag must go up in the first stretch of the coroutine,
    // before it waits for anything. That is what the second call meets.
    EXPECT_TRUE(manager->m_bTopicUpdating);
    engine::Spawn(
        manager->InitTopics(false),
        std::function<void(std::optional<HKeyValueData>)>([&](std::optional<HKeyValueData> a_topics) {
            second = std::move(a_topics);
            secondDone = true;
            EXPECT_TRUE(firstDone) << "the second waits for the first";
        }));
    ASSERT_TRUE(world.StepUntil([&] { return firstDone && secondDone; }));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->ToJsonString(), second->ToJsonString());
    // Two subscriptions in all; a second refresh would have made four.
    EXPECT_EQ(Args("SubscribeTopic"), (Texts{"FEVER_V2_kr", "FEVER_AD_V2_kr"})) << "one refresh";
}

TEST_F(FirebaseManagerTopicsTest, ATokenEventStoresAChangedTokenAndUpdatesThePushInfo) {
    FirebaseManager* manager = Make();
    // The start's own token event: stored, sent, and the topics made on the way.
    SettleUpdates(2);
    EXPECT_EQ(DataManager::GetString("PushToken"), service().Token());
    EXPECT_TRUE(manager->Topics);
    struct Case {
        const char* name;
        bool refresh;
        size_t updates;
    };
    const Case cases[] = {{"unchanged", false, 0}, {"changed", true, 1}};
    for (const Case& c : cases) {
        side->ClearCalls();
        // Taken anew for each case, since the total includes the updates made by the start and by
        // the earlier case.
        const size_t before = server.Calls("UpdateDeviceInfo_V2").size();
        if (c.refresh) {
            service().RefreshToken();
        } else {
            // Hands the manager the token it has already stored, as a repeated event would.
            manager->OnTokenReceived(service().Token());
        }
        // In the unchanged case SettleUpdates finds its total already reached and does not wait.
        // Only these passes and its own final three give an unwanted update time to show itself.
        world.engine.StepPasses(5);
        SettleUpdates(before + c.updates);
        EXPECT_EQ(DataManager::GetString("PushToken"), service().Token()) << c.name;
        EXPECT_EQ(server.Calls("UpdateDeviceInfo_V2").size(), before + c.updates) << c.name;
        EXPECT_EQ(side->CountOf("SubscribeTopic"), 0u) << c.name << ": topics known, not refreshed";
    }
    // The latest update must carry the token as it is after the refresh, not the one from the
    // start.
    EXPECT_EQ(server.Calls("UpdateDeviceInfo_V2").back().Field("device_token"),
              std::optional<std::string>(service().Token()));
}

TEST_F(FirebaseManagerTopicsTest, EventsWaitForTheCheckAndALiveInstance) {
    FirebaseManager::LogEvent("P_Main");  // no instance
    FirebaseManager* manager = Make(false);
    FirebaseManager::LogEvent("P_Timeline");  // before the check
    ASSERT_TRUE(world.StepUntil([&] { return manager->m_bInit; }));
    FirebaseManager::LogEvent("P_Guest");
    FirebaseManager::LogLoginEvent();
    DeviceHooks::Get()->LogLoginEvent();
    // P_Main and P_Timeline are absent, so events logged too early are dropped, not kept for
    // later. "login" stands twice because it was logged once directly and once through the device
    // hooks.
    EXPECT_EQ(service().events(), (std::deque<std::string>{"app_open", "P_Guest", "login", "login"}));
    DeviceHooks::Get()->SetDebugMode(true);
    EXPECT_TRUE(FirebaseManager::DEBUG_MODE);
}

}  // namespace
}  // namespace vesko::test
