/*
 * Plays the native side of the bridge from scripts set by a test. Call records each request, looks
 * up what was set for its function and, if the request has a usable callback id, sends the answer
 * back through Reply and Emit. Answers go out inside the call itself or, through Deliver, after a
 * number of engine frames. Answer and AnswerWith fill two separate maps and each clears the
 * other's entry, so the latest setting for a function is the one in force.
 */
#include "tests/support/ScriptedNativeSide.h"

#include <charconv>

#include "framework/core/data/HKeyValueData.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Task.h"

namespace vesko::test {

namespace {

// The request's "cbid", or none when it carries none.
std::optional<int> CallbackID(const std::optional<std::string>& a_arg) {
    // No argument, text that does not parse, a missing "cbid" and a malformed number all end as
    // none, and Call then sends no answer.
    if (!a_arg) return std::nullopt;
    HKeyValueData request;
    if (!request.SetJsonString(*a_arg)) return std::nullopt;
    const HKeyValueDataNode* node = request.FindChild("cbid");
    if (!node) return std::nullopt;
    const std::string& text = node->Value();
    int id = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
    // The whole text must be a number: "12" gives 12, while "12a" stops early at the letter and an
    // empty text fails to convert, so both give none.
    if (ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
    return id;
}

// Suspends once per frame asked for; with 0 the loop body never runs and the task ends without
// waiting.
engine::Task<void> AfterFrames(int a_nFrames) {
    for (int i = 0; i < a_nFrames; ++i) co_await engine::NextFrame{};
}

}  // namespace

// The side has to be owned by a shared_ptr, as it is here, because Deliver takes a weak pointer to
// it.
std::shared_ptr<ScriptedNativeSide> ScriptedNativeSide::Install(engine::Engine& a_engine) {
    auto side = std::make_shared<ScriptedNativeSide>(a_engine);
    phone::NativeSideSlot::Of(a_engine).Install(side);
    return side;
}

void ScriptedNativeSide::Call(std::string_view a_func, const std::optional<std::string>& a_arg) {
    // Recorded before any answer is looked up, so unanswered calls count too, and a call made
    // while a reply is being handled lands after this one.
    m_calls.push_back({std::string(a_func), a_arg});
    if (auto reply = m_replies.find(a_func); reply != m_replies.end()) {
        std::optional<int> id = CallbackID(a_arg);
        // The function runs even when the request has no callback id, so a test can use it just to
        // observe the call.
        std::optional<std::string> value = reply->second(a_arg);
        if (id && value) Reply(*id, *value);
        return;
    }
    auto script = m_scripts.find(a_func);
    if (script == m_scripts.end()) return;
    std::optional<int> id = CallbackID(a_arg);
    if (!id) return;
    const Script& s = script->second;
    switch (s.when) {
        case When::Now:
            Reply(*id, s.value);
            break;
        case When::Twice:
            Reply(*id, s.value);
            Reply(*id, s.value);
            break;
        case When::AfterFrames:
            Deliver(*id, s.value, s.frames);
            break;
        case When::Never:
            break;
    }
}

void ScriptedNativeSide::Deliver(int a_nCallbackID, const std::string& a_value, int a_nFrames) {
    // A weak pointer keeps a pending answer from prolonging the side's life; if the side is gone
    // when the frames have passed, the answer is dropped. Id and value are captured by copy, so
    // changing the script meanwhile does not alter an answer under way.
    std::weak_ptr<ScriptedNativeSide> self = weak_from_this();
    auto wait = AfterFrames(a_nFrames);
    engine::Spawn(std::move(wait), [self, a_nCallbackID, a_value] {
        if (auto side = self.lock()) side->Reply(a_nCallbackID, a_value);
    });
}

void ScriptedNativeSide::Answer(std::string a_func, std::string a_value, When a_when, int a_nFrames) {
    // The erase needs the name intact, so it comes before the line that moves it.
    m_replies.erase(a_func);
    m_scripts[std::move(a_func)] = Script{std::move(a_value), a_when, a_nFrames};
}

void ScriptedNativeSide::AnswerWith(
    std::string a_func,
    std::function<std::optional<std::string>(const std::optional<std::string>&)> a_reply) {
    m_scripts.erase(a_func);
    m_replies[std::move(a_func)] = std::move(a_reply);
}

bool ScriptedNativeSide::Emit(phone::NativeEntry a_entry, const std::string& a_text) {
    return phone::SendNativeMessage(m_engine, a_entry, a_text);
}

bool ScriptedNativeSide::Reply(int a_nCallbackID, const std::string& a_value) {
    HKeyValueData answer;
    // The id travels back as text, the form CallbackID reads it in, and lets the receiver match
    // the answer to its request.
    answer.SetChild("cbid", std::to_string(a_nCallbackID));
    answer.SetChild("value", a_value);
    return Emit(phone::NativeEntry::Response, answer.ToJsonString());
}

std::vector<std::optional<std::string>> ScriptedNativeSide::ArgsOf(std::string_view a_func) const {
    std::vector<std::optional<std::string>> args;
    for (const Record& call : m_calls)
        if (call.func == a_func) args.push_back(call.arg);
    return args;
}

std::vector<std::string> ScriptedNativeSide::Functions() const {
    std::vector<std::string> names;
    for (const Record& call : m_calls) names.push_back(call.func);
    return names;
}

size_t ScriptedNativeSide::CountOf(std::string_view a_func) const {
    size_t n = 0;
    for (const Record& call : m_calls)
        if (call.func == a_func) ++n;
    return n;
}

}  // namespace vesko::test
