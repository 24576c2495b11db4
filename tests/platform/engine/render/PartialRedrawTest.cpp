#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/render/CaptureCamera.h"
#include "platform/engine/render/SpriteRenderer.h"
#include "platform/engine/render/Sprites.h"
#include "platform/engine/ui/Mask.h"
#include "tests/platform/engine/render/RenderFixture.h"

using namespace vesko::engine;
using namespace vesko::test::palette;
using vesko::test::DifferingPixels;
using vesko::test::Disc;
using vesko::test::RenderWorld;

namespace {

constexpr int kW = 400, kH = 600;

SpriteHandle Stripes() {
    auto t = Texture2D::Create(16, 16, TextureFormat::RGBA32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) t->SetPixel(x, y, ToColor((x / 4) % 2 ? kRed : kBlue));
    return CreateSprite(*t);
}

// A screen with what partial frames must get right: a list under a viewport with labels, an avatar under a
// shaped mask, a rotated spinner, a faded group, overflowing text, a sprite renderer and a translucent dim
// over everything.
struct Screen : RenderWorld {
    RectTransform* content;
    std::vector<Image*> rows;
    std::vector<Text*> labels;
    Image* avatarMask;
    Image* photo;
    Image* spinner;
    CanvasGroup* group;
    Image* faded;
    Text* overflow;
    SpriteRenderer* renderer;
    Image* dim;
    Image* lowBox;
    Image* highBox;

    Screen() : RenderWorld(kW, kH) {
        Box("Back", nullptr, {0, 0, kW, kH}, Color32{240, 240, 235, 255});
        Object* viewport = Object::Create("Viewport", canvasObject);
        Place(viewport, {20, 300, 200, 250});
        viewport->AddComponent<RectMask2D>();
        Object* c = Object::Create("Content", viewport);
        content = Place(c, {0, 0, 200, 250});
        for (int i = 0; i < 8; ++i) {
            rows.push_back(Box(("Row" + std::to_string(i)).c_str(), c, {0, 200.f - 60.f * i, 200, 56},
                               i % 2 ? kRed : kGreen));
            labels.push_back(Label("Label", &rows.back()->object(), {8, 8, 120, 40},
                                   "행 " + std::to_string(i), 22, kWhite));
        }
        avatarMask = Box("Avatar", nullptr, {250, 420, 120, 120}, Color32{255, 255, 255, 0});
        avatarMask->SetSprite(Disc());
        avatarMask->object().AddComponent<Mask>()->SetShowMaskGraphic(false);
        photo = Box("Photo", &avatarMask->object(), {0, 0, 120, 120}, kWhite);
        photo->SetSprite(Stripes());
        spinner = Box("Spinner", nullptr, {280, 300, 60, 20}, kBlue);
        spinner->rectTransform().SetPivot({0.5f, 0.5f});
        spinner->object().SetLocalEulerAngles({0, 0, 30});
        Object* g = Object::Create("Group", canvasObject);
        Place(g, {20, 150, 360, 100});
        group = g->AddComponent<CanvasGroup>();
        group->SetAlpha(0.6f);
        faded = Box("Faded", g, {10, 10, 150, 80}, kBlue);
        overflow =
            Label("Overflow", g, {180, 20, 60, 30}, "넘치는 글 Overflowing", 24, Color32{20, 20, 20, 255});
        overflow->SetHorizontalOverflow(Text::HorizontalWrapMode::Overflow);
        Object* r = Object::Create("Renderer");
        r->SetLocalPosition({60, 80, 0});
        renderer = r->AddComponent<SpriteRenderer>();
        renderer->SetSprite(Disc(40));
        renderer->SetColor(ToColor(kRed));
        lowBox = Box("Low", nullptr, {150, 40, 80, 60}, kGreen);
        highBox = Box("High", nullptr, {190, 60, 80, 60}, kRed);
        dim = Box("Dim", nullptr, {0, 0, kW, kH}, Color32{0, 0, 0, 40});
        camera->SetBackgroundColor(ToColor(kBackground));
        // The renderer draws under the overlay canvas: a camera canvas is not needed for it.
    }
};

}  // namespace

