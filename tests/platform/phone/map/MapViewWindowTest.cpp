/*
 * Drives a map through a real SDL window: mouse events are pushed into SDL's queue, the window
 * host takes them in as it steps frames, and the result is read back from the window's own pixels.
 * The one test drags the map and checks the camera events, the camera's new target and where the
 * marker shows. It needs a display and is skipped when the environment names no video driver.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "platform/engine/host/WindowHost.h"
#include "tests/platform/phone/map/MapWorld.h"
#include "tests/support/ScopedEnv.h"

using namespace vesko::phone;
using vesko::engine::Color32;
using vesko::engine::WindowHost;
using vesko::test::MapWorld;
using Events = std::vector<std::string>;

namespace {

// Only scripts/test runs these, under Xvfb with VESKO_WINDOW_TEST_DRIVER=x11: ctest has no display.
const char* Driver() {
    const char* d = std::getenv("VESKO_WINDOW_TEST_DRIVER");
    // A variable set to an empty string counts as not set.
    return d && *d ? d : nullptr;
}

constexpr Color32 kMarkerRed{255, 0, 0, 255};

// A full-window map with one plain red square marker in the middle.
struct WindowMap {
    vesko::test::ScopedEnv env;
    MapWorld w{432, 768, {0, 0, 432, 768}};
    std::unique_ptr<WindowHost> host;

    WindowMap() {
        // Driver() must not be null here, as a std::string cannot be made from a null pointer; the
        // test therefore skips before it builds a WindowMap. SDL reads this variable when its
        // video starts, so it is set before the host exists.
        env.Set("SDL_VIDEODRIVER", std::string(Driver()));
        host = std::make_unique<WindowHost>(w.te.engine(), &w.te.clock());
    }
    // The host works on the engine and clock held by w, so it has to go first.
    ~WindowMap() { host.reset(); }

    void Mouse(Uint32 a_type, int a_x, int a_y) {
        SDL_Event e{};
        e.type = a_type;
        if (a_type == SDL_MOUSEMOTION) {
            e.motion.x = a_x, e.motion.y = a_y;
        } else {
            e.button.x = a_x, e.button.y = a_y, e.button.button = SDL_BUTTON_LEFT;
        }
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    // The leftmost window column (pixels from the top-left) showing the marker's red on the row.
    int RedColumn(int a_y) {
        // An unreadable window and a row without red both give -1. GetPixel counts rows from the
        // bottom, hence the flip: row 384 of 768 is read at y 383.
        auto shown = host->ReadWindow();
        if (!shown) return -1;
        for (int x = 0; x < shown->width(); ++x)
            if (MapWorld::Near(vesko::engine::ToColor32(shown->GetPixel(x, shown->height() - 1 - a_y)),
                               kMarkerRed, 8))
                return x;
        return -1;
    }
};

std::shared_ptr<vesko::engine::Texture2D> RedSquare() {
    auto t = vesko::engine::Texture2D::Create(20, 20);
    std::vector<Color32> px(400, kMarkerRed);
    t->SetPixels32(px);
    t->Apply();
    return t;
}

}  // namespace

TEST(MapViewWindowTest, TheWindowHostPansTheMapWithTheMouse) {
    if (!Driver()) GTEST_SKIP() << "needs a display: VESKO_WINDOW_TEST_DRIVER names its video driver";
    WindowMap wm;
    ASSERT_TRUE(wm.host->Open()) << "driver " << Driver();
    ASSERT_EQ(wm.w.te.engine().screen().width, 432) << "the screen is the window, map and all";
    MarkerOptions o;
    o.position = MapWorld::kSeoul;
    o.icon = MarkerIcon::FromTexture(RedSquare());
    o.anchor = IconAnchor{0.5f, 0.5f};
    wm.w.map->AddMarker(o);
    wm.host->StepFrame();
    wm.host->StepFrame();
    wm.w.Take();
    const int before = wm.RedColumn(384);
    // The window's middle column is 432 / 2 = 216, and the 20-pixel icon is anchored at its
    // centre, so its left edge is at 216 - 10 = 206.
    ASSERT_EQ(before, 206) << "the marker's left edge in the middle of the window";
    const LatLng target = wm.w.map->Camera().target;

    // Press, drag 100 pixels right and 40 down over a few frames, release.
    wm.Mouse(SDL_MOUSEBUTTONDOWN, 150, 300);
    wm.host->StepFrame();
    for (int i = 1; i <= 4; ++i) {
        wm.Mouse(SDL_MOUSEMOTION, 150 + 25 * i, 300 + 10 * i);
        wm.host->StepFrame();
    }
    EXPECT_EQ(wm.w.Take(), Events{"started(1)"}) << "a gesture";
    wm.Mouse(SDL_MOUSEBUTTONUP, 250, 340);
    wm.host->StepFrame();
    wm.host->StepFrame();
    EXPECT_EQ(wm.w.Take(), Events{"idle"}) << "after the release";

    // At zoom 14 the world is 256 * 2^14 = 4194304 pixels wide, about 8.58e-5 degrees each.
    // Longitude is linear in pixels and can be checked exactly; latitude is not, so only its
    // direction is.
    const double degreesPerPixel = 360 / (256 * std::exp2(14));
    EXPECT_NEAR(wm.w.map->Camera().target.lng, target.lng - 100 * degreesPerPixel, 1e-9) << "went west";
    EXPECT_GT(wm.w.map->Camera().target.lat, target.lat) << "and north";
    EXPECT_EQ(wm.RedColumn(384 + 40), before + 100) << "the window shows the marker where the mouse took it";
    EXPECT_EQ(wm.RedColumn(384), -1) << "and nothing of it where it was";
}
