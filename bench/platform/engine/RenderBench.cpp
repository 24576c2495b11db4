#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/render/RenderSystem.h"
#include "platform/engine/render/Sprites.h"
#include "platform/engine/ui/Camera.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "tests/support/TestEngine.h"

using namespace vesko::engine;

namespace {

SpriteHandle Photo(int a_nSize, int a_nSeed) {
    auto t = Texture2D::Create(a_nSize, a_nSize, TextureFormat::RGBA32);
    for (int y = 0; y < a_nSize; ++y)
        for (int x = 0; x < a_nSize; ++x)
            t->SetPixel(
                x, y, {0.5f + 0.4f * std::sin(x / 9.f + a_nSeed), 0.5f + 0.4f * std::cos(y / 7.f), 0.6f, 1});
    return CreateSprite(*t);
}

// A white disc with a soft edge: an icon meant to be tinted.
SpriteHandle Disc(int a_nSize) {
    auto t = Texture2D::Create(a_nSize, a_nSize, TextureFormat::RGBA32);
    const float c = a_nSize / 2.f;
    for (int y = 0; y < a_nSize; ++y)
        for (int x = 0; x < a_nSize; ++x) {
            const float d = std::hypot(x + 0.5f - c, y + 0.5f - c);
            t->SetPixel(x, y, {1, 1, 1, std::clamp(c - d, 0.f, 1.f)});
        }
    return CreateSprite(*t);
}

// A 1080 x 1920 screen of the design: a background, 30 pictures (photos up and down scaled, tinted icons,
// a few translucent) and 60 texts of Korean and Latin, most of them wrapping.
struct Screen {
    vesko::test::TestEngine te;
    RenderSystem& rs = te.engine().Extension<RenderSystem>();

