/*
 * Keeps one process-wide set of hooks behind a lock and supplies the neutral set that stands there
 * until another is installed. Callers take a shared copy through Get and call it outside the lock.
 * The neutral date and time dialogs go through a popup whose callback shares one answer object, so
 * the caller's callback fires once whether the popup answers, closes silently or never opens.
 */
#include "framework/ui/UiHooks.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "framework/core/dispatch/HProcManager.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/pickers/PopupDatePicker.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Platform.h"

namespace vesko {

namespace {

struct Installed {
    std::mutex lock;
    std::shared_ptr<UiHooks> hooks = std::make_shared<NeutralUiHooks>();
};

// The static is built on first use, so hooks can be fetched during other static initialisation,
// and the neutral set is there from the start.
Installed& installed() {
    static Installed s;
    return s;
}

// Waiting for the next frame means the caller is never called back before its own open call has
// returned.
void AnswerCancelledLater(DateTime a_dateDefault, UiHooks::DateCallback a_cb) {
    if (!a_cb) return;
    HProcManager::RunNextFrameOnMainThread(
        [cb = std::move(a_cb), a_dateDefault] { cb(false, a_dateDefault); }, 0);
}

// No phone dialog here: the navigation's own wheel popup stands in for it. It answers like the phone's dialog
// (the picked part with the rest of the default), and, as a dialog always answers, a popup closed without an
// answer, or one that cannot be shown, counts as cancelled.
class StandInAnswer {
public:
    StandInAnswer(DateTime a_dateDefault, UiHooks::DateCallback a_cb)
        : m_dateDefault(a_dateDefault), m_cb(std::move(a_cb)) {}
    StandInAnswer(const StandInAnswer&) = delete;
    StandInAnswer& operator=(const StandInAnswer&) = delete;
    // Runs when the last holder lets go, normally the popup's callback. A callback still held here
    // means that no answer came, so a cancel is queued with the default date.
    ~StandInAnswer() {
        // Not from inside the popup's destruction, and not once the dispatcher is gone (the run is ending).
        if (m_cb && HProcManager::current()) AnswerCancelledLater(m_dateDefault, std::move(m_cb));
    }
    // The member is emptied before the call, so a second answer does nothing and the destructor
    // finds nothing left to cancel.
    void Answer(bool a_bOk, DateTime a_date) {
        if (UiHooks::DateCallback cb = std::exchange(m_cb, {})) cb(a_bOk, a_date);
    }

private:
    DateTime m_dateDefault;
    UiHooks::DateCallback m_cb;
};

void OpenStandInDialog(PopupDatePicker::PickerType a_type, DateTime a_dateDefault,
                       UiHooks::DateCallback a_cb) {
    if (!a_cb) return;
    // Shared because a std::function must be copyable: every copy of the popup's callback then
    // refers to the same single answer.
    auto answer = std::make_shared<StandInAnswer>(a_dateDefault, std::move(a_cb));
    Navigation* nav = Navigation::current();
    if (!nav) return;  // the answer's end says "cancelled"
    nav->PushPopupDatePicker(
        a_dateDefault,
        [answer](PopupDatePicker::ResultCode a_code, DateTime a_date) {
            answer->Answer(a_code == PopupDatePicker::ResultCode::OK, a_date);
        },
        a_type, Language::GetString("BTN_OK"), Language::GetString("BTN_CANCEL"), "", false);
}

}  // namespace

// The name is lowered first, so "Windows 10" matches "windows" and gives Windows alone, while
// "Linux" or an empty name stays Android. The unsigned char parameter matters, as tolower is
// undefined for negative values.
PlatformFlags CheckOS(std::string_view a_strOperatingSystem) {
    std::string lower(a_strOperatingSystem);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    PlatformFlags flags;
    flags.bIsAndroid = true;
    if (lower.find("windows") != std::string::npos) {
        flags.bIsAndroid = false;
        flags.bIsWindows = true;
    }
    return flags;
}

std::shared_ptr<UiHooks> UiHooks::Get() {
    auto& s = installed();
    std::lock_guard guard(s.lock);
    return s.hooks;
}

// The previous set is moved out to the caller, so it is not destroyed while the lock is held.
std::shared_ptr<UiHooks> UiHooks::Install(std::shared_ptr<UiHooks> a_hooks) {
    if (!a_hooks) a_hooks = std::make_shared<NeutralUiHooks>();
    auto& s = installed();
    std::lock_guard guard(s.lock);
    return std::exchange(s.hooks, std::move(a_hooks));
}

// The lock covers only finding or adding the name; work on the returned tree happens outside it.
HKeyValueData ServerListCache::Get(const std::string& a_strName) {
    std::lock_guard guard(m_lock);
    auto it = m_trees.find(a_strName);
    if (it == m_trees.end()) it = m_trees.emplace(a_strName, HKeyValueData()).first;
    return it->second;
}

void NeutralUiHooks::FinishApp() {
    if (engine::Engine* e = engine::Engine::current()) e->RequestQuit();
}

void NeutralUiHooks::OpenDatePicker(DateTime a_dateDefault, DateCallback a_cb) {
    OpenStandInDialog(PopupDatePicker::PickerType::DATE, a_dateDefault, std::move(a_cb));
}

void NeutralUiHooks::OpenTimePicker(DateTime a_dateDefault, DateCallback a_cb) {
    OpenStandInDialog(PopupDatePicker::PickerType::TIME, a_dateDefault, std::move(a_cb));
}

PlatformFlags NeutralUiHooks::Platform() { return CheckOS(engine::Platform::OperatingSystem()); }

void NeutralUiHooks::SaveTextureToAlbum(std::shared_ptr<engine::Texture2D>, const std::string&, float,
                                        float) {
    engine::Log::Warning("UiHooks: no album to save the picture to");
}

}  // namespace vesko
