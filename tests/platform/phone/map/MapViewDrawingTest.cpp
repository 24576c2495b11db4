/*
 * Draws map views without a window and judges them by the pixels of the frame and by what a probe
 * tells of their markers, circles and number of redraws. A test usually builds a world, adds
 * markers or circles, lets it settle so that the base layer is read, and then reads pixels. Later
 * changes to the map show after another frame step, so a step stands between a change and its
 * check. Some tests leave the screen out: one parses damaged layer bytes, and another draws the
 * canvas straight into Cairo pictures of two formats.
 */
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>

#include "platform/engine/Log.h"
#include "platform/engine/media/Texture2D.h"
#include "platform/engine/render/ReadPixels.h"
#include "platform/phone/map/MapBaseLayer.h"
#include "platform/phone/map/MapCanvas.h"
#include "tests/platform/phone/map/MapWorld.h"

using namespace vesko::phone;
using vesko::engine::Color32;
using vesko::engine::LogCapture;
using vesko::engine::Texture2D;
using vesko::test::MapWorld;

namespace {

// The land colour the tests measure against; the sea's is taken from MapCanvas.
constexpr Color32 kLand{240, 237, 227, 255};

// The bounds are loose enough for a slightly blended colour. Land fails both tests: its green and
// blue are far above 90, and so is its red.
bool Reddish(Color32 a_c) { return a_c.r > 180 && a_c.g < 90 && a_c.b < 90; }
bool Bluish(Color32 a_c) { return a_c.b > 180 && a_c.r < 90; }
// Runs from 0 to 765 and leaves the alpha out. The channels widen to int before subtracting, so a
// negative difference does not wrap.
int Distance(Color32 a_a, Color32 a_b) {
    return std::abs(a_a.r - a_b.r) + std::abs(a_a.g - a_b.g) + std::abs(a_a.b - a_b.b);
}

std::shared_ptr<Texture2D> Solid(int a_w, int a_h, Color32 a_c) {
    auto t = Texture2D::Create(a_w, a_h);
    std::vector<Color32> px(static_cast<size_t>(a_w) * a_h, a_c);
    t->SetPixels32(px);
    t->Apply();
    return t;
}

// A world whose frames show land and sea once Settle has read the base layer.
using DrawnMapWorld = MapWorld;

// Tiles that answer only when the test says so, every one of one colour.
struct HeldTiles : MapTileSource {
    // Callbacks not yet answered; asked counts the requests and is not lowered when they are
    // answered.
    std::vector<TileCallback> waiting;
    int asked = 0;
    void RequestTile(int, int, int, TileCallback a_done) override {
        ++asked;
        waiting.push_back(std::move(a_done));
    }
    void AnswerAll(Color32 a_c) {
        for (auto& cb : waiting) cb(Solid(256, 256, a_c));
        // Emptied so that a second answer does not call the same callbacks again.
        waiting.clear();
    }
};

}  // namespace

TEST(MapViewDrawingTest, ACircleOf2000MetresHasTheGroundScaleRadiusAtZoom14) {
    DrawnMapWorld w(600, 600, {0, 0, 600, 600});
    CircleOptions c;
    c.center = MapWorld::kSeoul;
    c.radiusMetres = 2000;
    c.fill = Color32{230, 20, 20, 255};
    EXPECT_EQ(w.map->AddCircle(c), "c1");
    w.Settle();
    // At this latitude and zoom a pixel is about 7.58 metres, which makes the radius about 264
    // pixels.
    const double radius = 2000 / MapProjection::MetresPerPixel(MapWorld::kSeoul.lat, 14);
    ASSERT_NEAR(radius, 263.9, 0.5);
    // The centre is at 300, so the rim is near 564; the two samples lie three pixels inside and
    // outside it, near 561 and 567.
    EXPECT_TRUE(Reddish(w.MapPixel(300 + radius - 3, 300))) << "inside the rim";
    EXPECT_FALSE(Reddish(w.MapPixel(300 + radius + 3, 300))) << "outside the rim";
    EXPECT_TRUE(Reddish(w.MapPixel(300, 300 - radius + 3)));
    EXPECT_FALSE(Reddish(w.MapPixel(300, 300 - radius - 3)));

    // The default fill when none is given: a light tint over the ground.
    CircleOptions d;
    d.center = {37.53, 126.90};
    d.radiusMetres = 300;
    w.map->AddCircle(d);
    w.te.StepFrame();
    double x, y;
    MapViewProbe::PixelOf(*w.map, d.center, x, y);
    const Color32 tinted = w.MapPixel(x, y);
    EXPECT_LT(tinted.r, kLand.r - 10) << "the default fill shows";
    ASSERT_EQ(MapViewProbe::Circles(*w.map).size(), 2u);
    // The stored options keep the fill unset: the default is not written back into them.
    EXPECT_FALSE(MapViewProbe::Circles(*w.map)[1].options.fill);
}

