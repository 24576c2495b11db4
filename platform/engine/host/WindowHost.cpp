/*
 * Runs the engine in an SDL window. Each step feeds the waiting SDL events to the engine's Input,
 * lets the stepper run one frame, then matches SDL's text input to the focused field and puts the
 * drawn frame on the window. Open sets up the window and Close takes it down, also when Open fails
 * halfway; without a window, frames still run but get no events and show nothing. SDL counts mouse
 * positions in window units from the top, the engine in output pixels from the bottom, so
 * positions are scaled and flipped between the two.
 */
#include "platform/engine/host/WindowHost.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <cairo.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/engine/Log.h"
#include "platform/engine/host/SdlKeys.h"
#include "platform/engine/render/RenderSystem.h"
#include "platform/engine/render/RenderTexture.h"
#include "platform/engine/ui/EventSystem.h"
#include "platform/engine/ui/Input.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/NativeKeyboardField.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"

namespace vesko::engine {

namespace {

// A variable set to an empty text counts as not set.
bool Set(const char* a_name) {
    const char* v = std::getenv(a_name);
    return v && *v;
}

// The field typed into, if any, with what it shows its text in and whether it takes line feeds.
struct Focus {
    bool any = false;
    bool lineFeeds = false;
    Text* text = nullptr;
};

// A read-only InputField does not count, so it starts no text input and takes no paste. For a
// native field lineFeeds stays false, so pasted line feeds become spaces there.
Focus FocusedField() {
    Focus f;
    EventSystem* es = EventSystem::current();
    Object* selected = es ? es->currentSelectedGameObject() : nullptr;
    if (!selected) return f;
    if (auto* field = selected->GetComponent<InputField>();
        field && field->isFocused() && !field->readOnly()) {
        f.any = true;
        f.lineFeeds = field->lineType() == InputField::LineType::MultiLineNewline;
        f.text = field->textComponent();
    } else if (auto* native = selected->GetComponent<NativeKeyboardField>(); native && native->isEditing()) {
        f.any = true;
        f.text = native->textComponent();
    }
    return f;
}

// Clipboard text as typing: control characters would act as editing keys, so only line feeds and tabs stay,
// and only for a field that takes them (elsewhere they become spaces).
std::string PastedText(const char* a_pClip, bool a_bLineFeeds) {
    std::string out;
    for (const char* p = a_pClip; *p; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        // "\r\n" gives one line feed, as the '\r' is dropped when '\n' follows; a lone '\r' stands
        // for a line feed itself. Reading p[1] stays inside the text because the terminator
        // follows at the latest.
        if (c == '\r') {
            if (p[1] != '\n') out += a_bLineFeeds ? '\n' : ' ';
        } else if (c == '\n' || c == '\t') {
            out += a_bLineFeeds ? static_cast<char>(c) : ' ';
        } else if (c >= 0x20 && c != 0x7f) {
            // Bytes from 0x80 up pass too, which keeps multi-byte UTF-8 characters whole.
            out += static_cast<char>(c);
        }
    }
    return out;
}

}  // namespace

WindowHost::WindowHost(Engine& a_engine, VirtualClock* a_virtualClock, WindowOptions a_options)
    : m_engine(a_engine),
      m_stepper(a_engine, a_virtualClock),
      m_bVirtual(a_virtualClock != nullptr),
      m_options(std::move(a_options)) {}

WindowHost::~WindowHost() { Close(); }

bool WindowHost::DisplayAvailable() {
    return Set("DISPLAY") || Set("WAYLAND_DISPLAY") || Set("SDL_VIDEODRIVER");
}

// The offscreen and dummy drivers show nothing, so they count as a failure unless a_requested, a
// comma-separated list, names them. With "x11,Dummy" and the driver "dummy", the second entry
// matches without letter case and the result is true. A null list names nothing.
bool WindowHost::DriverShowsWindows(std::string_view a_driver, const char* a_requested) {
    auto same = [](std::string_view a, std::string_view b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   return std::tolower(static_cast<unsigned char>(x)) ==
                          std::tolower(static_cast<unsigned char>(y));
               });
    };
    if (!same(a_driver, "offscreen") && !same(a_driver, "dummy")) return true;
    std::string_view rest = a_requested ? a_requested : "";
    while (!rest.empty()) {
        const size_t comma = rest.find(',');
        if (same(rest.substr(0, comma), a_driver)) return true;
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    return false;
}