// Each change is drawn as a partial frame over the kept one, then the whole screen is drawn again: the
// pixels must be the same, byte for byte.
TEST(PartialRedrawTest, APartialFrameGivesThePixelsOfAWholeOne) {
    Screen s;
    s.te.StepFrame();
    struct Case {
        const char* name;
        std::function<void()> change;
        bool partial;  // small enough to be drawn in part
    };
    Image* toast = nullptr;
    const Case cases[] = {
        {"a row added in the list and a toast put on top",
         [&] {
             s.Box("Inserted", &s.content->object(), {30, 30, 80, 20}, kBlue);
             toast = s.Box("Toast", nullptr, {100, 30, 200, 40}, Color32{50, 50, 50, 230});
         },
         true},
        {"a row taken out of the list and the toast with it",
         [&] {
             s.rows[4]->object().SetActive(false);
             toast->object().SetActive(false);
         },
         true},
        {"a label's text with the dim's colour",
         [&] {
             s.labels[1]->SetText("바뀐 글 Changed");
             s.dim->SetColor(ToColor(Color32{0, 0, 0, 60}));
         },
         false},
        {"a row's colour", [&] { s.rows[1]->SetColor(ToColor(kBlue)); }, true},
        {"a label's text, longer", [&] { s.labels[2]->SetText("두 번째 행의 긴 글입니다"); }, true},
        {"a label moved by a fraction",
         [&] {
             s.labels[0]->rectTransform().SetAnchoredPosition({8.37f, 9.5f});
         },
         true},
        {"the spinner turned",
         [&] {
             s.spinner->object().SetLocalEulerAngles({0, 0, 47.5f});
         },
         true},
        {"the list scrolled by a fraction",
         [&] {
             s.content->SetAnchoredPosition({0, 13.25f});
         },
         true},
        {"a row hidden", [&] { s.rows[3]->object().SetActive(false); }, true},
        {"a row added",
         [&] {
             s.Box("New", &s.content->object(), {20, 20, 100, 30}, kBlue);
         },
         true},
        {"the mask's shape", [&] { s.avatarMask->SetSprite(Disc(17)); }, true},
        {"the photo under the mask", [&] { s.photo->SetColor(ToColor(kGreen)); }, true},
        {"the group's alpha", [&] { s.group->SetAlpha(0.3f); }, true},
        {"the overflowing text", [&] { s.overflow->SetText("더 길게 넘치는 글 Overflowing further"); }, true},
        {"the renderer moved",
         [&] {
             s.renderer->object().SetLocalPosition({75.5f, 90, 0});
         },
         true},
        {"the boxes swapped in order",
         [&] { s.highBox->object().SetSiblingIndex(s.lowBox->object().GetSiblingIndex()); }, true},
        {"a box moved under everything", [&] { s.lowBox->object().SetAsFirstSibling(); }, true},
        {"the dim's colour",
         [&] {
             s.dim->SetColor(ToColor(Color32{0, 0, 0, 90}));
         },
         false},
        {"a box resized past the screen",
         [&] { s.lowBox->rectTransform().SetSizeWithCurrentAnchors(0, 900); }, true},
        {"an item outside the screen", [&] { s.rows[7]->SetColor(ToColor(kWhite)); }, true},
    };
    for (const Case& c : cases) {
        c.change();
        s.te.StepFrames(2);  // activity and destruction land at the end of a frame
        EXPECT_EQ(!s.rs.lastFrameWhole(), c.partial) << c.name;
        const std::vector<uint8_t> partial = s.Pixels();
        s.rs.NoteChanged();
        s.te.StepFrame();
        ASSERT_TRUE(s.rs.lastFrameWhole());
        EXPECT_EQ(DifferingPixels(partial, s.Pixels()), 0) << c.name;
    }
}

