/*
 * Plays the Android side of the native bridge on a desktop. Call receives a function name with an
 * optional JSON text, and acts on it or only records it; replies are queued in the outbox and not
 * sent from within Call. The frame hook in the Input phase runs OnFrame, which delivers the queue,
 * fires due reminders and ticks the overlay. Dialog callbacks hold the outbox weakly, so an answer
 * that comes after it is gone is dropped. The hook and the keyboard listener are registered in the
 * constructor and taken back in the destructor.
 */
#include "platform/phone/native/AndroidSide.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/ui/NativeKeyboard.h"
#include "platform/engine/ui/UiSystem.h"
#include "platform/phone/native/SystemLocale.h"
#include "platform/phone/push/PushService.h"

namespace vesko::phone {

using engine::Log;

namespace {

// An explicit option wins over the engine's data folder; with neither, the path is empty.
std::filesystem::path StoreFile(const engine::Engine& a_engine, const AndroidSideOptions& a_options) {
    if (!a_options.storeFile.empty()) return a_options.storeFile;
    if (a_engine.dataFolder().empty()) return {};
    return a_engine.dataFolder() / AndroidSide::kStoreFileName;
}

std::optional<std::filesystem::path> NotifySend(const AndroidSideOptions& a_options) {
    // Three cases: an unset option searches PATH, an empty path turns notify-send off without a
    // search, and any other path is used as given.
    if (a_options.notifySend) {
        if (a_options.notifySend->empty()) return std::nullopt;
        return a_options.notifySend;
    }
    const char* path = std::getenv("PATH");
    // getenv returns null for an unset variable, which must not be turned into a string.
    return FindProgram("notify-send", path ? path : "");
}

// Fields run from year to second with leading zeros, so comparing two texts compares their times.
// CheckReminders relies on this.
std::string LocalText(const engine::LocalDateTime& a_t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", a_t.year, a_t.month, a_t.day, a_t.hour,
                  a_t.minute, a_t.second);
    return buf;
}

// to_chars writes the shortest text that reads back as the same number, with a dot in every locale
// as JSON needs. It adds no terminating NUL, so the string is built from both ends.
std::string Shortest(double a_d) {
    char buf[32];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, a_d);
    return ec == std::errc() ? std::string(buf, p) : "0";
}

// Answers of the native functions that have nothing to look up here: no SDK level, no status bar, no
// Bluetooth, no battery optimisation or draw-over setting, no ringtone picker.
struct FixedAnswer {
    std::string_view func;
    std::string_view value;
};
// These are defaults: a value stored with SetDeviceAnswer for the same function takes their place.
constexpr FixedAnswer kFixedAnswers[] = {
    {"GetSDKInt", "0"},           {"GetStatusBarHeight", "0"},           {"IsBLEEnable", "0"},
    {"GetBatterySaveMode", "-1"}, {"GetSystemAlertWindowSetting", "-1"}, {"RunRingtonePicker", ""},
};

// Calls that only tell the phone to do something this desktop has no counterpart for (widgets, settings
// screens, intents, the outside ad network).
constexpr std::string_view kRecordedOnly[] = {
    "UpdateAppWidgets",
    "RequestBatterySaveMode",
    "OpenSystemAlertWindowSetting",
    "OpenNFCSetting",
    "RequestBLEEnable",
    "StartIntent",
    "HideExtAdBanner",
    "ShowExtFad",
    "ShowExtAdBanner",
};

}  // namespace

// The cbid goes back as it was received, which ties the answer to its request. The value is a text
// field even when it holds JSON itself, as in Picker.
void AndroidSide::Outbox::Answer(const std::string& a_strCbid, const std::string& a_strValue) {
    messages.emplace_back(NativeEntry::Response,
                          NativeJsonWriter().Text("cbid", a_strCbid).Text("value", a_strValue).str());
}

