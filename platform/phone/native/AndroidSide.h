#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/phone/native/NativeJson.h"
#include "platform/phone/native/NativeSide.h"
#include "platform/phone/native/NativeStore.h"
#include "platform/phone/native/ProcessSpawner.h"
#include "platform/phone/native/ReminderOverlay.h"
#include "platform/phone/native/ReminderScheduler.h"

namespace vesko::engine {
class Engine;
}

namespace vesko::phone {

struct AndroidSideOptions {
    // The store's file; empty: "android_side.db" in the engine's data folder (in memory without one).
    std::filesystem::path storeFile;
    // The application's texts by key ("APP_NAME" titles the reminders, "BTN_OK" labels the alarm's button);
    // none: every key reads "".
    std::function<std::string(std::string_view)> text;
    // Starts notify-send; none: a posix_spawn one.
    std::shared_ptr<ProcessSpawner> spawner;
    // notify-send's path; not set: looked up on PATH; an empty path: no desktop notifications.
    std::optional<std::filesystem::path> notifySend;
    std::string soundResource = "Sounds/button";
};

// The phone edition's Android side on a desktop: every native function the bridge calls, answered on the
// main thread at the start of the next frame through SendNativeMessage, a text store and a reminder
// scheduler in a SQLite file of its own, and the phone's dialogs played by the application's presenter
// (NativeSideSlot). It must not outlive its engine.
class AndroidSide : public NativeSide {
public:
    struct RecordedCall {
        std::string func;
        std::optional<std::string> arg;
        bool operator==(const RecordedCall&) const = default;
    };
    // The most recent calls kept, so that a long run does not grow without end.
    static constexpr size_t kMaxRecordedCalls = 500;
    static constexpr const char* kStoreFileName = "android_side.db";

    explicit AndroidSide(engine::Engine& a_engine, AndroidSideOptions a_options = {});
    ~AndroidSide() override;
    AndroidSide(const AndroidSide&) = delete;
    AndroidSide& operator=(const AndroidSide&) = delete;

    void Call(std::string_view a_func, const std::optional<std::string>& a_arg) override;

    // "GetLocale"'s answer: the host's region at start ("kr", "us").
    const std::string& locale() const { return m_strLocale; }
    void SetLocale(std::string a_strLocale) { m_strLocale = std::move(a_strLocale); }

    // Replaces the fixed answer of a query this desktop cannot look up ("GetBatterySaveMode" and
    // "GetSystemAlertWindowSetting" answer "-1", not applicable; "RunRingtonePicker" "", nothing chosen), for
    // a host that plays a device with those settings.
    void SetDeviceAnswer(std::string a_func, std::string a_value);

    const std::deque<RecordedCall>& calls() const { return m_calls; }
    // Every call recorded since the start, the dropped ones included: calls()[i] is call number
    // callCount() - calls().size() + i.
    size_t callCount() const { return m_nCallCount; }
    NativeStore& store() { return m_store; }
    ReminderScheduler& reminders() { return m_scheduler; }
    ReminderOverlay& overlay() { return m_overlay; }
    // notify-send's path; none when desktop notifications are not available.
    const std::optional<std::filesystem::path>& notifySend() const { return m_notifySend; }

private:
    // Messages on their way to "NativeManager"; shared with the presenter's answers, which may come after
    // the side is gone.
    struct Outbox {
        std::vector<std::pair<NativeEntry, std::string>> messages;
        void Answer(const std::string& a_strCbid, const std::string& a_strValue);
    };

    void OnFrame();
    void Deliver();
    void CheckReminders();
    void Fire(const Reminder& a_reminder, bool a_bLate);
    std::string Text(std::string_view a_key) const;
    // The request's fields and its "cbid"; none (logged) when it cannot be answered.
    std::optional<NativeFields> Request(std::string_view a_func, const std::optional<std::string>& a_arg,
                                        bool a_bNeedsCbid);
    void Picker(std::string_view a_func, const std::optional<std::string>& a_arg, bool a_bDate);
    void ShowToast(const std::optional<std::string>& a_arg);
    void SetAlarm(const std::optional<std::string>& a_arg);
    void CancelAlarm(const std::optional<std::string>& a_arg);

    engine::Engine& m_engine;
    AndroidSideOptions m_options;
    std::string m_strLocale;
    NativeStore m_store;
    ReminderScheduler m_scheduler;
    ReminderOverlay m_overlay;
    std::shared_ptr<ProcessSpawner> m_spawner;
    std::optional<std::filesystem::path> m_notifySend;
    std::shared_ptr<Outbox> m_outbox = std::make_shared<Outbox>();
    std::map<std::string, std::string, std::less<>> m_deviceAnswers;
    size_t m_nCallCount = 0;
    std::deque<RecordedCall> m_calls;
    int m_nHook = 0;
    int m_nKeyboardListener = 0;
    int64_t m_nLastCheckSecond = INT64_MIN;
    bool m_bLoggedUndelivered = false;
};

}  // namespace vesko::phone
