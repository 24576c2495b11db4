/*
 * Drives a WindowHost with SDL events and checks what reaches the engine: screen size, pixels,
 * touches, keys, text and the quit request. WindowWorld joins a render world to a host. A test
 * opens the host, pushes events into SDL's queue and calls StepFrame, which takes them in and runs
 * one engine frame; the state is read after that. The last test opens no window and checks display
 * detection, key mapping and frame pacing on their own.
 */
#include "platform/engine/host/WindowHost.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/engine/host/FramePacer.h"
#include "platform/engine/host/SdlKeys.h"
#include "platform/engine/media/ImageCodec.h"
#include "platform/engine/render/ReadPixels.h"
#include "platform/engine/ui/CanvasScaler.h"
#include "platform/engine/ui/EventSystem.h"
#include "platform/engine/ui/InputField.h"
#include "tests/platform/engine/render/RenderFixture.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

using namespace vesko::engine;
using namespace vesko::test::palette;
using vesko::test::RenderWorld;
using vesko::test::ScopedEnv;

namespace {

// The window tests run on SDL's dummy video driver, which needs no display; scripts/test runs them once more
// under Xvfb with VESKO_WINDOW_TEST_DRIVER=x11.
std::string Driver() {
    // A variable that is set but empty counts as unset.
    const char* d = std::getenv("VESKO_WINDOW_TEST_DRIVER");
    return d && *d ? d : "dummy";
}

// Member order matters: the host uses the engine inside w, and the environment should be restored
// last, so env comes first and host last.
struct WindowWorld {
    ScopedEnv env;
    RenderWorld w;
    std::unique_ptr<WindowHost> host;

    WindowWorld() : w(1080, 1920) {
        // SDL reads this variable when its video starts, so it is set before the host exists.
        env.Set("SDL_VIDEODRIVER", Driver());
        host = std::make_unique<WindowHost>(w.te.engine(), &w.te.clock());
    }
    ~WindowWorld() { host.reset(); }

    // SDL_PushEvent answers 1 when the event was queued, 0 when a filter dropped it and a negative
    // number on error. The event is copied into the queue, so a local one will do. A failed ASSERT
    // leaves this helper but not the calling test.
    void Push(SDL_Event a_event) { ASSERT_EQ(SDL_PushEvent(&a_event), 1) << SDL_GetError(); }
    void Mouse(Uint32 a_type, int a_x, int a_y, Uint8 a_button = SDL_BUTTON_LEFT) {
        SDL_Event e{};
        e.type = a_type;
        // Motion and button events are different members of the SDL_Event union, so the
        // coordinates must go into the one that matches the type.
        if (a_type == SDL_MOUSEMOTION) {
            e.motion.x = a_x, e.motion.y = a_y;
        } else {
            e.button.x = a_x, e.button.y = a_y, e.button.button = a_button;
        }
        Push(e);
    }
    // The modifiers travel inside the event, so Ctrl+V can be sent without a separate press of
    // Ctrl.
    void Key(SDL_Keycode a_sym, bool a_bDown, Uint16 a_mod = KMOD_NONE) {
        SDL_Event e{};
        e.type = a_bDown ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = a_sym;
        e.key.keysym.mod = a_mod;
        Push(e);
    }
    void TextEvent(Uint32 a_type, const char* a_text) {
        SDL_Event e{};
        e.type = a_type;
        // SDL holds the text in a fixed array inside the event; SDL_strlcpy cuts a longer string
        // to fit and still terminates it.
        if (a_type == SDL_TEXTINPUT)
            SDL_strlcpy(e.text.text, a_text, sizeof(e.text.text));
        else
            SDL_strlcpy(e.edit.text, a_text, sizeof(e.edit.text));
        Push(e);
    }
};

}  // namespace

