/*
 * Keeps a single push component alive across scenes, matches the topic subscriptions to the user's
 * settings, reports the device token and opens links from messages. Start adds the listener and
 * checks the push service; once that succeeds, m_bInit lets LogEvent and InitTopics do their work.
 * InitTopics admits one refresh at a time through m_bTopicUpdating, and RefreshTopicsAsync
 * compares a stored snapshot with the present settings before it touches a subscription. Messages
 * take a separate path and wait until the navigation is there and CouldPushMessageView is set.
 */
#include "app/device/push/FirebaseManager.h"

#include <exception>
#include <memory>
#include <utility>

#include "app/core/model/AppData.h"
#include "app/core/server/ApiManager.h"
#include "app/core/settings/DataManager.h"
#include "app/device/native/NativeManager.h"
#include "framework/core/dispatch/HProcManager.h"
#include "framework/core/text/Config.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/Navigation.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/SystemOpener.h"
#include "platform/engine/Url.h"

namespace vesko {

using engine::Log;

namespace {

constexpr const char* kPushToken = "PushToken";
// The snapshot holds the settings that the last subscriptions were made from, and kPushTopics the
// topics that came out of them. The two are written together, since an unchanged snapshot means
// that the stored topics are taken as they are.
constexpr const char* kTopicDataLatest = "TOPIC_DATA_LATEST";
constexpr const char* kPushTopics = "PUSH_TOPICS";
constexpr const char* kNativePushYnSet = "NATIVE_PUSH_YN_SET_2";
constexpr const char* kMarketingAgree = "MARKETING_AGREE_YN";
// The members of "TOPIC_DATA_LATEST", in the order they are compared.
constexpr const char* kTopicDataKeys[] = {"IsTest", "AgreeMarketing", "Token", "Locale", "AppVer"};

// A missing member reads as an empty string, so absent and empty compare as equal.
std::string Member(const HKeyValueData& a_data, std::string_view a_key) {
    const HKeyValueDataNode* child = a_data.FindChild(a_key);
    return child ? child->Value() : std::string();
}

bool SignedIn() { return AppData::current().user.UserNo > 0; }

// Characters, not bytes: a link of five Hangul syllables is still too short.
size_t CharacterCount(const std::string& a_str) {
    size_t count = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx. Skipping them counts the three bytes of a
    // Hangul syllable once.
    for (const char c : a_str)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    return count;
}

// An empty set may be stored as "" (our JSON writer's text for an empty node) or as "{}": both read as empty.
HKeyValueData ParseTopicSet(const std::string& a_strJson) {
    if (a_strJson.empty()) return HKeyValueData();
    return HKeyValueData::FromJsonString(a_strJson);
}

}  // namespace

phone::PushService* FirebaseManager::Service() const {
    engine::Engine* engine = engine::Engine::current();
    return engine ? &phone::PushService::Of(*engine) : nullptr;
}

// The duplicate mark is for Start and OnDestroy: a second component must neither add a listener
// nor remove one while it is on its way out.
void FirebaseManager::Awake() {
    HGameObject::Awake();
    if (FirebaseManager* running = current(); running && running != this) {
        // A reloaded start scene brings a second one; the first one keeps running.
        m_bDuplicate = true;
        engine::Object::Destroy(&object());
        return;
    }
    s_current.Reset(this);
    // Only its own object outlives the start scene, not the scene it came with.
    if (object().parent()) object().SetParent(nullptr, false);
    if (engine::Engine::isPlaying()) engine::Object::DontDestroyOnLoad(&object());
}

void FirebaseManager::Start() {
    if (m_bDuplicate) return;
    phone::PushService* service = Service();
    if (!service) return;
    engine::Ref<FirebaseManager> self(this);
    phone::PushService::Listener listener;
    listener.onToken = [self](const std::string& a_token) {
        if (FirebaseManager* manager = self.Get()) manager->OnTokenReceived(a_token);
    };
    listener.onMessage = [self](const phone::PushMessage& a_message) {
        if (FirebaseManager* manager = self.Get()) manager->OnMessageReceived(&a_message);
    };
    m_nListener = service->AddListener(std::move(listener));
    // The answer is carried to the main thread before m_bInit is set, and the Ref is asked only
    // there, because the component may have gone in the meantime. With any status but Available
    // m_bInit is not set, so events and topic refreshes stay off.
    service->CheckDependencies([self](phone::PushDependencyStatus a_status) {
        if (a_status != phone::PushDependencyStatus::Available) {
            Log::Error(std::string("FirebaseManager: the push service is not available: ") +
                       phone::ToString(a_status));
            return;
        }
        HProcManager::RunOnMainThread([self] {
            FirebaseManager* manager = self.Get();
            if (!manager) return;
            manager->m_bInit = true;
            if (phone::PushService* s = manager->Service()) s->LogEvent("app_open");
        });
    });
}

void FirebaseManager::OnDestroy() {
    if (!m_bDuplicate) {
        if (phone::PushService* service = Service()) service->RemoveListener(m_nListener);
    }
    // A duplicate never became current, so its end must not clear the running component.
    if (s_current.Get() == this) s_current.Reset();
    HGameObject::OnDestroy();
}

void FirebaseManager::ResetForTests() {
    s_current.Reset();
    // Messages wait again until a screen allows them.
    CouldPushMessageView = false;
    DEBUG_MODE = false;
}

// Events that come before m_bInit is set are dropped, not queued. An exception from the service
// ends here, so logging cannot break the caller.
void FirebaseManager::LogEvent(const std::string& a_name) {
    FirebaseManager* manager = current();
    if (!manager || !manager->m_bInit) return;
    try {
        if (phone::PushService* service = manager->Service()) service->LogEvent(a_name);
    } catch (const std::exception& e) {
        if (DEBUG_MODE) Log::Info(std::string("FirebaseManager.LogEvent: ") + e.what());
    }
}

void FirebaseManager::LogLoginEvent() { LogEvent("login"); }

// Does not suspend: awaiting it tells only that the call to NativeManager has returned. The topic
// is taken by value so that it lives in the coroutine's own frame.
engine::Task<void> FirebaseManager::SubscribeTopic(std::string a_strTopic) {
    NativeManager::SubscribeTopic(a_strTopic);
    co_return;
}

engine::Task<void> FirebaseManager::UnsubscribeTopic(std::string a_strTopic) {
    NativeManager::UnsubscribeTopic(a_strTopic);
    co_return;
}

// No value means that the topics are not known yet, while an empty text means a known set without
// topics. Otherwise the topic names are joined by commas, without spaces.
std::optional<std::string> FirebaseManager::TopicText() const {
    if (!Topics) return std::nullopt;
    std::string text;
    HKeyValueDataNode::Ptr root = Topics->ToKeyValueDataNode();
    for (int i = 0; i < root->Count(); ++i) {
        if (!text.empty()) text += ',';
        text += (*root)[i]->Value();
    }
    return text;
}

// Answers no value when the push service is not ready, nobody is signed in or there is no token.
// After an exception it still answers with the topics known at that point.
engine::Task<std::optional<HKeyValueData>> FirebaseManager::InitTopics(bool a_bForceUpdate) {
    if (!m_bInit || !SignedIn()) co_return std::nullopt;
    // The component can be destroyed during any of the frames spent waiting, so the Ref is asked
    // on each round and once more after the loop.
    engine::Ref<FirebaseManager> self(this);
    while (self.Get() && m_bTopicUpdating) co_await engine::NextFrame{};
    if (!self.Get()) co_return std::nullopt;
    // Tested after the wait, so a call that is not forced shares the result of the refresh it
    // waited for.
    if (!a_bForceUpdate && Topics) co_return Topics;
    try {
        phone::PushService* service = Service();
        const std::string token = service ? service->Token() : std::string();
        if (token.empty()) co_return std::nullopt;
        DataManager::SetString(kPushToken, token);
        m_bTopicUpdating = true;
        // Cleared however the refresh ends.
        const std::shared_ptr<void> updating(nullptr, [self](void*) {
            if (FirebaseManager* manager = self.Get()) manager->m_bTopicUpdating = false;
        });
        bool bFullUpdate = false;
        // Until the stored flag is set, a signed-in user gets a full update whatever the refresh
        // finds. Later runs pass the push setting on at once and make a full update only if the
        // refresh reports a change.
        if (DataManager::GetBool(kNativePushYnSet, false) || !SignedIn()) {
            NativeManager::SetPushYn(DataManager::GetPushYn(), token, false);
        } else {
            bFullUpdate = true;
            DataManager::SetBool(kNativePushYnSet, true);
        }
        if (co_await RefreshTopicsAsync(token)) bFullUpdate = true;
        m_bTopicUpdating = false;
        // Asked again because the user may have signed out while the refresh was suspended. The
        // queued call takes a copy of the token and looks up the current component when it runs.
        if (bFullUpdate && SignedIn()) {
            HProcManager::RunOnMainThread([token] {
                NativeManager::SetPushYn(DataManager::GetPushYn(), token, true);
                if (FirebaseManager* manager = current()) manager->UpdatePushInfo();
            });
        }
    } catch (const std::exception& e) {
        Log::Exception(std::string("FirebaseManager.InitTopics: ") + e.what());
    }
    co_return Topics;
}

// Answers true when subscriptions were changed, which makes InitTopics send the full update.
engine::Task<bool> FirebaseManager::RefreshTopicsAsync(std::string a_strToken) {
    const std::string locale = co_await NativeManager::GetLocaleAsync();
    const HKeyValueData last =
        co_await HKeyValueData::FromJsonStringAsync(DataManager::GetString(kTopicDataLatest));
    const std::string lastLocale = Member(last, "Locale");
    if (!AppData::current().option.PushEnable()) {
        // The test topic stays subscribed.
        if (!lastLocale.empty()) {
            co_await UnsubscribeTopic(kDefaultTopicPrefix + lastLocale);
            co_await UnsubscribeTopic(kAdTopicPrefix + lastLocale);
            // The version comes from the snapshot and not from the running app, so the name fits
            // the version stored then: locale "ko" and version "1.2.0" give the default prefix
            // followed by "ko_1.2.0".
            const std::string lastVer = Member(last, "AppVer");
            if (!lastVer.empty()) co_await UnsubscribeTopic(kDefaultTopicPrefix + lastLocale + "_" + lastVer);
        }
        // Clearing the snapshot leaves nothing for later settings to match, so the first refresh
        // after push is switched on again subscribes anew.
        DataManager::SetString(kTopicDataLatest, "");
        DataManager::SetString(kPushTopics, HKeyValueData().ToJsonString());
        Topics = HKeyValueData();
        co_return !lastLocale.empty();
    }

    const bool bTest = AppData::current().option.IsTestMode();
    const bool bMarketing = DataManager::GetBool(kMarketingAgree, false);
    // Token and version are part of the snapshot although the topic names below depend only on the
    // locale: a change in either one renews the subscriptions.
    HKeyValueData now;
    now.SetChild("IsTest", bTest ? "1" : "0");
    now.SetChild("AgreeMarketing", bMarketing ? "1" : "0");
    now.SetChild("Token", a_strToken);
    now.SetChild("Locale", locale);
    now.SetChild("AppVer", Config::GetString("APP_VER"));
    bool bSame = true;
    for (const char* key : kTopicDataKeys) bSame = bSame && Member(now, key) == Member(last, key);
    if (bSame) {
        // Topics is held in memory only, so an unchanged snapshot restores it from the store and
        // leaves the subscriptions alone.
        Topics = ParseTopicSet(DataManager::GetString(kPushTopics));
        co_return false;
    }

    // Must come before the new subscriptions. If only the marketing consent changed, the old and
    // new locale are the same, and unsubscribing afterwards would cancel the topics just added.
    if (!lastLocale.empty()) {
        co_await UnsubscribeTopic(kDefaultTopicPrefix + lastLocale);
        co_await UnsubscribeTopic(kAdTopicPrefix + lastLocale);
        co_await UnsubscribeTopic(kTestTopicPrefix + lastLocale);
    }
    HKeyValueData topics;
    topics.SetChild("Default", kDefaultTopicPrefix + locale);
    co_await SubscribeTopic(kDefaultTopicPrefix + locale);
    if (bMarketing) {
        topics.SetChild("Ad", kAdTopicPrefix + locale);
        co_await SubscribeTopic(kAdTopicPrefix + locale);
    }
    if (bTest) {
        topics.SetChild("Test", kTestTopicPrefix + locale);
        co_await SubscribeTopic(kTestTopicPrefix + locale);
    }
    // Stored only after the subscriptions have gone through. If one of them throws, the old
    // snapshot stays and the next refresh sees the difference again.
    DataManager::SetString(kTopicDataLatest, now.ToJsonString());
    DataManager::SetString(kPushTopics, topics.ToJsonString());
    Topics = std::move(topics);
    co_return true;
}

// Relies on InitTopics or OnTokenReceived having stored a token; without one nothing is sent.
void FirebaseManager::UpdatePushInfo() {
    const std::string token = DataManager::GetString(kPushToken);
    if (token.empty()) return;
    DataManager::SetPushToken(token);
    ApiManager::current().UpdateDeviceInfo();
}

void FirebaseManager::OnTokenReceived(const std::string& a_token) {
    if (DEBUG_MODE) Log::Info("FirebaseManager: a registration token arrived");
    // A token that is already known starts no task. A new one is stored first, because
    // UpdatePushInfo reads it back from the store.
    if (a_token == DataManager::GetString(kPushToken)) return;
    DataManager::SetString(kPushToken, a_token);
    StartFrameTask(OnTokenTask());
}

engine::FrameTask FirebaseManager::OnTokenTask() {
    // Only refreshes the topics when none are known yet.
    if (SignedIn()) co_await InitTopics(false);
    // Runs whether or not anyone is signed in, and only after the topics when someone is.
    UpdatePushInfo();
}

void FirebaseManager::OnMessageReceived(const phone::PushMessage* a_message) {
    if (!a_message) return;
    HKeyValueData message;
    for (const auto& [key, value] : a_message->data) message.SetChild(key, value);
    // If either part is present both are set, the absent one as empty text.
    if (a_message->title || a_message->body) {
        message.SetChild("title", a_message->title.value_or(""));
        message.SetChild("body", a_message->body.value_or(""));
    }
    // The task goes on over later frames, so it is given a node of its own and not the caller's
    // pointer.
    StartFrameTask(OpenMessageTask(std::move(message)));
}

engine::FrameTask FirebaseManager::OpenMessageTask(HKeyValueData a_message) {
    while (!Navigation::current()) co_await engine::NextFrame{};
    while (!CouldPushMessageView) co_await engine::NextFrame{};
    const std::string url = Member(a_message, "url");
    // Five characters are still dropped and six go on. A message without a link ends here too.
    if (CharacterCount(url) <= 5) co_return;
    // A link goes only to a web page: the opener would also take "tel:" and "mailto:".
    if (!engine::IsWebAddress(url)) {
        // The link itself stays out of the log: it came from outside.
        Log::Warning("FirebaseManager: a pushed link that is no web address was dropped");
        co_return;
    }
    // Only an exact "N" keeps the page inside the app; a missing member or any other value opens
    // the link through the system.
    if (Member(a_message, "browser") == "N") {
        const std::string title = Member(a_message, "title");
        const std::string body = Member(a_message, "body");
        // Without a title the body stands alone, with no blank first line.
        const std::string text = title.empty() ? body : title + "\n" + body;
        // Looked up again, because the navigation found by the first wait may have gone during the
        // second.
        Navigation* navigation = Navigation::current();
        if (navigation) navigation->PushMessageView(text, url, Language::GetString("PUSH_VIEW_TITLE"), true);
        co_return;
    }
    engine::OpenURL(url);
}

VESKO_COMPONENT(FirebaseManager, .Base<HGameObject>());

}  // namespace vesko
