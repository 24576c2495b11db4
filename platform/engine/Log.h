#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vesko::engine {

enum class LogLevel { Info, Warning, Error, Exception, Assert };

const char* LogLevelName(LogLevel a_level);

// The engine's log. Callable from any thread; subscribers run on the thread that wrote the line.
class Log {
public:
    using Subscriber = std::function<void(LogLevel, const std::string& message, const std::string& stack)>;

    static void Write(LogLevel a_level, std::string_view a_message, std::string_view a_stack = {});
    static void Info(std::string_view a_message) { Write(LogLevel::Info, a_message); }
    static void Warning(std::string_view a_message) { Write(LogLevel::Warning, a_message); }
    static void Error(std::string_view a_message) { Write(LogLevel::Error, a_message); }
    static void Exception(std::string_view a_message, std::string_view a_stack = {}) {
        Write(LogLevel::Exception, a_message, a_stack);
    }
    static void Assert(std::string_view a_message) { Write(LogLevel::Assert, a_message); }

    // Returns an id for Unsubscribe. A subscriber must not subscribe or unsubscribe from inside its call.
    static int Subscribe(Subscriber a_subscriber);
    static void Unsubscribe(int a_id);

    // Lines at or above this level also go to standard error (default: warning; tests raise it).
    static void SetConsoleLevel(LogLevel a_level);
    static void SetConsoleEnabled(bool a_enabled);
};

struct LogLine {
    LogLevel level;
    std::string message;
    std::string stack;
};

// Collects every line written while it lives; for tests.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> Lines() const;
    // Number of lines whose message contains the text (at the given level, or any level).
    int Count(std::string_view a_text) const;
    int Count(LogLevel a_level, std::string_view a_text = {}) const;
    bool Contains(std::string_view a_text) const { return Count(a_text) > 0; }
    void Clear();

private:
    struct State;
    std::shared_ptr<State> m_state;
    int m_id;
};

}  // namespace vesko::engine
