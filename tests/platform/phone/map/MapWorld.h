#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/ui/GraphicRaycaster.h"
#include "platform/phone/map/MapBaseLayer.h"
#include "platform/phone/map/MapLocationSource.h"
#include "platform/phone/map/MapView.h"
#include "platform/phone/map/MapViewProbe.h"
#include "tests/platform/engine/render/RenderFixture.h"
#include "tests/support/UiDriver.h"

namespace vesko::test {

// A rendered screen with a map view over part of it and a transcript of the view's events, each with the
// frame it arrived in. The screen is its own root canvas ("Screen") that the map is made for.
struct MapWorld : RenderWorld {
    static constexpr phone::LatLng kSeoul{37.53, 126.96};

    UiDriver ui{te};
    engine::Object* screen;
    std::shared_ptr<phone::MapView> map;
    std::vector<std::string> events;
    bool inCall = false;  // set around the test's own calls: a listener that runs inside one notes it

    explicit MapWorld(int a_nWidth = 400, int a_nHeight = 400, phone::MapRect a_rect = {0, 0, 400, 400},
                      float a_fZoom = 14, phone::LatLng a_target = kSeoul)
        : RenderWorld(a_nWidth, a_nHeight) {
        screen = engine::Object::Create("Screen");
        Place(screen, {0, 0, static_cast<float>(a_nWidth), static_cast<float>(a_nHeight)});
        canvasObject->SetParent(screen);
        canvasObject->AddComponent<engine::GraphicRaycaster>();
        phone::MapViewOptions options;
        options.camera.target = a_target;
        options.camera.zoom = a_fZoom;
        options.owner = screen;
        Call([&] {
            map = phone::MapView::Create(options, a_rect, [this](phone::MapView&) { Note("ready"); });
        });
        map->SetOnCameraMoveStarted([this](phone::CameraMoveReason r) {
            Note("started(" + std::to_string(static_cast<int>(r)) + ")");
        });
        map->SetOnCameraIdle([this] { Note("idle"); });
        map->SetOnInfoWindowClick([this](const std::string& id) { Note("window " + id); });
    }
    ~MapWorld() { phone::MapLocationSource::Install(nullptr); }

    // Until the packaged base layer has been read on its worker and the view has drawn everything over it.
    void Settle() {
        ASSERT_TRUE(phone::MapBaseLayer::WaitLoaded(te.engine().resources()))
            << "the base layer was not read";
        ASSERT_TRUE(te.StepUntil([&] { return phone::MapViewProbe::Settled(*map); }))
            << "the map never settled";
    }

    template <class F>
    void Call(F a_f) {
        inCall = true;
        a_f();
        inCall = false;
    }
    void Note(const std::string& a_event) {
        events.push_back(a_event + (inCall ? " (inside a call)" : ""));
        frames.push_back(te.engine().frameCount());
    }
    std::vector<std::string> Take() {
        auto out = std::move(events);
        events.clear();
        frames.clear();
        return out;
    }
    // The screen point (y up) of a rectangle pixel (y down) of a map filling the screen from its corner.
    engine::Vec2 ScreenOf(double a_x, double a_y) {
        const phone::MapRect r = phone::MapViewProbe::Rect(*map);
        return {static_cast<float>(r.x + a_x), static_cast<float>(te.engine().screen().height - r.y - a_y)};
    }
    engine::Color32 MapPixel(double a_x, double a_y) {
        const engine::Vec2 s = ScreenOf(a_x, a_y);
        return At(static_cast<int>(s.x), static_cast<int>(s.y));
    }

    std::vector<int64_t> frames;
};

}  // namespace vesko::test
