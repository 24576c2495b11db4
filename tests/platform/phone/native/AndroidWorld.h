#pragma once

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"
#include "platform/phone/native/AndroidSide.h"
#include "platform/phone/native/NativeSide.h"
#include "platform/phone/native/ProcessSpawner.h"
#include "tests/support/TestEngine.h"

namespace vesko::test {

// Records the argument vectors it is asked to start; starts nothing.
class RecordingSpawner : public phone::ProcessSpawner {
public:
    bool Spawn(const std::vector<std::string>& a_argv) override {
        started.push_back(a_argv);
        return true;
    }
    std::vector<std::vector<std::string>> started;
};

// What reached the object "NativeManager", in order, with the frame each came in.
struct NativeMessage {
    phone::NativeEntry entry;
    std::string text;
    int64_t frame;
    bool operator==(const NativeMessage&) const = default;
};

class NativeMessageRecorder : public engine::Component, public phone::NativeMessageTarget {
public:
    std::vector<NativeMessage>* sink = nullptr;
    void OnNativeResponse(const std::string& a_json) override { Note(phone::NativeEntry::Response, a_json); }
    void OnEventResponse(const std::string& a_json) override { Note(phone::NativeEntry::Event, a_json); }
    void OnExtBannerHandler(const std::string& a_json) override {
        Note(phone::NativeEntry::ExtBanner, a_json);
    }
    void OnExtEndAdHandler(const std::string& a_json) override { Note(phone::NativeEntry::ExtEndAd, a_json); }

private:
    void Note(phone::NativeEntry a_entry, const std::string& a_text) {
        sink->push_back({a_entry, a_text, engine::Engine::current()->frameCount()});
    }
};

// A test engine whose "NativeManager" object records what the installed Android side sends. The side's
// desktop notifications go to a recording spawner at a made-up notify-send path unless the options say
// otherwise. The wall clock starts at 09:58:30 local time on a fixed day.
struct AndroidWorld {
    static constexpr const char* kNotifySend = "/opt/test/bin/notify-send";

    TestEngine te;
    std::vector<NativeMessage> received;
    std::shared_ptr<RecordingSpawner> spawner = std::make_shared<RecordingSpawner>();
    phone::AndroidSideOptions options;
    std::shared_ptr<phone::AndroidSide> side;

    explicit AndroidWorld(std::function<void(phone::AndroidSideOptions&)> a_configure = {}) {
        te.clock().SetWallTime(LocalInstant(2026, 3, 10, 9, 58, 30));
        auto* recorder =
            engine::Object::Create(phone::NATIVE_MESSAGE_OBJECT)->AddComponent<NativeMessageRecorder>();
        recorder->sink = &received;
        options.spawner = spawner;
        options.notifySend = std::filesystem::path(kNotifySend);
        options.text = [](std::string_view a_key) {
            return a_key == "APP_NAME" ? std::string("Vesko") : std::string();
        };
        if (a_configure) a_configure(options);
        Start();
    }
    ~AndroidWorld() { Stop(); }

    void Start() {
        side = std::make_shared<phone::AndroidSide>(te.engine(), options);
        phone::NativeSideSlot::Of(te.engine()).Install(side);
    }
    void Stop() {
        phone::NativeSideSlot::Of(te.engine()).Install(nullptr);
        side.reset();
    }
    // The application closed and started again later: a new side over the same store.
    void Restart(double a_dSecondsClosed) {
        Stop();
        te.clock().SetWallTime(te.clock().WallNow() +
                               std::chrono::milliseconds(static_cast<int64_t>(a_dSecondsClosed * 1000)));
        Start();
    }

    void Call(std::string_view a_func, std::optional<std::string> a_arg = std::nullopt) {
        phone::NativeSideSlot::Of(te.engine()).Call(a_func, a_arg);
    }
    std::vector<NativeMessage> Take() { return std::exchange(received, {}); }

    // The wall instant that shows as this local time (the test machine's time zone).
    static std::chrono::system_clock::time_point LocalInstant(int y, int mo, int d, int h, int mi, int s) {
        std::tm tm{};
        tm.tm_year = y - 1900;
        tm.tm_mon = mo - 1;
        tm.tm_mday = d;
        tm.tm_hour = h;
        tm.tm_min = mi;
        tm.tm_sec = s;
        tm.tm_isdst = -1;
        return std::chrono::system_clock::from_time_t(std::mktime(&tm));
    }
    // Local "yyyy-MM-dd HH:mm:ss" of now plus the seconds.
    std::string LocalText(int a_nSecondsFromNow) const {
        const auto t = engine::ToLocal(const_cast<TestEngine&>(te).clock().WallNow() +
                                       std::chrono::seconds(a_nSecondsFromNow));
        char buf[32];
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                      t.minute, t.second);
        return buf;
    }
    static std::string SetAlarmJson(int a_nId, const std::string& a_strDate, const std::string& a_strMessage,
                                    bool a_bIsNoti = true, bool a_bSound = false) {
        return phone::ReminderJson({a_nId, "17", "1", a_strMessage, a_strDate, a_bIsNoti, a_bSound, false});
    }
};

}  // namespace vesko::test