TEST(WindowHostTest, OpensDrawsFramesShowsThemAndQuitsOnClose) {
    WindowWorld ww;
    auto* scaler = ww.w.canvasObject->AddComponent<CanvasScaler>();
    scaler->SetUiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
    // In the 432 x 768 window the design is scaled by 0.4, so this box covers 216 x 384 pixels. Of
    // the points read below, (100, 100) lies inside it and (300, 600) outside.
    ww.w.Box("Quarter", nullptr, {0, 0, 540, 960}, kRed);  // the lower-left quarter of the design
    ASSERT_TRUE(ww.host->Open()) << "driver " << Driver();
    EXPECT_EQ(std::string(ww.host->videoDriver()), Driver());
    EXPECT_EQ(ww.w.te.engine().screen().width, 432) << "the screen is the window";
    EXPECT_EQ(ww.w.te.engine().screen().height, 768);
    ww.host->RunFrames(30);
    EXPECT_EQ(ww.w.te.engine().frameCount(), 30);
    EXPECT_LE(ww.w.rs.framesDrawn(), 3u) << "a still screen is drawn once, not every frame";

    auto shown = ww.host->ReadWindow();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->width(), 432);
    EXPECT_EQ(shown->height(), 768);
    EXPECT_PIXEL_NEAR(ToColor32(shown->GetPixel(100, 100)), kRed, "the window shows the quarter");
    EXPECT_PIXEL_NEAR(ToColor32(shown->GetPixel(300, 600)), RenderWorld::kBackground, "and the background");
    vesko::test::TempDir dir;
    // The capture is compared with ReadWindow's pixel exactly, while the drawn colours above are
    // allowed a small difference.
    ASSERT_TRUE(SaveScreenPng(dir / "capture.png"));
    auto png = ImageCodec::DecodeFile(dir / "capture.png");
    ASSERT_TRUE(png);
    EXPECT_EQ(ToColor32(png->GetPixel(100, 100)), ToColor32(shown->GetPixel(100, 100)))
        << "the capture is what the window shows";

    ww.host->SetResolution(540, 960);
    // The new size is checked after a frame has run, which also redraws the design. At 540 x 960
    // the scale is 0.5 and the box ends at x = 270, between the two points sampled below.
    ww.host->StepFrame();
    EXPECT_EQ(ww.w.te.engine().screen().width, 540) << "the screen follows the window";
    EXPECT_PIXEL_NEAR(ww.w.At(250, 450), kRed, "the design scaled to the new size");
    EXPECT_PIXEL_NEAR(ww.w.At(290, 450), RenderWorld::kBackground, "");

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // Queued before the loop starts, because RunUntilQuit would otherwise have nothing to end it.
    ww.Push(quit);
    ww.host->RunUntilQuit();
    EXPECT_TRUE(ww.w.te.engine().quitRequested()) << "closing the window asks the engine to quit";
}

TEST(WindowHostTest, MouseActsAsAFingerAndKeysAndWheelReachTheInput) {
    WindowWorld ww;
    ASSERT_TRUE(ww.host->Open());
    ww.host->StepFrame();
    Input& in = *Input::Current();
    // SDL counts rows from the top and the engine from the bottom: 768 - 700 = 68.
    ww.Mouse(SDL_MOUSEBUTTONDOWN, 100, 700);
    ww.host->StepFrame();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(in.GetTouch(0).position, (Vec2{100, 68})) << "window rows from the top, screen from the bottom";
    EXPECT_TRUE(in.GetMouseButtonDown(0));
    // Row 650 becomes 768 - 650 = 118, so moving up in the window gives a positive change: 118 -
    // 68 = 50.
    ww.Mouse(SDL_MOUSEMOTION, 150, 650);
    ww.host->StepFrame();
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(in.GetTouch(0).deltaPosition, (Vec2{50, 50}));
    ww.Mouse(SDL_MOUSEBUTTONUP, 150, 650);
    ww.host->StepFrame();
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(in.GetMouseButtonUp(0));
    // An ended touch stays readable for the frame that reports it and is gone in the next.
    ww.host->StepFrame();
    EXPECT_EQ(in.touchCount(), 0);

    // Button, key and wheel events are queued together to show that one frame takes in all three.
    ww.Mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_RIGHT);
    ww.Key(SDLK_ESCAPE, true);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 2;
    ww.Push(wheel);
    ww.host->StepFrame();
    EXPECT_TRUE(in.GetMouseButtonDown(1)) << "the right button stays a mouse button";
    EXPECT_EQ(in.touchCount(), 0);
    EXPECT_TRUE(in.GetKeyDown(KeyCode::Escape)) << "Escape is the back key";
    EXPECT_EQ(in.mouseScrollDelta(), 2.f);
    ww.Key(SDLK_ESCAPE, false);
    ww.host->StepFrame();
    EXPECT_TRUE(in.GetKeyUp(KeyCode::Escape));
}