TEST(MapViewDrawingTest, IconsByNameAndByTextureStackByZIndexThenAddingOrder) {
    DrawnMapWorld w;
    MarkerOptions red;
    // Both markers share one position, so the drawing order alone decides which of them shows.
    red.position = MapWorld::kSeoul;
    red.icon = MarkerIcon::FromFile("map_marker_red.png");
    red.zIndex = 1;
    MarkerOptions blue;
    blue.position = MapWorld::kSeoul;
    blue.icon = MarkerIcon::FromTexture(Solid(40, 40, {30, 60, 230, 255}));
    blue.alpha = 1;
    const std::string a = w.map->AddMarker(red), b = w.map->AddMarker(blue);
    w.Settle();
    // Both cover the point 21 pixels above their shared anchor (the bottom middle).
    EXPECT_TRUE(Reddish(w.MapPixel(200, 179))) << "the higher z-index is drawn on top";
    w.map->SetZIndex(b, 2);
    w.te.StepFrame();
    EXPECT_TRUE(Bluish(w.MapPixel(200, 179))) << "raised above";
    // The blue marker goes back to a tie with the red one at 1 and stays on top, because it was
    // added later.
    w.map->SetZIndex(b, 1);
    w.te.StepFrame();
    EXPECT_TRUE(Bluish(w.MapPixel(200, 179))) << "equal z-index: the later one on top";

    w.map->SetIcon(a, "map_marker_blue.png");
    w.map->SetZIndex(a, 3);
    // With the blue square hidden, a blue pixel below can come only from the first marker's new
    // icon.
    w.map->SetMarkerVisible(b, false);
    w.te.StepFrame();
    const auto markers = MapViewProbe::Markers(*w.map);
    // The probe lists markers in adding order, not drawing order: the first stays at index 0
    // although its z-index is now the highest.
    ASSERT_EQ(markers.size(), 2u);
    EXPECT_EQ(markers[0].iconName, "map_marker_blue.png");
    EXPECT_FALSE(markers[0].plainPin);
    // An icon made from a texture has no file name.
    EXPECT_EQ(markers[1].iconName, "");
    EXPECT_EQ(markers[1].textureWidth, 40);
    EXPECT_EQ(markers[1].anchor, (IconAnchor{0.5f, 1.0f})) << "the default anchor";
    EXPECT_TRUE(Bluish(w.MapPixel(200, 179)));
    w.map->SetMarkerVisible(a, false);
    w.te.StepFrame();
    EXPECT_FALSE(Bluish(w.MapPixel(200, 179))) << "hidden markers are not drawn";
}

