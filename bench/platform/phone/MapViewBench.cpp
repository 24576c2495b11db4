#include <benchmark/benchmark.h>
#include <cairo.h>

#include <random>

#include "platform/phone/map/MapBaseLayer.h"
#include "platform/phone/map/MapCanvas.h"
#include "platform/phone/map/MapIconCompositor.h"
#include "platform/phone/map/MapIcons.h"
#include "platform/phone/map/MapMarkers.h"
#include "platform/phone/map/MapView.h"
#include "platform/phone/map/MapViewProbe.h"
#include "tests/platform/engine/render/RenderFixture.h"

using namespace vesko::phone;

namespace {

constexpr LatLng kCentre{37.53, 126.96};

// 5,000 markers: 1,000 inside the 1080 x 1920 view at zoom 14 around the centre, the rest within a degree.
std::vector<MarkerOptions> Spread() {
    std::mt19937 rng(7);
    const MapViewport vp(kCentre, 14, 1080, 1920);
    const LatLngBounds in = vp.Region();
    std::uniform_real_distribution<double> latIn(in.southwest.lat, in.northeast.lat),
        lngIn(in.southwest.lng, in.northeast.lng), far(-1, 1);
    std::vector<MarkerOptions> out;
    for (int i = 0; i < 5000; ++i) {
        MarkerOptions m;
        m.position = i < 1000 ? LatLng{latIn(rng), lngIn(rng)}
                              : LatLng{kCentre.lat + far(rng), kCentre.lng + far(rng)};
        m.icon = MarkerIcon::FromFile(i % 2 ? "map_marker_red.png" : "map_marker_blue.png");
        m.alpha = 0.88f;
        m.anchor = IconAnchor{0.5f, 0.5f};
        m.title = "Marker " + std::to_string(i);
        m.zIndex = static_cast<float>(i % 4);
        out.push_back(std::move(m));
    }
    return out;
}

struct MapBenchWorld : vesko::test::RenderWorld {
    std::shared_ptr<MapView> map;
    explicit MapBenchWorld(float a_fZoom) : RenderWorld(1080, 1920) {
        MapViewOptions o;
        o.camera.target = kCentre;
        o.camera.zoom = a_fZoom;
        map = MapView::Create(o, {0, 0, 1080, 1920}, nullptr);
        MapBaseLayer::WaitLoaded(te.engine().resources());
        te.StepFrames(2);
    }
};

// Frames of a pan: 4 pixels a frame eastwards over 400 pixels, then back in one jump, so that the picture
// kept around the view is drawn again now and then, as in a drag and a fling.
void PanFrames(benchmark::State& a_state, float a_fZoom) {
    MapBenchWorld w(a_fZoom);
    for (const auto& m : Spread()) w.map->AddMarker(m);
    w.te.StepFrame();
    const double degreesPerPixel = 360 / (MapProjection::kWorldSize * MapProjection::Scale(a_fZoom));
    int frame = 0;
    for (auto _ : a_state) {
        w.map->MoveCamera({kCentre.lat, kCentre.lng + 4 * (frame++ % 100) * degreesPerPixel}, a_fZoom);
        w.te.StepFrame();
    }
    a_state.counters["redraws"] = MapViewProbe::Redraws(*w.map);
}

// Frames of a pinch: every frame a new zoom, 0.01 of a level from the last, in by a quarter of a level,
// out to a quarter below and back, so that no frame reuses the last one's picture.
void ZoomFrames(benchmark::State& a_state, float a_fZoom) {
    MapBenchWorld w(a_fZoom);
    for (const auto& m : Spread()) w.map->AddMarker(m);
    w.te.StepFrame();
    int frame = 0;
    for (auto _ : a_state) {
        const int step = frame++ % 100;
        const int offset = step < 25 ? step : step < 75 ? 50 - step : step - 100;
        w.map->MoveCamera(kCentre, a_fZoom + 0.01f * offset);
        w.te.StepFrame();
    }
    a_state.counters["redraws"] = MapViewProbe::Redraws(*w.map);
}

// The frame after a pinch, when the zoom holds and everything is drawn again exactly at the new zoom (the
// zoom frame before it is not timed).
void SettleFrames(benchmark::State& a_state, float a_fZoom) {
    MapBenchWorld w(a_fZoom);
    for (const auto& m : Spread()) w.map->AddMarker(m);
    w.te.StepFrame();
    int frame = 0;
    for (auto _ : a_state) {
        a_state.PauseTiming();
        w.map->MoveCamera(kCentre, a_fZoom + 0.05f * (frame++ % 2));
        w.te.StepFrame();
        a_state.ResumeTiming();
        w.te.StepFrame();
    }
    a_state.counters["redraws"] = MapViewProbe::Redraws(*w.map);
}

}  // namespace

// A full-screen map with 5,000 markers (most of them in view), base layer on, while it pans.
static void BM_MapFrame5000MarkersZoom10(benchmark::State& a_state) { PanFrames(a_state, 10); }
BENCHMARK(BM_MapFrame5000MarkersZoom10)->Unit(benchmark::kMillisecond);

// The same at zoom 14: 1,000 icons in view.
static void BM_MapFrame5000MarkersZoom14(benchmark::State& a_state) { PanFrames(a_state, 14); }
BENCHMARK(BM_MapFrame5000MarkersZoom14)->Unit(benchmark::kMillisecond);