TEST(PartialRedrawTest, OnlyTheChangedPartIsDrawnAndWhatCannotPayDrawsWhole) {
    Screen s;
    s.te.StepFrame();
    EXPECT_TRUE(s.rs.lastFrameWhole()) << "the first frame";

    s.spinner->SetColor(ToColor(kGreen));
    s.te.StepFrame();
    ASSERT_FALSE(s.rs.lastFrameWhole());
    ASSERT_EQ(s.rs.lastDamage().size(), 1u);
    const DrawnFrame::Box b = s.rs.lastDamage()[0];
    // The spinner's 60 x 20 turned by 30 degrees covers about 62 x 47 pixels.
    EXPECT_GE(b.x1 - b.x0, 62);
    EXPECT_GE(b.y1 - b.y0, 47);
    EXPECT_LT(b.area(), 68 * 53);
    EXPECT_LE(s.rs.itemsDrawn(), 3u) << "the back, the spinner and the dim";

    s.rows[7]->SetColor(ToColor(kBlue));  // scrolled out of the viewport
    s.te.StepFrame();
    EXPECT_FALSE(s.rs.lastFrameWhole());
    EXPECT_TRUE(s.rs.lastDamage().empty()) << "what changed shows nowhere";
    EXPECT_EQ(s.rs.itemsDrawn(), 0u);

    struct Case {
        const char* name;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"most of the screen",
         [&] {
             s.dim->SetColor(ToColor(Color32{0, 0, 0, 60}));
         }},
        {"more entries than pay",
         [&] {
             for (int i = 0; i < static_cast<int>(DrawnFrame::kMaxDiffering) + 1; ++i)
                 s.Box("Dot", nullptr, {static_cast<float>(i % 40), static_cast<float>(i / 40), 1, 1}, kRed);
         }},
        {"a composition", [&] { s.rs.SetComposition("ㅎ"); }},
        {"the composition ends", [&] { s.rs.SetComposition(""); }},
        {"the camera's colour", [&] { s.camera->SetBackgroundColor(ToColor(kWhite)); }},
        {"a renderer's sprite", [&] { s.renderer->SetColor(ToColor(kBlue)); }},
        {"turned off",
         [&] {
             s.rs.SetPartialRedraws(false);
             s.spinner->SetColor(ToColor(kRed));
         }},
    };
    for (const Case& c : cases) {
        c.change();
        s.te.StepFrame();
        EXPECT_TRUE(s.rs.lastFrameWhole()) << c.name;
    }
}

// With a capture view, a change of the tree moves items into or out of it without any of them changing:
// the items that can show are asked again whether they lie below it.
TEST(PartialRedrawTest, AnItemMovedBelowACaptureViewInPlaceLeavesTheScreenInAPartialFrame) {
    Screen s;
    Object* view = Object::Create("View", s.canvasObject);
    RenderWorld::Place(view, {0, 0, 10, 10});
    Object::Create("Capture")->AddComponent<CaptureCamera>()->SetView(RectTransform::Of(*view));
    // A box whose own object does not move: only its holder does, so the box itself is told of nothing.
    Object* holder = Object::Create("Holder", s.canvasObject);
    RenderWorld::Place(holder, {150, 40, 80, 60});
    holder->SetSiblingIndex(s.dim->object().GetSiblingIndex());
    s.Box("Held", holder, {0, 0, 80, 60}, kGreen);
    s.te.StepFrame();
    const Color32 dimmedBack =
        RenderWorld::Blend(Color32{0, 0, 0, 255}, 40 / 255.f, Color32{240, 240, 235, 255});
    const Color32 dimmedBox = RenderWorld::Blend(Color32{0, 0, 0, 255}, 40 / 255.f, kGreen);
    EXPECT_PIXEL_NEAR(s.At(160, 50), dimmedBox, "the box on the screen");
    s.lowBox->object().SetActive(false);
    s.te.StepFrame();
    EXPECT_PIXEL_NEAR(s.At(160, 50), dimmedBox, "the held box under the one put away");
    struct Case {
        const char* name;
        Object* parent;
        Color32 shown;
    };
    const Case cases[] = {
        {"moved below the view where it was", view, dimmedBack},
        {"and out again, last of the canvas: over the dim", s.canvasObject, kGreen},
    };
    for (const Case& c : cases) {
        if (c.parent == s.canvasObject) {
            // What changes below the view puts nothing on the screen.
            holder->GetChild(0)->GetComponent<Image>()->SetColor(ToColor(kBlue));
            s.te.StepFrame();
            EXPECT_FALSE(s.rs.lastFrameWhole());
            EXPECT_TRUE(s.rs.lastDamage().empty()) << "a change below the view";
            holder->GetChild(0)->GetComponent<Image>()->SetColor(ToColor(kGreen));
        }
        holder->SetParent(c.parent, true);
        s.te.StepFrame();
        EXPECT_FALSE(s.rs.lastFrameWhole()) << c.name;
        EXPECT_PIXEL_NEAR(s.At(160, 50), c.shown, c.name);
        const std::vector<uint8_t> partial = s.Pixels();
        s.rs.NoteChanged();
        s.te.StepFrame();
        EXPECT_EQ(DifferingPixels(partial, s.Pixels()), 0) << c.name;
    }
}

