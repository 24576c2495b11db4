#include <benchmark/benchmark.h>

#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/ContentSizeFitter.h"
#include "platform/engine/ui/HorizontalOrVerticalLayoutGroup.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/LayoutElement.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/UiSystem.h"
#include "tests/support/TestEngine.h"

using namespace vesko::engine;

namespace {

// A 1,000-row list as the list view builds it: a fitted vertical group of rows, each an image with a fixed
// preferred height and a stretched label. After one row changes its height, the layout pass re-lays the list
// (target: under 1 ms).
void BM_LayoutThousandRowListAfterOneRowChanges(benchmark::State& state) {
    vesko::test::TestEngine te(60);
    Object* canvas = Object::Create("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    Object* content = Object::Create("Content", canvas);
    auto* contentRect = content->AddComponent<RectTransform>();
    contentRect->Set({0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 0});
    auto* group = content->AddComponent<VerticalLayoutGroup>();
    group->SetSpacing(4);
    group->SetChildForceExpandHeight(false);
    content->AddComponent<ContentSizeFitter>()->SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
    LayoutElement* rows[1000];
    for (int i = 0; i < 1000; ++i) {
        Object* row = Object::Create("Row" + std::to_string(i), content);
        row->AddComponent<RectTransform>();
        row->AddComponent<Image>();
        rows[i] = row->AddComponent<LayoutElement>();
        rows[i]->SetPreferredHeight(120);
        Object* label = Object::Create("Label", row);
        label->AddComponent<RectTransform>()->Set({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -20});
        label->AddComponent<Text>()->SetText("Row " + std::to_string(i));
    }
    te.StepFrame();
    UiSystem& ui = *UiSystem::Current();
    bool tall = false;
    for (auto _ : state) {
        tall = !tall;
        rows[500]->SetPreferredHeight(tall ? 240.f : 120.f);
        ui.UpdateLayout();
    }
    if (contentRect->height() < 1000 * 120) state.SkipWithError("the list was not laid out");
}
BENCHMARK(BM_LayoutThousandRowListAfterOneRowChanges)->Unit(benchmark::kMicrosecond);

}  // namespace