// A texture's marker shows the picture the right way up and blends its straight opacity over the ground,
// whichever way its pixels are stored.
TEST(MapViewDrawingTest, ATexturesMarkerIsUprightAndBlendsItsOpacityInEveryPixelFormat) {
    DrawnMapWorld w;
    constexpr Color32 kRed{230, 20, 20, 255}, kBlue{30, 60, 230, 255};
    // Rows in the texture's order: the first 20 red, the last 20 blue.
    auto picture = [&](vesko::engine::TextureFormat a_format, uint8_t a_alpha) {
        auto t = Texture2D::Create(40, 40, a_format);
        std::vector<Color32> px(40 * 40);
        for (size_t i = 0; i < px.size(); ++i) {
            // 20 rows of 40 pixels are the first 800 entries. A texture's rows run from the bottom
            // up, so red belongs in the lower half of the drawn marker.
            px[i] = i < 20 * 40 ? kRed : kBlue;
            // The colours stay as they are when the alpha changes: a texture holds straight, not
            // premultiplied, opacity.
            px[i].a = a_alpha;
        }
        t->SetPixels32(px);
        t->Apply();
        return t;
    };
    struct Case {
        const char* name;
        vesko::engine::TextureFormat format;
        uint8_t alpha;
        // The three places are far enough apart for the pictures not to overlap: 0.005 degrees of
        // longitude is about 58 pixels here, and a picture is 40 wide.
        LatLng at;
    };
    const Case cases[] = {
        {"RGBA32", vesko::engine::TextureFormat::RGBA32, 255, {37.53, 126.955}},
        {"RGB24", vesko::engine::TextureFormat::RGB24, 255, {37.53, 126.965}},
        {"RGBA32 half opaque", vesko::engine::TextureFormat::RGBA32, 128, {37.525, 126.96}},
    };
    w.Settle();
    // The ground under each picture, read before the markers cover it.
    struct Spot {
        // Where the anchor falls in the view, and the ground colours found at the two sample
        // heights above it.
        double x, y;
        Color32 groundTop, groundBottom;
    };
    std::vector<Spot> spots;
    for (const Case& c : cases) {
        Spot spot{};
        MapViewProbe::PixelOf(*w.map, c.at, spot.x, spot.y);
        // The anchor is the bottom middle: the picture spans the 40 pixels above the point.
        spot.groundTop = w.MapPixel(spot.x, spot.y - 35);
        spot.groundBottom = w.MapPixel(spot.x, spot.y - 5);
        spots.push_back(spot);
        MarkerOptions o;
        o.position = c.at;
        o.icon = MarkerIcon::FromTexture(picture(c.format, c.alpha));
        // The marker's own opacity is set to full, so that the texture's alpha alone decides the
        // blend.
        o.alpha = 1;
        w.map->AddMarker(o);
    }
    // The expected colour by straight-alpha blending: a green of 20 at alpha 128 over a ground of
    // 237 gives 10.04 + 118.03, rounded to 128.
    const auto over = [](Color32 a_c, Color32 a_ground, double a_alpha) {
        return Color32{static_cast<uint8_t>(std::lround(a_c.r * a_alpha + a_ground.r * (1 - a_alpha))),
                       static_cast<uint8_t>(std::lround(a_c.g * a_alpha + a_ground.g * (1 - a_alpha))),
                       static_cast<uint8_t>(std::lround(a_c.b * a_alpha + a_ground.b * (1 - a_alpha))), 255};
    };
    // How far each picture's top and bottom are from what they should show.
    const auto offBy = [&](size_t a_i) {
        const Spot& spot = spots[a_i];
        // Taken from the case, so an opaque picture is expected to hide the ground completely.
        const double a = cases[a_i].alpha / 255.0;
        return std::pair{Distance(w.MapPixel(spot.x, spot.y - 35), over(kBlue, spot.groundTop, a)),
                         Distance(w.MapPixel(spot.x, spot.y - 5), over(kRed, spot.groundBottom, a))};
    };
    // Steps frames until all three pictures are close enough. The check does not stop the test, so
    // the loop after it can name the picture that is off, and by how much.
    EXPECT_TRUE(w.te.StepUntil([&] {
        for (size_t i = 0; i < std::size(cases); ++i)
            if (const auto [top, bottom] = offBy(i); top > 9 || bottom > 9) return false;
        return true;
    }));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        const auto [top, bottom] = offBy(i);
        EXPECT_LE(top, 9) << "the texture's last rows are the picture's top";
        EXPECT_LE(bottom, 9);
    }
}

TEST(MapViewDrawingTest, TheBaseLayerShowsLandInlandAndSeaInTheYellowSea) {
    // At zoom 7 the 400 pixels span about 4.4 degrees of longitude, from 124.3 to 128.7, which
    // takes in both sample points.
    DrawnMapWorld w(400, 400, {0, 0, 400, 400}, 7, {36.25, 126.5});
    w.Settle();
    const auto layer = MapBaseLayer::WaitLoaded(w.te.engine().resources());
    ASSERT_TRUE(layer);
    // The layer is asked directly first, which tells wrong data apart from wrong drawing when a
    // pixel check fails.
    EXPECT_TRUE(layer->IsLand({36.5, 128.0}));
    EXPECT_FALSE(layer->IsLand({36.0, 125.0}));
    double x, y;
    MapViewProbe::PixelOf(*w.map, {36.5, 128.0}, x, y);
    // Read two pixels aside, so that a grid line through such round coordinates would not be what
    // is measured.
    const Color32 inland = w.MapPixel(x + 2, y + 2);
    MapViewProbe::PixelOf(*w.map, {36.0, 125.0}, x, y);
    const Color32 sea = w.MapPixel(x + 2, y + 2);
    // Asks which of the two colours is nearer, so a small shift in the drawn shade does not fail
    // the test.
    EXPECT_LT(Distance(inland, kLand), Distance(inland, MapCanvas::kSea)) << testing::PrintToString(inland);
    EXPECT_LT(Distance(sea, MapCanvas::kSea), Distance(sea, kLand)) << testing::PrintToString(sea);
    EXPECT_TRUE(vesko::engine::SaveScreenPng(std::filesystem::path(VESKO_BINARY_DIR) / "map-base-zoom7.png"));
}

