/*
 * Keeps the keyboard height in pixels, never below 0, and tells the subscribers when it changes.
 * Opening and closing for a field record the owner and move the height only when a simulated
 * height is set.
 */
#include "platform/engine/ui/NativeKeyboard.h"

#include <algorithm>

#include "platform/engine/Component.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"

namespace vesko::engine {

void NativeKeyboard::SetHeight(int a_nPixels) {
    const int h = a_nPixels < 0 ? 0 : a_nPixels;
    if (h == m_nHeight) return;
    m_nHeight = h;
    const auto listeners = m_listeners;  // a listener may unsubscribe
    for (auto& [id, fn] : listeners) {
        // Skips a listener that an earlier one removed in this round; those added meanwhile wait
        // for the next change.
        if (std::none_of(m_listeners.begin(), m_listeners.end(), [&](auto& l) { return l.first == id; }))
            continue;
        try {
            fn(h);
        } catch (const std::exception& e) {
            Log::Exception(std::string("keyboard height listener failed: ") + e.what());
        }
    }
}

int NativeKeyboard::Subscribe(HeightListener a_listener) {
    const int id = m_nNextId++;
    m_listeners.emplace_back(id, std::move(a_listener));
    return id;
}

void NativeKeyboard::Unsubscribe(int a_id) {
    std::erase_if(m_listeners, [a_id](auto& l) { return l.first == a_id; });
}

void NativeKeyboard::Open(Object* a_field) {
    m_owner.Reset(a_field);
    if (m_nSimulatedHeight > 0) SetHeight(m_nSimulatedHeight);
}

void NativeKeyboard::Close(Object* a_field) {
    // Only the owner can close: if field B opens before field A closes, A's call leaves B's
    // keyboard up.
    if (m_owner.Get() != a_field) return;
    m_owner.Reset();
    if (m_nSimulatedHeight > 0) SetHeight(0);
}

}  // namespace vesko::engine
