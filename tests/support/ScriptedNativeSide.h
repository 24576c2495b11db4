#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/phone/native/NativeSide.h"

namespace vesko::test {

// A scriptable Android side for bridge tests. It records every call (function and exact text, or none) in
// order and answers a request that carries a "cbid" as the function's script says: at once (inside the
// call), after N frames, never, or twice. Unscripted functions are only recorded. Events go to the object
// "NativeManager" through phone::SendNativeMessage, as the real side's do.
class ScriptedNativeSide : public phone::NativeSide, public std::enable_shared_from_this<ScriptedNativeSide> {
public:
    struct Record {
        std::string func;
        std::optional<std::string> arg;
        bool operator==(const Record&) const = default;
    };
    enum class When { Now, AfterFrames, Never, Twice };
    struct Script {
        std::string value;  // the answer's "value" text
        When when = When::Now;
        int frames = 0;  // for AfterFrames
    };

    explicit ScriptedNativeSide(engine::Engine& a_engine) : m_engine(a_engine) {}
    // Makes a side and installs it on the engine's slot.
    static std::shared_ptr<ScriptedNativeSide> Install(engine::Engine& a_engine);

    void Call(std::string_view a_func, const std::optional<std::string>& a_arg) override;

    // Answers every later request to a_func with a_value, as a_when says.
    void Answer(std::string a_func, std::string a_value, When a_when = When::Now, int a_nFrames = 0);
    // Answers later requests to a_func with what a_reply makes of the request's text (none: no answer).
    void AnswerWith(std::string a_func,
                    std::function<std::optional<std::string>(const std::optional<std::string>&)> a_reply);
    // Sends one message to the bridge now; false when nothing received it.
    bool Emit(phone::NativeEntry a_entry, const std::string& a_text);
    // Sends {"cbid":a_nCallbackID,"value":a_value} now.
    bool Reply(int a_nCallbackID, const std::string& a_value);

    const std::vector<Record>& calls() const { return m_calls; }
    // The texts of the calls to a_func, in order.
    std::vector<std::optional<std::string>> ArgsOf(std::string_view a_func) const;
    // The function names of every call, in order.
    std::vector<std::string> Functions() const;
    size_t CountOf(std::string_view a_func) const;
    void ClearCalls() { m_calls.clear(); }

private:
    void Deliver(int a_nCallbackID, const std::string& a_value, int a_nFrames);

    engine::Engine& m_engine;
    std::vector<Record> m_calls;
    std::map<std::string, Script, std::less<>> m_scripts;
    std::map<std::string, std::function<std::optional<std::string>(const std::optional<std::string>&)>,
             std::less<>>
        m_replies;
};

}  // namespace vesko::test