// What is only put on top of the last frame (a popup over a translucent dim covering the whole screen) is
// drawn alone over the kept frame, the pixels byte for byte those of the whole screen drawn again.
TEST(PartialRedrawTest, WhatIsOnlyPutOnTopIsDrawnAloneOverTheKeptFrame) {
    Screen s;
    s.te.StepFrame();
    struct Case {
        const char* name;
        std::function<void()> put;
        size_t drawn;  // the items put on top that show
    };
    const Case cases[] = {
        {"a dim over the whole screen, a turned spinner and a message above it",
         [&] {
             s.Box("Popup dim", nullptr, {0, 0, kW, kH}, Color32{0, 0, 0, 128});
             Image* spin = s.Box("Popup spinner", nullptr, {170, 270, 60, 60}, kWhite);
             spin->rectTransform().SetPivot({0.5f, 0.5f});
             spin->object().SetLocalEulerAngles({0, 0, 33.3f});
             s.Label("Popup message", nullptr, {60, 200, 280, 40}, "불러오는 중 Loading", 22, kWhite);
         },
         3},
        {"an opaque panel over most of the screen, with a label on it",
         [&] {
             s.Box("Panel", nullptr, {10, 10, kW - 20, kH - 20}, Color32{250, 250, 250, 255});
             s.Label("Panel label", nullptr, {30, 500, 300, 40}, "알림 Notice", 24, Color32{20, 20, 20, 255});
         },
         2},
        {"a small toast",
         [&] {
             s.Box("Toast", nullptr, {100, 30, 200, 40}, Color32{50, 50, 50, 230});
         },
         1},
        {"a dim on a canvas sorting above, placed by a fraction",
         [&] {
             Object* top = Object::Create("Popup canvas");
             auto* canvas = top->AddComponent<Canvas>();
             canvas->SetSortingOrder(50);
             Image* dim = s.Box("Upper dim", top, {0.5f, 0.25f, kW, kH}, Color32{10, 10, 40, 100});
             dim->rectTransform().SetAnchoredPosition({0.5f, 0.25f});
         },
         1},
    };
    for (const Case& c : cases) {
        c.put();
        s.te.StepFrames(2);  // activity and destruction land at the end of a frame
        EXPECT_FALSE(s.rs.lastFrameWhole()) << c.name;
        EXPECT_EQ(s.rs.itemsDrawn(), c.drawn) << c.name << ": only what was put on top";
        const std::vector<uint8_t> onTop = s.Pixels();
        s.rs.NoteChanged();
        s.te.StepFrame();
        ASSERT_TRUE(s.rs.lastFrameWhole());
        EXPECT_EQ(DifferingPixels(onTop, s.Pixels()), 0) << c.name;
    }
}

// A dim put on top in the same frame as a change below it, or above what was last on top, is drawn with the
// whole screen: the kept frame no longer holds what lies below the dim.
TEST(PartialRedrawTest, ADimPutOnTopWithAChangeBelowItDrawsTheWholeScreen) {
    struct Case {
        const char* name;
        std::function<void(Screen&)> change;
    };
    const Case cases[] = {
        {"a row's colour", [](Screen& s) { s.rows[1]->SetColor(ToColor(kBlue)); }},
        {"the list scrolled",
         [](Screen& s) {
             s.content->SetAnchoredPosition({0, 40});
         }},
        {"a row hidden", [](Screen& s) { s.rows[2]->object().SetActive(false); }},
        {"a row added",
         [](Screen& s) {
             s.Box("New", &s.content->object(), {20, 20, 100, 30}, kBlue);
         }},
        {"the last frame's dim faded",
         [](Screen& s) {
             s.dim->SetColor(ToColor(Color32{0, 0, 0, 90}));
         }},
        {"the last frame's dim taken away", [](Screen& s) { s.dim->object().SetActive(false); }},
        {"a box moved over the last frame's dim", [](Screen& s) { s.lowBox->object().SetAsLastSibling(); }},
    };
    for (const Case& c : cases) {
        Screen s;
        s.te.StepFrame();
        c.change(s);
        Image* dim = s.Box("Popup dim", nullptr, {0, 0, kW, kH}, Color32{0, 0, 0, 128});
        dim->object().SetAsLastSibling();
        s.te.StepFrames(2);
        EXPECT_TRUE(s.rs.lastFrameWhole()) << c.name;
        const std::vector<uint8_t> drawn = s.Pixels();
        s.rs.NoteChanged();
        s.te.StepFrame();
        EXPECT_EQ(DifferingPixels(drawn, s.Pixels()), 0) << c.name;
    }
}