// Shrinks but never enlarges, with one factor for both sides to keep the shape. Asking 1000 x 2000
// in an area of 1920 x 1000 gives min(1.92, 0.5) = 0.5, so 500 x 1000. An area of zero means
// unknown and leaves the size as asked.
WindowHost::Size WindowHost::FitToDisplay(Size a_asked, Size a_area) {
    if (a_area.width <= 0 || a_area.height <= 0 || a_asked.width <= 0 || a_asked.height <= 0) return a_asked;
    if (a_asked.width <= a_area.width && a_asked.height <= a_area.height) return a_asked;
    // Cast to double first, since an integer division would give 0 for the very sizes that need
    // shrinking.
    const double scale = std::min(static_cast<double>(a_area.width) / a_asked.width,
                                  static_cast<double>(a_area.height) / a_asked.height);
    return {std::max(1, static_cast<int>(a_asked.width * scale)),
            std::max(1, static_cast<int>(a_asked.height * scale))};
}

const char* WindowHost::videoDriver() const { return m_bSdlStarted ? SDL_GetCurrentVideoDriver() : nullptr; }

bool WindowHost::Open() {
    if (m_window) return true;
    // With SDL_MAIN_HANDLED defined, SDL does not wrap main, and this call tells it so before it
    // is started.
    SDL_SetMainReady();
    // Set before video starts and before any texture exists. The first lets long compositions
    // arrive as SDL_TEXTEDITING_EXT, which Handle must then free; the last makes scaled textures
    // smooth.
    SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
    SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::Error(std::string("cannot start SDL video: ") + SDL_GetError());
        return false;
    }
    // Set before the checks below, so that Close shuts the video subsystem down when one of them
    // fails.
    m_bSdlStarted = true;
    const char* driver = SDL_GetCurrentVideoDriver();
    // SDL can start without an error on a driver that has no visible window, so success above is
    // not enough.
    if (!DriverShowsWindows(driver ? driver : "", SDL_GetHint(SDL_HINT_VIDEODRIVER))) {
        const char* display = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        Log::Error(std::string("cannot reach the display (DISPLAY ") + (display ? display : "unset") +
                   ", WAYLAND_DISPLAY " + (wayland ? wayland : "unset") + "): SDL fell back to its " +
                   (driver ? driver : "unknown") + " video driver, which shows no window");
        Close();
        return false;
    }
    SDL_Rect usable{};
    // A failed query gives a zero Size, which FitToDisplay takes as no limit.
    const Size area = SDL_GetDisplayUsableBounds(0, &usable) == 0 ? Size{usable.w, usable.h} : Size{};
    const Size size = FitToDisplay({m_options.width, m_options.height}, area);
    m_window = SDL_CreateWindow(m_options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                size.width, size.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (m_window) {
        m_renderer = SDL_CreateRenderer(m_window, -1, 0);
        // Falls back to drawing in software when no renderer of SDL's own choice can be made.
        if (!m_renderer) m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!m_window || !m_renderer) {
        // The error text is read before Close, whose SDL calls could replace it.
        Log::Error(std::string("cannot open the window: ") + SDL_GetError());
        Close();
        return false;
    }
    // Text input runs while a field has the focus, so that an input method does not take other keys.
    SDL_StopTextInput();
    m_bTextInput = false;
    m_engine.Extension<RenderSystem>();
    // On a high-density display the output has more pixels than the window has units, so the
    // engine takes its size from the renderer before the first frame.
    FollowWindowSize();
    Log::Info(std::string("window opened with the ") + SDL_GetCurrentVideoDriver() + " video driver");
    return true;
}

// Can run on a half-opened window and more than once, because each handle is tested and then
// cleared. The texture belongs to the renderer and the renderer to the window, hence the order.
void WindowHost::Close() {
    if (RenderSystem* rs = RenderSystem::Find(); rs && m_bTextInput) rs->SetComposition({});
    if (m_texture) SDL_DestroyTexture(m_texture);
    if (m_renderer) SDL_DestroyRenderer(m_renderer);
    if (m_window) SDL_DestroyWindow(m_window);
    m_texture = nullptr;
    m_renderer = nullptr;
    m_window = nullptr;
    // SDL counts the starts of a subsystem, so this must match one successful start in Open.
    if (m_bSdlStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    m_bSdlStarted = false;
}

void WindowHost::StepFrame() {
    // Events go in before the step, so that the frame about to run sees them.
    if (m_window) PumpEvents();
    m_stepper.StepFrame();
    if (!m_window) return;
    // Runs after the step, because the frame may have moved the focus.
    FollowFocusedField();
    Present(false);
}

// Stops early once a quit is requested, also by a frame it ran itself. With a virtual clock the
// frames follow each other without sleeping.
void WindowHost::RunFrames(int a_nFrames) {
    for (int i = 0; i < a_nFrames && !m_engine.quitRequested(); ++i) {
        StepFrame();
        if (!m_bVirtual) {
            const auto now = std::chrono::steady_clock::now().time_since_epoch();
            const int64_t nowNs = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
            // Asked after the frame is done, so the time it took comes off the wait. The pacer
            // returns nowNs or later, so the sleep is not negative.
            const int64_t due = m_pacer.Next(HeadlessHost::FramesPerSecond(m_engine), nowNs);
            std::this_thread::sleep_for(std::chrono::nanoseconds(due - nowNs));
        }
    }
}

void WindowHost::RunUntilQuit() {
    while (!m_engine.quitRequested()) RunFrames(1);
}

void WindowHost::PumpEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) Handle(e);
}