// a_options is moved from early on, so the later initialisers read m_options. Members are
// initialised in the order the class declares them, so m_options must stay ahead of m_store,
// m_spawner and m_notifySend, and m_store ahead of m_scheduler.
AndroidSide::AndroidSide(engine::Engine& a_engine, AndroidSideOptions a_options)
    : m_engine(a_engine),
      m_options(std::move(a_options)),
      m_strLocale(HostLocaleRegion()),
      m_store(StoreFile(a_engine, m_options)),
      m_scheduler(m_store),
      m_spawner(m_options.spawner ? m_options.spawner : std::make_shared<PosixSpawner>()),
      m_notifySend(NotifySend(m_options)) {
    m_nHook = m_engine.AddPhaseHook(engine::FramePhase::Input, [this] { OnFrame(); });
    std::weak_ptr<Outbox> outbox = m_outbox;
    m_nKeyboardListener =
        m_engine.Extension<engine::UiSystem>().keyboard().Subscribe([this, outbox](int a_px) {
            auto box = outbox.lock();
            const int screen = m_engine.screen().height;
            // A screen without a height would lead to a division by zero, so such a change is not
            // reported.
            if (!box || screen <= 0) return;
            // The height is sent as a share of the screen: 350 pixels of 1000 become 0.35.
            const double fraction = static_cast<double>(a_px) / screen;
            box->messages.emplace_back(
                NativeEntry::Event,
                NativeJsonWriter().Text("msg", "keyboard").Raw("height", Shortest(fraction)).str());
        });
    if (!m_notifySend)
        Log::Info("Android side: notify-send is not installed; reminders show in the window only");
}

AndroidSide::~AndroidSide() {
    // The hook calls into this object, so it must be gone before the members are.
    m_engine.RemovePhaseHook(m_nHook);
    // The interface may have gone first when the engine drops its parts.
    if (auto* ui = m_engine.FindExtension<engine::UiSystem>())
        ui->keyboard().Unsubscribe(m_nKeyboardListener);
}

std::string AndroidSide::Text(std::string_view a_key) const {
    // Without a lookup function each text is empty; Fire then leaves out the title and labels the
    // button "OK".
    return m_options.text ? m_options.text(a_key) : std::string();
}

void AndroidSide::OnFrame() {
    // The overlay ticks last, so a banner raised by a reminder gets its first tick in the same
    // frame.
    Deliver();
    CheckReminders();
    m_overlay.Tick(m_engine.time());
}

void AndroidSide::Deliver() {
    // What was queued up to now; messages that their handlers cause wait for the next frame.
    auto messages = std::exchange(m_outbox->messages, {});
    // Handlers may append to the outbox during this loop; iterating over the local list keeps the
    // iterators valid.
    for (auto& [entry, text] : messages) {
        // The flag silences only the log. Later messages are still tried, so delivery starts
        // working once something takes them.
        if (!SendNativeMessage(m_engine, entry, text) && !m_bLoggedUndelivered) {
            m_bLoggedUndelivered = true;
            // Without the text: an answer may carry a stored value.
            Log::Warning(
                "Android side: no \"NativeManager\" object takes its messages; this one and later "
                "ones dropped");
        }
    }
}

void AndroidSide::CheckReminders() {
    const int64_t second =
        std::chrono::duration_cast<std::chrono::seconds>(m_engine.WallNow().time_since_epoch()).count();
    // Limits the check to once per second of wall time. Testing for a difference and not for a
    // larger value keeps it working after the clock is set back.
    if (second == m_nLastCheckSecond) return;
    m_nLastCheckSecond = second;
    const std::string now = LocalText(m_engine.LocalNow());
    // The first 16 characters reach down to the minute. A reminder for "2024-05-01 08:30" taken at
    // 08:30:45 is on time, and one taken at 08:31:00 is late.
    for (const Reminder& r : m_scheduler.TakeDue(now))
        Fire(r, r.minute() < std::string_view(now).substr(0, 16));
}

// Being late changes the log line only; the reminder is shown and sounded just the same.
void AndroidSide::Fire(const Reminder& a_reminder, bool a_bLate) {
    const std::string id = std::to_string(a_reminder.alarmId);
    if (a_bLate) {
        Log::Warning("Android side: reminder " + id + " fired late: it was due at " + a_reminder.date);
    } else {
        Log::Info("Android side: reminder " + id + " fired");
    }
    const std::string title = Text("APP_NAME");
    // A notification becomes a banner, which is given the current engine time; any other reminder
    // becomes an alarm with a button.
    if (a_reminder.isNoti) {
        m_overlay.ShowBanner(title, a_reminder.message, m_engine.time());
    } else {
        std::string button = Text("BTN_OK");
        m_overlay.ShowAlarm(title, a_reminder.message, button.empty() ? "OK" : button);
    }
    if (a_reminder.soundOn) m_overlay.PlaySound(m_options.soundResource);
    if (a_reminder.vibrateOn) Log::Info("Android side: reminder " + id + " vibrates");
    if (m_notifySend) {
        // "--" ends the options, so that a message starting with "-" is shown as it is.
        std::vector<std::string> argv{m_notifySend->string(), "--"};
        // notify-send takes a summary and then a body. Without a title the message moves up and
        // becomes the summary.
        if (!title.empty()) argv.push_back(title);
        argv.push_back(a_reminder.message);
        m_spawner->Spawn(argv);
    }
}

