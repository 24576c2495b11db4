/*
 * Sends each written line to standard error, if its level passes the console filter, and then to
 * every subscriber. Writers, subscribers and the console settings meet in one process-wide
 * registry. LogCapture is itself such a subscriber: it registers on construction, gathers lines in
 * a state of its own and unregisters when destroyed.
 */
#include "platform/engine/Log.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>

namespace vesko::engine {

namespace {

// The mutex guards the subscriber list and nextId; the console settings are atomics, so Write can
// check them without taking the lock.
struct Registry {
    std::mutex mutex;
    std::vector<std::pair<int, std::shared_ptr<Log::Subscriber>>> subscribers;
    int nextId = 1;
    std::atomic<int> consoleLevel{static_cast<int>(LogLevel::Warning)};
    std::atomic<bool> consoleEnabled{true};
};

// Built at the first call, so logging from another static object's constructor also finds it
// ready.
Registry& registry() {
    static Registry r;
    return r;
}

}  // namespace

const char* LogLevelName(LogLevel a_level) {
    switch (a_level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
        case LogLevel::Exception:
            return "exception";
        case LogLevel::Assert:
            return "assert";
    }
    return "?";
}

void Log::Write(LogLevel a_level, std::string_view a_message, std::string_view a_stack) {
    auto& r = registry();
    const std::string message(a_message);
    const std::string stack(a_stack);
    // The filter applies to the console alone; subscribers get lines of every level. At the
    // default Warning (1), Info (0) is not printed and Error (2) is.
    if (r.consoleEnabled.load() && static_cast<int>(a_level) >= r.consoleLevel.load()) {
        std::fprintf(stderr, "[%s] %s\n", LogLevelName(a_level), message.c_str());
    }
    // Copy the list so that a subscriber may write to the log without dead-locking.
    std::vector<std::shared_ptr<Subscriber>> subs;
    {
        std::lock_guard lock(r.mutex);
        subs.reserve(r.subscribers.size());
        // The shared pointers keep a callback alive if another thread unsubscribes it meanwhile,
        // so it may still receive this line after Unsubscribe has returned.
        for (auto& [id, s] : r.subscribers) subs.push_back(s);
    }
    for (auto& s : subs) (*s)(a_level, message, stack);
}

int Log::Subscribe(Subscriber a_subscriber) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    const int id = r.nextId++;
    r.subscribers.emplace_back(id, std::make_shared<Subscriber>(std::move(a_subscriber)));
    return id;
}

void Log::Unsubscribe(int a_id) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    std::erase_if(r.subscribers, [a_id](const auto& p) { return p.first == a_id; });
}

void Log::SetConsoleLevel(LogLevel a_level) { registry().consoleLevel = static_cast<int>(a_level); }
void Log::SetConsoleEnabled(bool a_enabled) { registry().consoleEnabled = a_enabled; }

// Shared by the capture and its callback, so a line still being delivered while the capture is
// destroyed has somewhere to go.
struct LogCapture::State {
    mutable std::mutex mutex;
    std::vector<LogLine> lines;
};

LogCapture::LogCapture() : m_state(std::make_shared<State>()) {
    auto state = m_state;
    m_id = Log::Subscribe([state](LogLevel a_level, const std::string& a_msg, const std::string& a_stack) {
        std::lock_guard lock(state->mutex);
        state->lines.push_back({a_level, a_msg, a_stack});
    });
}

LogCapture::~LogCapture() { Log::Unsubscribe(m_id); }

std::vector<LogLine> LogCapture::Lines() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->lines;
}

// An empty text is found in any message, so it counts all lines.
int LogCapture::Count(std::string_view a_text) const {
    std::lock_guard lock(m_state->mutex);
    return static_cast<int>(
        std::count_if(m_state->lines.begin(), m_state->lines.end(),
                      [&](const LogLine& l) { return l.message.find(a_text) != std::string::npos; }));
}

int LogCapture::Count(LogLevel a_level, std::string_view a_text) const {
    std::lock_guard lock(m_state->mutex);
    return static_cast<int>(std::count_if(
        m_state->lines.begin(), m_state->lines.end(),
        [&](const LogLine& l) { return l.level == a_level && l.message.find(a_text) != std::string::npos; }));
}

void LogCapture::Clear() {
    std::lock_guard lock(m_state->mutex);
    m_state->lines.clear();
}

}  // namespace vesko::engine
