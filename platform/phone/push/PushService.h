#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vesko::engine {
class Engine;
}

namespace vesko::phone {

// A received push message: the data part as the sender gave it, in its order, and the notification part
// (title and body) when it has one.
struct PushMessage {
    std::vector<std::pair<std::string, std::string>> data;
    std::optional<std::string> title;
    std::optional<std::string> body;
};

// Reads a message from its JSON text: {"data": {...}, "title": "...", "body": "..."}, the last two optional.
// Data values that are not strings keep their compact JSON text. None, with the reason, for a text that is
// not a JSON object or has no "data" object.
std::optional<PushMessage> ParsePushMessage(std::string_view a_json, std::string& a_why);

enum class PushDependencyStatus { Available, Missing, UpdateRequired, Disabled, Other };
const char* ToString(PushDependencyStatus a_status);

// The push and analytics service of the phone edition on a desktop, one per engine (Of): the dependency
// check, a registration token made once per installation and kept in the data folder, the topic set that
// the Android side's subscription calls feed, received messages (injected by tests, or JSON files dropped
// into the data folder's "push-inbox", read once a second, delivered and deleted) and analytics events by
// name, kept in memory and appended to "analytics.log" in the data folder. Events reach the listeners on
// the main thread at the start of a frame. Main thread only; it must not outlive its engine.
class PushService {
public:
    struct Listener {
        std::function<void(const std::string&)> onToken;
        std::function<void(const PushMessage&)> onMessage;
    };
    struct Options {
        // Deletes a delivered inbox file; true when it is gone. Tests put a failing one in.
        std::function<bool(const std::filesystem::path&)> removeFile;
    };

    static constexpr const char* kTokenFileName = "push_token";
    static constexpr const char* kInboxFolderName = "push-inbox";
    static constexpr const char* kAnalyticsFileName = "analytics.log";
    static constexpr size_t kAnalyticsLines = 1000;
    static constexpr double kInboxPollSeconds = 1.0;
    // 32 random bytes as lower-case hexadecimal.
    static constexpr size_t kTokenLength = 64;

    explicit PushService(engine::Engine& a_engine);
    ~PushService();
    PushService(const PushService&) = delete;
    PushService& operator=(const PushService&) = delete;
    static PushService& Of(engine::Engine& a_engine);

    void SetOptions(Options a_options);

    // Answers the status on the next frame; Available unless a test says otherwise.
    void CheckDependencies(std::function<void(PushDependencyStatus)> a_cb);
    void SetDependencyStatus(PushDependencyStatus a_status) { m_status = a_status; }

    // The listener gets the current token on the next frame, then every refresh and message.
    int AddListener(Listener a_listener);
    void RemoveListener(int a_nId);

    // The registration token, made and stored at the first call when none can be read.
    std::string Token();
    // A test's token in place of the stored one ("" stands for a service that has none yet); none restores
    // the stored one.
    void SetTokenOverride(std::optional<std::string> a_token) { m_tokenOverride = std::move(a_token); }
    // A new token, stored, and a token event for every listener on the next frame.
    void RefreshToken();

    // What the Android side hands over.
    void Subscribe(const std::string& a_strTopic);
    void Unsubscribe(const std::string& a_strTopic);
    void SetPushSwitch(bool a_bOn) { m_pushSwitch = a_bOn; }
    const std::set<std::string>& topics() const { return m_topics; }
    std::optional<bool> pushSwitch() const { return m_pushSwitch; }

    // Delivers the message to the listeners on the next frame.
    void Deliver(PushMessage a_message);
    // Reads the inbox now, whatever the time of the last read; the frame loop calls it once a second.
    void PollInbox();
    std::filesystem::path InboxFolder() const;

    // Records one analytics event.
    void LogEvent(std::string_view a_name);
    // The events of this run, the most recent kAnalyticsLines.
    const std::deque<std::string>& events() const { return m_events; }

private:
    void OnFrame();
    std::filesystem::path DataFile(const char* a_szName) const;
    std::optional<std::string> ReadStoredToken() const;
    std::string MakeToken();
    void AppendAnalyticsLine(const std::string& a_strLine);

    engine::Engine& m_engine;
    Options m_options;
    int m_nHook = 0;
    PushDependencyStatus m_status = PushDependencyStatus::Available;
    std::map<int, Listener> m_listeners;
    int m_nNextListener = 1;
    std::vector<std::function<void()>> m_pending;  // events for the next frame
    std::optional<std::string> m_token;
    std::optional<std::string> m_tokenOverride;
    std::set<std::string> m_topics;
    std::optional<bool> m_pushSwitch;
    double m_dNextPoll = 0;
    // Delivered files that could not be deleted: never delivered twice.
    std::set<std::filesystem::path> m_undeletable;
    std::deque<std::string> m_events;
    std::optional<std::deque<std::string>> m_logLines;  // the file's last lines, read at the first event
};

}  // namespace vesko::phone
