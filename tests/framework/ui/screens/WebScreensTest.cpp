/*
 * Runs the stock web and message screens on a live navigation stack, with pages from a loopback
 * server and browser launches recorded in a text file. Each test builds its own WebScreenWorld,
 * scripts the replies it needs before the request that uses them, and pushes a screen. Loading
 * spreads over frames, so the tests step until a condition holds and only then check screen state,
 * request counts, recorded addresses or drawn pixels. A reply can be held at the server until
 * Release, which lets a test look at a screen midway through a load.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "framework/core/resources/HResLoader.h"
#include "framework/core/resources/WebPageFetch.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/screens/TemplateInstance.h"
#include "framework/ui/screens/ViewPushMessage.h"
#include "framework/ui/screens/ViewWeb.h"
#include "framework/ui/widgets/HDicMark.h"
#include "platform/engine/Platform.h"
#include "platform/engine/SystemOpener.h"
#include "platform/engine/media/PngCodec.h"
#include "platform/engine/media/Texture2D.h"
#include "platform/engine/render/ReadPixels.h"
#include "platform/engine/render/RenderSystem.h"
#include "platform/engine/render/RenderTexture.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Input.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/web/WebView.h"
#include "tests/framework/ui/screens/ViewScene.h"
#include "tests/support/FakeAppHooks.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/NetworkWorld.h"
#include "tests/support/TempDir.h"

using namespace vesko::test::ui;
using vesko::HView;
using vesko::Navigation;
using vesko::ViewPushMessage;
using vesko::ViewWeb;
using vesko::test::LoopbackServer;
using vesko::test::ScopedAppHooks;
using vesko::test::ScopedReachability;
using vesko::test::ScriptedReply;
using vesko::test::TempDir;
namespace fs = std::filesystem;

namespace {

constexpr Color32 kRed{255, 0, 0, 255};

// Encodes a one-colour picture in memory and returns the PNG bytes as a string, the form a
// scripted reply takes for its body. The string is built from an iterator pair, so zero bytes
// inside the data are kept.
std::string Png(Color32 a_c, int a_nW, int a_nH) {
    auto t = Texture2D::Create(a_nW, a_nH, TextureFormat::RGBA32);
    for (int y = 0; y < a_nH; ++y)
        for (int x = 0; x < a_nW; ++x) t->SetPixel(x, y, ToColor(a_c));
    t->Apply();
    const std::vector<uint8_t> bytes = PngCodec::Encode(*t);
    return std::string(bytes.begin(), bytes.end());
}

// The charset belongs to the reply because one of the pages served this way holds Korean text.
ScriptedReply Html(std::string a_body) { return {200, std::move(a_body), "text/html; charset=utf-8"}; }

// The packaged navigation over a main screen, drawn headless, with a loopback server for pages and an
// opener that writes each address it is given as a line of its own.
struct WebScreenWorld : ScreenWorld {
    ScopedAppHooks app;
    ScopedReachability reach;
    LoopbackServer server{{}};
    TempDir dir;
    // Built from dir, so it must stay declared below it.
    fs::path opened = dir / "opened.txt";
    // Built inactive and not opened by hand; the constructor hands its view to PushView instead.
    // "Main" is what TopName returns once every screen above it has closed.
    ViewScene main{false, "Main"};
    Navigation* nav = nullptr;

    WebScreenWorld() {
        // Asked for before the first frame is stepped; AtFromTop reads the screen target from this
        // same extension.
        de.te().engine().Extension<RenderSystem>();
        // The address goes in as an argument of printf and not as its format, so a % in it is
        // written as it stands. The >> appends, which keeps the lines of earlier launches.
        const fs::path script =
            dir.Write("opener.sh", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + opened.string() + "'\n");
        // The script is started as a command, so it needs the execute permission that a written
        // file does not have by default.
        fs::permissions(script, fs::perms::owner_all);
        SetOpenerCommand(script.string());
        nav = vesko::InstantiateTemplate<Navigation>({"Navigation"}, nullptr);
        StepFrame();
        nav->PushView(main.view);
        StepPasses(3);
    }
    // The opener command is set through a free function and would outlive this world. It is
    // replaced here, before dir goes, because the script it names lies in that folder.
    ~WebScreenWorld() { SetOpenerCommand(""); }

    bool StepUntil(const std::function<bool()>& a_condition) { return de.StepUntil(a_condition); }
    // Steps until the screen's page has loaded (or failed), then a few frames more for the drawing.
    bool Loaded(vesko::StockWebScreen* a_screen) {
        // IsInit comes first, since a screen that has not started yet is not loading either and
        // would pass as done. Progress 10 (request out) and 50 (page in, style sheet awaited) both
        // mean unfinished. A failed page ends the wait as well, so true says that loading is over,
        // not that it succeeded.
        const bool done = StepUntil([&] {
            return a_screen->IsInit() && !a_screen->m_bLoading && Web(a_screen)->GetProgress() != 10 &&
                   Web(a_screen)->GetProgress() != 50;
        });
        StepPasses(3);
        return done;
    }
    static WebView* Web(vesko::StockWebScreen* a_screen) { return a_screen->WebView.Get(); }
    std::vector<std::string> Opened() const {
        std::vector<std::string> lines;
        // The script creates the file at its first launch, so no file means that nothing was
        // opened.
        if (!fs::exists(opened)) return lines;
        const std::string text = TempDir::Read(opened);
        // Only text ended by a line break counts, so a line still being written is left for the
        // next call: "a\nb" gives just "a".
        for (size_t start = 0, nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
            lines.push_back(text.substr(start, nl - start));
        return lines;
    }
    // The opener runs as a process of its own and writes its line some time after the launch, so
    // callers wait here before reading Opened. More lines than asked for also end the wait; the
    // callers check the content.
    bool WaitOpened(size_t a_n) {
        return StepUntil([&] { return Opened().size() >= a_n; });
    }
    std::string TopName() {
        HView* v = nav->GetCurView();
        return v ? v->object().name() : "none";
    }
    Color32 AtFromTop(int a_nX, int a_nY) {
        // Rows of the target run from the bottom while callers count from the top: 0 reads row
        // 1919 and 400 reads row 1519.
        return de.te().engine().Extension<RenderSystem>().screenTarget()->GetPixel(a_nX, 1920 - 1 - a_nY);
    }
};

}  // namespace

TEST(WebScreensTest, TheBrowserMarkerOpensTheCleanAddressAndClosesWithoutALoad) {
    struct Case {
        const char* name;
        std::string url;
        std::string opened;
    };
    WebScreenWorld w;
    const std::string page = w.server.Url("/p");
    // The marker goes together with the ? or & before it, wherever it stands: /p?a=1&LOAD=BROWSER
    // opens /p?a=1, and three markers in a row leave plain /p.
    const Case cases[] = {
        {"query marker", page + "?LOAD=BROWSER", page},
        {"after a parameter", page + "?a=1&LOAD=BROWSER", page + "?a=1"},
        {"both", page + "?LOAD=BROWSER&LOAD=BROWSER?LOAD=BROWSER", page},
        {"not a web address", "javascript:alert(1)?LOAD=BROWSER", ""},
    };
    // Launches expected so far. One world serves all the cases, so the count runs on: each web
    // address adds two, one from either screen, which makes 6 when the last case checks that
    // nothing was added.
    size_t n = 0;
    for (const Case& c : cases) {
        for (bool message : {false, true}) {
            if (message)
                w.nav->PushMessageView("text", c.url, "Title");
            else
                w.nav->PushWebView(c.url, "<p>html</p>", "Title", false, false);
            w.StepPasses(4);
            if (c.opened.empty()) {
                // There is no event to wait for when nothing should happen, so extra passes give
                // an unwanted launch time to write its line.
                w.StepPasses(10);
                EXPECT_EQ(w.Opened().size(), n) << c.name << ": only http and https go to the browser";
            } else {
                ASSERT_TRUE(w.WaitOpened(++n)) << c.name;
                EXPECT_EQ(w.Opened().back(), c.opened) << c.name;
            }
            EXPECT_EQ(w.TopName(), "Main") << c.name << (message ? " (message)" : " (web)") << ": closed";
        }
    }
    // Counted over all eight pushes: a screen that started its load before closing would show up
    // here.
    EXPECT_EQ(w.server.RequestCount(), 0u) << "nothing was loaded";
}

TEST(WebScreensTest, AnAddressWinsOverHtmlAndThePictureShowsOnceItArrives) {
    WebScreenWorld w;
    w.server.Reply("/a.html", Html("<body style='margin:0'><img src='pic.png'><p id='t'>page a</p>"
                                   "<a href='b.html'>to b</a></body>"));
    w.server.Reply("/b.html", Html("<body style='margin:0'><img src='pic.png'><p>page b</p></body>"));
    w.server.Reply("/pic.png", {200, Png(kRed, 40, 20), "image/png"});
    // Both an address and HTML are given; the checks on url and html below show that the address
    // is the one used.
    ViewWeb* web = w.nav->PushWebView(w.server.Url("/a.html"), "<p>ignored</p>", "", false, false);
    ASSERT_NE(web, nullptr);
    ASSERT_TRUE(w.Loaded(web));
    WebView* view = WebScreenWorld::Web(web);
    EXPECT_EQ(view->url(), w.server.Url("/a.html"));
    EXPECT_EQ(view->html().find("ignored"), std::string::npos);
    // The relative pic.png must be resolved against the page's address to reach this path.
    ASSERT_TRUE(w.StepUntil([&] { return w.server.RequestCount("/pic.png") == 1; }));
    // The page has no body margin, so the picture starts right at this margin and (20, top + 10)
    // is the middle of its 40 x 20 pixels.
    const int top = view->margins().top;
    ASSERT_TRUE(w.StepUntil([&] { return w.AtFromTop(20, top + 10) == kRed; }))
        << "the picture below the bar";
    EXPECT_TRUE(view->IsVisible());

    ASSERT_TRUE(view->ClickLinkWithText("to b"));
    ASSERT_TRUE(w.Loaded(web));
    EXPECT_EQ(view->url(), w.server.Url("/b.html"));
    ASSERT_TRUE(w.StepUntil([&] { return w.AtFromTop(20, top + 10) == kRed; }))
        << "the picture on the second page";
    // Both pages name the same picture address, so a count still at 1 after the second one has
    // drawn it proves the cache was used.
    EXPECT_EQ(w.server.RequestCount("/pic.png"), 1u) << "from the cache, without a request";
    for (const auto& r : w.server.Requests())
        if (r.path.ends_with(".html")) {
            // A request without the header reads as an empty string and fails the comparison.
            EXPECT_EQ(r.Header("User-Agent").value_or(""), vesko::kWebViewUserAgent) << r.path;
        }
}

// A page keeps its pictures at their shown size: the texture memory cache must not hold them whole.
TEST(WebScreensTest, APagesPicturesComeThroughTheDiskCacheAndStayOutOfTheMemoryCache) {
    WebScreenWorld w;
    w.server.Reply(
        "/a.html",
        Html("<body style='margin:0'><img src='big.png' width=20 height=10 style='display:block'></body>"));
    w.server.Reply("/big.png", {200, Png(kRed, 400, 200), "image/png"});
    // Taken before the push, so textures that the world itself has already cached do not disturb
    // the comparison.
    const int before = vesko::HResLoader::TextureCacheCount();
    ViewWeb* web = w.nav->PushWebView(w.server.Url("/a.html"), "", "", false, false);
    ASSERT_NE(web, nullptr);
    ASSERT_TRUE(w.Loaded(web));
    WebView* view = WebScreenWorld::Web(web);
    const int top = view->margins().top;
    // The picture must be on screen first; before it arrives, an unchanged cache count would prove
    // nothing.
    ASSERT_TRUE(w.StepUntil([&] { return w.AtFromTop(10, top + 5) == kRed; }));
    EXPECT_EQ(vesko::HResLoader::TextureCacheCount(), before);
    EXPECT_TRUE(std::filesystem::exists(vesko::HResLoader::GetHomeCachePath(w.server.Url("/big.png"))))
        << "the disk cache keeps the file for the next page";
    // The 400 x 200 picture is kept at its shown 20 x 10, which is 200 pixels in place of 80000.
    EXPECT_EQ(view->keptPictureSize(w.server.Url("/big.png")), (std::pair{20, 10}));
}

// Both runs follow one link, so there is a page to go back to. Without page history a single
// Escape closes the screen all the same; with it the first Escape returns to a.html and the
// second, with nothing left to go back to, closes.
TEST(WebScreensTest, TheBackKeyStepsBackOnlyWhenThePageHistoryMayBeUsed) {
    for (bool pageBack : {false, true}) {
        WebScreenWorld w;
        w.server.Reply("/a.html", Html("<a href='b.html'>to b</a>"));
        w.server.Reply("/b.html", Html("<p>b</p>"));
        ViewWeb* web = w.nav->PushWebView(w.server.Url("/a.html"), "", "T", pageBack, false);
        ASSERT_TRUE(w.Loaded(web));
        ASSERT_TRUE(WebScreenWorld::Web(web)->ClickLinkWithText("to b"));
        ASSERT_TRUE(w.Loaded(web));
        w.ui.Key(KeyCode::Escape);
        w.StepPasses(3);
        if (!pageBack) {
            EXPECT_EQ(w.TopName(), "Main") << "closed after a followed link";
            continue;
        }
        // Stepping back changes the page too, so its end is awaited before the address is read.
        ASSERT_TRUE(w.Loaded(web));
        // Searching from position 0 makes this a prefix test, so the object's name may go on after
        // "ViewWeb".
        EXPECT_EQ(w.TopName().rfind("ViewWeb", 0), 0u) << w.TopName();
        EXPECT_EQ(WebScreenWorld::Web(web)->url(), w.server.Url("/a.html")) << "back first";
        w.ui.Key(KeyCode::Escape);
        w.StepPasses(3);
        EXPECT_EQ(w.TopName(), "Main") << "then closed";
    }
}

TEST(WebScreensTest, MarginsKeepThePageUnderTheBarAndAboveTheBanner) {
    struct Case {
        const char* name;
        bool ad;
        float marginTop, marginBottom;
        int top, bottom;  // 1080 x 1920 screen: the bar and the banner are 160 of 1920
    };
    // The insets add to the 160 of the bar and of the banner: at the bottom 160 + 30 = 190, at the
    // top 160 + 60.5 = 220.5, expected as 220 and not 221. Without an ad the bottom margin is just
    // the inset.
    const Case cases[] = {
        {"no ad", false, 0, 0, 160, 0},
        {"ad", true, 0, 0, 160, 160},
        {"insets", true, 60.5f, 30, 220, 190},
    };
    for (const Case& c : cases) {
        WebScreenWorld w;
        // Created without being pushed, so that the margins can be set on its root mark before the
        // push puts it to use.
        ViewWeb* web = w.nav->CreateWebView();
        ASSERT_NE(web, nullptr);
        HView* view = web->object().GetComponent<HView>();
        vesko::HDicMark* root = view->RootViewMark(0);
        ASSERT_NE(root, nullptr);
        root->Params.SetFloat("MarginTop", c.marginTop);
        root->Params.SetFloat("MarginBottom", c.marginBottom);
        vesko::HParams bag;
        // A page given as HTML is enough here, as only the margins matter; no reply has to be
        // scripted.
        bag.SetString("LoadHtml", "<p>x</p>").SetBool("ShowAd", c.ad);
        w.nav->PushView(view, std::move(bag));
        ASSERT_TRUE(w.Loaded(web)) << c.name;
        const RectOffset m = WebScreenWorld::Web(web)->margins();
        EXPECT_EQ(m.left, 0) << c.name;
        EXPECT_EQ(m.right, 0) << c.name;
        EXPECT_EQ(m.top, c.top) << c.name;
        EXPECT_EQ(m.bottom, c.bottom) << c.name;
        EXPECT_EQ(web->DicMarks["AdBannerArea"]->object().activeSelf(), c.ad) << c.name;
    }
}

TEST(WebScreensTest, TheViewShowsOnlyOnceLoadedAndWhileTheScreenIsNotCovered) {
    WebScreenWorld w;
    // The last value holds the reply: the request is counted in HeldCount, but nothing is sent
    // until Release.
    w.server.Reply("/slow.html", {200, "<p>slow</p>", "text/html", {}, {}, true});
    ViewWeb* web = w.nav->PushWebView(w.server.Url("/slow.html"), "", "", false, false);
    w.StepPasses(3);
    WebView* view = WebScreenWorld::Web(web);
    // From here the request is known to be at the server, so the two checks that follow look at a
    // load that is surely under way.
    ASSERT_TRUE(w.StepUntil([&] { return w.server.HeldCount() == 1; }));
    EXPECT_FALSE(view->IsVisible()) << "hidden until the first page has loaded";
    EXPECT_TRUE(web->m_bLoading);
    w.server.Release();
    ASSERT_TRUE(w.Loaded(web));
    EXPECT_TRUE(view->IsVisible());
    vesko::HPopup* popup = w.nav->PushPopup("PopupDefault");
    ASSERT_NE(popup, nullptr);
    w.StepPasses(3);
    EXPECT_FALSE(view->IsVisible()) << "hidden under a popup";
    // The page loaded above is expected to reappear as it was, so a few passes are stepped and no
    // new load is awaited.
    w.nav->PopPopup(popup);
    w.StepPasses(3);
    EXPECT_TRUE(view->IsVisible()) << "shown again when it closes";
}

// Holds one reply at a time to stop the load at a known stage: first the page itself, at 10
// percent, then only its style sheet, at 50 percent.
TEST(WebScreensTest, TheBarFollowsTheProgressWhileLoading) {
    WebScreenWorld w;
    w.server.Reply("/slow.html", {200, "<p>slow</p>", "text/html", {}, {}, true});
    ViewWeb* web = w.nav->PushWebView(w.server.Url("/slow.html"), "", "", false, false);
    w.StepPasses(3);
    ASSERT_TRUE(w.StepUntil([&] { return w.server.HeldCount() == 1; }));
    Image* bar = web->ProgressBar.Get();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->object().activeSelf()) << "shown while loading";
    // The fill is the view's progress over 100, so progress 10 shows as 0.1.
    EXPECT_FLOAT_EQ(bar->fillAmount(), 0.1f) << "the request is out";
    w.server.Release();
    ASSERT_TRUE(w.Loaded(web));
    EXPECT_FALSE(bar->object().activeSelf()) << "hidden once loaded";

    // The page is answered at once and only its style sheet is held, which keeps the load at the
    // second stage.
    w.server.Reply("/styled.html", Html("<link rel='stylesheet' href='s.css'><p>styled</p>"));
    w.server.Reply("/s.css", {200, "p { color: red; }", "text/css", {}, {}, true});
    web->LoadUrl(w.server.Url("/styled.html"));
    ASSERT_TRUE(w.StepUntil([&] { return w.server.HeldCount() == 1; }));
    w.StepPasses(3);
    EXPECT_FLOAT_EQ(bar->fillAmount(), 0.5f) << "the page is in, its style sheet is awaited";
    EXPECT_TRUE(bar->object().activeSelf());
    w.server.Release();
    ASSERT_TRUE(w.Loaded(web));
    EXPECT_FALSE(bar->object().activeSelf());

    // Switched off before the next LoadUrl, so the whole of that load runs without the bar.
    web->UseProgressBar = false;
    w.server.Reply("/b.html", {200, "<p>b</p>", "text/html", {}, {}, true});
    web->LoadUrl(w.server.Url("/b.html"));
    w.StepPasses(3);
    EXPECT_FALSE(bar->object().activeSelf()) << "a screen without the bar never shows it";
    // The reply may still be held at this point, so it is let go before the world is torn down.
    w.server.Release();
}

TEST(WebScreensTest, TheMessageScreenShowsItsTitleOnlyWhenGivenAndItsLinkOpensTheBrowser) {
    struct Case {
        const char* name;
        std::string title, url;
        bool opens;
    };
    // A filled url only marks that the case has a link; the full address is made from each world's
    // own server, which does not exist yet here.
    const Case cases[] = {
        {"title and link", "Notice", "/m.html", true},
        {"no title, no link", "", "", false},
    };
    for (const Case& c : cases) {
        WebScreenWorld w;
        w.server.Reply("/m.html", Html("<p>linked</p>"));
        ViewPushMessage* message = w.nav->PushMessageView(
            "Take the medicine", c.url.empty() ? "" : w.server.Url("/m.html"), c.title);
        ASSERT_NE(message, nullptr);
        w.StepPasses(3);
        const std::string templateTitle = "";
        EXPECT_EQ(message->Texts["TextTitle"]->text(), c.title.empty() ? templateTitle : c.title) << c.name;
        EXPECT_EQ(message->Texts["TextMessage"]->text(), "Take the medicine") << c.name;
        // Runs the click listeners directly, without a pointer event, so the button's place on the
        // screen does not matter.
        message->Buttons["BtnLink"]->onClick().Invoke();
        if (c.opens) {
            ASSERT_TRUE(w.WaitOpened(1)) << c.name;
            // Comparing the whole list also shows that one click launches the browser just once.
            // The screen's own view loads the same page, which is awaited next.
            EXPECT_EQ(w.Opened(), std::vector<std::string>{w.server.Url("/m.html")}) << c.name;
            ASSERT_TRUE(w.Loaded(message));
            EXPECT_TRUE(WebScreenWorld::Web(message)->IsVisible())
                << c.name << ": the linked page below the bar";
        } else {
            // Extra passes leave time for a launch or a request that should not come.
            w.StepPasses(10);
            EXPECT_TRUE(w.Opened().empty()) << c.name << ": the link button does nothing";
            EXPECT_EQ(w.server.RequestCount(), 0u) << c.name;
            EXPECT_FALSE(WebScreenWorld::Web(message)->IsVisible()) << c.name;
        }
        message->Buttons["BtnBack"]->onClick().Invoke();
        w.StepPasses(3);
        EXPECT_EQ(w.TopName(), "Main") << c.name << ": the back button closes";
    }
}

TEST(WebScreensTest, AFailedPageOnlyEndsTheProgressDisplay) {
    WebScreenWorld w;
    std::vector<std::string> errors;
    // No reply is scripted for this path, so the server answers 404.
    ViewWeb* web = w.nav->PushWebView(w.server.Url("/missing.html"), "", "", false, false);
    w.StepFrame();
    // Added before Loaded steps on to the failure. Collecting the texts in a list checks both what
    // is reported and that it is reported once.
    web->onHttpError.AddListener([&](std::string a_strText) { errors.push_back(a_strText); });
    ASSERT_TRUE(w.Loaded(web));
    EXPECT_EQ(errors, std::vector<std::string>{"404"});
    EXPECT_FALSE(web->ProgressBar.Get()->object().activeSelf());
    EXPECT_FALSE(WebScreenWorld::Web(web)->IsVisible()) << "the view stays hidden";
    EXPECT_EQ(w.server.RequestCount("/missing.html"), 1u) << "no retry";
    EXPECT_EQ(w.nav->GetPopupCount(), 0) << "no message";
}

TEST(WebScreensTest, HeadlessCapturesShowTheTextAndPictureOfALoopbackPageAndTheTermsPage) {
    // The captures go to the build folder and stay there after the run, so they can be looked at.
    const fs::path folder = fs::path(VESKO_BINARY_DIR) / "captures";
    fs::create_directories(folder);
    // Counts the dark pixels in a box, those whose three channels sum to less than 300: a grey of
    // 90 sums to 270 and counts, one of 110 sums to 330 and does not. The end row and column are
    // left out.
    auto ink = [](const Texture2D& a_t, int a_nX0, int a_nY0, int a_nX1, int a_nY1) {
        int n = 0;
        for (int y = a_nY0; y < a_nY1; ++y)
            for (int x = a_nX0; x < a_nX1; ++x) {
                const Color32 c = ToColor32(a_t.GetPixel(x, y));
                n += c.r + c.g + c.b < 3 * 100;
            }
        return n;
    };
    {
        // Each half has a block of its own, so this world is gone before the second one sets up
        // its navigation and opener.
        WebScreenWorld w;
        w.server.Reply(
            "/article.html",
            Html("<body style='margin:24px;font-size:40px'><h1>건강 소식</h1>"
                 "<img src='pic.png' width='400' height='200'><p>아이의 열이 날 때 확인할 것들.</p></body>"));
        w.server.Reply("/pic.png", {200, Png(kRed, 40, 20), "image/png"});
        ViewWeb* web = w.nav->PushWebView(w.server.Url("/article.html"), "", "Article", false, false);
        ASSERT_TRUE(w.Loaded(web));
        // The picture arrives after the page, so the capture waits until it is drawn.
        ASSERT_TRUE(w.StepUntil([&] { return w.AtFromTop(100, 400) == kRed; }));
        const fs::path file = folder / "ViewWeb_loopback.png";
        ASSERT_TRUE(SaveScreenPng(file));
        // The file is read back and decoded, so the checks cover what was saved and not just the
        // screen target.
        const std::string bytes = TempDir::Read(file);
        auto shot = PngCodec::Decode({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
        ASSERT_TRUE(shot);
        ASSERT_EQ(shot->width(), 1080);
        // Rows of the decoded picture run from the bottom, as the screen's.
        const int top = 1920 - 1;
        // Unscaled, the 40 pixel wide picture would end at x = 24 + 40 = 64; red at x = 100 shows
        // that it was stretched to the width given in the page.
        EXPECT_EQ(ToColor32(shot->GetPixel(100, top - 400)), kRed)
            << "the picture, scaled into its 400 x 200 box";
        EXPECT_GT(ink(*shot, 24, top - 300, 600, top - 180), 200) << "the heading under the bar";
        EXPECT_GT(ink(*shot, 24, top - 560, 1000, top - 420), 200) << "the paragraph under the picture";
    }
    {
        WebScreenWorld w;
        const std::string terms =
            TempDir::Read(fs::path(VESKO_SOURCE_DIR) / "resources" / "web" / "terms.html");
        ViewWeb* web = w.nav->PushWebView("", terms, "이용약관", false, false);
        ASSERT_TRUE(w.Loaded(web));
        // Differs from the title handed to PushWebView, so it must come from the page itself.
        EXPECT_EQ(WebScreenWorld::Web(web)->caption(), "서비스 이용약관");
        const fs::path file = folder / "ViewWeb_terms.png";
        ASSERT_TRUE(SaveScreenPng(file));
        const std::string bytes = TempDir::Read(file);
        auto shot = PngCodec::Decode({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
        ASSERT_TRUE(shot);
        const int top = 1920 - 1;
        // Counted from the top, 170 to 260 lies just under the 160 high bar and 10 to 150 lies
        // inside it. The limits are only lower bounds, so small changes in the drawing of the text
        // do not matter.
        EXPECT_GT(ink(*shot, 24, top - 260, 1056, top - 170), 200) << "the heading";
        EXPECT_GT(ink(*shot, 24, top - 1400, 1056, top - 300), 2000) << "the articles";
        EXPECT_GT(ink(*shot, 300, top - 150, 780, top - 10), 100) << "the title in the bar";
    }
}

TEST(WebScreensTest, TheFetcherCutsALongPageAndReportsAnErrorStatus) {
    WebScreenWorld w;
    w.server.Reply("/long.html", Html(std::string(5000, 'a')));
    // With 5000 bytes served and a limit of 1000, the result is both ok and cut: shortening a page
    // is not an error, and exactly the first 1000 bytes are kept.
    auto cut = vesko::test::StartTask(vesko::FetchWebPageAsync(w.server.Url("/long.html"), 1000));
    // The task advances while frames are stepped, so its value is read only after done is set.
    ASSERT_TRUE(w.StepUntil([&] { return cut->done; }));
    EXPECT_TRUE(cut->value.ok);
    EXPECT_TRUE(cut->value.cut);
    EXPECT_EQ(cut->value.body, std::string(1000, 'a'));
    auto whole = vesko::test::StartTask(vesko::FetchWebPageAsync(w.server.Url("/long.html"), 5000));
    ASSERT_TRUE(w.StepUntil([&] { return whole->done; }));
    EXPECT_FALSE(whole->value.cut) << "a body of exactly the limit is whole";
    auto missing = vesko::test::StartTask(vesko::FetchWebPageAsync(w.server.Url("/none.html"), 1000));
    ASSERT_TRUE(w.StepUntil([&] { return missing->done; }));
    // An error status makes the result not ok, yet the status stays readable in it.
    EXPECT_FALSE(missing->value.ok);
    EXPECT_EQ(missing->value.status, 404);
}
