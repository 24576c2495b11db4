#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Math.h"

namespace vesko::engine {

class Engine;

// Key codes; printable keys use their character.
enum class KeyCode : int {
    None = 0,
    Backspace = 8,
    Tab = 9,
    Return = 13,
    Escape = 27,
    Space = 32,
    Alpha0 = '0',
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    A = 'a',
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Delete = 127,
    UpArrow = 273,
    DownArrow,
    RightArrow,
    LeftArrow,
    Insert,
    Home,
    End,
    PageUp,
    PageDown,
    F1 = 282,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    RightShift = 303,
    LeftShift,
    RightControl,
    LeftControl,
    RightAlt,
    LeftAlt,
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position{};
    Vec2 deltaPosition{};
    TouchPhase phase = TouchPhase::Began;
};

// What the input devices did, sampled once per frame at the input phase. The host reports device events at
// any time between frames; the polling side answers for the frame: a button or key pressed and released
// between two frames still reads as down and up in that frame. Positions are screen pixels, origin lower
// left.
//
// The primary pointer is mouse button 0, or the first touch when there are touches.
class Input {
public:
    static constexpr int kMouseButtons = 3;

    explicit Input(Engine& a_engine);
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // Of the current engine; made on first use. None without an engine.
    static Input* Current();

    // Host side.
    void SetMousePosition(Vec2 a_position);
    void SetMouseButton(int a_button, bool a_bDown);
    void AddWheel(float a_delta);
    void SetKey(KeyCode a_key, bool a_bDown);
    // Typed text (UTF-8); "\b" is backspace, "\n" enter, "\t" tab.
    void AddText(std::string_view a_utf8);
    void TouchDown(int a_fingerId, Vec2 a_position);
    void TouchMove(int a_fingerId, Vec2 a_position);
    void TouchUp(int a_fingerId);
    // Samples everything reported since the last frame; the engine's input phase calls it.
    void BeginFrame();

    // Polling side.
    bool mousePresent() const { return m_bMousePresent; }
    Vec2 mousePosition() const;
    bool GetMouseButton(int a_button) const;
    bool GetMouseButtonDown(int a_button) const;
    bool GetMouseButtonUp(int a_button) const;
    // The raw mouse, without the first touch standing in for button 0.
    bool MouseHeld(int a_button) const { return Valid(a_button) && m_mouse[a_button].held; }
    bool MouseDown(int a_button) const { return Valid(a_button) && m_mouse[a_button].down; }
    bool MouseUp(int a_button) const { return Valid(a_button) && m_mouse[a_button].up; }
    Vec2 rawMousePosition() const { return m_mousePosition; }
    Vec2 mouseDelta() const { return m_mouseDelta; }
    float mouseScrollDelta() const { return m_fWheel; }

    bool multiTouchEnabled() const { return m_bMultiTouch; }
    void SetMultiTouchEnabled(bool a_b) { m_bMultiTouch = a_b; }
    int touchCount() const { return static_cast<int>(m_touches.size()); }
    Touch GetTouch(int a_index) const;
    const std::vector<Touch>& touches() const { return m_touches; }

    bool GetKey(KeyCode a_key) const;
    bool GetKeyDown(KeyCode a_key) const;
    bool GetKeyUp(KeyCode a_key) const;
    bool anyKeyDown() const;
    // The text typed in this frame.
    const std::u32string& inputString() const { return m_text; }

    // What lies over the application's screens and takes a key before they see it (a full-screen ad of the
    // phone's own): at the start of a frame each key pressed is offered to the takers, newest first, and a
    // press a taker answers true to reads as no press for the rest of that frame. A taker must not add or
    // remove takers from inside its call.
    using KeyTaker = std::function<bool(KeyCode)>;
    int AddKeyTaker(KeyTaker a_taker);
    void RemoveKeyTaker(int a_id);

private:
    struct Button {
        bool pending = false;  // state as last reported
        bool pressed = false;  // pressed since the last frame
        bool released = false;
        bool held = false;
        bool down = false;
        bool up = false;
        void Report(bool a_bDown);
        void Sample();
    };
    struct PendingTouch {
        int fingerId;
        Vec2 position;
        Vec2 lastPosition;
        bool reported;  // a frame has seen it begin
        bool ended;     // lifted
        bool done;      // a frame has seen it end
    };
    static bool Valid(int a_button) { return a_button >= 0 && a_button < kMouseButtons; }
    Button* KeyState(KeyCode a_key, bool a_bCreate);
    const Button* KeyState(KeyCode a_key) const;

    Engine& m_engine;
    int m_nHook = 0;
    bool m_bMousePresent = false;
    Vec2 m_pendingMouse{};
    Vec2 m_mousePosition{};
    Vec2 m_mouseDelta{};
    std::array<Button, kMouseButtons> m_mouse{};
    float m_fPendingWheel = 0;
    float m_fWheel = 0;
    std::vector<std::pair<KeyCode, Button>> m_keys;
    std::u32string m_pendingText;
    std::u32string m_text;
    std::vector<std::pair<int, KeyTaker>> m_keyTakers;
    int m_nNextTaker = 1;
    std::vector<PendingTouch> m_pendingTouches;
    std::vector<Touch> m_touches;
    bool m_bMultiTouch = true;
};

}  // namespace vesko::engine