TEST(MapViewDrawingTest, ABrokenOrMissingBaseLayerIsRefusedWithOneLine) {
    const auto good = vesko::engine::Resources(vesko::test::TestEngine::SourceFolder() / "resources")
                          .LoadBytes(MapBaseLayer::kResource);
    ASSERT_TRUE(good);
    std::string error;
    // The undamaged bytes must parse, or the refusals below would prove nothing about the damage.
    ASSERT_TRUE(MapBaseLayer::Parse(*good, error)) << error;
    struct Case {
        const char* name;
        // A function, so that a case makes its own damaged copy and the good bytes stay whole for
        // the next one.
        std::function<std::vector<uint8_t>()> bytes;
    };
    const Case cases[] = {
        {"empty", [] { return std::vector<uint8_t>{}; }},
        {"other magic",
         [&] {
             auto b = *good;
             b[0] = 'X';
             return b;
         }},
        {"truncated header", [&] { return std::vector<uint8_t>(good->begin(), good->begin() + 30); }},
        {"truncated mask", [&] { return std::vector<uint8_t>(good->begin(), good->begin() + 5000); }},
        {"truncated lines", [&] { return std::vector<uint8_t>(good->begin(), good->end() - 7); }},
        {"a huge mask",
         [&] {
             auto b = *good;
             // Claims about a thousand million columns, far more than the bytes behind it can
             // hold, so the parser has to compare the count with the data it has.
             const uint32_t cols = 1u << 30;
             std::memcpy(b.data() + 40, &cols, 4);
             return b;
         }},
    };
    for (const auto& c : cases) {
        // A fresh string for each case, so that an earlier reason cannot pass for this one's.
        std::string why;
        EXPECT_FALSE(MapBaseLayer::Parse(c.bytes(), why)) << c.name;
        EXPECT_FALSE(why.empty()) << c.name;
    }

    vesko::test::TempDir dir;
    // The folder exists but the file does not, which must be reported as no layer and not as an
    // unreadable one.
    std::filesystem::create_directories(dir.Path() / "assets/Map");
    vesko::engine::Resources missing(dir.Path());
    LogCapture log;
    EXPECT_FALSE(MapBaseLayer::Load(missing));
    EXPECT_EQ(log.Count("no base layer"), 1);
    {
        // The inner block closes the stream, so the bytes are on disk before the layer is read.
        std::ofstream f(dir.Path() / "assets/Map/base_layer.bytes", std::ios::binary);
        f.write(reinterpret_cast<const char*>(good->data()), 5000);
    }
    // A second Resources over the same folder, which now holds a file cut after 5000 bytes, as in
    // the truncated mask above.
    vesko::engine::Resources corrupt(dir.Path());
    EXPECT_FALSE(MapBaseLayer::WaitLoaded(corrupt));
    // The failed read is remembered: asking again gives the same refusal without another log line,
    // as the count below confirms.
    EXPECT_FALSE(MapBaseLayer::WaitLoaded(corrupt)) << "read once";
    EXPECT_EQ(log.Count("base layer is unreadable"), 1);
}