TEST(WindowHostTest, TypingCompositionAndPasteGoToTheFocusedField) {
    WindowWorld ww;
    ASSERT_TRUE(ww.host->Open());
    Image* box = ww.w.Box("Field", nullptr, {100, 1500, 800, 120}, {255, 255, 255, 255});
    Text* label = ww.w.Label("Text", &box->object(), {10, 10, 780, 100}, "", 48, {0, 0, 0, 255});
    auto* field = box->object().AddComponent<InputField>();
    field->SetTextComponent(label);
    ww.host->StepFrame();
    // Sent before the field is activated, so the text has nowhere to go and must not turn up later
    // either.
    ww.TextEvent(SDL_TEXTINPUT, "ignored");
    ww.host->StepFrame();
    EXPECT_EQ(field->text(), "") << "no field has the focus";

    field->ActivateInputField();
    // Activating the field is followed by a frame before SDL's text input is expected to be
    // running.
    ww.host->StepFrame();
    ASSERT_TRUE(field->isFocused());
    EXPECT_TRUE(SDL_IsTextInputActive()) << "text input runs while a field has the focus";
    ww.TextEvent(SDL_TEXTINPUT, "체온 ");
    ww.host->StepFrame();
    EXPECT_EQ(field->text(), "체온 ");

    // Composing a syllable shows it in the field without typing it; committing types it.
    ww.TextEvent(SDL_TEXTEDITING, "ㅇ");
    ww.host->StepFrame();
    EXPECT_EQ(ww.w.rs.composition(), "ㅇ");
    // The composition is still open here, so this key belongs to the input method and the
    // committed text must stay.
    ww.Key(SDLK_BACKSPACE, true);
    ww.host->StepFrame();
    EXPECT_EQ(field->text(), "체온 ") << "backspace edits the composition, not the field";
    // Both events arrive in one frame. The committed syllable must appear once, and the
    // composition must be empty afterwards.
    ww.TextEvent(SDL_TEXTEDITING, "열");
    ww.TextEvent(SDL_TEXTINPUT, "열");
    ww.host->StepFrame();
    EXPECT_EQ(field->text(), "체온 열");
    EXPECT_EQ(ww.w.rs.composition(), "");
    // The key was not released after the earlier press, so a repeated key-down has to delete as
    // well. It removes a whole syllable, which is three bytes in UTF-8.
    ww.Key(SDLK_BACKSPACE, true);
    ww.host->StepFrame();
    EXPECT_EQ(field->text(), "체온 ") << "without a composition backspace deletes";

    // Pasting: line breaks become spaces in a one-line field, other control characters are dropped.
    ASSERT_EQ(SDL_SetClipboardText("38.5\xe2\x84\x83\r\n\x08"
                                   "밤\t"),
              0)
        << SDL_GetError();
    // The clipboard text arrives as "38.5℃ 밤 ": the pair \r\n gives a single space, \x08
    // disappears and the tab becomes a space.
    ww.Key(SDLK_v, true, KMOD_LCTRL);
    ww.host->StepFrame();
    EXPECT_EQ(field->text(), "체온 38.5℃ 밤 ");
    EXPECT_TRUE(Input::Current()->GetKey(KeyCode::V));

    // Dropping the selection takes the focus away, which must also switch SDL's text input off.
    EventSystem::current()->SetSelectedGameObject(nullptr);
    ww.host->StepFrame();
    EXPECT_FALSE(SDL_IsTextInputActive());
    ww.Key(SDLK_v, true, KMOD_LCTRL);
    ww.host->StepFrame();
    EXPECT_EQ(field->text(), "체온 38.5℃ 밤 ") << "nothing to paste into";
}

