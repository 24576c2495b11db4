#pragma once

#include <atomic>
#include <optional>
#include <string>

#include "framework/core/data/HKeyValueData.h"
#include "framework/core/dispatch/HGameObject.h"
#include "platform/engine/FrameTask.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Task.h"
#include "platform/phone/push/PushService.h"

namespace vesko {

// The wrapper around the push and analytics service: a component of the start scene, kept across scene
// loads, that keeps the push token, decides the device's push topics (per locale, with the marketing and the
// test topic) and subscribes them through the native bridge, tells the native side and the server about the
// push switch and the token, opens received messages (in the message view or the browser) and is the one
// entry for analytics events. Nothing is logged and no topic is handled before the service's dependency
// check has succeeded. Main thread only.
class FirebaseManager : public HGameObject {
public:
    static inline std::atomic<bool> DEBUG_MODE{false};
    // Set by the main screen once received messages may open views; never cleared.
    static inline bool CouldPushMessageView = false;

    static constexpr const char* kDefaultTopicPrefix = "FEVER_V2_";
    static constexpr const char* kAdTopicPrefix = "FEVER_AD_V2_";
    static constexpr const char* kTestTopicPrefix = "FEVER_TEST_V2_";

    FirebaseManager() = default;
    // A copy (a template's instance) starts with none of the running state.
    FirebaseManager(const FirebaseManager& a_other) : HGameObject(a_other) {}

    static FirebaseManager* current() { return s_current.Get(); }

    // The service's dependencies are available.
    bool m_bInit = false;
    // The topic set of this process ("Default", "Ad", "Test", each only when subscribed); none until the
    // first topic initialisation.
    std::optional<HKeyValueData> Topics;
    // A topic initialisation is running.
    bool m_bTopicUpdating = false;

    // Records the event; nothing without a live instance or before the dependency check, and the service's
    // errors never reach the caller.
    static void LogEvent(const std::string& a_name);
    // The service's standard login event, after a successful sign-in.
    static void LogLoginEvent();

    engine::Task<void> SubscribeTopic(std::string a_strTopic);
    engine::Task<void> UnsubscribeTopic(std::string a_strTopic);
    // Answers Topics after making sure it is current (forced: refreshed whatever is known), or none before
    // the dependency check, with nobody signed in or without a token. Initialisations run one after
    // another; an unforced one that waited answers the set the one before it produced.
    engine::Task<std::optional<HKeyValueData>> InitTopics(bool a_bForceUpdate);
    // Hands the stored token to the settings store and asks the server to update the device information.
    void UpdatePushInfo();
    // The topic names joined with ","; none while Topics is none.
    std::optional<std::string> TopicText() const;

    // The service's events.
    void OnTokenReceived(const std::string& a_token);
    void OnMessageReceived(const phone::PushMessage* a_message);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // Forgets the statics (the live instance must be gone), as a new process has them.
    static void ResetForTests();

private:
    // Answers whether it subscribed or unsubscribed anything.
    engine::Task<bool> RefreshTopicsAsync(std::string a_strToken);
    engine::FrameTask OnTokenTask();
    engine::FrameTask OpenMessageTask(HKeyValueData a_message);
    phone::PushService* Service() const;

    static inline engine::Ref<FirebaseManager> s_current;
    // This instance found another one at creation and went away.
    bool m_bDuplicate = false;
    int m_nListener = 0;
};

}  // namespace vesko