TEST(MapViewDrawingTest, TilesOfASourceDrawUnderTheGraticule) {
    DrawnMapWorld w(400, 400, {0, 0, 400, 400}, 14, MapWorld::kSeoul);
    w.Settle();
    // A point 30 pixels to the side of the grid line at 200, kept to compare with the frame before
    // the tiles answer.
    const Color32 before = w.MapPixel(230, 50);
    auto tiles = std::make_shared<HeldTiles>();
    w.map->SetTileSource(tiles);
    w.te.StepFrame();
    EXPECT_GT(tiles->asked, 0) << "the visible tiles are asked for";
    // The callbacks are still held here, so a waiting tile must leave the ground as it was.
    EXPECT_EQ(w.MapPixel(230, 50), before) << "nothing drawn before an answer";
    tiles->AnswerAll({20, 160, 40, 255});
    w.te.StepFrame();
    EXPECT_PIXEL_NEAR(w.MapPixel(230, 50), (Color32{20, 160, 40, 255}), "a tile pixel");
    // 126.96 lies on a grid line of the zoom's 0.02 degree step: the line is drawn over the tile.
    const Color32 line = w.MapPixel(200, 50);
    EXPECT_GT(Distance(line, {20, 160, 40, 255}), 10) << testing::PrintToString(line);
    // The upper bound shows that the tile still comes through the line, which is blended over it
    // and not painted solid.
    EXPECT_LT(Distance(line, {20, 160, 40, 255}), 120);
}

TEST(MapViewDrawingTest, AnUnchangedViewIsNotDrawnAgain) {
    DrawnMapWorld w;
    w.Settle();
    // The count is taken once the view has settled; five more frames with nothing changed must not
    // raise it.
    const int drawn = MapViewProbe::Redraws(*w.map);
    w.te.StepFrames(5);
    EXPECT_EQ(MapViewProbe::Redraws(*w.map), drawn);
    for (int i = 0; i < 50; ++i) {
        MarkerOptions m;
        m.position = {37.53 + i * 1e-4, 126.96};
        w.map->AddMarker(m);
    }
    // The camera move joins the fifty additions before any frame is stepped, so all of them fall
    // into the same drawing.
    w.map->MoveCamera({37.54, 126.97}, 14);
    w.te.StepFrame();
    EXPECT_EQ(MapViewProbe::Redraws(*w.map), drawn + 1) << "many changes in a frame: one drawing";
    // A z-index set again to what it is keeps the drawing order.
    for (const auto& m : MapViewProbe::Markers(*w.map)) w.map->SetZIndex(m.id, m.zIndex);
    w.te.StepFrame();
    EXPECT_EQ(MapViewProbe::Redraws(*w.map), drawn + 1);
}