// Scales window units to screen pixels and turns y over. With a window of 400 x 800 and a screen
// of 800 x 1600, (100, 200) becomes (200, 1600 - 400) = (200, 1200). A side of unknown size is not
// scaled.
Vec2 WindowHost::WindowToScreen(float a_fX, float a_fY) const {
    int ww = 0, wh = 0;
    if (m_window) SDL_GetWindowSize(m_window, &ww, &wh);
    const ScreenState& s = m_engine.screen();
    const float kx = ww > 0 ? static_cast<float>(s.width) / ww : 1,
                ky = wh > 0 ? static_cast<float>(s.height) / wh : 1;
    return {a_fX * kx, s.height - a_fY * ky};
}

void WindowHost::Handle(const SDL_Event& a_event) {
    Input* in = Input::Current();
    RenderSystem* rs = RenderSystem::Current();
    // HandleKey relies on this test: it uses both pointers without checking them again.
    if (!in || !rs) return;
    switch (a_event.type) {
        case SDL_QUIT:
            m_engine.RequestQuit();
            break;
        case SDL_WINDOWEVENT:
            switch (a_event.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    FollowWindowSize();
                    // Makes the next Present draw even if the engine has drawn no new frame.
                    m_bExposed = true;
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                    m_bExposed = true;
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    m_engine.SendApplicationFocus(true);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    m_engine.SendApplicationFocus(false);
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    m_engine.SendApplicationPause(true);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                    m_engine.SendApplicationPause(false);
                    break;
                default:
                    break;
            }
            break;
        case SDL_MOUSEMOTION:
            // SDL also reports touches as mouse events under this id. The finger cases below
            // handle them, so without this test a touch would count twice.
            if (a_event.motion.which == SDL_TOUCH_MOUSEID) break;
            in->SetMousePosition(
                WindowToScreen(static_cast<float>(a_event.motion.x), static_cast<float>(a_event.motion.y)));
            // Motion moves touch 0 while the left button is held; otherwise it just sets the mouse
            // position.
            if (m_bLeftDown)
                in->TouchMove(0, WindowToScreen(static_cast<float>(a_event.motion.x),
                                                static_cast<float>(a_event.motion.y)));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (a_event.button.which == SDL_TOUCH_MOUSEID) break;
            const bool down = a_event.type == SDL_MOUSEBUTTONDOWN;
            const Vec2 at =
                WindowToScreen(static_cast<float>(a_event.button.x), static_cast<float>(a_event.button.y));
            in->SetMousePosition(at);
            if (a_event.button.button == SDL_BUTTON_LEFT) {
                // The left button is a finger, as on the phone.
                if (down) {
                    in->TouchDown(0, at);
                } else if (m_bLeftDown) {
                    // The touch first moves to the release point, so that it ends where the button
                    // was let go. A release whose press was not seen here is ignored.
                    in->TouchMove(0, at);
                    in->TouchUp(0);
                }
                m_bLeftDown = down;
            } else if (a_event.button.button == SDL_BUTTON_RIGHT) {
                in->SetMouseButton(1, down);
            } else if (a_event.button.button == SDL_BUTTON_MIDDLE) {
                in->SetMouseButton(2, down);
            }
            break;
        }
        case SDL_MOUSEWHEEL: {
            float y = static_cast<float>(a_event.wheel.y);
            // With flipped scrolling SDL reports the opposite sign; turning it back gives one
            // direction for all systems.
            if (a_event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
            in->AddWheel(y);
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const ScreenState& s = m_engine.screen();
            // Finger positions run from 0 to 1 with y down, so they need no window size: (0.25,
            // 0.1) on a screen of 800 x 1600 is (200, 1440).
            const Vec2 at{a_event.tfinger.x * s.width, (1 - a_event.tfinger.y) * s.height};
            const int64_t key = a_event.tfinger.fingerId;
            auto it = m_fingers.find(key);
            if (a_event.type == SDL_FINGERDOWN && it == m_fingers.end()) {
                // Takes the lowest free id from 1 up, as 0 is the mouse's. With fingers 1 and 2
                // down and 1 lifted, the next finger gets 1 again.
                int id = 1;
                while (std::any_of(m_fingers.begin(), m_fingers.end(),
                                   [id](const auto& f) { return f.second == id; }))
                    ++id;
                it = m_fingers.emplace(key, id).first;
                in->TouchDown(it->second, at);
            } else if (it != m_fingers.end()) {
                // A second down event for a known finger ends up here as a move. Motion or release
                // of an unknown finger does nothing.
                in->TouchMove(it->second, at);
                if (a_event.type == SDL_FINGERUP) {
                    in->TouchUp(it->second);
                    // Frees the id for the next finger, after TouchUp has used it.
                    m_fingers.erase(it);
                }
            }
            break;
        }
        case SDL_KEYDOWN:
            HandleKey(a_event, true);
            break;
        case SDL_KEYUP:
            HandleKey(a_event, false);
            break;
        case SDL_TEXTINPUT:
            // Text that arrives is final, so the composition it came from is cleared before the
            // text is added.
            rs->SetComposition({});
            in->AddText(a_event.text.text);
            break;
        case SDL_TEXTEDITING:
            rs->SetComposition(a_event.edit.text);
            break;
        case SDL_TEXTEDITING_EXT:
            rs->SetComposition(a_event.editExt.text ? a_event.editExt.text : "");
            // SDL allocates this text and leaves it to the receiver to free, which must wait until
            // the composition is set.
            SDL_free(a_event.editExt.text);
            break;
        default:
            break;
    }
}

