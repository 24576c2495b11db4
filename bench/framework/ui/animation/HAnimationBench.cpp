/*
 * Times one engine frame while 100 image objects under a single canvas fade and scale together.
 * All objects are built and both channels started before the timed loop, so an iteration is one
 * StepFrame and nothing else. A check after the loop rejects the result if the first object's
 * colour channel has stopped.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "framework/ui/animation/HAnimation.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "tests/support/DispatcherEngine.h"

using namespace vesko;
using namespace vesko::engine;

namespace {

// 100 animated objects, each running its colour and scale channels at once (a busy menu).
void BM_FrameWithTwoHundredRunningChannels(benchmark::State& state) {
    test::DispatcherEngine de{60};
    Object* canvas = Object::Create("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    std::vector<HAnimation*> anims;
    for (int i = 0; i < 100; ++i) {
        Object* o = Object::Create("Item" + std::to_string(i), canvas);
        o->AddComponent<RectTransform>();
        o->AddComponent<Image>();
        anims.push_back(o->AddComponent<HAnimation>());
    }
    for (HAnimation* a : anims) {
        // The duration has to outlast all the iterations the library runs, or later frames would
        // time finished channels.
        a->AddAlphaAnimation(0, 1, 1000.f);
        a->AddScaleAnimation(0.5f, 1.5f, 1000.f);
        a->PlayAlphaAnimation();
        a->PlayScaleAnimation();
    }
    for (auto _ : state) de.StepFrame();
    if (!anims[0]->IsPlaying(HAnimation::AnimationType::Color))
        state.SkipWithError("the channels ended early");
}
BENCHMARK(BM_FrameWithTwoHundredRunningChannels)->Unit(benchmark::kMicrosecond);

}  // namespace