TEST(MapViewDrawingTest, BadMarkersAndCirclesAreKeptButNotDrawn) {
    DrawnMapWorld w;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    LogCapture log;
    MarkerOptions bad;
    // A position that is not a number cannot be projected; the marker is kept and listed, but
    // marked as not drawable.
    bad.position = {nan, 126.96};
    bad.icon = MarkerIcon::FromFile("map_marker_red.png");
    const std::string id = w.map->AddMarker(bad);
    MarkerOptions far;
    // Longitude 200 is finite but beyond 180, and is expected to be refused for drawing just like
    // NaN.
    far.position = {37.53, 200};
    w.map->AddMarker(far);
    MarkerOptions missing;
    missing.position = {37.529, 126.96};
    missing.icon = MarkerIcon::FromFile("no_such_marker.png");
    w.map->AddMarker(missing);
    // Added twice on purpose: both markers get the plain pin, while the missing file is logged
    // once.
    w.map->AddMarker(missing);
    MarkerOptions empty;
    empty.position = {37.531, 126.96};
    // A texture without pixels gives no picture, so the marker falls back to the plain pin.
    empty.icon = MarkerIcon::FromTexture(Texture2D::Create(0, 0));
    w.map->AddMarker(empty);
    CircleOptions huge;
    huge.center = MapWorld::kSeoul;
    // Enormous but finite, so the circle still counts as drawable, and its radius in pixels must
    // not upset the drawing.
    huge.radiusMetres = 1e300;
    huge.fill = Color32{230, 20, 20, 255};
    w.map->AddCircle(huge);
    CircleOptions nanCircle;
    nanCircle.center = {nan, nan};
    nanCircle.radiusMetres = 100;
    w.map->AddCircle(nanCircle);
    CircleOptions negative;
    negative.center = MapWorld::kSeoul;
    // A negative radius makes the circle undrawable, as a centre that is not a number does.
    negative.radiusMetres = -5;
    w.map->AddCircle(negative);
    w.Settle();

    const auto markers = MapViewProbe::Markers(*w.map);
    // Bad markers keep their place in the list, so the indices below follow the adding order.
    ASSERT_EQ(markers.size(), 5u);
    EXPECT_FALSE(markers[0].drawable);
    EXPECT_FALSE(markers[1].drawable);
    EXPECT_TRUE(markers[2].plainPin && markers[3].plainPin && markers[4].plainPin);
    EXPECT_EQ(log.Count("no_such_marker.png"), 1) << "a missing file is told once";
    const auto circles = MapViewProbe::Circles(*w.map);
    EXPECT_TRUE(circles[0].drawable);
    EXPECT_FALSE(circles[1].drawable);
    EXPECT_FALSE(circles[2].drawable);
    EXPECT_TRUE(Reddish(w.MapPixel(5, 5))) << "a huge circle covers the whole view";
    // A marker that is not drawn cannot be tapped either.
    EXPECT_FALSE(MapViewProbe::TapMarker(*w.map, id));

    w.map->SetTitle("m99", "x");
    w.map->SetIcon("m99", "map_marker_red.png");
    w.map->SetZIndex("m98", 1);
    w.map->SetTitle("m99", "again");
    // Four calls give three lines: a title and an icon for m99 and a z-index for m98. The second
    // title for m99 repeats a call and id already told.
    EXPECT_EQ(log.Count("unknown marker"), 3) << "a line per call and id, not per repeat";
    EXPECT_FALSE(w.map->MarkerPosition("m99"));

    const CameraPosition before = w.map->Camera();
    // One bad coordinate refuses the whole move, so the valid zoom of 12 is not applied either.
    w.map->MoveCamera({nan, 126.0}, 12);
    w.map->AnimateCamera({37.0, nan}, 12, 100);
    // Time passes so that an animation accepted by mistake would have moved the camera by the
    // check below.
    w.te.StepSeconds(0.5);
    EXPECT_EQ(w.map->Camera().target, before.target) << "a target that is not a number is refused";
    EXPECT_FLOAT_EQ(w.map->Camera().zoom, before.zoom);
    EXPECT_EQ(log.Count("not a number is ignored"), 2);
    // Finite values out of range are clamped, not refused: latitude 89.9 goes to the limit and
    // zoom 40 to 20.
    w.map->MoveCamera({89.9, 126.96}, 40);
    EXPECT_DOUBLE_EQ(w.map->Camera().target.lat, MapProjection::kMaxLatitude);
    EXPECT_FLOAT_EQ(w.map->Camera().zoom, 20);
}

TEST(MapViewDrawingTest, PansFarAndZoomsDrawEveryMarkerWhereTheCameraPutsIt) {
    struct Case {
        const char* name;
        // Positive dx moves the camera east and positive dy moves it south, as the pixels of the
        // view run.
        double dx, dy;  // pixels the camera moves at zoom 14
        float zoom;
        LatLng from = MapWorld::kSeoul;
    };
    // Near the world's north-west corner a zoom moves the view's corner by few pixels of the world.
    const LatLng corner{85.0507, -179.995};
    const Case cases[] = {
        {"a little east", 3, 0, 14}, {"far east", 430, 0, 14},
        {"far west", -430, 0, 14},   {"far south", 0, 430, 14},
        {"far north", 0, -430, 14},  {"a zoom in", 0, 0, 15},
        {"a zoom out", 0, 0, 13},    {"a zoom in at the world's corner", 0, 0, 15, corner},
    };
    for (const Case& c : cases) {
        // A new world for each case, so that no scene kept from an earlier move can help or hide a
        // fault in this one.
        DrawnMapWorld w(1000, 1000, {0, 0, 1000, 1000}, 14, c.from);
        // A square every 100 pixels, over the view and as far again around it.
        const MapViewport start(c.from, 14, 1000, 1000);
        for (int i = -5; i < 15; ++i)
            for (int j = -5; j < 15; ++j) {
                MarkerOptions o;
                // The indices from -5 to 14 give pixels from -450 to 1450 on both axes, 400
                // squares in all. After a move of 430, or a zoom out to twice the width, there are
                // still squares near the new edges.
                o.position = start.ToLatLng(50 + 100 * i, 50 + 100 * j);
                o.icon = MarkerIcon::FromTexture(Solid(10, 10, {30, 60, 230, 255}));
                // Centred on its position, so the projected point is the middle of the 10-pixel
                // square and not its edge.
                o.anchor = IconAnchor{0.5f, 0.5f};
                w.map->AddMarker(o);
            }
        w.Settle();
        w.map->MoveCamera(start.ToLatLng(500 + c.dx, 500 + c.dy), c.zoom);
        // A single frame, without settling: the first picture after the move has to be right
        // already.
        w.te.StepFrame();
        int shown = 0, missing = 0;
        for (const auto& m : MapViewProbe::Markers(*w.map)) {
            double x, y;
            MapViewProbe::PixelOf(*w.map, m.position, x, y);
            // A margin of ten pixels leaves out squares that the view's edge might cut.
            if (!m.drawable || x < 10 || y < 10 || x > 990 || y > 990) continue;
            if (x < 300 && y > 900) continue;  // under the scale bar
            ++shown;
            if (!Bluish(w.MapPixel(x, y))) ++missing;
        }
        // Guards against a pass with nothing to check. Zooming in from the start point leaves
        // squares at 200, 400, 600 and 800 on each axis, 16 in all.
        EXPECT_GT(shown, 10) << c.name;
        EXPECT_EQ(missing, 0) << c.name << ": markers not drawn where they lie";
    }
}