// What is put below a few entries on top (a popup opening under a toast still showing, or sliding in) is
// drawn alone over the kept frame except where those show, then or now, and there the whole screen is drawn
// again: the pixels are those of a whole frame. A toast over most of the screen leaves nothing to keep.
TEST(PartialRedrawTest, WhatIsPutBelowAToastIsDrawnOverTheKeptFrameButWhereTheToastShows) {
    struct Case {
        const char* name;
        Rect toast;
        std::function<std::vector<Object*>(Screen&)> put;
        bool whole;
        bool slides = false;  // the toast moves in the same frame
    };
    const auto popup = [](Screen& s) {
        std::vector<Object*> put;
        put.push_back(&s.Box("Popup dim", nullptr, {0, 0, kW, kH}, Color32{0, 0, 0, 128})->object());
        Image* spin = s.Box("Popup spinner", nullptr, {170, 270, 60, 60}, kWhite);
        spin->rectTransform().SetPivot({0.5f, 0.5f});
        spin->object().SetLocalEulerAngles({0, 0, 33.3f});
        put.push_back(&spin->object());
        put.push_back(&s.Label("Popup message", nullptr, {60, 40, 280, 40}, "불러오는 중 Loading", 22, kWhite)
                           ->object());
        return put;
    };
    const Case cases[] = {
        {"a dim, a turned spinner and a message under a small toast",
         {100.5f, 30.25f, 200, 40},
         popup,
         false},
        {"an opaque panel with a label under a small toast",
         {20, 500, 150, 40},
         [](Screen& s) {
             return std::vector<Object*>{
                 &s.Box("Panel", nullptr, {10, 10, kW - 20, kH - 20}, Color32{250, 250, 250, 255})->object(),
                 &s.Label("Panel label", nullptr, {30, 480, 300, 40}, "알림 Notice", 24,
                          Color32{20, 20, 20, 255})
                      ->object()};
         },
         false},
        {"a dim under a toast over most of the screen", {10, 10, kW - 20, kH - 40}, popup, true},
        {"a dim, a turned spinner and a message under a toast sliding in",
         {100.5f, 30.25f, 200, 40},
         popup,
         false,
         true},
    };
    for (const Case& c : cases) {
        Screen s;
        Image* toast = s.Box("Toast", nullptr, c.toast, Color32{50, 50, 50, 230});
        s.Label("Toast text", &toast->object(), {10, 5, 180, 30}, "저장했습니다 Saved", 20, kWhite);
        ASSERT_TRUE(s.te.StepUntil([&] { return s.rs.framesDrawn() > 0; }));
        for (Object* o : c.put(s)) o->SetSiblingIndex(toast->object().GetSiblingIndex());
        if (c.slides)
            RenderWorld::Place(&toast->object(),
                               {c.toast.x, c.toast.y + 23.5f, c.toast.width, c.toast.height});
        // Until the frame that draws them (and the toast's move) has been drawn.
        const uint64_t drawnBefore = s.rs.framesDrawn();
        ASSERT_TRUE(s.te.StepUntil([&] { return s.rs.framesDrawn() > drawnBefore; })) << c.name;
        EXPECT_EQ(s.rs.lastFrameWhole(), c.whole) << c.name;
        const std::vector<uint8_t> drawn = s.Pixels();
        s.rs.NoteChanged();
        s.te.StepFrame();
        ASSERT_TRUE(s.rs.lastFrameWhole());
        EXPECT_EQ(DifferingPixels(drawn, s.Pixels()), 0) << c.name;
    }
}