void AndroidSide::SetDeviceAnswer(std::string a_func, std::string a_value) {
    // Call looks here only for the functions in kFixedAnswers, so an entry under another name
    // changes no reply.
    m_deviceAnswers[std::move(a_func)] = std::move(a_value);
}

// The name is looked up in the fixed answers, then in the recorded-only list, then in the chain
// below. The call is recorded before that, so unknown and malformed calls show up in m_calls as
// well.
void AndroidSide::Call(std::string_view a_func, const std::optional<std::string>& a_arg) {
    m_calls.push_back({std::string(a_func), a_arg});
    // Keeps counting when the oldest records are dropped, so it can exceed the size of m_calls.
    ++m_nCallCount;
    while (m_calls.size() > kMaxRecordedCalls) m_calls.pop_front();

    for (const FixedAnswer& f : kFixedAnswers) {
        if (f.func != a_func) continue;
        const auto set = m_deviceAnswers.find(a_func);
        // The entry's presence decides and not its content, so an empty text set for the device is
        // sent as an empty answer.
        if (auto request = Request(a_func, a_arg, true))
            m_outbox->Answer(request->at("cbid"),
                             set != m_deviceAnswers.end() ? set->second : std::string(f.value));
        // Also reached when Request refused the text: the function is known, and the reason has
        // been logged.
        return;
    }
    for (std::string_view f : kRecordedOnly) {
        if (f != a_func) continue;
        if (a_func == "ShowExtAdBanner") return;  // no answer: the bridge's own check gives the banner up
        Log::Info("Android side: " + std::string(a_func) + " recorded");
        return;
    }
    if (a_func == "SubscribeTopic" || a_func == "UnsubscribeTopic") {
        // The push service keeps the topic set; the topic is the bare argument.
        if (!a_arg || a_arg->empty()) {
            Log::Warning("Android side: " + std::string(a_func) + " without a topic ignored");
        } else if (a_func == "SubscribeTopic") {
            PushService::Of(m_engine).Subscribe(*a_arg);
        } else {
            PushService::Of(m_engine).Unsubscribe(*a_arg);
        }
    } else if (a_func == "SetPushYn") {
        if (auto request = Request(a_func, a_arg, false)) {
            // Only the exact text "Y" passes true; any other value passes false, and a missing
            // "on" leaves the switch alone.
            auto on = request->find("on");
            if (on == request->end()) {
                Log::Warning("Android side: SetPushYn without \"on\" ignored");
            } else {
                // The token travels with the switch; the service has its own.
                PushService::Of(m_engine).SetPushSwitch(on->second == "Y");
            }
        }
    } else if (a_func == "GetLocale") {
        // The locale was read once in the constructor, so a later change of the host's setting
        // does not show here.
        if (auto request = Request(a_func, a_arg, true)) m_outbox->Answer(request->at("cbid"), m_strLocale);
    } else if (a_func == "GetNativeAppData") {
        if (auto request = Request(a_func, a_arg, true)) {
            // A request without "key" still gets an empty answer, so its sender is not left
            // waiting.
            auto key = request->find("key");
            m_outbox->Answer(request->at("cbid"), key == request->end() ? "" : m_store.GetText(key->second));
        }
    } else if (a_func == "SetNativeAppData") {
        if (auto request = Request(a_func, a_arg, false)) {
            auto key = request->find("key");
            auto value = request->find("value");
            // Both fields must be present, but either may be empty: an empty value is passed on to
            // the store like any other.
            if (key == request->end() || value == request->end()) {
                Log::Warning("Android side: SetNativeAppData without \"key\" and \"value\" ignored");
            } else {
                m_store.SetText(key->second, value->second);
            }
        }
    } else if (a_func == "SetAlarm") {
        SetAlarm(a_arg);
    } else if (a_func == "CancelAlarm") {
        CancelAlarm(a_arg);
    } else if (a_func == "OpenDatePicker" || a_func == "OpenTimePicker") {
        Picker(a_func, a_arg, a_func == "OpenDatePicker");
    } else if (a_func == "ShowToast") {
        ShowToast(a_arg);
    } else if (a_func == "ShowExtEndAd") {
        // There is no outside ad network here: the application falls back to its own quit ad.
        m_outbox->messages.emplace_back(NativeEntry::ExtEndAd, NativeJsonWriter().Text("isError", "Y").str());
    } else if (a_func == "FinishApp") {
        m_engine.RequestQuit();
    } else {
        Log::Warning("Android side: unknown native function \"" + std::string(a_func) + "\" recorded");
    }
}