    // With a_bBackground the screen's own opaque background fills it, under a panel behind the pictures,
    // as the application's screens have them.
    explicit Screen(bool a_bBackground = false) {
        Object* cam = Object::Create("Camera");
        cam->AddComponent<Camera>()->SetBackgroundColor({0.96f, 0.96f, 0.98f, 1});
        Object* canvas = Object::Create("Canvas");
        canvas->AddComponent<Canvas>();
        auto place = [](Object* o, float x, float y, float w, float h) {
            RectTransform::Ensure(*o)->Set({0, 0}, {0, 0}, {0, 0}, {x, y}, {w, h});
        };
        if (a_bBackground) {
            Object* root = Object::Create("Root", canvas);
            root->AddComponent<Image>()->SetColor(Color::White());
            place(root, 0, 0, 1080, 1920);
            Object* panel = Object::Create("Panel", canvas);
            panel->AddComponent<Image>()->SetColor({0.93f, 0.94f, 0.96f, 1});
            place(panel, 10, 10, 1060, 1890);
        }
        const SpriteHandle photos[] = {Photo(512, 1), Photo(256, 2), Photo(128, 3)};
        const SpriteHandle icon = Disc(96);
        for (int i = 0; i < 30; ++i) {
            Object* o = Object::Create("Picture" + std::to_string(i), canvas);
            auto* image = o->AddComponent<Image>();
            const int kind = i % 3;
            image->SetSprite(kind == 2 ? icon : photos[i % 3]);
            image->SetColor(kind == 2 ? Color{0.2f, 0.5f, 0.9f, i % 2 ? 1.f : 0.6f} : Color::White());
            place(o, 20.f + (i % 5) * 210, 20.f + (i / 5) * 310, 200, kind == 0 ? 150 : 200);
        }
        const char* words[] = {"아이 체온 기록", "해열제를 먹인 뒤 한 시간이 지났어요",
                               "Vaccination schedule",
                               "예방접종 일정을 확인하세요 — 다음 접종은 다음 주입니다", "₩12,000 진료비"};
        for (int i = 0; i < 60; ++i) {
            Object* o = Object::Create("Text" + std::to_string(i), canvas);
            auto* text = o->AddComponent<Text>();
            text->SetText(words[i % 5]);
            text->SetFontSize(i % 4 == 0 ? 48 : 36);
            text->SetColor({0.2f, 0.2f, 0.2f, 1});
            place(o, 40.f + (i % 2) * 520, 1900.f - (i / 2 + 1) * 62, 480, 60);
        }
        te.StepFrames(2);
    }
};

void BM_FullRedraw1080x1920(benchmark::State& a_state) {
    Screen s;
    for (auto _ : a_state) {
        s.rs.NoteChanged();
        benchmark::DoNotOptimize(s.rs.RenderScreen());
    }
    a_state.counters["frames"] = static_cast<double>(s.rs.framesDrawn());
}
// Target: under 12 ms.
BENCHMARK(BM_FullRedraw1080x1920)->Unit(benchmark::kMillisecond);

// The same screen over its own opaque background and a panel: what those cover is not put down under them.
void BM_FullRedrawOverABackground(benchmark::State& a_state) {
    Screen s(true);
    for (auto _ : a_state) {
        s.rs.NoteChanged();
        benchmark::DoNotOptimize(s.rs.RenderScreen());
    }
    a_state.counters["frames"] = static_cast<double>(s.rs.framesDrawn());
}
BENCHMARK(BM_FullRedrawOverABackground)->Unit(benchmark::kMillisecond);

void BM_UnchangedFrameRender(benchmark::State& a_state) {
    Screen s;
    const uint64_t drawn = s.rs.framesDrawn();
    for (auto _ : a_state) benchmark::DoNotOptimize(s.rs.RenderScreen());
    if (s.rs.framesDrawn() != drawn) a_state.SkipWithError("an unchanged frame was drawn");
}
// Target: under 0.2 ms.
BENCHMARK(BM_UnchangedFrameRender)->Unit(benchmark::kMicrosecond);

void BM_UnchangedEngineFrame(benchmark::State& a_state) {
    Screen s;
    const uint64_t drawn = s.rs.framesDrawn();
    for (auto _ : a_state) s.te.StepFrame();
    if (s.rs.framesDrawn() != drawn) a_state.SkipWithError("an unchanged frame was drawn");
}
// The whole frame of that screen with nothing changing (input, layout and the render check).
BENCHMARK(BM_UnchangedEngineFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// The first drawing of a photo shown well under its size, which reduces it once (the reduction's cost).
void BM_FirstDrawOfAReducedPhoto(benchmark::State& a_state) {
    vesko::test::TestEngine te;
    RenderSystem& rs = te.engine().Extension<RenderSystem>();
    Object::Create("Camera")->AddComponent<Camera>();
    Object* canvas = Object::Create("Canvas");
    canvas->AddComponent<Canvas>();
    Object* o = Object::Create("Photo", canvas);
    auto* image = o->AddComponent<Image>();
    RectTransform::Ensure(*o)->Set({0, 0}, {0, 0}, {0, 0}, {100, 100}, {379, 284});
    te.StepFrames(2);
    for (auto _ : a_state) {
        a_state.PauseTiming();
        image->SetSprite(Photo(512, 4));
        a_state.ResumeTiming();
        rs.NoteChanged();
        benchmark::DoNotOptimize(rs.RenderScreen());
    }
}
// Target: well under a frame's 12 ms.
BENCHMARK(BM_FirstDrawOfAReducedPhoto)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// A loading popup's dim over the whole screen with a spinner above it, on a canvas of its own.
Object* PutDim() {
    Object* top = Object::Create("Popup");
    top->AddComponent<Canvas>()->SetSortingOrder(100);
    Object* dim = Object::Create("Dim", top);
    dim->AddComponent<Image>()->SetColor({0, 0, 0, 0.5f});
    RectTransform::Ensure(*dim)->Set({0, 0}, {0, 0}, {0, 0}, {0, 0}, {1080, 1920});
    Object* spinner = Object::Create("Spinner", top);
    spinner->AddComponent<Image>()->SetSprite(Disc(96));
    RectTransform::Ensure(*spinner)->Set({0, 0}, {0, 0}, {0, 0}, {492, 912}, {96, 96});
    return top;
}

}  // namespace

// The frame a loading popup appears in over an unchanged screen (target: under 12 ms).
void BM_PopupDimAppears(benchmark::State& a_state) {
    Screen s(true);
    for (auto _ : a_state) {
        a_state.PauseTiming();
        Object* popup = PutDim();
        a_state.ResumeTiming();
        s.te.StepFrame();
        a_state.PauseTiming();
        Object::Destroy(popup);
        s.te.StepFrames(2);  // destruction lands at the end of a frame
        a_state.ResumeTiming();
    }
    a_state.counters["frames"] = static_cast<double>(s.rs.framesDrawn());
}
BENCHMARK(BM_PopupDimAppears)->Unit(benchmark::kMillisecond);

// The whole screen drawn again under that dim, as when the list scrolls in the frame the popup appears.
void BM_FullRedrawUnderADim(benchmark::State& a_state) {
    Screen s(true);
    PutDim();
    s.te.StepFrames(2);
    for (auto _ : a_state) {
        s.rs.NoteChanged();
        benchmark::DoNotOptimize(s.rs.RenderScreen());
    }
}
BENCHMARK(BM_FullRedrawUnderADim)->Unit(benchmark::kMillisecond);
