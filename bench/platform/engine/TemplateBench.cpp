/*
 * Times three ways of getting a 301-object screen: building it from a template already parsed,
 * reading and checking that template from disk, and cloning a live instance. Each benchmark starts
 * with a Screen, which writes the JSON from ScreenJson into a temporary resources folder and runs
 * a headless engine over it. The component types register their fields under the strings the JSON
 * uses, so a name changed in one place has to change in the other. Where objects are made, the
 * copy is destroyed and a frame stepped with the timer paused, so copies do not pile up between
 * iterations.
 */
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/HeadlessHost.h"
#include "platform/engine/Registry.h"
#include "platform/engine/templates/Templates.h"
#include "tests/support/TestEngine.h"

using namespace vesko::engine;

namespace {

enum class BAlign { UpperLeft = 0, MiddleCenter = 4 };
// Templates give the alignment by name: ScreenJson writes "MiddleCenter", which this table pairs
// with the enum value.
VESKO_ENUM(BAlign, {"UpperLeft", BAlign::UpperLeft}, {"MiddleCenter", BAlign::MiddleCenter});

class BRect : public Component {
public:
    Vec2 anchorMin, anchorMax{1, 1}, pivot{0.5f, 0.5f}, anchoredPosition, sizeDelta;
};
VESKO_COMPONENT(BRect, .Field("anchorMin", &BRect::anchorMin)
                           .Field("anchorMax", &BRect::anchorMax)
                           .Field("pivot", &BRect::pivot)
                           .Field("anchoredPosition", &BRect::anchoredPosition)
                           .Field("sizeDelta", &BRect::sizeDelta));

class BGraphic : public Component {
public:
    Color m_color = Color::White();
    bool m_bRaycastTarget = true;
};
VESKO_COMPONENT(BGraphic,
                .Field("m_color", &BGraphic::m_color).Field("m_bRaycastTarget", &BGraphic::m_bRaycastTarget));

class BText : public BGraphic {
public:
    std::string m_strText;
    FontRef m_font;
    int m_nFontSize = 14;
    BAlign m_eAlign = BAlign::UpperLeft;
};
// The Base entry brings in the fields registered for BGraphic, so the JSON can set m_color on a
// text although it is not listed here.
VESKO_COMPONENT(BText, .Base<BGraphic>()
                           .Field("m_strText", &BText::m_strText)
                           .Field("m_font", &BText::m_font)
                           .Field("m_nFontSize", &BText::m_nFontSize)
                           .Field("m_eAlign", &BText::m_eAlign));

class BImage : public BGraphic {
public:
    SpriteRef m_sprite;
    bool m_bPreserveAspect = false;
};
VESKO_COMPONENT(BImage, .Base<BGraphic>()
                            .Field("m_sprite", &BImage::m_sprite)
                            .Field("m_bPreserveAspect", &BImage::m_bPreserveAspect));

class BButton : public Component {
public:
    // Typed to the base class, so it can refer to a text or an image. The bench screen points each
    // button at the image on its own row.
    Ref<BGraphic> m_targetGraphic;
    UIEvent<> m_onClick;
};
VESKO_COMPONENT(BButton,
                .Field("m_targetGraphic", &BButton::m_targetGraphic).Field("m_onClick", &BButton::m_onClick));

// Sits on the root and gives the loader many references to resolve: 70 button paths and 10 group
// paths. The handlers are empty because the benchmarks only wire the clicks and never fire one.
class BScreen : public Component {
public:
    std::vector<Ref<BButton>> m_buttons;
    std::vector<Ref<Object>> m_groups;
    void OnButtonSound(BButton*) {}
    void OnBtnBack() {}
};
VESKO_COMPONENT(BScreen, .Field("m_buttons", &BScreen::m_buttons)
                             .Field("m_groups", &BScreen::m_groups)
                             .Method("OnButtonSound", &BScreen::OnButtonSound)
                             .Method("OnBtnBack", &BScreen::OnBtnBack));

// A screen of 301 objects: a root, 10 groups of a header and 28 rows, every row with a rect and a text or an
// image, every fourth row a button wired to the screen.
std::string ScreenJson() {
    std::string rows, buttons, groups;
    for (int g = 0; g < 10; ++g) {
        const std::string group = "Group" + std::to_string(g);
        // The group number decides the separator, so the list comes out as "Group0", "Group1" and
        // so on without a leading comma.
        groups += (g ? ", \"" : "\"") + group + "\"";
        std::string children;
        for (int r = 0; r < 29; ++r) {
            const std::string name = "Row" + std::to_string(r);
            // Rows stack downwards 96 units apart, so row 3 lies at y = -288. The closing brackets
            // end the position, the fields and the component.
            std::string comps = R"({"type": "BRect", "fields": {"anchorMin": [0, 1], "anchorMax": [1, 1], )"
                                R"("sizeDelta": [0, 96], "anchoredPosition": [0, )" +
                                std::to_string(-96 * r) + "]}}";
            if (r % 2 == 0) {
                comps +=
                    R"(, {"type": "BText", "fields": {"m_strText": "항목 )" + std::to_string(r) +
                    R"(", "m_font": "Fonts/NanumGothic", "m_nFontSize": 28, "m_eAlign": "MiddleCenter", )"
                    R"("m_color": [0.2, 0.2, 0.2, 1]}})";
            } else {
                // The colour is a hex string here and an array of numbers in the text rows, so
                // loading covers both spellings.
                comps +=
                    R"(, {"type": "BImage", "fields": {"m_sprite": "Sprites/row_bg", "m_color": "#F0F0F0FF"}})";
            }
            // Picks rows 1, 5, 9 and so on up to 25, seven in each group. These are odd rows, so
            // each has a BImage for m_targetGraphic to find. The first click entry passes the
            // button's own path as the argument for OnButtonSound; the second has no argument, as
            // OnBtnBack takes none.
            if (r % 4 == 1) {
                const std::string path = group + "/" + name;
                comps +=
                    R"(, {"type": "BButton", "fields": {"m_targetGraphic": ")" + path +
                    R"(", "m_onClick": [{"target": "", "component": "BScreen", "method": "OnButtonSound", "arg": ")" +
                    path + R"("}, {"target": "", "component": "BScreen", "method": "OnBtnBack"}]}})";
                // Tests for an empty list rather than a row or group number, since the first
                // button is on row 1 and the list runs on across the groups.
                buttons += (buttons.empty() ? "\"" : ", \"") + path + "\"";
            }
            children += (r ? ", " : "") + std::string(R"({"name": ")") + name + R"(", "components": [)" +
                        comps + "]}";
        }
        rows += (g ? ", " : "") + std::string(R"({"name": ")") + group +
                R"(", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1]}, "children": [)" + children + "]}";
    }
    // The root is put together last because its BScreen lists the button and group paths gathered
    // in the loops above.
    return R"({"name": "BenchScreen", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1]}, "components": [)"
           R"({"type": "BScreen", "fields": {"m_buttons": [)" +
           buttons + "], \"m_groups\": [" + groups + "]}}], \"children\": [" + rows + "]}";
}

