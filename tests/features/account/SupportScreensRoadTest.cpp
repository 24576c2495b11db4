#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/core/AppManager.h"
#include "framework/core/resources/HUtil.h"
#include "framework/ui/screens/ViewPushMessage.h"
#include "framework/ui/screens/ViewWeb.h"
#include "platform/engine/render/ReadPixels.h"
#include "platform/engine/render/RenderSystem.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Input.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/web/WebView.h"
#include "tests/features/account/SupportScreensFixture.h"

using namespace vesko;

namespace {

// The user's way through the real navigation: the notices and their message view, the articles and their web
// view, each page served by the loopback server, with taps and the back key through the engine's input.
class SupportScreensRoadTest : public test::SupportScreensFixture {
protected:
    // A press over the object's centre in one frame and its release in the next.
    void Tap(const engine::Object& a_object) {
        engine::Canvas::ForceUpdateCanvases();
        engine::RectTransform* rect = engine::RectTransform::Of(a_object);
        ASSERT_NE(rect, nullptr);
        const engine::Vec2 centre = rect->rect().center();
        const engine::Vec3 at = rect->LocalToWorld().Apply({centre.x, centre.y, 0});
        engine::Input::Current()->TouchDown(0, {at.x, at.y});
        world.StepFrame();
        engine::Input::Current()->TouchUp(0);
        world.StepFrame();
    }
    void BackKey() {
        // A press within two frames of a screen or popup change is not read by the navigation.
        ASSERT_TRUE(world.StepUntil([&] { return !nav().IsViewChangeFrameLocked(); }));
        engine::Input::Current()->SetKey(engine::KeyCode::Escape, true);
        world.StepFrame();
        engine::Input::Current()->SetKey(engine::KeyCode::Escape, false);
        // Past the navigation's repeat guard, so that the next press counts: by time, not by a count of
        // frames, whose length the navigation's frame rate sets (a long jump would time out requests
        // still in flight).
        const double pressed = world.engine().realtimeSinceStartup();
        ASSERT_TRUE(world.StepUntil([&] {
            return world.engine().realtimeSinceStartup() - pressed > Navigation::kEscapeRepeatSeconds + 0.05;
        }));
    }
    std::string Page(const std::string& a_strPath, const std::string& a_strBody) {
        world.server.loopback().Reply(
            a_strPath, test::ScriptedReply{.body = "<html><body><p>" + a_strBody + "</p></body></html>",
                                           .contentType = "text/html; charset=utf-8"});
        return world.server.loopback().Url(a_strPath);
    }
    // With VESKO_SUPPORT_CAPTURE_DIR set, the screen as it stands is written there as a PNG to look at.
    void CaptureIfAsked(const char* a_szName) {
        const char* folder = std::getenv("VESKO_SUPPORT_CAPTURE_DIR");
        if (!folder) return;
        world.engine().Extension<engine::RenderSystem>();
        world.StepFrames(3);
        EXPECT_TRUE(engine::SaveScreenPng(std::filesystem::path(folder) / (std::string(a_szName) + ".png")));
    }
    std::string Top() { return test::AppWorld::NameOf(nav().GetTopView()); }
    static engine::WebView* WebOf(HView* a_view) {
        engine::Object* web = a_view ? FindDeep(&a_view->object(), "WebView") : nullptr;
        return web ? web->GetComponent<engine::WebView>() : nullptr;
    }
};

TEST_F(SupportScreensRoadTest, FromTheMainScreenToANoticeAndAnArticleAndBack) {
    const std::string noticePage = Page("/pages/notice.html", "Flu season notice");
    const std::string articlePage = Page("/pages/article.html", "Heat stroke and children");
    boards.SetNotices({
        {{"_id", "1"},
         {"msg", "Flu season"},
         {"date", DateAgo(2)},
         {"link_url", noticePage},
         {"browser", "N"}},
        {{"_id", "2"}, {"msg", "New feature"}, {"date", DateAgo(100)}, {"link_url", ""}, {"browser", "N"}},
        {{"_id", "3"},
         {"msg", "Survey"},
         {"date", DateAgo(3)},
         {"link_url", "https://example.org/s"},
         {"browser", "Y"}},
    });
    boards.SetArticles({{{"_id", "40"},
                         {"bbs_title", "Heat stroke"},
                         {"bbs_date", DateAgo(1)},
                         {"bbs_url", articlePage},
                         {"type_v4", "1"}}});

    // From the main screen the start routed to; the side menu's row opens the screen by name, as here.
    ASSERT_EQ(Top(), "ViewMain");
    HView* noticeView = nav().PushView("ViewNotice");
    ASSERT_NE(noticeView, nullptr);
    world.StepFrames(3);
    ViewNotice* notices = noticeView->object().GetComponent<ViewNotice>();
    ASSERT_NE(notices, nullptr);
    ASSERT_TRUE(
        world.StepUntil([&] { return !RowTexts(notices->m_scrollRect.Get(), "TextMessage").empty(); }));
    ASSERT_TRUE(Settle(notices->m_scrollRect.Get()));
    ASSERT_EQ(RowTexts(notices->m_scrollRect.Get(), "TextMessage"),
              (std::vector<std::string>{"Flu season", "New feature", "Survey"}));
    CaptureIfAsked("notices");

    Tap(Rows(notices->m_scrollRect.Get())[0]->object());
    ASSERT_TRUE(world.StepUntil([&] { return Top() == "ViewPushMessage"; }));
    HView* message = nav().GetTopView();
    EXPECT_EQ(TextOf(&message->object(), "TextMessage"), "Flu season");
    engine::WebView* web = WebOf(message);
    ASSERT_NE(web, nullptr);
    ASSERT_TRUE(world.StepUntil([&] { return web->IsVisible() && !web->loading(); }));
    EXPECT_EQ(web->url(), noticePage);
    EXPECT_GT(web->contentHeight(), 0) << "the page is laid out";
    BackKey();
    EXPECT_EQ(Top(), "ViewNotice") << "popup: " << world.TopPopup();
    BackKey();
    EXPECT_EQ(Top(), "ViewMain") << "popup: " << world.TopPopup();

    HView* articleView = nav().PushView("ViewHealthInfo");
    ASSERT_NE(articleView, nullptr);
    world.StepFrames(3);
    ViewHealthInfo* articles = articleView->object().GetComponent<ViewHealthInfo>();
    ASSERT_NE(articles, nullptr);
    // The board's answer comes over the loopback server, possibly after a moment with nothing pending on
    // screen yet: the rows are waited for.
    ASSERT_TRUE(world.StepUntil([&] { return !RowTexts(articles->m_scrollRect.Get(), "TextTitle").empty(); }))
        << "board calls: " << world.server.Calls("GetBoardList_V3").size()
        << ", offline: " << AppManager::OFFLINE_MODE << ", connected: " << HUtil::IsConnectedInternet()
        << ", calls: " << [&] {
               std::string names;
               for (const auto& call : world.server.Calls()) names += call.function + " ";
               return names;
           }();
    ASSERT_TRUE(Settle(articles->m_scrollRect.Get()));
    ASSERT_EQ(RowTexts(articles->m_scrollRect.Get(), "TextTitle"), (std::vector<std::string>{"Heat stroke"}));
    CaptureIfAsked("articles");
    Tap(Rows(articles->m_scrollRect.Get())[0]->object());
    ASSERT_TRUE(world.StepUntil([&] { return Top() == "ViewWeb"; }));
    HView* page = nav().GetTopView();
    EXPECT_TRUE(FindDeep(&page->object(), "AdBannerArea")->activeSelf());
    web = WebOf(page);
    ASSERT_NE(web, nullptr);
    ASSERT_TRUE(world.StepUntil([&] { return web->IsVisible() && !web->loading(); }));
    EXPECT_EQ(web->url(), articlePage);
    EXPECT_GT(web->margins().bottom, 0) << "kept above the banner area";
    ASSERT_TRUE(world.StepUntil([&] { return !world.server.Calls("AddBoardViewCount_V2").empty(); }));
    BackKey();
    EXPECT_EQ(Top(), "ViewHealthInfo") << "popup: " << world.TopPopup();
    BackKey();
    EXPECT_EQ(Top(), "ViewMain") << "popup: " << world.TopPopup();
}

}  // namespace
