#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/Clock.h"
#include "platform/engine/Engine.h"
#include "platform/engine/HeadlessHost.h"
#include "platform/engine/Math.h"
#include "platform/engine/host/FramePacer.h"
#include "platform/engine/media/Texture2D.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace vesko::engine {

struct WindowOptions {
    int width = 432;  // the design's aspect at a size that fits a desktop screen
    int height = 768;
    std::string title = "Vesko";
};

// The desktop host: a resizable window showing the engine's screen at the window's pixel size. The left mouse
// button acts as a finger (so code written for touches runs), the right and middle ones as mouse buttons, the
// wheel scrolls; Escape is the back key. While a text field has the focus, SDL's text input types into it,
// an input method's composition is shown in the field as it is being composed, and Ctrl+V pastes the
// clipboard's text. Frames are paced to the engine's target frame rate on the real clock; on a virtual clock
// every frame lasts exactly 1 / rate and nothing waits.
class WindowHost {
public:
    explicit WindowHost(Engine& a_engine, VirtualClock* a_virtualClock = nullptr,
                        WindowOptions a_options = {});
    ~WindowHost();
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    // Whether a window can be shown: an X11 or Wayland display, or a video driver chosen through
    // SDL_VIDEODRIVER (tests choose "dummy" or "offscreen").
    static bool DisplayAvailable();
    // Whether windows made on SDL's video driver are seen: false for its windowless drivers ("offscreen",
    // "dummy"), which SDL falls back to when the display cannot be reached, unless a_requested (the value of
    // SDL_VIDEODRIVER, a comma-separated list, or null) asks for that driver by name.
    static bool DriverShowsWindows(std::string_view a_driver, const char* a_requested);
    // The window size for a display whose usable area is a_area (none known: 0 x 0): the asked size, or that
    // size scaled down, keeping its aspect, so that it fits the area whole.
    struct Size {
        int width = 0;
        int height = 0;
        bool operator==(const Size&) const = default;
    };
    static Size FitToDisplay(Size a_asked, Size a_area);

    // False, with a log line, when SDL cannot make the window, or would make it on a windowless driver
    // nobody asked for.
    bool Open();
    bool isOpen() const { return m_window != nullptr; }
    const char* videoDriver() const;

    // One frame: window events in, the engine's frame, the new picture shown.
    void StepFrame();
    void RunFrames(int a_nFrames);
    // Until the engine is asked to quit (closing the window asks it).
    void RunUntilQuit();

    // Resizes the window; the screen follows at the next frame.
    void SetResolution(int a_nWidth, int a_nHeight);
    // What the window shows, read back from its renderer; none when closed.
    std::shared_ptr<Texture2D> ReadWindow();
    // A window position (pixels from the upper-left corner) as a screen position (from the lower left).
    Vec2 WindowToScreen(float a_fX, float a_fY) const;

private:
    void PumpEvents();
    void Handle(const SDL_Event& a_event);
    void HandleKey(const SDL_Event& a_event, bool a_bDown);
    void Paste();
    void FollowWindowSize();
    void FollowFocusedField();
    void Present(bool a_bForce);
    void Close();

    Engine& m_engine;
    HeadlessHost m_stepper;
    bool m_bVirtual;
    WindowOptions m_options;
    FramePacer m_pacer;
    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    SDL_Texture* m_texture = nullptr;
    int m_nTextureWidth = 0;
    int m_nTextureHeight = 0;
    bool m_bSdlStarted = false;
    uint64_t m_nShownFrame = 0;
    bool m_bExposed = true;
    bool m_bLeftDown = false;
    bool m_bTextInput = false;
    std::map<int64_t, int> m_fingers;  // SDL finger ids to the engine's (1 and up; 0 is the mouse)
};

}  // namespace vesko::engine
