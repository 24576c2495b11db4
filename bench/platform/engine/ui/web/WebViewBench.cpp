/*
 * Measures what a long article costs on its way to the screen: preparing the HTML, parsing it into
 * a litehtml document, laying it out, loading it over several frames and scrolling it. The parse
 * and layout benchmarks drive litehtml directly through Page, while the load and scroll benchmarks
 * go through a WebView component. All of them use the one text from Article. Page must know the
 * pictures under the same addresses that the article writes, so the two share kPictures and the
 * address pattern.
 */
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <litehtml/litehtml.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "platform/engine/Object.h"
#include "platform/engine/ui/EventData.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/web/WebDocumentContainer.h"
#include "platform/engine/ui/web/WebHtml.h"
#include "platform/engine/ui/web/WebView.h"
#include "tests/support/TestEngine.h"

using namespace vesko::engine;

namespace {

constexpr int kWidth = 1080;
constexpr int kPictures = 20;

// A health article of about 200 KB: headings, paragraphs of Korean and English text, lists, a table and 20
// pictures of 400 x 300 (known to the container, as after they arrived).
const std::string& Article() {
    // Built by the lambda on the first call and then shared by reference, so later calls cost
    // nothing.
    static const std::string html = [] {
        std::string s =
            "<html><head><title>Article</title><style>body{margin:24px;font-size:34px;line-height:1.5}"
            "h2{color:#3d8bff}.box{border:2px solid #ccc;border-radius:8px;padding:12px}</style></head>"
            "<body><h1>아이가 열이 날 때</h1>";
        const std::string ko =
            "아이의 체온이 38도를 넘으면 해열제를 먹이기 전에 몸무게와 마지막 복용 시간을 확인하세요. ";
        const std::string en =
            "Check the child's weight and the time of the last dose before giving a fever reducer. ";
        int picture = 0;
        // The size in bytes is tested before each section, so the text ends a little over 200 KB,
        // with the last section whole.
        for (int section = 0; s.size() < 200 * 1024; ++section) {
            s += "<h2>" + std::to_string(section + 1) + ". 열과 해열제</h2>";
            for (int p = 0; p < 3; ++p) s += "<p>" + ko + en + ko + "<b>" + en + "</b>" + ko + "</p>";
            s += "<ul><li>" + ko + "</li><li><a href='more.html'>" + en + "</a></li></ul>";
            s += "<div class='box'>" + en + ko + "</div>";
            // Every second section takes a picture until 20 are placed: section 0 gets p0.png,
            // section 2 gets p1.png and section 38 gets p19.png.
            if (picture < kPictures && section % 2 == 0)
                s += "<p><img src='http://bench.test/p" + std::to_string(picture++) + ".png'></p>";
        }
        return s + "</body></html>";
    }();
    return html;
}

struct Page {
    std::unique_ptr<WebDocumentContainer> container = std::make_unique<WebDocumentContainer>();
    std::shared_ptr<litehtml::document> doc;

