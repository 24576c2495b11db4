#include <benchmark/benchmark.h>

#include <string>

#include "framework/ui/widgets/HDicMark.h"
#include "framework/ui/widgets/HDicObject.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "tests/support/DispatcherEngine.h"

using namespace vesko;
using namespace vesko::engine;

namespace {

// A long list screen: 200 rows, each a marker with a title, a date, an icon and two buttons (1,200
// components of the indexed kinds).
struct ListScreen {
    test::DispatcherEngine de{60};
    HDicObject* dic = nullptr;
    ListScreen() {
        Object* root = Object::Create("ViewList");
        root->AddComponent<RectTransform>();
        dic = root->AddComponent<HDicObject>();
        for (int i = 0; i < 200; ++i) {
            Object* row = Object::Create("Row" + std::to_string(i), root);
            row->AddComponent<RectTransform>();
            row->AddComponent<HDicMark>();
            for (const char* name : {"TextTitle", "TextDate"}) {
                Object* t = Object::Create(name, row);
                t->AddComponent<RectTransform>();
                t->AddComponent<Text>();
            }
            Object* icon = Object::Create("Icon", row);
            icon->AddComponent<RectTransform>();
            icon->AddComponent<Image>();
            for (const char* name : {"BtnEdit", "BtnDelete"}) {
                Object* b = Object::Create(name, row);
                b->AddComponent<RectTransform>();
                b->AddComponent<Button>();
            }
        }
    }
};

// Every index of the screen built from scratch, as a forced rebuild does (target: under 2 ms).
void BM_IndexAListScreen(benchmark::State& state) {
    ListScreen s;
    for (auto _ : state) {
        s.dic->InitDicObject(true);
        benchmark::DoNotOptimize(s.dic->Buttons.Count());
    }
    if (s.dic->Buttons["Row199.BtnDelete"] == nullptr)
        state.SkipWithError("the last row's button is missing");
}
BENCHMARK(BM_IndexAListScreen)->Unit(benchmark::kMicrosecond);

// A look-up by key once indexed: what screens do instead of searching the tree (target: under 1 us).
void BM_LookUpByKey(benchmark::State& state) {
    ListScreen s;
    s.dic->InitDicObject();
    for (auto _ : state) benchmark::DoNotOptimize(s.dic->Texts["Row150.TextTitle"]);
}
BENCHMARK(BM_LookUpByKey)->Unit(benchmark::kNanosecond);

// A cached single-component accessor against the tree search it saves.
void BM_CachedAccessor(benchmark::State& state) {
    ListScreen s;
    for (auto _ : state) benchmark::DoNotOptimize(s.dic->button());
}
BENCHMARK(BM_CachedAccessor)->Unit(benchmark::kNanosecond);

void BM_TreeSearchWithoutCache(benchmark::State& state) {
    ListScreen s;
    for (auto _ : state) benchmark::DoNotOptimize(s.dic->object().GetComponentInChildren<Button>(true));
}
BENCHMARK(BM_TreeSearchWithoutCache)->Unit(benchmark::kNanosecond);

}  // namespace
