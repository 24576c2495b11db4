/*
 * Queues token, message and dependency events and runs them from the engine's Input phase, so that
 * no listener is called from inside the call that caused the event. Each frame first runs the
 * queue and then, when a listener exists and the poll time has come, reads the inbox; messages
 * found there join the queue and go out a frame later. The token is looked for in the override, in
 * memory and in the file before a new one is made. Analytics events bypass the queue and go
 * straight to memory and to a log file held to its last lines.
 */
#include "platform/phone/push/PushService.h"

#include <openssl/rand.h>
#include <simdjson.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace vesko::phone {

namespace fs = std::filesystem;
using engine::Log;

namespace {

// Upper-case digits fail too, since MakeToken writes only lower-case ones; a stored token that
// fails is replaced by Token.
bool IsToken(std::string_view a_text) {
    return a_text.size() == PushService::kTokenLength &&
           a_text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

std::optional<std::string> ReadText(const fs::path& a_file) {
    std::ifstream in(a_file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return text.str();
}

// Writes under a temporary name and renames, so that a crash never leaves half a file.
bool WriteWhole(const fs::path& a_file, const std::string& a_strText) {
    const fs::path temp = a_file.string() + ".tmp";
    {
        // The inner block closes the stream before the rename, and the flush makes buffered write
        // errors show in the check instead of being lost in the destructor.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << a_strText;
        out.flush();
        if (!out) return false;
    }
    std::error_code error;
    fs::rename(temp, a_file, error);
    if (error) fs::remove(temp, error);
    return !error;
}

// One event per line, whatever the name holds.
std::string OneLine(std::string_view a_text) {
    std::string out(a_text);
    // A newline in a name would otherwise start a new line in analytics.log: "a\nb" is stored as
    // "a b".
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
    return out;
}

std::string Stamp(const engine::LocalDateTime& a_t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", a_t.year, a_t.month, a_t.day, a_t.hour,
                  a_t.minute, a_t.second);
    return buf;
}

}  // namespace

// The parser owns the text that keys and values point into and dies on return, so every piece kept
// is copied to a std::string. a_why is written only on failure.
std::optional<PushMessage> ParsePushMessage(std::string_view a_json, std::string& a_why) {
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    if (auto error = parser.parse(a_json.data(), a_json.size()).get(root)) {
        a_why = std::string("not JSON (") + simdjson::error_message(error) + ")";
        return std::nullopt;
    }
    simdjson::dom::object object;
    if (root.get(object)) {
        a_why = "not a JSON object";
        return std::nullopt;
    }
    simdjson::dom::object data;
    if (object["data"].get(data)) {
        a_why = "no \"data\" object";
        return std::nullopt;
    }
    PushMessage message;
    for (auto [key, value] : data) {
        std::string_view text;
        // get returns a non-zero error for a value that is not a string: {"n": 5, "s": "x"} gives
        // n the text 5 and s the text x. Pairs are appended, so a repeated key stays twice.
        message.data.emplace_back(std::string(key),
                                  value.get(text) ? simdjson::minify(value) : std::string(text));
    }
    std::string_view text;
    // A title or body that is missing or not a string is left unset and does not fail the message.
    if (!object["title"].get(text)) message.title = std::string(text);
    if (!object["body"].get(text)) message.body = std::string(text);
    return message;
}

const char* ToString(PushDependencyStatus a_status) {
    switch (a_status) {
        case PushDependencyStatus::Available:
            return "Available";
        case PushDependencyStatus::Missing:
            return "Missing";
        case PushDependencyStatus::UpdateRequired:
            return "UpdateRequired";
        case PushDependencyStatus::Disabled:
            return "Disabled";
        case PushDependencyStatus::Other:
            break;
    }
    return "Other";
}

PushService::PushService(engine::Engine& a_engine) : m_engine(a_engine) {
    m_nHook = m_engine.AddPhaseHook(engine::FramePhase::Input, [this] { OnFrame(); });
}

PushService::~PushService() { m_engine.RemovePhaseHook(m_nHook); }

PushService& PushService::Of(engine::Engine& a_engine) { return a_engine.Extension<PushService>(); }

void PushService::SetOptions(Options a_options) { m_options = std::move(a_options); }

void PushService::OnFrame() {
    // What was queued up to now; events that the listeners cause wait for the next frame.
    auto pending = std::exchange(m_pending, {});
    for (auto& event : pending) event();
    // Files stay in the inbox until someone listens. The next time is counted from now, so a long
    // frame brings one poll and not several to catch up.
    if (!m_listeners.empty() && m_engine.time() >= m_dNextPoll) {
        m_dNextPoll = m_engine.time() + kInboxPollSeconds;
        PollInbox();
    }
}

void PushService::CheckDependencies(std::function<void(PushDependencyStatus)> a_cb) {
    m_pending.push_back([this, cb = std::move(a_cb)] {
        // Read when the event runs, so a status set after the check but before the next frame is
        // the one reported.
        if (cb) cb(m_status);
    });
}

int PushService::AddListener(Listener a_listener) {
    const int id = m_nNextListener++;
    m_listeners.emplace(id, std::move(a_listener));
    // The id is captured and looked up again, so a listener removed before the next frame is not
    // called. An empty token is not reported.
    m_pending.push_back([this, id] {
        auto it = m_listeners.find(id);
        if (it == m_listeners.end() || !it->second.onToken) return;
        const std::string token = Token();
        if (!token.empty()) it->second.onToken(token);
    });
    return id;
}

void PushService::RemoveListener(int a_nId) { m_listeners.erase(a_nId); }

fs::path PushService::DataFile(const char* a_szName) const {
    // Without a data folder the path is empty; callers test for that and skip the disk.
    if (m_engine.dataFolder().empty()) return {};
    return m_engine.dataFolder() / a_szName;
}

std::optional<std::string> PushService::ReadStoredToken() const {
    const fs::path file = DataFile(kTokenFileName);
    if (file.empty()) return std::nullopt;
    std::error_code error;
    // A missing file is the normal first run and stays silent; only a file that is there but
    // unusable is logged.
    if (!fs::exists(file, error)) return std::nullopt;
    std::optional<std::string> text = ReadText(file);
    while (text && !text->empty() && (text->back() == '\n' || text->back() == '\r')) text->pop_back();
    if (!text || !IsToken(*text)) {
        Log::Warning("push service: the stored token cannot be read; a new one is made");
        return std::nullopt;
    }
    return text;
}

std::string PushService::MakeToken() {
    unsigned char bytes[kTokenLength / 2];
    if (RAND_bytes(bytes, sizeof bytes) != 1) {
        Log::Error("push service: no random bytes for a token");
        return "";
    }
    std::string token;
    token.reserve(kTokenLength);
    constexpr char kDigits[] = "0123456789abcdef";
    for (unsigned char b : bytes) {
        // High half first: the byte 0xaf becomes "af", and 32 bytes fill the 64 characters.
        token += kDigits[b >> 4];
        token += kDigits[b & 0xf];
    }
    const fs::path file = DataFile(kTokenFileName);
    if (!file.empty() && !WriteWhole(file, token + "\n"))
        Log::Warning("push service: the token cannot be stored; it lasts for this run only");
    return token;
}

// The result is kept in m_token even when it could not be stored, so without an override the token
// stays the same until RefreshToken changes it.
std::string PushService::Token() {
    if (m_tokenOverride) return *m_tokenOverride;
    if (!m_token) {
        m_token = ReadStoredToken();
        if (!m_token) m_token = MakeToken();
    }
    return *m_token;
}

// The override is dropped first, or Token would go on returning it. The event asks for the token
// when it runs, so two refreshes in one frame report the newest token twice.
void PushService::RefreshToken() {
    m_tokenOverride.reset();
    m_token = MakeToken();
    m_pending.push_back([this] {
        const std::string token = Token();
        if (token.empty()) return;
        for (auto& [id, listener] : m_listeners)
            if (listener.onToken) listener.onToken(token);
    });
}

void PushService::Subscribe(const std::string& a_strTopic) { m_topics.insert(a_strTopic); }

void PushService::Unsubscribe(const std::string& a_strTopic) { m_topics.erase(a_strTopic); }

void PushService::Deliver(PushMessage a_message) {
    m_pending.push_back([this, message = std::move(a_message)] {
        // A copy: a listener may remove itself or another one.
        const auto listeners = m_listeners;
        for (const auto& [id, listener] : listeners)
            if (listener.onMessage) listener.onMessage(message);
    });
}

fs::path PushService::InboxFolder() const { return DataFile(kInboxFolderName); }

void PushService::PollInbox() {
    const fs::path folder = InboxFolder();
    std::error_code error;
    if (folder.empty() || !fs::is_directory(folder, error)) return;
    // Only finished files: a sender writes "name.json.part" (or a dot file) and renames it.
    std::vector<fs::path> files;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const fs::path& path = it->path();
        const std::string name = path.filename().string();
        if (name.empty() || name.front() == '.' || path.extension() != ".json") continue;
        std::error_code kind;
        if (!it->is_regular_file(kind) || m_undeletable.count(path)) continue;
        files.push_back(path);
    }
    // Directory order is unspecified; sorting makes delivery follow the file names.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        const std::string name = file.filename().string();
        std::string why = "it cannot be read";
        std::optional<PushMessage> message;
        if (std::optional<std::string> text = ReadText(file)) message = ParsePushMessage(*text, why);
        if (!message) Log::Warning("push service: inbox file " + name + " dropped: " + why);
        // Files that gave no message are deleted as well, or they would be logged at every poll.
        const bool removed =
            m_options.removeFile ? m_options.removeFile(file) : fs::remove(file, error) && !error;
        if (!removed) {
            m_undeletable.insert(file);
            Log::Warning("push service: inbox file " + name + " cannot be deleted; it is not read again");
        }
        if (message) Deliver(std::move(*message));
    }
}

