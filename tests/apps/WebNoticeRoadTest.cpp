// A server page in `vesko`: the main screen's top notice links to a page of the loopback server with
// "webview:"; a Korean parent taps it, the page comes with its picture, a tap on its link loads the second
// page in the same screen, the back key steps back to the first and then closes the screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/core/model/AppData.h"
#include "features/home/ViewMain.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/screens/ViewWeb.h"
#include "framework/ui/widgets/HDicMark.h"
#include "platform/engine/Object.h"
#include "platform/engine/media/PngCodec.h"
#include "platform/engine/media/Texture2D.h"
#include "platform/engine/render/ReadPixels.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/web/WebView.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/app/AppWorld.h"

using namespace vesko;

namespace {

// Drives a web page inside the app and checks it in two ways: through the web view's own state and
// through pixels read back from the screen. The fixture scripts the server's replies before the
// app starts; the test then seeds a notice holding the first page's address and refreshes the main
// screen so that the notice shows. Waits poll while frames are stepped, because loading and
// drawing finish some frames after the tap or key that started them. Taps on page content use
// screen points found by searching for an element's text.
constexpr engine::Color32 kRed{255, 0, 0, 255};

// One flat colour lets a single sampled pixel identify the picture, even though the page stretches
// it from 40x20 to 200x100.
std::string RedPng(int a_nW, int a_nH) {
    auto t = engine::Texture2D::Create(a_nW, a_nH, engine::TextureFormat::RGBA32);
    for (int y = 0; y < a_nH; ++y)
        for (int x = 0; x < a_nW; ++x) t->SetPixel(x, y, engine::ToColor(kRed));
    t->Apply();
    const std::vector<uint8_t> bytes = engine::PngCodec::Encode(*t);
    // Built from an iterator range, so zero bytes inside the PNG do not cut the string short.
    return std::string(bytes.begin(), bytes.end());
}

test::ScriptedReply Html(std::string a_body) { return {200, std::move(a_body), "text/html; charset=utf-8"}; }

struct WebRoad {
    WebRoad() {
        env.Set("LC_ALL", "ko_KR.UTF-8");
        world.SeedLogin({.userNo = 12, .id = "mira", .password = "pw", .credential = "tok", .record = {}});
        world.SeedAppValue("MAIN_NOTICE_TOP_YN_V2", "Y");
        test::LoopbackServer& pages = world.server.loopback();
        // The page's relative names resolve against /news/a.html, so pic.png and b.html must be
        // scripted under /news/. The zero body margin puts the picture in the page's top left
        // corner, where the test samples it.
        pages.Reply(
            "/news/a.html",
            Html("<body style='margin:0;font-size:48px'><img src='pic.png' width='200' height='100'>"
                 "<p>첫 번째 소식</p><a href='b.html' style='display:block;padding:40px'>다음 소식</a>"
                 "</body>"));
        pages.Reply("/news/b.html",
                    Html("<body style='margin:0;font-size:48px'><p id='b'>두 번째 소식</p></body>"));
        pages.Reply("/news/pic.png", {200, RedPng(40, 20), "image/png"});
    }
    bool Shown(HDicObject& a_screen, const char* a_szName) {
        HDicMark* mark = a_screen.DicMarks[a_szName];
        return mark && mark->object().activeInHierarchy();
    }
    // Looked up afresh on each call and null once another view is on top, so the test can also use
    // it to see that the screen has closed.
    ViewWeb* Web() {
        Navigation* nav = Navigation::current();
        HView* top = nav ? nav->GetCurView() : nullptr;
        return top && !top->IsDestroyed() ? top->object().GetComponent<ViewWeb>() : nullptr;
    }
    engine::WebView* Page() {
        ViewWeb* web = Web();
        return web ? web->WebView.Get() : nullptr;
    }
    // Until the page at that address is shown, then frames for its drawing.
    bool Loaded(const std::string& a_strUrl) {
        // The address is compared as well as the loading state, since right after a tap or the
        // back key the previous page may still be complete and visible.
        const bool done = world.StepUntil([&] {
            engine::WebView* page = Page();
            return page && page->url() == a_strUrl && !page->loading() && page->GetProgress() == 100 &&
                   page->IsVisible();
        });
        world.StepFrames(3);
        return done;
    }
    engine::Color32 AtFromTop(int a_nX, int a_nY) {
        const auto shot = engine::ReadScreen(engine::TextureFormat::RGBA32);
        // GetPixel counts rows from the bottom: on a screen 800 high, row 10 from the top is row
        // 789.
        return shot ? engine::ToColor32(shot->GetPixel(a_nX, shot->height() - 1 - a_nY)) : engine::Color32{};
    }
    // The screen point (y up) of the first element whose text is that, searched down the page's box.
    std::optional<engine::Vec2> PointOf(const std::string& a_strText) {
        engine::WebView* page = Page();
        if (!page) return std::nullopt;
        const engine::Rect box = page->PageBoxOnScreen();
        // Goes down one column, 60 in from the left edge, in steps of 8. A box with y 100 and
        // height 600 is probed at 695, 687 and so on to 103. An element lower than a step, or not
        // reaching that column, can be missed.
        for (float y = box.y + box.height - 5; y > box.y; y -= 8) {
            const engine::Vec2 at{box.x + 60, y};
            if (page->ElementAt(at).text == a_strText) return at;
        }
        return std::nullopt;
    }