// Markers added on top of the drawing order go over the kept scene alone; one added below others makes the
// scene drawn again. Either way the frame is the one a view given every marker at once draws.
TEST(MapViewDrawingTest, MarkersAddedLaterGiveTheFrameOfAllAtOnce) {
    struct Case {
        const char* name;
        float laterZIndex;
        int drawnLater;  // markers drawn by the frame after the later ten
    };
    // Drawing ten means that the earlier twenty were kept as a picture; thirty means that the
    // whole scene was drawn again, needed because the new markers belong underneath.
    const Case cases[] = {
        {"on top, the same z-index", 1, 10},
        {"on top, a higher z-index", 2, 10},
        {"below the earlier ones", 0, 30},
    };
    const Color32 colours[] = {{230, 30, 30, 255}, {30, 160, 60, 200}, {40, 60, 230, 140}};
    // Overlapping squares, half see-through, so that the order of drawing shows in the pixels.
    auto add = [&](MapWorld& a_w, int a_nFrom, int a_nTo, float a_fZIndex) {
        for (int i = a_nFrom; i < a_nTo; ++i) {
            MarkerOptions o;
            // Steps of about 3 pixels down the columns and 2 pixels across them, far less than the
            // 24-pixel squares, so many squares overlap at one point.
            o.position = {37.53 + (i % 6) * 2e-4, 126.96 + (i / 6) * 2e-4};
            o.icon = MarkerIcon::FromTexture(Solid(24, 24, colours[i % 3]));
            o.alpha = 0.7f;
            o.zIndex = a_fZIndex;
            a_w.map->AddMarker(o);
        }
    };
    auto frame = [](MapWorld& a_w) {
        std::vector<Color32> pixels;
        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < 400; ++x) pixels.push_back(a_w.At(x, y));
        return pixels;
    };
    for (const Case& c : cases) {
        std::vector<Color32> drawnLater;
        {
            DrawnMapWorld w;
            add(w, 0, 20, 1);
            w.Settle();
            // The probe's count keeps growing, so the later drawing is measured as a difference
            // from here.
            const int before = MapViewProbe::MarkersDrawn(*w.map);
            EXPECT_EQ(before, 20) << c.name;
            // Continues the numbering from 20, which gives these ten the places and colours they
            // also have when all thirty are added at once.
            add(w, 20, 30, c.laterZIndex);
            w.te.StepFrame();
            EXPECT_EQ(MapViewProbe::MarkersDrawn(*w.map) - before, c.drawnLater) << c.name;
            // Without this, two frames that both lack the markers would compare as equal.
            EXPECT_GT(Distance(w.MapPixel(203, 190), kLand), 60)
                << c.name << ": the markers are in the frame";
            drawnLater = frame(w);
        }
        DrawnMapWorld once;
        add(once, 0, 20, 1);
        add(once, 20, 30, c.laterZIndex);
        once.Settle();
        const std::vector<Color32> drawnAtOnce = frame(once);
        int differing = 0;
        for (size_t i = 0; i < drawnAtOnce.size(); ++i)
            differing += Distance(drawnLater[i], drawnAtOnce[i]) != 0;
        // No tolerance: blending over the kept scene has to round exactly as drawing everything in
        // one go does.
        EXPECT_EQ(differing, 0) << c.name;
    }
}