    Page() {
        container->SetPageUrl("http://bench.test/article.html");
        container->SetClientSize(kWidth, 1600);
        auto pixels = std::make_shared<PixelData>();
        pixels->width = 400;
        pixels->height = 300;
        // Four bytes a pixel, 480,000 in all, each set to 200. This one buffer is handed over for
        // all 20 addresses.
        pixels->rgba.assign(400 * 300 * 4, 200);
        for (int i = 0; i < kPictures; ++i)
            container->SetImage("http://bench.test/p" + std::to_string(i) + ".png", pixels);
    }
    // A litehtml document keeps a plain pointer to its container and calls it while being
    // destroyed, to free its fonts, so the document has to go first.
    ~Page() { doc.reset(); }
    // Preparing the HTML is part of the parse time; BM_WebArticlePrepare shows how much of it that
    // is. The prepared text is held in a local because litehtml reads it through a plain pointer.
    void Parse() {
        const PreparedHtml prepared = PrepareHtml(Article());
        doc =
            litehtml::document::createFromString(prepared.html.c_str(), container.get(), &WebMasterContext());
    }
};

// Each iteration parses into a new Page. Making its pictures and destroying the document happen
// with the timer paused.
void BM_WebArticleParse(benchmark::State& a_state) {
    vesko::test::TestEngine te(60);
    for (auto _ : a_state) {
        a_state.PauseTiming();
        auto page = std::make_unique<Page>();
        a_state.ResumeTiming();
        page->Parse();
        benchmark::DoNotOptimize(page->doc.get());
        a_state.PauseTiming();
        page.reset();
        a_state.ResumeTiming();
    }
    a_state.counters["kB"] = static_cast<double>(Article().size()) / 1024;
}

// Lays out one document again and again at the same width, with the parse done beforehand. The
// height is read after the loop because layout is what sets it.
void BM_WebArticleLayout(benchmark::State& a_state) {
    vesko::test::TestEngine te(60);
    Page page;
    page.Parse();
    for (auto _ : a_state) benchmark::DoNotOptimize(page.doc->render(kWidth));
    a_state.counters["height"] = page.doc->height();
}

// Every layout here is the first for its document, unlike in BM_WebArticleLayout, so this is
// nearer to what opening a page costs.
void BM_WebArticleParseAndLayout(benchmark::State& a_state) {
    vesko::test::TestEngine te(60);
    for (auto _ : a_state) {
        a_state.PauseTiming();
        auto page = std::make_unique<Page>();
        a_state.ResumeTiming();
        page->Parse();
        benchmark::DoNotOptimize(page->doc->render(kWidth));
        a_state.PauseTiming();
        page.reset();
        a_state.ResumeTiming();
    }
}

// The article handed to a web view until it is shown, frame by frame: the parse runs on a worker, so the
// longest frame is the one that lays the page out.
void BM_WebArticleLoadFrames(benchmark::State& a_state) {
    vesko::test::TestEngine te(60);
    Object* o = Object::Create("WebView");
    RectTransform* rt = RectTransform::Ensure(*o);
    rt->Set({0, 0}, {0, 0}, {0, 0}, {0, 0}, {kWidth, 1920});
    WebView* view = o->AddComponent<WebView>();
    // Steps one frame before any load, so that the view's own first frame does not count towards
    // the longest.
    te.StepFrame();
    double longest = 0;
    for (auto _ : a_state) {
        view->LoadHtml(Article(), "http://bench.test/");
        // Ten seconds at most for each load, so a page that never finishes ends the benchmark with
        // an error instead of hanging it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        do {
            const auto start = std::chrono::steady_clock::now();
            te.StepFrame();
            longest = std::max(
                longest,
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            // Gives the worker a chance to run between frames. It comes after the frame is
            // measured, so it adds to the load time but not to the longest frame.
            std::this_thread::yield();
        } while (view->loading() && std::chrono::steady_clock::now() < deadline);
        if (view->loading()) {
            a_state.SkipWithError("the page was not shown");
            // Leaves the loop rather than the function, so the object is still destroyed below.
            break;
        }
    }
    Object::Destroy(o);
    a_state.counters["longest_frame_ms"] = longest;
}

// One frame of a scrolling page in the web view at 1080 x 1920: 40 pixels further down, back to the top at
// the end; the view copies the strips it drew and draws only those coming into view.
void BM_WebViewScrollFrame(benchmark::State& a_state) {
    vesko::test::TestEngine te(60);
    Object* o = Object::Create("WebView");
    RectTransform* rt = RectTransform::Ensure(*o);
    rt->Set({0, 0}, {0, 0}, {0, 0}, {0, 0}, {kWidth, 1920});
    WebView* view = o->AddComponent<WebView>();
    view->LoadHtml(Article(), "http://bench.test/");
    // Has to come before the scroll end is worked out, since that is taken once from the content
    // height.
    view->UpdateLayout();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, 1920);
    cairo_t* cr = cairo_create(surface);
    cairo_matrix_t flip;
    // Maps y to 1920 - y, so y = 1920 lands on the top row and y = 0 on the bottom edge.
    cairo_matrix_init(&flip, 1, 0, 0, -1, 0, 1920);  // the scene's y-up space onto the picture
    cairo_set_matrix(cr, &flip);
    PointerEventData drag;
    drag.delta = {0, 40};
    PointerEventData toTop;
    // Far more than the height of the page, so a single scroll event is enough to reach the top.
    toTop.scrollDelta = {0, 1e6f};
    // The furthest scroll offset: content 10,000 high in a view of 1,920 would end at 8,080.
    const float end = static_cast<float>(view->contentHeight() - view->viewHeight());
    // No frame can take -1 ms, so that value marks that the first frame is still to come.
    double slowest = 0, first = -1;
    for (auto _ : a_state) {
        const auto start = std::chrono::steady_clock::now();
        view->OnDrag(drag);
        // Tested after the drag and before painting, so the frame that reaches the end is drawn at
        // the top and left out of the slowest time.
        const bool jump = view->scrollY() >= end;
        if (jump) view->OnScroll(toTop);
        view->Paint(cr, rt->rect(), Color::White());
        // Makes cairo finish any drawing still pending, so that it falls inside the measured time.
        cairo_surface_flush(surface);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        // The first frame and the jump back to the top draw every strip in view; the rest is scrolling.
        if (first < 0)
            first = ms;
        else if (!jump)
            slowest = std::max(slowest, ms);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    Object::Destroy(o);
    a_state.counters["first_ms"] = first;
    a_state.counters["slowest_scroll_ms"] = slowest;
}

}  // namespace

BENCHMARK(BM_WebArticleParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WebArticleLayout)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WebArticleParseAndLayout)->Unit(benchmark::kMillisecond);
// The number of loads is fixed at five, as each one runs over many frames and waits for the
// worker.
BENCHMARK(BM_WebArticleLoadFrames)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_WebViewScrollFrame)->Unit(benchmark::kMillisecond);

namespace {
// Runs without a TestEngine, since preparing the HTML is called here on the text alone.
void BM_WebArticlePrepare(benchmark::State& a_state) {
    for (auto _ : a_state) benchmark::DoNotOptimize(PrepareHtml(Article()).html.size());
}
}  // namespace
BENCHMARK(BM_WebArticlePrepare)->Unit(benchmark::kMillisecond);
