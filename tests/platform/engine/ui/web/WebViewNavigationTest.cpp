/*
 * Drives one WebView through loads, link clicks, history, scrolling, style sheets and malformed
 * input, with WebWorld's tables standing in for the network. A test registers bodies with Page,
 * starts a load with LoadUrl, LoadHtml or Show, and lets Settle run before it looks at the result,
 * because a page may be parsed on a worker and drawing takes further frames. What happened is read
 * from WebWorld's records: addresses in fetched and pictureRequests, and kind and text pairs in
 * events, which Count tallies. The page fetcher and image source are static on WebView, so the
 * WebWorld built last answers for every view.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Log.h"
#include "tests/platform/engine/ui/web/WebWorld.h"

using namespace vesko::engine;
using vesko::test::WebWorld;

namespace {

const std::string kBase = "http://pages.test/dir/a.html";

// The first tall block puts the section more than 2000 pixels down. The second leaves enough page
// below it for a 600-pixel view to bring the heading to its top instead of stopping at the page's
// end.
std::string Links() {
    return "<body style='margin:0;font-size:20px;line-height:40px'>"
           "<p><a href='https://other.test/x'>absolute</a></p>"
           "<p><a href='b.html'>relative</a></p>"
           "<p><a href='#sec'>fragment</a></p>"
           "<p><a href='file:///etc/passwd'>file</a></p>"
           "<p><a href='javascript:alert(1)'>script</a></p>"
           "<p><a href='data:text/html,<b>x</b>'>data</a></p>"
           "<div style='height:2000px'></div><h2 id='sec'>Section</h2><div "
           "style='height:2000px'></div></body>";
}

}  // namespace

TEST(WebViewNavigationTest, AddressesAreFetchedFollowedOrRefusedByTheRule) {
    struct Case {
        const char* name;
        bool click;           // a link of the page, else an address given to LoadUrl
        const char* address;  // the link's text, or the address
        const char* fetched;  // the request it makes; "" none
        bool error;           // the error event
    };
    // The bare path is refused although kBase is loaded by then: LoadUrl does not resolve against
    // the current page, while a clicked link does. The fragment link is the one case with neither
    // a request nor an error.
    const Case cases[] = {
        {"https address", false, "https://other.test/x", "https://other.test/x", false},
        {"file address", false, "file:///etc/passwd", "", true},
        {"script address", false, "javascript:alert(1)", "", true},
        {"data address", false, "data:text/html,<p>x</p>", "", true},
        {"bare path", false, "/x.png", "", true},
        {"absolute link", true, "absolute", "https://other.test/x", false},
        {"relative link", true, "relative", "http://pages.test/dir/b.html", false},
        {"fragment link", true, "fragment", "", false},
        {"file link", true, "file", "", true},
        {"script link", true, "script", "", true},
        {"data link", true, "data", "", true},
    };
    for (const Case& c : cases) {
        WebWorld w;
        w.Page(kBase, Links());
        w.Page("https://other.test/x", "<p>other</p>");
        w.Page("http://pages.test/dir/b.html", "<p>b</p>");
        w.view->LoadUrl(kBase);
        w.Settle();
        // Loading kBase has already recorded a fetch and its events. Cleared here, the records
        // hold only what the one navigation under test causes.
        w.fetched.clear();
        w.events.clear();
        LogCapture log;
        if (c.click)
            ASSERT_TRUE(w.view->ClickLinkWithText(c.address)) << c.name;
        else
            w.view->LoadUrl(c.address);
        w.Settle();
        EXPECT_EQ(w.fetched, c.fetched[0] ? std::vector<std::string>{c.fetched} : std::vector<std::string>{})
            << c.name;
        EXPECT_EQ(w.Count("error"), c.error ? 1 : 0) << c.name;
        EXPECT_EQ(log.Count("refused"), c.error ? 1 : 0) << c.name << ": one log line per refusal";
        if (c.fetched[0]) {
            EXPECT_EQ(w.view->url(), c.fetched) << c.name;
        }
        // The fragment link is checked here as well, so url() must stay kBase with no #sec added
        // to it.
        if (!c.fetched[0]) {
            EXPECT_EQ(w.view->url(), kBase) << c.name << ": the page stays";
        }
    }
}

TEST(WebViewNavigationTest, AFragmentScrollsToItsElementAndAPageWithoutABaseFetchesNothing) {
    WebWorld w;
    w.Page(kBase, Links());
    w.view->LoadUrl(kBase);
    w.Settle();
    EXPECT_EQ(w.view->scrollY(), 0);
    ASSERT_TRUE(w.view->ClickLinkWithText("fragment"));
    w.Settle();
    EXPECT_GT(w.view->scrollY(), 2000) << "the section's top is at the view's top";
    EXPECT_EQ(w.view->historySize(), 1u) << "a fragment adds no page";

    // Building this world replaces the static fetcher and image source that w installed, so w must
    // load nothing from here on.
    WebWorld bare;
    bare.Show(
        "<p><img src='/x.png'><img src='file:///etc/passwd'><img src='data:image/png;base64,AAAA'>"
        "<img src='/x.png'><a href='page.html'>go</a></p>",
        "");
    EXPECT_TRUE(bare.pictureRequests.empty());
    // Four img tags but three distinct addresses: /x.png appears twice and counts once, then the
    // file and data ones. With an empty base even /x.png has nothing to resolve against.
    EXPECT_EQ(bare.Count("error"), 3) << "each refused picture address once";
    ASSERT_TRUE(bare.view->ClickLinkWithText("go"));
    bare.Settle();
    EXPECT_TRUE(bare.fetched.empty());
    // The three picture errors plus one for the link.
    EXPECT_EQ(bare.Count("error"), 4);
    EXPECT_EQ(bare.events.back().second, "page.html") << "the error names the link as written";
}

TEST(WebViewNavigationTest, HistoryGoesBackToThePageBefore) {
    WebWorld w;
    w.Page("http://pages.test/a.html", "<p><a href='b.html'>to b</a></p><p id='t'>page a</p>");
    w.Page("http://pages.test/b.html", "<p id='t'>page b</p>");
    w.view->LoadUrl("http://pages.test/a.html");
    w.Settle();
    EXPECT_FALSE(w.view->CanGoBack());
    ASSERT_TRUE(w.view->ClickLinkWithText("to b"));
    w.Settle();
    EXPECT_EQ(w.view->url(), "http://pages.test/b.html");
    EXPECT_TRUE(w.view->CanGoBack());
    w.view->GoBack();
    w.Settle();
    EXPECT_EQ(w.view->url(), "http://pages.test/a.html");
    // The text is checked besides the address, so a GoBack that restored only url() would fail.
    EXPECT_NE(w.view->html().find("page a"), std::string::npos);
    EXPECT_FALSE(w.view->CanGoBack());
    // Three loads: a, b, then a again, since going back raises the same events as a first visit.
    EXPECT_EQ(w.Count("started"), 3);
    EXPECT_EQ(w.Count("loaded"), 3);
    EXPECT_EQ(w.view->GetProgress(), 100);
}

TEST(WebViewNavigationTest, FailedLoadsRaiseTheirEventAndEndTheProgress) {
    WebWorld w;
    // No page is registered under this address, so WebWorld's fetcher answers with status 404.
    w.view->LoadUrl("http://pages.test/missing.html");
    w.Settle();
    EXPECT_EQ(w.Count("httpError"), 1);
    EXPECT_EQ(w.events.back().second, "404");
    EXPECT_FALSE(w.view->loading());
    EXPECT_EQ(w.view->GetProgress(), 0);
    // An empty function takes the fetcher away for every view, until the next WebWorld installs
    // its own.
    vesko::engine::WebView::SetPageFetcher({});
    w.view->LoadUrl("http://pages.test/a.html");
    w.Settle();
    // The count runs over the whole test, so 1 also shows that the 404 before raised httpError and
    // no error.
    EXPECT_EQ(w.Count("error"), 1) << "without a fetcher a load fails";
}

TEST(WebViewNavigationTest, AScriptNeverRunsSoThePageShowsItsOwnText) {
    WebWorld w;
    w.Show(
        "<body style='margin:0;font-size:30px'><p id='own' style='margin:0'>Own text</p>"
        "<script>document.body.innerHTML = '<p>REPLACED</p>';</script>"
        "<p onclick='alert(1)' style='margin:0'>tap</p></body>",
        "http://pages.test/");
    // Screen y points up: 600 - 15 is 15 pixels below the top, inside the first line of 30-pixel
    // text.
    const WebElementInfo at = w.view->ElementAt({20, 600 - 15});
    EXPECT_EQ(at.id, "own");
    EXPECT_EQ(at.text, "Own text");
    EXPECT_EQ(w.view->html().find("REPLACED") != std::string::npos, true) << "the script is in the text";
    EXPECT_EQ(w.Count("message"), 0);
    // Two lines of 30-pixel text stay below 100 pixels; the script's source laid out as text would
    // add lines and pass it.
    EXPECT_EQ(w.view->contentHeight() < 100, true) << "the script's text is not laid out";
}

TEST(WebViewNavigationTest, APageThreeScreensHighScrollsByDragAndWheelWithinItsEnds) {
    WebWorld w;
    w.Show("<body style='margin:0'><div style='height:1800px;background:#00ff00'></div></body>");
    // The furthest scroll follows from this height: 1800 - 600 = 1200.
    ASSERT_EQ(w.view->contentHeight(), 1800);
    PointerEventData drag;
    drag.delta = {0, 500};
    // The handlers are called directly and scrollY is read with no frame in between, so they must
    // move the page at once.
    w.view->OnDrag(drag);
    EXPECT_EQ(w.view->scrollY(), 500) << "the finger moves up, the page follows";
    // 500 + 5000 would be 5500, far past the last position, 1200.
    drag.delta = {0, 5000};
    w.view->OnDrag(drag);
    EXPECT_EQ(w.view->scrollY(), 1200) << "clamped at the end";
    PointerEventData wheel;
    // A positive wheel step moves towards the top, the opposite of a positive drag.
    wheel.scrollDelta = {0, 3};
    w.view->OnScroll(wheel);
    EXPECT_EQ(w.view->scrollY(), 1200 - 3 * WebView::kWheelStep);
    wheel.scrollDelta = {0, 100};
    w.view->OnScroll(wheel);
    EXPECT_EQ(w.view->scrollY(), 0) << "clamped at the top";
}

TEST(WebViewNavigationTest, StyleSheetsAreFetchedOnceWithinTheirBounds) {
    WebWorld w;
    std::string head;
    for (int i = 0; i < 20; ++i) head += "<link rel='stylesheet' href='s" + std::to_string(i) + ".css'>";
    w.Page("http://pages.test/s0.css", "div { height: 50px; background: #00ff00; }");
    // 300 << 10 is 307,200 spaces, over the 262,144 bytes of 256 KB. The rule stands after them,
    // and were it applied it would override s0.css and make the div 90 pixels high.
    w.Page("http://pages.test/s1.css", "div { height: " + std::string(300 << 10, ' ') + "90px; }");
    w.Page("http://pages.test/a.html",
           "<html><head>" + head + "</head><body style='margin:0'><div></div></body></html>");
    LogCapture log;
    w.view->LoadUrl("http://pages.test/a.html");
    w.Settle();
    // Only s0 and s1 are registered. The 404 answers for s2 to s15 still use up places among the
    // 16, and s16 to s19 are not asked for.
    EXPECT_EQ(w.fetched.size(), 1u + 16u) << "the page and at most 16 style sheets";
    EXPECT_PIXEL_NEAR(w.AtFromTop(200, 25), (Color32{0, 255, 0, 255}), "the first sheet applies");
    EXPECT_EQ(w.view->contentHeight(), 50) << "the sheet over 256 KB is left out";
    EXPECT_EQ(log.Count("more than 16 style sheets"), 1);
    // The sheets answered with 404 must not log these words, or the total would go beyond 2.
    EXPECT_EQ(log.Count("left out"), 2);
}

TEST(WebViewNavigationTest, BadInputShowsWhatItCanAndLogsOncePerCause) {
    std::string deep;
    // The tags are left unclosed, and the text sits below all 10,000 of them, so it has to survive
    // the cut in nesting to leave ink.
    for (int i = 0; i < 10000; ++i) deep += "<div>";
    deep += "deep";
    struct Case {
        const char* name;
        std::string html;
        const char* logged;  // "" nothing
    };
    // No picture is registered for bad.png, so the image source answers null and the last case
    // rests on that.
    const Case cases[] = {
        {"broken tags", "<p><b>bold <i>both</p></b> after <div <span>x", ""},
        {"unknown entities", "<p>&bogus; &amp; &#xZZ; &#99999999;</p>", ""},
        {"not UTF-8", std::string("<p>ok \xff\xfe bytes \xc3</p>"), "not UTF-8"},
        {"nesting 10,000 deep", deep, "nest deeper"},
        {"unknown CSS",
         "<p style='color: rgb(1,2; display: flex-grid; zoom: ∞'>text</p><style>@@@ { x</style>", ""},
        {"a picture that does not decode", "<p>x<img src='http://pages.test/bad.png'></p>",
         "could not be shown"},
    };
    for (const Case& c : cases) {
        WebWorld w;
        LogCapture log;
        w.Show(c.html, "http://pages.test/");
        // The same text is shown a second time to tell once per page from once per view: the log
        // must then hold two lines.
        w.Show(c.html, "http://pages.test/");
        EXPECT_GT(w.view->redrawCount(), 0) << c.name;
        // Ink counts pixels whose red, green and blue add up to less than 384, so a blank white
        // screen gives 0.
        EXPECT_GT(w.Ink({0, 0, 400, 600}), 0) << c.name << ": some text shows";
        EXPECT_EQ(w.Count("loaded"), 2) << c.name;
        // Cases with an empty string check only that the page loads and shows; whatever they log
        // is not looked at.
        if (c.logged[0]) {
            EXPECT_EQ(log.Count(c.logged), 2) << c.name << ": once per page";
        }
    }
    WebWorld empty;
    empty.Show("");
    EXPECT_EQ(empty.Count("loaded"), 1) << "an empty text is an empty page";
    EXPECT_EQ(empty.view->contentHeight() < 20, true);
}

TEST(WebViewNavigationTest, MediaRulesFollowTheViewsWidth) {
    // One width on each side of the 400-pixel limit, so the rule must match at 300 and must not at
    // 600.
    for (int width : {300, 600}) {
        WebWorld w(width, 400);
        w.Show(
            "<style>div { height: 40px; } @media (max-width: 400px) { .narrow { background: #ff0000; } }"
            "@media print { .narrow { background: #0000ff; } }</style>"
            "<body style='margin:0'><div class='narrow'></div></body>");
        EXPECT_EQ(w.AtFromTop(10, 20) == (Color32{255, 0, 0, 255}), width == 300) << width;
        // The print rule comes later with the same selector, so if it matched it would win over
        // the red one and show blue.
        EXPECT_NE(w.AtFromTop(10, 20), (Color32{0, 0, 255, 255})) << "a screen, not print";
    }
}

TEST(WebViewNavigationTest, NegativeMarginsAreNone) {
    WebWorld w;
    // Each side is raised to 0 by itself; a single one left negative would fail the comparison.
    w.view->SetMargins(-5, -10, -1, -100);
    EXPECT_EQ(w.view->margins(), (RectOffset{0, 0, 0, 0}));
}

TEST(WebViewNavigationTest, ALargePageIsMadeOnAWorkerAndLaidOutAsTheMainThreadLaysItOut) {
    WebWorld w;
    w.picturesFree = false;  // no picture arrives, so nothing lays the page out again by itself
    w.Page("http://pages.test/s.css", "p { color: #000000; margin: 4px 0; }");
    std::string html =
        "<html><head><link rel='stylesheet' href='s.css'></head><body style='margin:0;font-size:20px'>"
        "<p><img src='p.png'><img src='file:///etc/x.png'></p>";
    // size() counts bytes, so the filler stops at 65,536 bytes or just over, and the Korean
    // letters take three each. The test needs a page of this size to go to a worker.
    while (html.size() < (64 << 10))
        html += "<p>아이의 체온이 38도를 넘으면 <b>Check the child's weight</b> before a dose.</p>";
    html += "</body></html>";
    LogCapture log;
    // LoadHtml and not Show, because Show settles at once and the state while the worker runs
    // could not be seen.
    w.view->LoadHtml(html, "http://pages.test/");
    EXPECT_TRUE(w.view->parsing()) << "the page is made on a worker";
    EXPECT_TRUE(w.pictureRequests.empty()) << "what it names is asked for once it is made";
    w.Settle();
    ASSERT_FALSE(w.view->parsing());
    EXPECT_EQ(w.Count("loaded"), 1);
    EXPECT_EQ(w.fetched, (std::vector<std::string>{"http://pages.test/s.css"}));
    EXPECT_EQ(w.pictureRequests, (std::vector<std::string>{"http://pages.test/p.png"}));
    EXPECT_EQ(w.Count("error"), 1) << "the refused picture, once for the page made twice";
    EXPECT_EQ(log.Count("picture refused"), 1);
    // Page rows 40 to 240, which are screen rows 360 to 560 counted from the bottom.
    EXPECT_GT(w.InkFromTop(0, 40, 400, 200), 100) << "its text shows";
    const int height = w.view->contentHeight();
    EXPECT_GT(height, 20000);

    // Laid out again here, at another width and back, with the fonts made here: the same page.
    WebWorld::Place(&w.view->object(), {0, 0, 300, 600});
    w.Settle();
    // At 300 pixels the lines wrap sooner, so the page must grow taller.
    EXPECT_GT(w.view->contentHeight(), height);
    WebWorld::Place(&w.view->object(), {0, 0, 400, 600});
    w.Settle();
    // Equality to the pixel: fonts that measured differently on the worker and here would wrap
    // some line elsewhere and change the height.
    EXPECT_EQ(w.view->contentHeight(), height);
    // The request for p.png has been waiting on this flag inside Picture; turning it true lets
    // that wait end.
    w.picturesFree = true;
}