// A headless engine whose resources folder holds the bench screen.
struct Screen {
    Screen() {
        // The "rect" entries of the root and the groups name no component type, so the kind is set
        // before any template is loaded. The setting belongs to no engine and would outlive this
        // object; the destructor puts it back.
        Templates::SetRectKind("BRect");
        const auto file = resources.Path() / "templates" / "Bench" / "Screen.json";
        std::filesystem::create_directories(file.parent_path());
        // The temporary stream closes at the end of this statement, so the whole file is on disk
        // before the engine starts.
        std::ofstream(file) << ScreenJson();
        auto c = std::make_unique<VirtualClock>();
        // The options take over ownership of the clock, so the plain pointer is taken before the
        // move and handed to the host below.
        clock = c.get();
        EngineOptions options;
        options.clock = std::move(c);
        options.dataFolder = data.Path();
        options.resourcesFolder = resources.Path();
        engine = std::make_unique<Engine>(std::move(options));
        engine->SetTargetFrameRate(60);
        host = std::make_unique<HeadlessHost>(*engine, clock);
    }
    // The host was built on a reference to the engine, so it goes first. Both are reset by hand so
    // that they are gone before the rect kind changes back.
    ~Screen() {
        host.reset();
        engine.reset();
        Templates::SetRectKind("RectTransform");
    }
    // Declared before the engine and so destroyed after it, which keeps the folders in place for
    // as long as the engine lives.
    vesko::test::TempDir data, resources;
    VirtualClock* clock = nullptr;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<HeadlessHost> host;
};

size_t CountObjects(const Object& a_root) {
    size_t n = 0;
    // The comma expression counts the object and then returns true, whichever object it is.
    a_root.Walk(true, [&](const Object&) { return ++n, true; });
    return n;
}

// Instantiate the 301-object screen from the parsed template (target: under 2 ms). Destruction and the frame
// that carries it out run outside the timing.
void BM_InstantiateScreen300(benchmark::State& state) {
    Screen s;
    Object* canvas = Object::Create("Canvas");
    // This untimed instance takes the cost of the first read from disk, so the loop measures
    // building alone. It also shows that the template loads, and gives the object count.
    Object* first = Templates::Instantiate("Bench/Screen", canvas);
    if (!first) {
        state.SkipWithError("the bench template does not load");
        return;
    }
    state.counters["objects"] = static_cast<double>(CountObjects(*first));
    Object::Destroy(first);
    s.host->StepFrame();
    for (auto _ : state) {
        Object* screen = Templates::Instantiate("Bench/Screen", canvas);
        benchmark::DoNotOptimize(screen);
        state.PauseTiming();
        Object::Destroy(screen);
        s.host->StepFrame();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InstantiateScreen300)->Unit(benchmark::kMicrosecond);

// Reading and checking the same template from disk, the cost of a first use.
void BM_LoadAndCheckScreen300(benchmark::State& state) {
    Screen s;
    for (auto _ : state) {
        // Clearing inside the timed loop forces a fresh read in every iteration; otherwise only
        // the first would touch the file.
        Templates::ClearCache();
        auto errors = Templates::Load("Bench/Screen");
        if (!errors.empty()) {
            state.SkipWithError(errors.front().c_str());
            return;
        }
    }
}
BENCHMARK(BM_LoadAndCheckScreen300)->Unit(benchmark::kMicrosecond);

// Cloning a live instance of the screen, for comparison (refs remapped through the registry).
void BM_CloneScreen300(benchmark::State& state) {
    Screen s;
    Object* canvas = Object::Create("Canvas");
    // The source stays alive through the whole loop, so every clone is made from the same instance
    // and no template work is timed.
    Object* source = Templates::Instantiate("Bench/Screen", canvas);
    if (!source) {
        state.SkipWithError("the bench template does not load");
        return;
    }
    for (auto _ : state) {
        Object* clone = Object::Instantiate(*source, canvas);
        benchmark::DoNotOptimize(clone);
        state.PauseTiming();
        Object::Destroy(clone);
        s.host->StepFrame();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CloneScreen300)->Unit(benchmark::kMicrosecond);

}  // namespace
