/*
 * Gathers device reports between frames and turns them into one steady snapshot per frame. Host
 * calls write only pending state, apart from the mouse-present flag; BeginFrame, hooked to the
 * engine's input phase, moves that state into the fields the polling methods read. Answers
 * therefore stay the same until the next input phase, however many reports arrive meanwhile. Mouse
 * buttons and keys share one press and release recorder, while touches go through a small life
 * cycle of their own.
 */
#include "platform/engine/ui/Input.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/engine/ui/Utf8.h"

namespace vesko::engine {

// Records only changes, so a repeated down for a held key is no second press. Down then up between
// two frames sets both flags and leaves pending false; Sample then gives down and up true, held
// false.
void Input::Button::Report(bool a_bDown) {
    if (a_bDown && !pending) pressed = true;
    if (!a_bDown && pending) released = true;
    pending = a_bDown;
}

void Input::Button::Sample() {
    down = pressed;
    up = released;
    held = pending;
    pressed = released = false;
}

Input::Input(Engine& a_engine) : m_engine(a_engine) {
    // The hook captures this, so the destructor has to remove it.
    m_nHook = m_engine.AddPhaseHook(FramePhase::Input, [this] { BeginFrame(); });
}

Input::~Input() { m_engine.RemovePhaseHook(m_nHook); }

int Input::AddKeyTaker(KeyTaker a_taker) {
    // Ids count up and are not reused. Appending keeps the newest taker last, which the reverse
    // walk in BeginFrame relies on.
    const int id = m_nNextTaker++;
    m_keyTakers.emplace_back(id, std::move(a_taker));
    return id;
}

void Input::RemoveKeyTaker(int a_id) {
    std::erase_if(m_keyTakers, [a_id](const auto& a_taker) { return a_taker.first == a_id; });
}

Input* Input::Current() {
    Engine* e = Engine::current();
    return e ? &e->Extension<Input>() : nullptr;
}

void Input::SetMousePosition(Vec2 a_position) {
    m_bMousePresent = true;
    m_pendingMouse = a_position;
}

void Input::SetMouseButton(int a_button, bool a_bDown) {
    if (!Valid(a_button)) return;
    m_bMousePresent = true;
    m_mouse[a_button].Report(a_bDown);
}

void Input::AddWheel(float a_delta) { m_fPendingWheel += a_delta; }

// Entries are added on a key's first report and stay. The pointer leads into the vector and holds
// only until another key is added, so use it at once.
Input::Button* Input::KeyState(KeyCode a_key, bool a_bCreate) {
    for (auto& [k, b] : m_keys)
        if (k == a_key) return &b;
    if (!a_bCreate) return nullptr;
    m_keys.emplace_back(a_key, Button{});
    return &m_keys.back().second;
}

const Input::Button* Input::KeyState(KeyCode a_key) const {
    for (auto& [k, b] : m_keys)
        if (k == a_key) return &b;
    return nullptr;
}

void Input::SetKey(KeyCode a_key, bool a_bDown) { KeyState(a_key, true)->Report(a_bDown); }

void Input::AddText(std::string_view a_utf8) { m_pendingText += DecodeUtf8(a_utf8); }

void Input::TouchDown(int a_fingerId, Vec2 a_position) {
    for (auto& t : m_pendingTouches) {
        // A second down for a finger still on the screen only moves it. If the earlier touch has
        // ended but is still waiting to be reported, a new entry is added, so a quick double tap
        // stays two touches.
        if (t.fingerId == a_fingerId && !t.ended) {
            t.position = a_position;
            return;
        }
    }
    m_pendingTouches.push_back({a_fingerId, a_position, a_position, false, false, false});
}

void Input::TouchMove(int a_fingerId, Vec2 a_position) {
    for (auto& t : m_pendingTouches)
        if (t.fingerId == a_fingerId && !t.ended) t.position = a_position;
}

void Input::TouchUp(int a_fingerId) {
    for (auto& t : m_pendingTouches)
        if (t.fingerId == a_fingerId) t.ended = true;
}

void Input::BeginFrame() {
    // The delta needs the previous frame's position, so it comes before the overwrite. Several
    // moves between frames merge into one.
    m_mouseDelta = m_pendingMouse - m_mousePosition;
    m_mousePosition = m_pendingMouse;
    for (auto& b : m_mouse) b.Sample();
    for (auto& [k, b] : m_keys) b.Sample();
    // Runs after sampling, since takers are offered this frame's presses. A taken press clears
    // down alone; held and up still read as usual.
    if (!m_keyTakers.empty()) {
        for (auto& [k, b] : m_keys) {
            if (!b.down) continue;
            for (auto it = m_keyTakers.rbegin(); it != m_keyTakers.rend(); ++it) {
                if (!it->second || !it->second(k)) continue;
                b.down = false;
                break;
            }
        }
    }
    // Reading and clearing in one step makes each wheel step and typed character count in one
    // frame only.
    m_fWheel = std::exchange(m_fPendingWheel, 0.f);
    m_text = std::exchange(m_pendingText, {});

    m_touches.clear();
    for (auto& t : m_pendingTouches) {
        Touch touch;
        touch.fingerId = t.fingerId;
        touch.position = t.position;
        // Down and up between two frames: this frame reports Began, the next finds reported and
        // ended set, reports Ended and marks the entry done. Movement before the first report
        // gives no delta.
        if (!t.reported) {
            // A touch lifted before any frame saw it still begins in this frame and ends in the next.
            touch.phase = TouchPhase::Began;
            t.reported = true;
        } else if (t.ended) {
            touch.phase = TouchPhase::Ended;
            touch.deltaPosition = t.position - t.lastPosition;
            t.done = true;
        } else {
            touch.deltaPosition = t.position - t.lastPosition;
            touch.phase = touch.deltaPosition == Vec2{} ? TouchPhase::Stationary : TouchPhase::Moved;
        }
        t.lastPosition = t.position;
        // With multi-touch off only the first entry is shown, yet the others still advance through
        // their phases.
        if (m_bMultiTouch || m_touches.empty()) m_touches.push_back(touch);
    }
    std::erase_if(m_pendingTouches, [](const PendingTouch& t) { return t.done; });
}

Vec2 Input::mousePosition() const { return m_touches.empty() ? m_mousePosition : m_touches.front().position; }

bool Input::GetMouseButton(int a_button) const {
    // A touch that has ended no longer holds the button, and the answer falls back to the real
    // mouse.
    if (a_button == 0 && !m_touches.empty()) {
        const TouchPhase p = m_touches.front().phase;
        if (p != TouchPhase::Ended && p != TouchPhase::Canceled) return true;
    }
    return MouseHeld(a_button);
}

bool Input::GetMouseButtonDown(int a_button) const {
    if (a_button == 0 && !m_touches.empty() && m_touches.front().phase == TouchPhase::Began) return true;
    return MouseDown(a_button);
}

bool Input::GetMouseButtonUp(int a_button) const {
    if (a_button == 0 && !m_touches.empty()) {
        const TouchPhase p = m_touches.front().phase;
        if (p == TouchPhase::Ended || p == TouchPhase::Canceled) return true;
    }
    return MouseUp(a_button);
}

Touch Input::GetTouch(int a_index) const {
    // An index out of range gives a default touch, whose phase reads Began, so check touchCount()
    // first.
    if (a_index < 0 || a_index >= touchCount()) return {};
    return m_touches[a_index];
}

bool Input::GetKey(KeyCode a_key) const {
    // A key never reported has no entry and reads as not held.
    const Button* b = KeyState(a_key);
    return b && b->held;
}

bool Input::GetKeyDown(KeyCode a_key) const {
    const Button* b = KeyState(a_key);
    return b && b->down;
}

bool Input::GetKeyUp(KeyCode a_key) const {
    const Button* b = KeyState(a_key);
    return b && b->up;
}

// Looks at keys only, not mouse buttons, and a press claimed by a key taker no longer counts.
bool Input::anyKeyDown() const {
    for (auto& [k, b] : m_keys)
        if (b.down) return true;
    return false;
}

}  // namespace vesko::engine