TEST(WindowHostTest, ACompositionIsDrawnInTheFocusedField) {
    WindowWorld ww;
    ASSERT_TRUE(ww.host->Open());
    Image* box = ww.w.Box("Field", nullptr, {0, 600, 432, 100}, {255, 255, 255, 255});
    Text* label = ww.w.Label("Text", &box->object(), {0, 0, 432, 100}, "", 40, {0, 0, 0, 255});
    auto* field = box->object().AddComponent<InputField>();
    field->SetTextComponent(label);
    field->ActivateInputField();
    ww.host->StepFrame();
    // The same rectangle as the box. This canvas gets no scaler, so its units are window pixels.
    const Rect inField{0, 600, 432, 100};
    const Color32 fieldColour = ww.w.At(5, 605);  // white under the selected field's tint
    // Zero differing pixels before composing means that those counted afterwards come from the
    // syllable.
    EXPECT_EQ(ww.w.CountDifferent(inField, fieldColour), 0) << "an empty field";
    ww.TextEvent(SDL_TEXTEDITING, "한");
    ww.host->StepFrame();
    // A lower bound, because the exact number of pixels depends on how the glyph is drawn.
    EXPECT_GT(ww.w.CountDifferent(inField, fieldColour), 50) << "the syllable being composed shows";
    EXPECT_EQ(field->text(), "");
}

TEST(WindowHostTest, DisplayDetectionKeyMappingAndFramePacing) {
    struct Env {
        const char* display;
        const char* wayland;
        const char* driver;
        bool available;
    };
    // Any one of the three variables is enough. The last row shows that empty values count as
    // unset.
    const Env envs[] = {{nullptr, nullptr, nullptr, false},
                        {":99", nullptr, nullptr, true},
                        {nullptr, "wayland-0", nullptr, true},
                        {nullptr, nullptr, "dummy", true},
                        {"", "", "", false}};
    for (const Env& e : envs) {
        ScopedEnv env;
        // Null removes the variable and "" sets it to empty, which keeps the first and last rows
        // apart.
        auto value = [](const char* v) { return v ? std::optional<std::string>(v) : std::nullopt; };
        env.Set("DISPLAY", value(e.display))
            .Set("WAYLAND_DISPLAY", value(e.wayland))
            .Set("SDL_VIDEODRIVER", value(e.driver));
        EXPECT_EQ(WindowHost::DisplayAvailable(), e.available)
            << (e.display ? e.display : "-") << " " << (e.wayland ? e.wayland : "-") << " "
            << (e.driver ? e.driver : "-");
    }

    // Several SDL keys may share one engine key, as both Enter keys do, and a key without a
    // counterpart gives None.
    const std::pair<SDL_Keycode, KeyCode> keys[] = {
        {SDLK_a, KeyCode::A},
        {SDLK_z, KeyCode::Z},
        {SDLK_3, KeyCode::Alpha3},
        {SDLK_ESCAPE, KeyCode::Escape},
        {SDLK_AC_BACK, KeyCode::Escape},
        {SDLK_RETURN, KeyCode::Return},
        {SDLK_KP_ENTER, KeyCode::Return},
        {SDLK_BACKSPACE, KeyCode::Backspace},
        {SDLK_LCTRL, KeyCode::LeftControl},
        {SDLK_LALT, KeyCode::LeftAlt},
        {SDLK_LEFT, KeyCode::LeftArrow},
        {SDLK_DELETE, KeyCode::Delete},
        {SDLK_F1, KeyCode::F1},
        {SDLK_F2, KeyCode::F2},
        {SDLK_F5, KeyCode::F5},
        {SDLK_F12, KeyCode::F12},
        {SDLK_F13, KeyCode::None},
    };
    for (auto [sdl, want] : keys) EXPECT_EQ(KeyFromSdl(sdl), want) << SDL_GetKeyName(sdl);

    // 50 frames a second: every 20 ms from the first frame; a late frame moves the grid, never a burst.
    FramePacer pacer;
    // Times are in nanoseconds: 1,000,000,000 / 50 = 20,000,000, added to the first frame's
    // 1,000,000.
    EXPECT_EQ(pacer.Next(50, 1'000'000), 21'000'000);
    // Counted from the previous due time, 21 + 20 = 41 ms, and not from the current 25 ms.
    EXPECT_EQ(pacer.Next(50, 25'000'000), 41'000'000) << "on the grid after a short frame";
    // The grid would give 61 ms, which has passed, so the frame is due now and the grid starts
    // again at 100 ms.
    EXPECT_EQ(pacer.Next(50, 100'000'000), 100'000'000) << "a long frame: the next one is due at once";
    EXPECT_EQ(pacer.Next(50, 100'000'000), 120'000'000);
    EXPECT_EQ(pacer.Next(-1, 120'000'000), 120'000'000 + 16'666'666) << "no target rate: 60";
}
