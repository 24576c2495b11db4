/*
 * Measures two basic engine costs with a component that does nothing, so the time is the engine's
 * own: stepping a frame over many live components, and cloning and destroying an object tree. Each
 * benchmark builds its objects before the timed loop.
 */
#include <benchmark/benchmark.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Registry.h"
#include "tests/support/TestEngine.h"

using namespace vesko::engine;

namespace {

class Empty : public Component {
public:
    void Update() override {}
};
VESKO_COMPONENT(Empty);

// Frame loop overhead with 10,000 active components, each with an empty update (target: under 0.5 ms a
// frame).
void BM_FrameWith10kComponents(benchmark::State& state) {
    vesko::test::TestEngine te(60);
    Object* root = Object::Create("Root");
    for (int i = 0; i < 100; ++i) {
        Object* group = Object::Create("G", root);
        for (int j = 0; j < 100; ++j) Object::Create("O", group)->AddComponent<Empty>();
    }
    // One untimed frame first, so that first-frame work of the new components stays out of the
    // measurement.
    te.StepFrame();
    for (auto _ : state) te.StepFrame();
}
BENCHMARK(BM_FrameWith10kComponents)->Unit(benchmark::kMicrosecond);

// Instantiate and destroy a 200-object tree (target: under 0.2 ms).
void BM_InstantiateAndDestroy200(benchmark::State& state) {
    vesko::test::TestEngine te(60);
    Object* holder = Object::Create("Holder");
    holder->SetActive(false);
    Object* tmpl = Object::Create("T", holder);
    // 20 rows with 9 cells each give 200 objects carrying a component, plus the root of the
    // template.
    for (int i = 0; i < 20; ++i) {
        Object* row = Object::Create("Row", tmpl);
        row->AddComponent<Empty>();
        for (int j = 0; j < 9; ++j) Object::Create("Cell", row)->AddComponent<Empty>();
    }
    for (auto _ : state) {
        Object* clone = Object::Instantiate(*tmpl);
        Object::Destroy(clone);
        // Destroy takes effect during a frame, so without this step the clones would pile up and
        // their removal would go untimed.
        te.StepFrame();
    }
}
BENCHMARK(BM_InstantiateAndDestroy200)->Unit(benchmark::kMicrosecond);

}  // namespace
