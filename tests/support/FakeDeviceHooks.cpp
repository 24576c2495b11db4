/*
 * Stands in for the device behind DeviceHooks, answering from public members the test sets and
 * logging what it was asked. ScopedDeviceHooks creates the fake, installs it, and reinstalls on
 * destruction the hooks that Install handed back.
 */
#include "tests/support/FakeDeviceHooks.h"

#include "platform/engine/FrameTask.h"

namespace vesko::test {

engine::Task<std::string> FakeDeviceHooks::GetLocaleAsync() {
    ++localeRequests;
    while (holdLocale) co_await engine::NextFrame{};
    co_return locale;
}

engine::Task<std::string> FakeDeviceHooks::GetNativeAppDataAsync(std::string a_strKey) {
    nativeAppDataRequests.push_back(a_strKey);
    const auto it = nativeAppDataAnswers.find(a_strKey);
    co_return it == nativeAppDataAnswers.end() ? std::string() : it->second;
}

std::optional<std::string> FakeDeviceHooks::PushTopicText() {
    // A missing component and unset topics both give nullopt, while an empty topic list gives an
    // empty string; "a" and "b" give "a,b".
    if (!pushComponent || !topics) return std::nullopt;
    std::string text;
    for (const auto& topic : *topics) text += (text.empty() ? "" : ",") + topic;
    return text;
}

engine::Task<bool> FakeDeviceHooks::InitTopicsAsync(bool a_bForceUpdate) {
    initTopicCalls.push_back(a_bForceUpdate);
    co_await engine::NextFrame{};
    // Set only after the frame wait, so a test sees the old topics until the refresh resumes.
    topics = topicsAfterInit;
    co_return true;
}

void FakeDeviceHooks::OpenDatePicker(DateTime a_dateDefault, DateCallback a_cb) {
    pickerCalls.emplace_back('D', a_dateDefault);
    if (pickerAnswer && a_cb) a_cb(pickerAnswer->first, pickerAnswer->second);
}

void FakeDeviceHooks::OpenTimePicker(DateTime a_dateDefault, DateCallback a_cb) {
    pickerCalls.emplace_back('T', a_dateDefault);
    if (pickerAnswer && a_cb) a_cb(pickerAnswer->first, pickerAnswer->second);
}

ScopedDeviceHooks::ScopedDeviceHooks()
    : m_fake(std::make_shared<FakeDeviceHooks>()), m_previous(DeviceHooks::Install(m_fake)) {}

ScopedDeviceHooks::~ScopedDeviceHooks() { DeviceHooks::Install(m_previous); }

}  // namespace vesko::test
