/*
 * Checks how images, raw images and sprite renderers reach the screen, and how sprites are cut
 * from textures. A rendering test builds a RenderWorld, places boxes or renderers at known pixels,
 * steps a frame and reads single pixels or whole screens back; a change to the scene is read only
 * after another step. Small helpers paint textures whose colours tell where a pixel came from, and
 * CreateSprite turns them into the handles given to images. Coordinates count from the lower-left
 * corner, on the screen and in textures, while the bytes inside a sprite start with its top row.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/engine/Registry.h"
#include "platform/engine/render/SpriteRenderer.h"
#include "platform/engine/render/SpriteSurfaces.h"
#include "platform/engine/render/Sprites.h"
#include "platform/engine/ui/UiSystem.h"
#include "tests/platform/engine/render/RenderFixture.h"

using namespace vesko::engine;
using namespace vesko::test::palette;
using vesko::test::RenderWorld;

namespace {

constexpr Color32 kBg = RenderWorld::kBackground;

// A 30 x 30 sprite with a 10-pixel red frame around a blue middle.
SpriteHandle Framed() {
    auto t = Texture2D::Create(30, 30, TextureFormat::RGBA32);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
            const bool edge = x < 10 || x >= 20 || y < 10 || y >= 20;
            t->SetPixel(x, y, ToColor(edge ? kRed : kBlue));
        }
    // The four borders of 10 match the painted frame, so slicing cuts exactly where red turns to
    // blue. Another frame width needs the same number here.
    return CreateSprite(*t, {0, 0, 30, 30}, {0.5f, 0.5f}, "framed", {10, 10, 10, 10});
}

// White times a tint is the tint itself, so some callers pass white and set the colour on the
// image. The size matters for sprite renderers, which draw a sprite at its own size in pixels.
SpriteHandle Solid(Color32 a_c, int a_nW = 4, int a_nH = 4) {
    auto t = Texture2D::Create(a_nW, a_nH, TextureFormat::RGBA32);
    for (int y = 0; y < a_nH; ++y)
        for (int x = 0; x < a_nW; ++x) t->SetPixel(x, y, ToColor(a_c));
    return CreateSprite(*t);
}

}  // namespace

TEST(ImagePaintTest, SlicedKeepsItsBordersAtSizeAndStretchesTheMiddle) {
    RenderWorld w;
    Image* image = w.Box("Sliced", nullptr, {100, 100, 300, 200}, kWhite);
    image->SetSprite(Framed());
    image->SetType(Image::Type::Sliced);
    // Same sprite and size without slicing: 30 pixels stretched to 300 make the 10-pixel frame 100
    // wide, so 20 pixels in is still red, where the sliced box is already blue.
    Image* simple = w.Box("Simple", nullptr, {500, 100, 300, 200}, kWhite);
    simple->SetSprite(Framed());
    w.te.StepFrame();
    EXPECT_PIXEL_NEAR(w.At(104, 200), kRed, "left border, 10 pixels wide");
    EXPECT_PIXEL_NEAR(w.At(116, 200), kBlue, "the middle starts after 10 pixels");
    EXPECT_PIXEL_NEAR(w.At(396, 200), kRed, "right border");
    EXPECT_PIXEL_NEAR(w.At(384, 200), kBlue, "middle before the right border");
    EXPECT_PIXEL_NEAR(w.At(250, 104), kRed, "bottom border");
    EXPECT_PIXEL_NEAR(w.At(250, 296), kRed, "top border");
    EXPECT_PIXEL_NEAR(w.At(250, 200), kBlue, "stretched middle");
    EXPECT_PIXEL_NEAR(w.At(520, 200), kRed, "a simple image stretches the frame with it (100 pixels wide)");
    // A rectangle smaller than its two borders shows the borders shrunk to meet.
    image->rectTransform().SetSizeDelta({10, 10});
    // The box now covers 100 to 110, and two borders of 10 have to share those 10 pixels. The
    // point at 116 was covered in the frame before, so it also proves that the area given up is
    // repainted.
    w.te.StepFrame();
    EXPECT_PIXEL_NEAR(w.At(105, 105), kRed, "borders meet");
    EXPECT_PIXEL_NEAR(w.At(116, 105), kBg, "nothing outside the small rectangle");
}

TEST(ImagePaintTest, FilledShowsTheFractionFromItsOrigin) {
    struct Case {
        const char* what;
        Image::FillMethod method;
        // The number's meaning depends on the method: 0 is left for Horizontal, bottom for
        // Vertical, Radial180 and Radial360, and the lower-left corner for Radial90; 1 is right or
        // top for the linear ones, and 2 is top for Radial360.
        int origin;
        bool clockwise;
        float amount;
        Vec2 filled, empty;  // points as fractions of the 200 x 200 rectangle
    };
    // Horizontal from the left at 0.3 paints 0 to 0.3 of the width: 0.2 is inside, 0.4 outside.
    // The half Radial180 turns clockwise about the middle of the bottom edge, so it starts at the
    // left and stops upright.
    const Case cases[] = {
        {"horizontal from the left",
         Image::FillMethod::Horizontal,
         0,
         true,
         0.3f,
         {0.2f, 0.5f},
         {0.4f, 0.5f}},
        {"horizontal from the right",
         Image::FillMethod::Horizontal,
         1,
         true,
         0.3f,
         {0.8f, 0.5f},
         {0.6f, 0.5f}},
        {"vertical from the bottom", Image::FillMethod::Vertical, 0, true, 0.5f, {0.5f, 0.3f}, {0.5f, 0.7f}},
        {"vertical from the top", Image::FillMethod::Vertical, 1, true, 0.25f, {0.5f, 0.9f}, {0.5f, 0.6f}},
        // Radial 360 from the top, clockwise a quarter: the upper-right quadrant.
        {"radial 360 from the top clockwise",
         Image::FillMethod::Radial360,
         2,
         true,
         0.25f,
         {0.7f, 0.8f},
         {0.3f, 0.8f}},
        {"radial 360 from the top anticlockwise",
         Image::FillMethod::Radial360,
         2,
         false,
         0.25f,
         {0.3f, 0.8f},
         {0.7f, 0.8f}},
        {"radial 360 from the bottom clockwise, half",
         Image::FillMethod::Radial360,
         0,
         true,
         0.5f,
         {0.2f, 0.5f},
         {0.8f, 0.5f}},
        // Radial 90 about the lower-left corner: clockwise starts at the top edge.
        {"radial 90 from the lower left clockwise",
         Image::FillMethod::Radial90,
         0,
         true,
         0.5f,
         {0.2f, 0.8f},
         {0.8f, 0.2f}},
        {"radial 180 from the bottom clockwise",
         Image::FillMethod::Radial180,
         0,
         true,
         0.5f,
         {0.2f, 0.3f},
         {0.8f, 0.3f}},
    };
    for (const Case& c : cases) {
        // A new world for each row, so no pixel or setting of the row before can pass for this
        // one's result.
        RenderWorld w;
        Image* image = w.Box("Fill", nullptr, {100, 100, 200, 200}, kGreen);
        image->SetSprite(Solid(kWhite));
        image->SetType(Image::Type::Filled);
        image->SetFillMethod(c.method);
        image->SetFillOrigin(c.origin);
        image->SetFillClockwise(c.clockwise);
        image->SetFillAmount(c.amount);
        w.te.StepFrame();
        // Turns a fraction of the box into a screen pixel: {0.2, 0.8} becomes 100 + 40 and 100 +
        // 160, that is (140, 260).
        auto at = [&](Vec2 f) {
            return w.At(100 + static_cast<int>(f.x * 200), 100 + static_cast<int>(f.y * 200));
        };
        EXPECT_PIXEL_NEAR(at(c.filled), kGreen, std::string(c.what) + ": filled part");
        EXPECT_PIXEL_NEAR(at(c.empty), kBg, std::string(c.what) + ": empty part");
    }
}

TEST(ImagePaintTest, TiledRepeatsTheSpriteAtItsSizeAndRawImageShowsItsUvRect) {
    RenderWorld w;
    // 20 x 10: left half red, right half blue.
    auto t = Texture2D::Create(20, 10, TextureFormat::RGBA32);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) t->SetPixel(x, y, ToColor(x < 10 ? kRed : kBlue));
    // At 20 x 10 per tile, 100 x 30 holds five columns and three rows with no tile cut.
    Image* tiled = w.Box("Tiled", nullptr, {100, 100, 100, 30}, kWhite);
    tiled->SetSprite(CreateSprite(*t));
    tiled->SetType(Image::Type::Tiled);
    Object* rawObject = Object::Create("Raw", w.canvasObject);
    RenderWorld::Place(rawObject, {300, 100, 200, 100});
    auto* raw = rawObject->AddComponent<RawImage>();
    raw->SetTexture(CreateSprite(*t));
    raw->SetUvRect({0.5f, 0, 0.5f, 1});  // the blue half only
    w.te.StepFrame();
    EXPECT_PIXEL_NEAR(w.At(104, 105), kRed, "first tile, left");
    EXPECT_PIXEL_NEAR(w.At(115, 105), kBlue, "first tile, right");
    // 24 pixels in is 4 pixels into the second tile, and 15 up is in the second row.
    EXPECT_PIXEL_NEAR(w.At(124, 115), kRed, "second tile, left");
    EXPECT_PIXEL_NEAR(w.At(195, 125), kBlue, "last tile, third row");
    EXPECT_PIXEL_NEAR(w.At(310, 150), kBlue, "raw image left edge shows the blue half");
    EXPECT_PIXEL_NEAR(w.At(490, 150), kBlue, "raw image right edge too");
}

TEST(ImagePaintTest, SpriteRenderersSortWithCameraCanvasesAndUnderOverlays) {
    RenderWorld w;
    // A camera canvas at order 0, sprite renderers at -1 (below it) and 1 (above it), an overlay over all.
    Object* cameraCanvas = Object::Create("CameraCanvas");
    auto* cc = cameraCanvas->AddComponent<Canvas>();
    cc->SetRenderMode(Canvas::RenderMode::ScreenSpaceCamera);
    cc->SetWorldCamera(w.camera);
    w.Box("CameraFill", cameraCanvas, {100, 100, 400, 400}, kGreen);
    // Makes a 100 x 100 renderer whose position matches screen pixels and whose sprite is centred
    // on it, so it reaches 50 pixels to either side. The renderer is returned for later changes.
    auto sprite = [&](const char* a_name, Vec3 a_at, int a_order, Color32 a_c) {
        Object* o = Object::Create(a_name);
        o->SetLocalPosition(a_at);
        auto* r = o->AddComponent<SpriteRenderer>();
        r->SetSprite(Solid(kWhite, 100, 100));
        r->SetColor(ToColor(a_c));
        r->SetSortingOrder(a_order);
        return r;
    };
    sprite("Below", {150, 150, 0}, -1, kRed);  // covers 100..200: under the camera canvas
    SpriteRenderer* above = sprite("Above", {450, 150, 0}, 1, kBlue);  // 400..500: over it
    // Covers 420 to 440 by 120 to 140, within the blue sprite, so one sprite shows both that it
    // beats the canvas and that the overlay beats it.
    w.Box("Overlay", nullptr, {420, 120, 20, 20}, kWhite);
    SpriteRenderer* off = sprite("Outside", {700, 700, 0}, 0, kRed);
    w.te.StepFrame();
    EXPECT_PIXEL_NEAR(w.At(150, 150), kGreen, "lower order under the canvas");
    EXPECT_PIXEL_NEAR(w.At(470, 170), kBlue, "higher order over the canvas");
    EXPECT_PIXEL_NEAR(w.At(430, 130), kWhite, "overlay canvases over everything");
    EXPECT_PIXEL_NEAR(w.At(700, 700), kRed, "sprite centred on its position");
    EXPECT_PIXEL_NEAR(w.At(760, 700), kBg, "and as large as its sprite");

    above->SetSortingOrder(-5);
    // Half scale leaves 675 to 725, so 740 was red before and is background now, while 720 stays
    // red.
    off->object().SetLocalScale({0.5f, 0.5f, 1});
    w.te.StepFrame();
    EXPECT_PIXEL_NEAR(w.At(470, 170), kGreen, "moved under the canvas");
    EXPECT_PIXEL_NEAR(w.At(740, 700), kBg, "scaled with its object");
    EXPECT_PIXEL_NEAR(w.At(720, 700), kRed, "still at its position");
    w.camera->SetEnabled(false);
    w.te.StepFrame();
    // Expected black and not kBg, so the background colour goes away with the camera too. The
    // parentheses keep the commas within the braces from splitting the macro's arguments.
    EXPECT_PIXEL_NEAR(w.At(700, 700), (Color32{0, 0, 0, 255}), "no camera, no renderers");
}

TEST(ImagePaintTest, SpriteRendererFieldsComeFromTemplatesAndSpritesFromTheLoader) {
    RenderWorld w;
    int loads = 0;
    UiSystem::Current()->SetSpriteLoader([&](std::string_view a_path) -> SpriteHandle {
        ++loads;
        return a_path == "Images/dot" ? Solid(kBlue, 40, 40) : nullptr;
    });
    auto& reg = ComponentRegistry::Instance();
    ASSERT_TRUE(reg.IsRegistered("SpriteRenderer"));
    EXPECT_TRUE(reg.IsA("SpriteRenderer", "Renderer"));
    EXPECT_TRUE(reg.IsRegistered("CaptureCamera"));
    Object* o = Object::Create("FromTemplate");
    o->SetLocalPosition({300, 300, 0});
    auto made = reg.Create("SpriteRenderer");
    ASSERT_TRUE(made);
    // The component moves into the object here, so the lines below go through the returned pointer
    // and not through made.
    Component* r = o->Attach(std::move(made));
    ASSERT_TRUE(reg.SetField(*r, "sprite", FieldValue{std::string("Images/dot")}));
    ASSERT_TRUE(reg.SetField(*r, "sortingOrder", FieldValue{3}));
    w.te.StepFrame();
    // Counted after the frame, so it holds whether the sprite is fetched when the field is set or
    // when it is first drawn.
    EXPECT_EQ(loads, 1);
    EXPECT_PIXEL_NEAR(w.At(300, 300), kBlue, "loaded by path");
    EXPECT_EQ(static_cast<SpriteRenderer*>(r)->sortingOrder(), 3);
    // The copy is moved 300 pixels to the right of a sprite 40 wide, so blue at (600, 300) can
    // come only from the copy.
    Object* copy = Object::Instantiate(*o);
    copy->SetLocalPosition({600, 300, 0});
    w.te.StepFrame();
    EXPECT_PIXEL_NEAR(w.At(600, 300), kBlue, "a copy draws too");
}

TEST(ImagePaintTest, SpritesFromTexturesKeepTheirRectPivotAndPixels) {
    auto t = Texture2D::Create(40, 20, TextureFormat::RGBA32);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) t->SetPixel(x, y, ToColor(y < 10 ? kRed : kBlue));
    // Takes columns 10 to 29 and rows 10 to 19, all in the blue half. The four border values
    // differ, so sides that change places are noticed.
    SpriteHandle upper = CreateSprite(*t, {10, 10, 20, 10}, {0, 1}, "upper", {2, 3, 4, 5});
    ASSERT_TRUE(upper);
    EXPECT_EQ(upper->width, 20);
    EXPECT_EQ(upper->height, 10);
    EXPECT_EQ(upper->pivot, (Vec2{0, 1}));
    EXPECT_EQ(BorderOf(*upper), (SpriteBorder{2, 3, 4, 5}));
    auto back = TextureOf(*upper);
    ASSERT_TRUE(back);
    // Pixel (0, 0) here was (10, 10) in the texture; counted from the top, the rectangle would
    // hold red rows instead.
    EXPECT_EQ(ToColor32(back->GetPixel(0, 0)), kBlue) << "the rectangle is from the lower-left corner";
    // The texture changing later does not reach the sprite.
    t->SetPixel(15, 15, ToColor(kGreen));
    EXPECT_EQ(ToColor32(TextureOf(*upper)->GetPixel(5, 5)), kBlue);
    LogCapture log;
    // 30 + 20 reaches past the width of 40; the next rectangle has no width. Both give a null
    // handle and one error each.
    EXPECT_FALSE(CreateSprite(*t, Rect{30, 0, 20, 10}));
    EXPECT_FALSE(CreateSprite(*t, Rect{0, 0, 0, 10}));
    EXPECT_EQ(log.Count(LogLevel::Error, "CreateSprite"), 2);
    EXPECT_EQ(BorderOf(*CreateSprite(*t)), SpriteBorder{}) << "no border unless given";
}

// Every pixel of a block of the texture lands in its place in the sprite, top row first, whatever the
// texture keeps its pixels as.
TEST(ImagePaintTest, SpritePixelsAreTheTexturesBlockTopRowFirst) {
    // RGB24 stores no alpha, so the expected colours below are read back from the texture and not
    // taken from the values set.
    for (const TextureFormat format : {TextureFormat::RGBA32, TextureFormat::RGB24}) {
        SCOPED_TRACE(static_cast<int>(format));
        auto t = Texture2D::Create(7, 5, format);
        // Red gives the column and green the row, so no two pixels are alike; the largest value is
        // 206 and still fits a byte.
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x)
                t->SetPixel(x, y,
                            ToColor(Color32{static_cast<uint8_t>(x * 30), static_cast<uint8_t>(y * 50),
                                            static_cast<uint8_t>(x + y), static_cast<uint8_t>(200 + x)}));
        SpriteHandle block = CreateSprite(*t, {2, 1, 4, 3}, {0.5f, 0.5f}, "block", {});
        ASSERT_TRUE(block);
        const PixelData& p = *block->pixels;
        ASSERT_EQ(p.width, 4);
        ASSERT_EQ(p.height, 3);
        ASSERT_EQ(p.rgba.size(), 4u * 3 * 4);
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 4; ++col) {
                // Row 0 of the sprite is texture row 1 + 2 - 0 = 3, the block's highest; row 2 is
                // texture row 1.
                const Color32 want = ToColor32(t->GetPixel(2 + col, 1 + 2 - row));
                // Four bytes to a pixel and four pixels to a row: row 1, column 2 starts at byte
                // (1 * 4 + 2) * 4 = 24.
                const uint8_t* got = &p.rgba[(static_cast<size_t>(row) * 4 + col) * 4];
                EXPECT_EQ((Color32{got[0], got[1], got[2], got[3]}), want)
                    << "row " << row << " column " << col;
            }
    }
}

TEST(ImagePaintTest, SurfacesOfSpritesNobodyHoldsAreFreedAndTintsStayBounded) {
    RenderWorld w;
    Image* image = w.Box("Image", nullptr, {0, 0, 100, 100}, kWhite);
    image->SetSprite(Framed());
    w.te.StepFrame();
    EXPECT_EQ(w.rs.cachedSpriteSurfaces(), 1u);
    image->SetSprite(Framed());  // the first sprite has no holder left
    w.te.StepFrame();
    EXPECT_EQ(w.rs.cachedSpriteSurfaces(), 1u);
    // A colour animation over many colours draws every one of them right.
    for (int i = 0; i < 40; ++i) {
        const Color32 c{static_cast<uint8_t>(i * 6), 100, 200, 255};
        image->SetColor(ToColor(c));
        w.te.StepFrame();
        // A tint multiplies channel by channel, and adding 127 rounds to nearest: 255 tinted with
        // 100 gives 25627 / 255 = 100. The point (50, 50) read below lies in the sprite's blue
        // middle.
        const Color32 want{static_cast<uint8_t>((kBlue.r * c.r + 127) / 255),
                           static_cast<uint8_t>((kBlue.g * 100 + 127) / 255),
                           static_cast<uint8_t>((kBlue.b * 200 + 127) / 255), 255};
        ASSERT_TRUE(RenderWorld::Near(w.At(50, 50), want, 4)) << "colour " << i;
    }
    image->SetSprite(nullptr);
    w.te.StepFrame();
    EXPECT_EQ(w.rs.cachedSpriteSurfaces(), 0u);
}

TEST(ImagePaintTest, ASurfaceMadeAheadDrawsAsOneMadeAtTheDrawAndNeverForOtherPixels) {
    RenderWorld w;
    // Half-transparent pixels: premultiplied ahead on this thread or at the draw, the same picture.
    const auto halfRed = [] {
        auto t = Texture2D::Create(8, 8, TextureFormat::RGBA32);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) t->SetPixel(x, y, ToColor(Color32{200, 40, 40, 128}));
        return CreateSprite(*t);
    };
    const SpriteHandle ahead = halfRed(), atDraw = halfRed();
    SpriteSurfaces::Prepare(ahead->pixels);
    w.Box("Ahead", nullptr, {0, 0, 100, 100}, kWhite)->SetSprite(ahead);
    w.Box("AtDraw", nullptr, {200, 0, 100, 100}, kWhite)->SetSprite(atDraw);
    w.te.StepFrame();
    EXPECT_EQ(w.At(50, 50), w.At(250, 50));
    EXPECT_NE(w.At(50, 50), kBg) << "the sprite shows";

    // Pixels that went before their first draw leave their surface behind; new pixels at the same address
    // draw as themselves.
    PixelData slot{4, 4, std::vector<uint8_t>(4 * 4 * 4, 0)};
    // The upper half in the colour, the lower half blue: drawn from the surface, not as one plain colour.
    const auto fill = [&slot](Color32 a_c) {
        for (size_t i = 0; i < slot.rgba.size(); i += 4) {
            const Color32 c = i < slot.rgba.size() / 2 ? a_c : kBlue;
            slot.rgba[i] = c.r, slot.rgba[i + 1] = c.g, slot.rgba[i + 2] = c.b, slot.rgba[i + 3] = c.a;
        }
    };
    // Each call makes a new owner over the same address with a deleter that does nothing, so an
    // owner can expire while slot itself stays on the stack.
    const auto unowned = [&slot] { return std::shared_ptr<const PixelData>(&slot, [](const PixelData*) {}); };
    fill(kRed);
    // The temporary owner ends with this statement, so what was prepared in red belongs to pixels
    // that no one holds any more.
    SpriteSurfaces::Prepare(unowned());
    fill(kGreen);
    // Built by hand, because CreateSprite copies pixels to a place of its own and the address has
    // to stay that of slot.
    auto sprite = std::make_shared<Sprite>();
    sprite->width = sprite->height = 4;
    sprite->pixels = unowned();
    Image* again = w.Box("Again", nullptr, {400, 0, 100, 100}, kWhite);
    again->SetSprite(sprite);
    w.te.StepFrame();
    EXPECT_PIXEL_NEAR(w.At(450, 75), kGreen, "the pixels now at that address");
    EXPECT_PIXEL_NEAR(w.At(450, 25), kBlue, "their lower half");
    // slot is declared after w and is destroyed before it, so the image lets go of the sprite
    // while the pixels still exist.
    again->SetSprite(nullptr);
    w.te.StepFrame();
}

namespace {

// A photo-like picture: detail in every pixel, different for every seed.
SpriteHandle Photo(int a_nSeed, int a_nSize = 240) {
    // Same seed, same pixels. One seed up adds 50 to red, modulo 256: pixel (1, 1) has red 98 for
    // seed 1 and 148 for seed 2.
    auto t = Texture2D::Create(a_nSize, a_nSize, TextureFormat::RGBA32);
    for (int y = 0; y < a_nSize; ++y)
        for (int x = 0; x < a_nSize; ++x)
            t->SetPixel(x, y,
                        ToColor(Color32{static_cast<uint8_t>((x * 37 + y * 11 + a_nSeed * 50) % 256),
                                        static_cast<uint8_t>((x * 5 + y * 53) % 256),
                                        static_cast<uint8_t>((x * y + a_nSeed) % 256), 255}));
    return CreateSprite(*t);
}

std::vector<Color32> Screen(const RenderWorld& a_w, int a_nWidth, int a_nHeight) {
    std::vector<Color32> out;
    for (int y = 0; y < a_nHeight; ++y)
        for (int x = 0; x < a_nWidth; ++x) out.push_back(a_w.At(x, y));
    return out;
}

bool Same(const std::vector<Color32>& a_x, const std::vector<Color32>& a_y) {
    // The size check comes first: std::equal with one end iterator would read past a shorter
    // second vector.
    return a_x.size() == a_y.size() &&
           std::equal(a_x.begin(), a_x.end(), a_y.begin(), [](Color32 a, Color32 b) {
               return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
           });
}

}  // namespace

// Photos drawn much smaller than their pixels come into view together and are reduced together: the frame is
// the one drawn from scratch, also after a photo changes its picture, its size or its colour.
TEST(ImagePaintTest, PhotosReducedTogetherDrawAsTheyWouldAlone) {
    constexpr int kW = 420, kH = 220;
    const SpriteHandle photos[] = {Photo(1), Photo(2), Photo(3), Photo(4), Photo(5)};
    struct Shown {
        int photo;
        Rect rect;
        Color32 color;
    };
    // Adds the pictures, steps one frame and returns the screen. With a_images it also hands back
    // the images in the order of a_shown, to be changed later.
    const auto draw = [&](RenderWorld& a_w, const std::vector<Shown>& a_shown,
                          std::vector<Image*>* a_images) {
        for (size_t i = 0; i < a_shown.size(); ++i) {
            Image* image = a_w.Box("Photo", nullptr, a_shown[i].rect, a_shown[i].color);
            image->SetSprite(photos[a_shown[i].photo]);
            if (a_images) a_images->push_back(image);
        }
        a_w.te.StepFrame();
        return Screen(a_w, kW, kH);
    };
    // Photos are 240 pixels wide, so 96 is a reduction of 2.5 times. Photo 0 appears twice, in
    // different sizes, so a result kept by picture alone would be wrong for one.
    const std::vector<Shown> first = {{0, {10, 10, 96, 96}, kWhite},
                                      {1, {110, 10, 96, 96}, kWhite},
                                      {2, {210, 10, 96, 96}, {200, 120, 40, 255}},
                                      {0, {310, 10, 100, 60}, kWhite}};
    const std::vector<Shown> then = {{3, {10, 10, 96, 96}, kWhite},    // other pictures in their places,
                                     {4, {110, 10, 80, 120}, kWhite},  // one at another size
                                     {2, {210, 10, 96, 96}, kWhite},   // another colour
                                     {0, {310, 10, 100, 60}, kWhite}};
    // One engine at a time: the frames drawn from scratch first.
    std::vector<Color32> firstFresh, thenFresh;
    {
        RenderWorld fresh(kW, kH);
        firstFresh = draw(fresh, first, nullptr);
    }
    {
        RenderWorld fresh(kW, kH);
        thenFresh = draw(fresh, then, nullptr);
    }
    // Each photo drawn alone in a world of its own, where nothing is reduced together (the photos do not
    // overlap: a pixel that is not the background in one world is that photo's).
    std::vector<Color32> alone(thenFresh.size(), RenderWorld::kBackground);
    for (const Shown& s : then) {
        RenderWorld one(kW, kH);
        const std::vector<Color32> pixels = draw(one, {s}, nullptr);
        // Copies what this photo painted. A photo pixel that happens to equal the background is
        // skipped without harm, as alone already holds that colour.
        for (size_t i = 0; i < pixels.size(); ++i)
            if (!Same({pixels[i]}, {RenderWorld::kBackground})) alone[i] = pixels[i];
    }
    RenderWorld w(kW, kH);
    std::vector<Image*> images;
    EXPECT_TRUE(Same(draw(w, first, &images), firstFresh));
    // Needs then and first to be equally long, since images[i] is reused for then[i]. All changes
    // are made before one step, so they meet in a single frame.
    for (size_t i = 0; i < then.size(); ++i) {
        images[i]->SetSprite(photos[then[i].photo]);
        images[i]->SetColor(ToColor(then[i].color));
        RenderWorld::Place(&images[i]->object(), then[i].rect);
    }
    w.te.StepFrame();
    const std::vector<Color32> changed = Screen(w, kW, kH);
    // Shows that the two lists look different, so the match below cannot come from a frame left
    // unchanged.
    EXPECT_FALSE(Same(changed, firstFresh));
    EXPECT_TRUE(Same(changed, thenFresh));
    EXPECT_TRUE(Same(changed, alone));
}