void WindowHost::HandleKey(const SDL_Event& a_event, bool a_bDown) {
    Input* in = Input::Current();
    RenderSystem* rs = RenderSystem::Current();
    const SDL_Keycode sym = a_event.key.keysym.sym;
    const KeyCode key = KeyFromSdl(sym);
    // Repeats of a held key do not press it again, but they go on to the text part below, so a
    // held Backspace keeps sending "\b".
    if (key != KeyCode::None && !a_event.key.repeat) in->SetKey(key, a_bDown);
    if (!a_bDown) return;
    // Tested before the composition check, so a paste also works while an input method composes.
    if ((a_event.key.keysym.mod & KMOD_CTRL) && sym == SDLK_v) {
        Paste();
        return;
    }
    // While an input method composes, these keys edit its composition, not the field.
    if (!rs->composition().empty()) return;
    // SDL sends no text event for these keys, so they enter the text stream as control characters.
    // PastedText filters such characters so that a paste cannot act as one of these keys where it
    // should not.
    if (sym == SDLK_BACKSPACE) in->AddText("\b");
    if (sym == SDLK_RETURN || sym == SDLK_KP_ENTER) in->AddText("\n");
    if (sym == SDLK_TAB) in->AddText("\t");
}

void WindowHost::Paste() {
    const Focus f = FocusedField();
    // Without a field that takes typing, the clipboard is not even read.
    if (!f.any || !SDL_HasClipboardText()) return;
    char* clip = SDL_GetClipboardText();
    if (!clip) return;
    // The filtered text is a copy of its own, so the clipboard text can be freed right after.
    Input::Current()->AddText(PastedText(clip, f.lineFeeds));
    SDL_free(clip);
}

void WindowHost::FollowWindowSize() {
    int w = 0, h = 0;
    // An output without a size, or a failed query, keeps the last good size, so the engine does
    // not see a zero screen here.
    if (!m_renderer || SDL_GetRendererOutputSize(m_renderer, &w, &h) != 0 || w <= 0 || h <= 0) return;
    ScreenState& s = m_engine.screen();
    // An unchanged size leaves the safe area and orientation as they are.
    if (s.width == w && s.height == h) return;
    s.width = w;
    s.height = h;
    s.safeArea = {0, 0, static_cast<float>(w), static_cast<float>(h)};
    // A square window counts as portrait.
    s.orientation = h >= w ? DeviceOrientation::Portrait : DeviceOrientation::LandscapeLeft;
}