// Gate for the calls that carry JSON fields: it returns the parsed fields, or logs the reason and
// returns nothing. When a_bNeedsCbid is true a result is sure to contain "cbid", which is why
// callers may use at("cbid") without a check.
std::optional<NativeFields> AndroidSide::Request(std::string_view a_func,
                                                 const std::optional<std::string>& a_arg, bool a_bNeedsCbid) {
    const std::string func(a_func);
    if (!a_arg) {
        Log::Warning("Android side: " + func + " without its text ignored");
        return std::nullopt;
    }
    // The stored texts may be an account's: those requests are never logged as they are.
    // The push switch carries the registration token.
    const bool secret = func.find("NativeAppData") != std::string::npos || func == "SetPushYn";
    // Stays empty for a secret request, so the warnings below give the reason without the text.
    // For the others it adds a colon and the text as received.
    const std::string shown = secret ? "" : ": " + *a_arg;
    std::string why;
    auto fields = ParseNativeFields(*a_arg, why);
    if (!fields) {
        Log::Warning("Android side: " + func + " ignored, its text is " + why + shown);
        return std::nullopt;
    }
    if (a_bNeedsCbid && !fields->contains("cbid")) {
        Log::Warning("Android side: " + func + " without \"cbid\" cannot be answered" + shown);
        return std::nullopt;
    }
    return fields;
}

void AndroidSide::Picker(std::string_view a_func, const std::optional<std::string>& a_arg, bool a_bDate) {
    auto request = Request(a_func, a_arg, true);
    if (!request) return;
    const std::string cbid = request->at("cbid");
    const auto& presenter = NativeSideSlot::Of(m_engine).dialogPresenter();
    if (!presenter) {
        // With no presenter there is nobody to answer later, so the reply is queued at once.
        m_outbox->Answer(cbid, NativeJsonWriter().Text("rc", "0").str());
        return;
    }
    // The presenter may keep the callback longer than this object lives. It therefore holds the
    // outbox weakly and owns copies of the cbid and the function name, as a_func is only a view.
    std::weak_ptr<Outbox> outbox = m_outbox;
    // The flag is shared because a std::function can be copied: whichever copy answers first, the
    // others find it set.
    auto answered = std::make_shared<bool>(false);
    auto answer = [outbox, cbid, answered, func = std::string(a_func)](std::string a_value) {
        if (*answered) {
            Log::Warning("Android side: a second answer to " + func + " " + cbid + " dropped: " + a_value);
            return;
        }
        *answered = true;
        // The outbox only queues the value, so a presenter that answers from inside its open call
        // still gets its message sent in a later Deliver.
        if (auto box = outbox.lock()) box->Answer(cbid, a_value);
    };
    if (a_bDate) {
        presenter->OpenDatePicker(*a_arg, std::move(answer));
    } else {
        presenter->OpenTimePicker(*a_arg, std::move(answer));
    }
}

void AndroidSide::ShowToast(const std::optional<std::string>& a_arg) {
    auto request = Request("ShowToast", a_arg, false);
    if (!request) return;
    auto message = request->find("message");
    const std::string text = message == request->end() ? "" : message->second;
    int duration = 0;
    if (auto d = request->find("duration"); d != request->end()) {
        const std::string& s = d->second;
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), duration);
        // The whole text must be a number that fits and is not negative. "1500" gives 1500, while
        // "15s", "-5" and a number too large for an int give 0, as does a missing field.
        if (ec != std::errc() || p != s.data() + s.size() || duration < 0) duration = 0;
    }
    if (const auto& presenter = NativeSideSlot::Of(m_engine).dialogPresenter()) {
        presenter->ShowToast(text, duration);
    } else {
        Log::Info("Android side: toast (" + std::to_string(duration) + " ms): " + text);
    }
}

void AndroidSide::SetAlarm(const std::optional<std::string>& a_arg) {
    // Set in advance for the case without an argument, where the parser is not called and cannot
    // supply a reason.
    std::string why = "no text";
    auto reminder = a_arg ? ParseReminder(*a_arg, why) : std::nullopt;
    if (!reminder) {
        Log::Error("Android side: SetAlarm refused, " + why + ": " + a_arg.value_or(""));
        return;
    }
    m_scheduler.Set(*reminder);
}

void AndroidSide::CancelAlarm(const std::optional<std::string>& a_arg) {
    // Works as in SetAlarm: the preset reason stands unless the parser runs and replaces it.
    std::string why = "no text";
    auto id = a_arg ? ParseAlarmId(*a_arg, why) : std::nullopt;
    if (!id) {
        Log::Error("Android side: CancelAlarm refused, " + why + ": " + a_arg.value_or(""));
        return;
    }
    m_scheduler.Cancel(*id);
}

}  // namespace vesko::phone
