#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vesko::engine {
class Engine;
}

namespace vesko::phone {

// The four entries through which the Android side talks back to the application: messages to the engine
// object "NativeManager", each with one text. A component on that object implements them.
class NativeMessageTarget {
public:
    virtual ~NativeMessageTarget() = default;
    virtual void OnNativeResponse(const std::string& a_json) = 0;
    virtual void OnEventResponse(const std::string& a_json) = 0;
    virtual void OnExtBannerHandler(const std::string& a_json) = 0;
    virtual void OnExtEndAdHandler(const std::string& a_json) = 0;
};

enum class NativeEntry { Response, Event, ExtBanner, ExtEndAd };

inline constexpr const char* NATIVE_MESSAGE_OBJECT = "NativeManager";

// Delivers one message, now and on the main thread, to the first active component of the object
// "NativeManager" that implements NativeMessageTarget. False (and nothing happens) when there is none.
bool SendNativeMessage(engine::Engine& a_engine, NativeEntry a_entry, const std::string& a_text);

// The application's own Android side: static methods called by native function name with one text argument
// or none (`a_arg` empty). Answers and events come back later through SendNativeMessage.
class NativeSide {
public:
    virtual ~NativeSide() = default;
    virtual void Call(std::string_view a_func, const std::optional<std::string>& a_arg) = 0;
};

// What the Android side shows with the phone's own dialogs; the application installs one (its wheel popups
// and toasts play them here). Each picker answers exactly once with the answer's "value" text: a JSON object
// {"rc":"1",...fields} or {"rc":"0"}.
class NativeDialogPresenter {
public:
    virtual ~NativeDialogPresenter() = default;
    virtual void OpenDatePicker(const std::string& a_requestJson,
                                std::function<void(std::string)> a_answer) = 0;
    virtual void OpenTimePicker(const std::string& a_requestJson,
                                std::function<void(std::string)> a_answer) = 0;
    virtual void ShowToast(const std::string& a_message, int a_durationMs) = 0;
};

// Which side an engine's calls reach. One per engine, so every test engine has its own.
class NativeSideSlot {
public:
    explicit NativeSideSlot(engine::Engine& a_engine) : m_engine(a_engine) {}
    static NativeSideSlot& Of(engine::Engine& a_engine);

    void Install(std::shared_ptr<NativeSide> a_side) { m_side = std::move(a_side); }
    const std::shared_ptr<NativeSide>& side() const { return m_side; }
    // False when no side is installed (the call is dropped and logged once).
    bool Call(std::string_view a_func, const std::optional<std::string>& a_arg);

    // The application's dialogs that the side shows its pickers and toasts with; none: pickers answer
    // {"rc":"0"} and toasts are only logged.
    void SetDialogPresenter(std::shared_ptr<NativeDialogPresenter> a_presenter) {
        m_presenter = std::move(a_presenter);
    }
    const std::shared_ptr<NativeDialogPresenter>& dialogPresenter() const { return m_presenter; }

private:
    engine::Engine& m_engine;
    std::shared_ptr<NativeSide> m_side;
    std::shared_ptr<NativeDialogPresenter> m_presenter;
    bool m_bLoggedMissing = false;
};

// The integer extras of the intent that started the application (home-screen widget links). On a desktop
// they come from the host option --intent-extra NAME=INT.
class LaunchIntent {
public:
    static int GetIntExtra(std::string_view a_name, int a_default);
    static void SetIntExtras(std::map<std::string, int, std::less<>> a_extras);
    static void Clear();
};

}  // namespace vesko::phone