// Acts on a change alone: m_bTextInput remembers whether SDL's text input runs, so it is started
// and stopped once per focus and not in each frame.
void WindowHost::FollowFocusedField() {
    const Focus f = FocusedField();
    if (f.any && !m_bTextInput) {
        m_bTextInput = true;
        if (f.text) {
            // Tells the input method where its candidate window goes: just below the field's text.
            Vec3 corners[4];
            f.text->rectTransform().GetWorldCorners(corners);
            int ww = 0, wh = 0;
            SDL_GetWindowSize(m_window, &ww, &wh);
            const ScreenState& s = m_engine.screen();
            const float kx = s.width > 0 ? static_cast<float>(ww) / s.width : 1;
            const float ky = s.height > 0 ? static_cast<float>(wh) / s.height : 1;
            // The reverse of WindowToScreen: corner 1 is the top left, 0 lies below it and 2 to
            // its right. With a window of 400 x 800 and a screen of 800 x 1600, a top left of
            // (100, 1500) becomes (50, 50).
            SDL_Rect r{static_cast<int>(corners[1].x * kx), static_cast<int>((s.height - corners[1].y) * ky),
                       static_cast<int>((corners[2].x - corners[1].x) * kx),
                       static_cast<int>((corners[1].y - corners[0].y) * ky)};
            SDL_SetTextInputRect(&r);
        }
        SDL_StartTextInput();
    } else if (!f.any && m_bTextInput) {
        m_bTextInput = false;
        SDL_StopTextInput();
        if (RenderSystem* rs = RenderSystem::Find()) rs->SetComposition({});
    }
}

void WindowHost::Present(bool a_bForce) {
    RenderSystem* rs = RenderSystem::Find();
    const std::shared_ptr<RenderTexture> screen = rs ? rs->screenTarget() : nullptr;
    if (!screen || !m_renderer) return;
    // A frame already on the window is not uploaded again unless it is forced or the window was
    // uncovered or resized.
    if (!a_bForce && !m_bExposed && rs->framesDrawn() == m_nShownFrame) return;
    // The texture is reused while the size stays the same and made anew when the frame's size
    // differs.
    if (!m_texture || m_nTextureWidth != screen->width() || m_nTextureHeight != screen->height()) {
        if (m_texture) SDL_DestroyTexture(m_texture);
        m_texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                      screen->width(), screen->height());
        if (!m_texture) {
            // m_texture is null now and the frame is not marked as shown, so the next Present
            // tries again.
            Log::Error(std::string("cannot make the window's texture: ") + SDL_GetError());
            return;
        }
        m_nTextureWidth = screen->width();
        m_nTextureHeight = screen->height();
    }
    // Cairo's ARGB32 is SDL's ARGB8888: the frame goes up as it is.
    cairo_surface_t* s = screen->surface();
    // Cairo may hold back drawing; flushing finishes it before the pixels are read directly.
    cairo_surface_flush(s);
    // The row length comes from Cairo, because rows may be padded beyond width * 4 bytes.
    SDL_UpdateTexture(m_texture, nullptr, cairo_image_surface_get_data(s), cairo_image_surface_get_stride(s));
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
    SDL_RenderClear(m_renderer);
    // Without rectangles the whole texture is stretched over the whole output, so a frame of an
    // older size still fills the window.
    SDL_RenderCopy(m_renderer, m_texture, nullptr, nullptr);
    SDL_RenderPresent(m_renderer);
    // Marked here, past all early returns, so a frame that was not presented is not taken as
    // shown.
    m_nShownFrame = rs->framesDrawn();
    m_bExposed = false;
}

void WindowHost::SetResolution(int a_nWidth, int a_nHeight) {
    if (!m_window || a_nWidth <= 0 || a_nHeight <= 0) return;
    // The size is in window units, while the engine's screen then takes the renderer's pixels, at
    // once rather than with the next size event.
    SDL_SetWindowSize(m_window, a_nWidth, a_nHeight);
    FollowWindowSize();
    m_bExposed = true;
}

std::shared_ptr<Texture2D> WindowHost::ReadWindow() {
    // m_texture is made by the first Present, so before that there is nothing to read.
    if (!m_renderer || !m_texture) return nullptr;
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(m_renderer, &w, &h) != 0 || w <= 0 || h <= 0) return nullptr;
    // The back buffer holds nothing reliable after a present: draw the frame once more and read that.
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
    SDL_RenderClear(m_renderer);
    SDL_RenderCopy(m_renderer, m_texture, nullptr, nullptr);
    // Four bytes per pixel, multiplied as size_t so that a large window does not overflow int.
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
    // Reads what was just drawn, without presenting it; the row length w * 4 must match the one
    // given to the texture below.
    if (SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4) != 0) {
        Log::Error(std::string("cannot read the window back: ") + SDL_GetError());
        return nullptr;
    }
    return Texture2D::FromArgb32Premultiplied(pixels.data(), w, h, w * 4, TextureFormat::RGB24);
}

}  // namespace vesko::engine
