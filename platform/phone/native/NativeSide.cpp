/*
 * Carries traffic both ways between the application and its Android side. Outgoing calls go
 * through the engine's NativeSideSlot to the installed side; answers come back through
 * SendNativeMessage, which finds the receiving component by object name at each delivery. The
 * launch intent's integers are separate: one map for the whole process, guarded by a mutex, not
 * one per engine.
 */
#include "platform/phone/native/NativeSide.h"

#include <mutex>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"

namespace vesko::phone {

bool SendNativeMessage(engine::Engine& a_engine, NativeEntry a_entry, const std::string& a_text) {
    engine::Object* target = a_engine.Find(NATIVE_MESSAGE_OBJECT);
    // An inactive object or parent refuses the message just as a missing one does, and the false
    // result leaves the caller to decide whether to keep it.
    if (!target || !target->activeInHierarchy()) return false;
    for (size_t i = 0; i < target->componentCount(); ++i) {
        auto* receiver = dynamic_cast<NativeMessageTarget*>(target->GetComponentAt(i));
        if (!receiver) continue;
        switch (a_entry) {
            case NativeEntry::Response:
                receiver->OnNativeResponse(a_text);
                break;
            case NativeEntry::Event:
                receiver->OnEventResponse(a_text);
                break;
            case NativeEntry::ExtBanner:
                receiver->OnExtBannerHandler(a_text);
                break;
            case NativeEntry::ExtEndAd:
                receiver->OnExtEndAdHandler(a_text);
                break;
        }
        // Stops at the first receiver, so a second component with the same interface never gets a
        // duplicate.
        return true;
    }
    return false;
}

NativeSideSlot& NativeSideSlot::Of(engine::Engine& a_engine) { return a_engine.Extension<NativeSideSlot>(); }

bool NativeSideSlot::Call(std::string_view a_func, const std::optional<std::string>& a_arg) {
    if (!m_side) {
        // The flag is never reset, so a side that is installed and later removed brings no second
        // warning.
        if (!m_bLoggedMissing) {
            m_bLoggedMissing = true;
            engine::Log::Warning("native side: none installed, \"" + std::string(a_func) +
                                 "\" and later calls dropped");
        }
        return false;
    }
    // Keep the side alive through the call even if it replaces itself.
    auto side = m_side;
    side->Call(a_func, a_arg);
    return true;
}

namespace {
std::mutex g_intentMutex;
// Built on first use, so it is ready whenever it is called. It returns a reference into shared
// state, so callers must hold g_intentMutex while they use it.
std::map<std::string, int, std::less<>>& IntentExtras() {
    static std::map<std::string, int, std::less<>> extras;
    return extras;
}
}  // namespace

// The default stands in for a missing name only; a stored 0 is returned as 0.
int LaunchIntent::GetIntExtra(std::string_view a_name, int a_default) {
    std::lock_guard lock(g_intentMutex);
    auto it = IntentExtras().find(a_name);
    return it == IntentExtras().end() ? a_default : it->second;
}

// Replaces the whole set: names absent from a_extras are forgotten, not merged.
void LaunchIntent::SetIntExtras(std::map<std::string, int, std::less<>> a_extras) {
    std::lock_guard lock(g_intentMutex);
    IntentExtras() = std::move(a_extras);
}

void LaunchIntent::Clear() { SetIntExtras({}); }

}  // namespace vesko::phone
