#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/media/Color.h"
#include "platform/engine/render/RenderSystem.h"
#include "platform/engine/render/RenderTexture.h"
#include "platform/engine/render/Sprites.h"
#include "platform/engine/ui/Camera.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "tests/platform/engine/media/MediaTestUtil.h"
#include "tests/support/TestEngine.h"

namespace vesko::test {

// A test engine with its renderer, a camera with a known background and one overlay canvas covering the
// screen at scale 1, so that an object's rectangle given in screen pixels is where it is drawn.
struct RenderWorld {
    static constexpr engine::Color32 kBackground{20, 40, 60, 255};

    TestEngine te;
    engine::RenderSystem& rs;
    engine::Object* cameraObject;
    engine::Camera* camera;
    engine::Object* canvasObject;
    engine::Canvas* canvas;

    explicit RenderWorld(int a_nWidth = 1080, int a_nHeight = 1920)
        : rs((SetScreen(te.engine(), a_nWidth, a_nHeight), te.engine().Extension<engine::RenderSystem>())),
          cameraObject(engine::Object::Create("Main Camera")),
          camera(cameraObject->AddComponent<engine::Camera>()),
          canvasObject(engine::Object::Create("Canvas")),
          canvas(canvasObject->AddComponent<engine::Canvas>()) {
        camera->SetBackgroundColor(engine::ToColor(kBackground));
    }

    static void SetScreen(engine::Engine& a_engine, int a_nWidth, int a_nHeight) {
        a_engine.screen().width = a_nWidth;
        a_engine.screen().height = a_nHeight;
        a_engine.screen().safeArea = {0, 0, static_cast<float>(a_nWidth), static_cast<float>(a_nHeight)};
    }

    // A rectangle in its parent's space from the parent's lower-left corner.
    static engine::RectTransform* Place(engine::Object* a_object, engine::Rect a_rect) {
        engine::RectTransform* rt = engine::RectTransform::Ensure(*a_object);
        rt->Set({0, 0}, {0, 0}, {0, 0}, {a_rect.x, a_rect.y}, {a_rect.width, a_rect.height});
        return rt;
    }

    // The screen's bytes as the last frame left them.
    std::vector<uint8_t> Pixels() const {
        cairo_surface_t* s = rs.screenTarget()->surface();
        cairo_surface_flush(s);
        const uint8_t* data = cairo_image_surface_get_data(s);
        return {data, data + static_cast<size_t>(cairo_image_surface_get_stride(s)) *
                                 static_cast<size_t>(cairo_image_surface_get_height(s))};
    }

    engine::Image* Box(const char* a_name, engine::Object* a_parent, engine::Rect a_rect,
                       engine::Color32 a_color) {
        engine::Object* o = engine::Object::Create(a_name, a_parent ? a_parent : canvasObject);
        auto* image = o->AddComponent<engine::Image>();
        image->SetColor(engine::ToColor(a_color));
        Place(o, a_rect);
        return image;
    }

    engine::Text* Label(const char* a_name, engine::Object* a_parent, engine::Rect a_rect, std::string a_text,
                        int a_nSize, engine::Color32 a_color) {
        engine::Object* o = engine::Object::Create(a_name, a_parent ? a_parent : canvasObject);
        auto* text = o->AddComponent<engine::Text>();
        text->SetText(std::move(a_text));
        text->SetFontSize(a_nSize);
        text->SetColor(engine::ToColor(a_color));
        Place(o, a_rect);
        return text;
    }

    engine::Color32 At(int a_nX, int a_nY) const { return rs.screenTarget()->GetPixel(a_nX, a_nY); }

    // Pixels in the block that differ from the colour by more than the tolerance.
    int CountDifferent(const engine::RenderTexture& a_target, engine::Rect a_block, engine::Color32 a_from,
                       int a_nTolerance = 8) const {
        int n = 0;
        for (int y = static_cast<int>(a_block.y); y < static_cast<int>(a_block.yMax()); ++y)
            for (int x = static_cast<int>(a_block.x); x < static_cast<int>(a_block.xMax()); ++x)
                if (!Near(a_target.GetPixel(x, y), a_from, a_nTolerance)) ++n;
        return n;
    }
    int CountDifferent(engine::Rect a_block, engine::Color32 a_from, int a_nTolerance = 8) const {
        return CountDifferent(*rs.screenTarget(), a_block, a_from, a_nTolerance);
    }

    // The colour over an opaque one at that alpha.
    static engine::Color32 Blend(engine::Color32 a_top, float a_fAlpha, engine::Color32 a_under) {
        auto mix = [&](uint8_t t, uint8_t u) {
            return static_cast<uint8_t>(t * a_fAlpha + u * (1 - a_fAlpha) + 0.5f);
        };
        return {mix(a_top.r, a_under.r), mix(a_top.g, a_under.g), mix(a_top.b, a_under.b), 255};
    }

    static bool Near(engine::Color32 a_x, engine::Color32 a_y, int a_nTolerance = 3) {
        return std::abs(a_x.r - a_y.r) <= a_nTolerance && std::abs(a_x.g - a_y.g) <= a_nTolerance &&
               std::abs(a_x.b - a_y.b) <= a_nTolerance && std::abs(a_x.a - a_y.a) <= a_nTolerance;
    }
};

// A white disc filling a square sprite, transparent around it.
inline engine::SpriteHandle Disc(int a_nSize = 64) {
    auto t = engine::Texture2D::Create(a_nSize, a_nSize, engine::TextureFormat::RGBA32);
    const float c = a_nSize / 2.f;
    for (int y = 0; y < a_nSize; ++y)
        for (int x = 0; x < a_nSize; ++x) {
            const bool in = std::hypot(x + 0.5f - c, y + 0.5f - c) <= c;
            t->SetPixel(x, y,
                        engine::ToColor(engine::Color32{255, 255, 255, static_cast<uint8_t>(in ? 255 : 0)}));
        }
    return engine::CreateSprite(*t);
}

// The colours the render tests paint with, far enough apart that a pixel tells which item it came from.
namespace palette {
constexpr engine::Color32 kRed{220, 30, 30, 255};
constexpr engine::Color32 kGreen{30, 200, 60, 255};
constexpr engine::Color32 kBlue{30, 60, 220, 255};
constexpr engine::Color32 kWhite{255, 255, 255, 255};
}  // namespace palette

// How many pixels of two screens' bytes differ; -1 when their sizes do.
inline int DifferingPixels(const std::vector<uint8_t>& a_x, const std::vector<uint8_t>& a_y) {
    if (a_x.size() != a_y.size()) return -1;
    int n = 0;
    for (size_t i = 0; i < a_x.size(); i += 4) n += std::memcmp(&a_x[i], &a_y[i], 4) != 0;
    return n;
}

}  // namespace vesko::test

#define EXPECT_PIXEL_NEAR(a_got, a_want, a_what)                                \
    EXPECT_TRUE(::vesko::test::RenderWorld::Near(a_got, a_want))                \
        << (a_what) << ": got " << ::testing::PrintToString(a_got) << ", want " \
        << ::testing::PrintToString(a_want)