void PushService::LogEvent(std::string_view a_name) {
    const std::string name = OneLine(a_name);
    m_events.push_back(name);
    while (m_events.size() > kAnalyticsLines) m_events.pop_front();
    AppendAnalyticsLine(Stamp(m_engine.LocalNow()) + " " + name);
}

void PushService::AppendAnalyticsLine(const std::string& a_strLine) {
    const fs::path file = DataFile(kAnalyticsFileName);
    if (file.empty()) return;
    // From here on m_logLines mirrors the file, so lines left by earlier runs count against the
    // limit too.
    if (!m_logLines) {
        m_logLines.emplace();
        if (std::ifstream in{file, std::ios::binary}) {
            for (std::string line; std::getline(in, line);) {
                m_logLines->push_back(line);
                if (m_logLines->size() > kAnalyticsLines) m_logLines->pop_front();
            }
        }
    }
    m_logLines->push_back(a_strLine);
    // Up to the limit one line is appended. With 1000 lines stored, the new one makes 1001, so the
    // append is skipped, the oldest is dropped and all 1000 are rewritten; from then on each event
    // rewrites the file.
    if (m_logLines->size() <= kAnalyticsLines) {
        std::ofstream out(file, std::ios::binary | std::ios::app);
        out << a_strLine << '\n';
        if (out) return;
    }
    // Over the limit (or the append failed): the file is written anew with the last lines only.
    while (m_logLines->size() > kAnalyticsLines) m_logLines->pop_front();
    std::string text;
    for (const std::string& line : *m_logLines) text += line + '\n';
    if (!WriteWhole(file, text)) Log::Warning("push service: analytics.log cannot be written");
}

}  // namespace vesko::phone
