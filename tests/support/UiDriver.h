#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Math.h"
#include "platform/engine/ui/Input.h"
#include "tests/support/TestEngine.h"

namespace vesko::test {

// Drives the user interface of a test engine the way a user would: taps, drags, pinches, wheel steps, keys
// and typed text go in through the engine's input, frame by frame, and the event system turns them into
// events. Also changes the screen (size, safe area, orientation) and the platform keyboard's height, and
// finds objects and their texts.
class UiDriver {
public:
    explicit UiDriver(TestEngine& a_engine)
        : m_engine(a_engine.engine()), m_stepFrame([&a_engine] { a_engine.StepFrame(); }) {}
    // Any engine, stepped by the caller's frame function (the application test world's).
    UiDriver(engine::Engine& a_engine, std::function<void()> a_stepFrame)
        : m_engine(a_engine), m_stepFrame(std::move(a_stepFrame)) {}

    engine::Input& input() { return *engine::Input::Current(); }
    void StepFrame() { m_stepFrame(); }
    void StepFrames(int a_n) {
        for (int i = 0; i < a_n; ++i) StepFrame();
    }

    // Finding. Paths start at a root ("Canvas/Panel/Button"); inactive objects are found too.
    engine::Object* Find(std::string_view a_path) const;
    // The text of the text, input field or native-keyboard field on the object or the first one below it.
    std::string TextOf(std::string_view a_path) const;
    std::string TextOf(const engine::Object& a_object) const;
    // Every active text below the object, in tree order.
    std::vector<std::string> TextsUnder(std::string_view a_path) const;
    // The centre of the object's rectangle in screen pixels, after settling the layout.
    engine::Vec2 ScreenCentreOf(const engine::Object& a_object) const;
    // The topmost object hit at the point, or none.
    engine::Object* TopmostAt(engine::Vec2 a_screen) const;

    // Gestures, each stepping the frames it takes. Taps press in one frame and release in the next; they
    // answer whether the object (or one below it) was the topmost hit, so that a covered object shows up.
    bool Tap(std::string_view a_path);
    bool Tap(const engine::Object& a_object);
    void TapAt(engine::Vec2 a_screen);
    // Presses, moves in steps of speed / frame rate pixels per frame, and releases where it ends.
    void Drag(engine::Vec2 a_from, engine::Vec2 a_by, float a_fPixelsPerSecond);
    bool Drag(std::string_view a_path, engine::Vec2 a_by, float a_fPixelsPerSecond);
    // Two fingers about the centre on a horizontal line, from one distance to another over the frames.
    void Pinch(engine::Vec2 a_centre, float a_fFromDistance, float a_fToDistance, int a_nFrames);
    // Wheel steps with the mouse at the point, in one frame.
    void Wheel(engine::Vec2 a_at, float a_fSteps);
    // Down in one frame, up in the next.
    void Key(engine::KeyCode a_key);
    // All down in one frame, all up in the next.
    void Keys(std::initializer_list<engine::KeyCode> a_keys);
    // Typed in one frame ("\n" enter, "\t" tab, "\b" backspace).
    void Type(std::string_view a_utf8);

    // Raw pointer steps without frames, for gestures of a test's own.
    void Press(engine::Vec2 a_at, int a_nFinger = 0);
    void MoveTo(engine::Vec2 a_at, int a_nFinger = 0);
    void Release(int a_nFinger = 0);

    // Platform state.
    void SetKeyboardHeight(int a_nPixels);
    // Sets the size, and the safe area to the whole screen.
    void SetScreenSize(int a_nWidth, int a_nHeight);
    void SetSafeArea(engine::ScreenRect a_area);
    void SetOrientation(engine::DeviceOrientation a_orientation);

private:
    int FramesPerSecond() const;

    engine::Engine& m_engine;
    std::function<void()> m_stepFrame;
};

}  // namespace vesko::test