// The scene goes into a picture of its own pixel format as copied rows, elsewhere through Cairo; both give
// the same pixels, and a clip that is not one rectangle around the view keeps what lies outside it.
TEST(MapViewDrawingTest, TheSceneCopiedAsRowsIsTheSceneCairoCopies) {
    DrawnMapWorld w;
    CircleOptions circle;
    circle.center = MapWorld::kSeoul;
    circle.radiusMetres = 600;
    w.map->AddCircle(circle);
    for (int i = 0; i < 12; ++i) {
        MarkerOptions o;
        o.position = {37.528 + i * 4e-4, 126.958 + (i % 4) * 6e-4};
        w.map->AddMarker(o);
    }
    w.Settle();
    // The canvas is drawn by hand below, because the screen's own format would exercise only one
    // of the two ways.
    const MapCanvas* canvas = MapViewProbe::Root(*w.map)->GetComponentInChildren<MapCanvas>();
    ASSERT_NE(canvas, nullptr);
    struct Case {
        const char* name;
        // In pixels of the target. A negative value puts part of the view outside it.
        double x, y;  // where the view's corner goes
        bool roundClip;
    };
    const Case cases[] = {
        {"at the corner", 0, 0, false},
        {"moved by whole pixels", 37, -21, false},
        {"clipped to a circle", 13, 9, true},
    };
    constexpr uint32_t kMagenta = 0xffff00ff;
    // The pixels of the view drawn into a fresh picture of that format over magenta, alpha left out.
    auto drawn = [&](cairo_format_t a_format, const Case& a_case) {
        // Larger than the 400-pixel view, so some of the magenta has to remain beside it at all
        // three positions.
        cairo_surface_t* s = cairo_image_surface_create(a_format, 460, 460);
        cairo_t* cr = cairo_create(s);
        cairo_set_source_rgb(cr, 1, 0, 1);
        cairo_paint(cr);
        cairo_translate(cr, a_case.x, a_case.y);
        if (a_case.roundClip) {
            // Whole pixels in or out: the formats round a part pixel differently.
            cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
            // The translation is already set, so the circle is placed in the view's own
            // coordinates, around its middle.
            cairo_arc(cr, 200, 200, 150, 0, 2 * M_PI);
            cairo_clip(cr);
        }
        canvas->Draw(cr, *w.map);
        cairo_destroy(cr);
        cairo_surface_flush(s);
        std::vector<uint32_t> px;
        const int stride = cairo_image_surface_get_stride(s);
        for (int y = 0; y < 460; ++y)
            for (int x = 0; x < 460; ++x)
                px.push_back(
                    reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s) + y * stride)[x] &
                    0xffffff);
        cairo_surface_destroy(s);
        return px;
    };
    for (const Case& c : cases) {
        // The same scene in both formats; as alpha is masked out, the colours alone are compared.
        const std::vector<uint32_t> rows = drawn(CAIRO_FORMAT_RGB24, c),
                                    viaCairo = drawn(CAIRO_FORMAT_ARGB32, c);
        int differing = 0;
        for (size_t i = 0; i < rows.size(); ++i) differing += rows[i] != viaCairo[i];
        EXPECT_EQ(differing, 0) << c.name;
        // Outside the view, and outside the circle, the magenta stays.
        const int outsideX = c.x > 0 ? static_cast<int>(c.x) - 1 : 459;
        // Row 230 crosses the view in all three cases. The column is one left of a view moved
        // right, 36 or 12, and otherwise 459, right of a view that ends at 400.
        EXPECT_EQ(rows[static_cast<size_t>(230) * 460 + outsideX], kMagenta & 0xffffff) << c.name;
        if (c.roundClip) {
            // The point (5, 5) is inside the view but about 276 pixels from its middle, well
            // beyond the clip's radius of 150.
            EXPECT_EQ(rows[static_cast<size_t>(c.y + 5) * 460 + static_cast<size_t>(c.x + 5)],
                      kMagenta & 0xffffff)
                << c.name;
            // The middle of the circle must have been painted, or a clip that let nothing through
            // would pass as well.
            EXPECT_NE(rows[static_cast<size_t>(c.y + 200) * 460 + static_cast<size_t>(c.x + 200)],
                      kMagenta & 0xffffff)
                << c.name;
        }
    }
}