    // Declared before world, so it is destroyed after it.
    test::ScopedEnv env;
    test::AppWorld world;
};

TEST(WebNoticeRoadTest, ATopNoticeOpensAServerPageWhoseLinkAndBackKeyWorkInTheScreen) {
    WebRoad r;
    ASSERT_TRUE(r.world.Start());
    ASSERT_TRUE(
        r.world.StepUntil([&] { return r.world.TopView() == "ViewMain" && r.world.TopPopup().empty(); }));
    const std::string a = r.world.server.loopback().Url("/news/a.html");
    ASSERT_TRUE(test::AppWorld::SeedDataSet("APPDATA", R"({"MAIN_NOTICE_TOP":[{"ID":"A_KO_CNT","CNT":"1"},
        {"ID":"A_KO_1","IMG":"resource:Images/[language]/MainNotice/notice_1","LINK":"webview:)" +
                                                           a + R"("}]})"));
    ViewMain* main = ViewMain::current();
    ASSERT_NE(main, nullptr);
    main->UpdateView();
    ASSERT_TRUE(r.world.StepUntil([&] { return r.Shown(*main, "BtnMainNoticeCol1-1"); })) << "the notice";
    ASSERT_TRUE(r.world.ui().Tap(main->Buttons["BtnMainNoticeCol1-1"]->object()));

    ASSERT_TRUE(r.Loaded(a)) << "the first page in the web screen";
    const int top = r.Page()->margins().top;
    // Polled because a loaded page does not yet prove that its picture is drawn.
    ASSERT_TRUE(r.world.StepUntil([&] { return r.AtFromTop(20, top + 10) == kRed; }))
        << "the picture, once it has come";
    EXPECT_EQ(r.world.server.loopback().RequestCount("/news/pic.png"), 1u);
    if (const char* keep = std::getenv("VESKO_ROAD_CAPTURE_DIR"); keep && *keep) {
        EXPECT_TRUE(engine::SaveScreenPng(std::filesystem::path(keep) / "ViewWeb_notice.png"));
    }

    const std::optional<engine::Vec2> link = r.PointOf("다음 소식");
    ASSERT_TRUE(link) << "the link is laid out on the page";
    EXPECT_EQ(r.world.ui().TopmostAt(*link), &r.Page()->object()) << "the page takes the tap";
    r.world.ui().TapAt(*link);
    const std::string b = r.world.server.loopback().Url("/news/b.html");
    ASSERT_TRUE(r.Loaded(b)) << "the tapped link loads in the same screen";
    // Two entries, so the first back key has a page to return to and the second has none.
    EXPECT_EQ(r.Page()->historySize(), 2u);
    EXPECT_TRUE(r.PointOf("두 번째 소식")) << "the second page's text is laid out";
    EXPECT_FALSE(r.PointOf("다음 소식")) << "the first page is gone";

    r.world.BackKey();
    ASSERT_TRUE(r.Loaded(a)) << "the back key steps back a page first";
    EXPECT_TRUE(r.world.StepUntil([&] { return r.AtFromTop(20, top + 10) == kRed; })) << "drawn again";
    r.world.BackKey();
    ASSERT_TRUE(r.world.StepUntil([&] { return r.world.TopView() == "ViewMain" && !r.Web(); }))
        << "then closes";
}

}  // namespace