// The same two while they zoom.
static void BM_MapZoomFrame5000MarkersZoom10(benchmark::State& a_state) { ZoomFrames(a_state, 10); }
BENCHMARK(BM_MapZoomFrame5000MarkersZoom10)->Unit(benchmark::kMillisecond);
static void BM_MapZoomFrame5000MarkersZoom14(benchmark::State& a_state) { ZoomFrames(a_state, 14); }
BENCHMARK(BM_MapZoomFrame5000MarkersZoom14)->Unit(benchmark::kMillisecond);

// The frame that ends a pinch at each.
static void BM_MapSettleFrame5000MarkersZoom10(benchmark::State& a_state) { SettleFrames(a_state, 10); }
BENCHMARK(BM_MapSettleFrame5000MarkersZoom10)->Unit(benchmark::kMillisecond);
static void BM_MapSettleFrame5000MarkersZoom14(benchmark::State& a_state) { SettleFrames(a_state, 14); }
BENCHMARK(BM_MapSettleFrame5000MarkersZoom14)->Unit(benchmark::kMillisecond);

// The base layer alone into a 1080 x 1920 picture: over the whole region at zoom 7, and around the centre at
// zoom 10 (most coastline in view) and 14.
static void BM_MapBaseLayer(benchmark::State& a_state, LatLng a_at, float a_fZoom) {
    vesko::test::RenderWorld w(16, 16);
    const auto layer = MapBaseLayer::WaitLoaded(w.te.engine().resources());
    if (!layer) {
        a_state.SkipWithError("no base layer");
        return;
    }
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1080, 1920);
    const MapViewport vp(a_at, a_fZoom, 1080, 1920);
    for (auto _ : a_state) {
        cairo_t* cr = cairo_create(s);
        layer->Draw(cr, vp, MapCanvas::kSea);
        cairo_destroy(cr);
        cairo_surface_flush(s);
    }
    cairo_surface_destroy(s);
}
BENCHMARK_CAPTURE(BM_MapBaseLayer, Zoom7, LatLng{36, 128}, 7)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MapBaseLayer, Zoom10, kCentre, 10)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MapBaseLayer, Zoom14, kCentre, 14)->Unit(benchmark::kMillisecond);

// Adding 5,000 markers with packaged icons to a view.
static void BM_MapAdd5000Markers(benchmark::State& a_state) {
    MapBenchWorld w(14);
    const auto spread = Spread();
    for (auto _ : a_state) {
        a_state.PauseTiming();
        MapViewOptions o;
        o.camera.target = kCentre;
        auto map = MapView::Create(o, {0, 0, 1080, 1920}, nullptr);
        map->AddMarker(spread[0]);  // the icons are read once per view, as the first marker of each kind does
        map->AddMarker(spread[1]);
        a_state.ResumeTiming();
        for (size_t i = 2; i < spread.size(); ++i) benchmark::DoNotOptimize(map->AddMarker(spread[i]));
        a_state.PauseTiming();
        map->Dismiss();
        map.reset();
        w.te.StepFrame();
        a_state.ResumeTiming();
    }
}
BENCHMARK(BM_MapAdd5000Markers)->Unit(benchmark::kMillisecond);

namespace {
struct Store {
    vesko::test::RenderWorld w{16, 16};
    MapIcons icons;
    MapMarkers markers;
    Store() {
        auto red = icons.ByName(&w.te.engine().resources(), "map_marker_red.png");
        int i = 0;
        for (const auto& m : Spread()) markers.Add("m" + std::to_string(++i), m, red);
    }
};
}  // namespace

// A tap among 5,000 markers, the grid built.
static void BM_MapHitTest5000(benchmark::State& a_state) {
    Store s;
    const MapViewport vp(kCentre, 14, 1080, 1920);
    s.markers.HitTest(vp, 0, 0);
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> x(0, 1080), y(0, 1920);
    for (auto _ : a_state) benchmark::DoNotOptimize(s.markers.HitTest(vp, x(rng), y(rng)));
}
BENCHMARK(BM_MapHitTest5000)->Unit(benchmark::kMicrosecond);

// The grid of 5,000 markers rebuilt for a new zoom.
static void BM_MapGridRebuild5000(benchmark::State& a_state) {
    Store s;
    double zoom = 14;
    for (auto _ : a_state) {
        zoom = zoom == 14 ? 15 : 14;
        s.markers.RebuildGrid(MapProjection::Scale(zoom));
    }
}
BENCHMARK(BM_MapGridRebuild5000)->Unit(benchmark::kMillisecond);

// 4,000 marker icons composited into a 1080 x 1920 picture, as a frame at zoom 10 draws them.
static void BM_MapIconCompositor4000(benchmark::State& a_state) {
    vesko::test::RenderWorld w(16, 16);
    MapIcons icons;
    const auto icon = icons.ByName(&w.te.engine().resources(), "map_marker_red.png");
    const MapIconCompositor::Picture picture = icon->PictureWithAlpha(0.88f);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1080, 1920);
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> x(-20, 1080), y(-30, 1920);
    std::vector<std::pair<int, int>> at(4000);
    for (auto& p : at) p = {x(rng), y(rng)};
    MapIconCompositor compositor;
    for (auto _ : a_state) {
        for (const auto& [px, py] : at) compositor.Add(picture, px, py);
        compositor.Draw(s);
    }
    cairo_surface_destroy(s);
}
BENCHMARK(BM_MapIconCompositor4000)->Unit(benchmark::kMillisecond);
