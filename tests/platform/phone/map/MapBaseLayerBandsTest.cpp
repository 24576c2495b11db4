#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "platform/phone/map/MapBandWorkers.h"
#include "platform/phone/map/MapBaseLayer.h"
#include "platform/phone/map/MapCanvas.h"
#include "tests/support/TestEngine.h"

using namespace vesko::phone;

namespace {

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

void Paint(cairo_t* a_cr, const MapBaseLayer& a_layer, const MapViewport& a_vp) {
    const vesko::engine::Color32 sea = MapCanvas::kSea;
    cairo_set_source_rgb(a_cr, sea.r / 255.0, sea.g / 255.0, sea.b / 255.0);
    cairo_paint(a_cr);
    a_layer.Draw(a_cr, a_vp, sea);
}

}  // namespace

// The base layer drawn band by band on several threads at once, each band a view of its own rows, is the
// picture drawn whole, to a few levels at the bands' edges: land, coasts and borders at the zooms the layer
// draws differently.
TEST(MapBaseLayerBandsTest, BandsDrawnAtOnceMakeTheWholePicture) {
    vesko::test::TestEngine te;
    const auto layer = MapBaseLayer::WaitLoaded(te.engine().resources());
    ASSERT_TRUE(layer);
    struct Case {
        const char* name;
        LatLng at;
        double zoom;
    };
    const Case cases[] = {
        {"the whole region, the mask reduced", {36, 128}, 7},
        {"the west coast, the mask enlarged", {37.45, 126.55}, 10.3},
        {"a shore close up", {37.45, 126.6}, 14},
    };
    constexpr int kW = 300, kH = 700, kBand = 64;
    MapBandWorkers workers(3);
    for (const auto& c : cases) {
        const MapViewport vp(c.at, c.zoom, kW, kH);
        Surface whole(cairo_image_surface_create(CAIRO_FORMAT_RGB24, kW, kH), &cairo_surface_destroy);
        cairo_t* cr = cairo_create(whole.get());
        Paint(cr, *layer, vp);
        cairo_destroy(cr);
        cairo_surface_flush(whole.get());

        Surface banded(cairo_image_surface_create(CAIRO_FORMAT_RGB24, kW, kH), &cairo_surface_destroy);
        cairo_surface_flush(banded.get());
        unsigned char* data = cairo_image_surface_get_data(banded.get());
        const int stride = cairo_image_surface_get_stride(banded.get());
        const WorldPoint corner = vp.ToWorld(0, 0);
        workers.Run((kH + kBand - 1) / kBand, [&](int a_band) {
            const int top = a_band * kBand, rows = std::min(kBand, kH - top);
            cairo_surface_t* into = cairo_image_surface_create_for_data(
                data + static_cast<size_t>(top) * stride, CAIRO_FORMAT_RGB24, kW, rows, stride);
            cairo_t* bcr = cairo_create(into);
            const WorldPoint middle{corner.x + kW / 2.0 / vp.scale(),
                                    corner.y + (top + rows / 2.0) / vp.scale()};
            Paint(bcr, *layer, MapViewport(MapProjection::Unproject(middle), c.zoom, kW, rows));
            cairo_destroy(bcr);
            cairo_surface_finish(into);
            cairo_surface_destroy(into);
        });
        cairo_surface_mark_dirty(banded.get());
        cairo_surface_flush(banded.get());

        // Smooth edges cut at a band's first row round a few levels apart; a band out of place would put
        // land for sea.
        int most = 0;
        for (int y = 0; y < kH; ++y) {
            const auto* a =
                reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(whole.get()) + y * stride);
            const auto* b = reinterpret_cast<const uint32_t*>(data + y * stride);
            for (int x = 0; x < kW; ++x)
                for (int k = 0; k < 24; k += 8)
                    most = std::max(most, std::abs(static_cast<int>((a[x] >> k) & 255) -
                                                   static_cast<int>((b[x] >> k) & 255)));
        }
        EXPECT_LE(most, 8) << c.name;
    }
}
