#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/core/controller/AppManager.h"
#include "features/home/PopupMenu.h"
#include "features/home/ViewMain.h"
#include "framework/core/resources/HUtil.h"
#include "framework/core/text/Locale.h"
#include "framework/ui/popups/PopupAlert.h"
#include "framework/ui/screens/ViewPushMessage.h"
#include "framework/ui/screens/ViewWeb.h"
#include "platform/engine/render/ReadPixels.h"
#include "platform/engine/render/RenderSystem.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Input.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/web/WebView.h"
#include "tests/features/account/SupportScreensFixture.h"
#include "tests/support/ScopedEnv.h"

using namespace vesko;

namespace {

// The user's way through the real navigation: the notices and their message view, the articles and their web
// view, each page served by the loopback server, with taps and the back key through the engine's input.
class SupportScreensRoadTest : public test::SupportScreensFixture {
protected:
    // In Korea, where the menu has the articles' row.
    void SetUp() override {
        m_env.Set("LC_ALL", "ko_KR.UTF-8");
        SupportScreensFixture::SetUp();
        ASSERT_TRUE(world.StepUntil([] { return Locale::current() == "kr"; }));
    }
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
    // The side menu slid in from the main screen's button, with its two badges as it shows them.
    struct MenuBadges {
        bool notice = false;
        bool article = false;
    };
    MenuBadges OpenMenu() {
        ViewMain* main = ViewMain::current();
        EXPECT_NE(main, nullptr);
        if (!main || !main->Buttons["BtnMenu"]) return {};
        EXPECT_TRUE(world.ui().Tap(main->Buttons["BtnMenu"]->object()));
        EXPECT_TRUE(world.StepUntil([] { return PopupMenu::current() && PopupMenu::current()->isOpen(); }));
        PopupMenu* menu = PopupMenu::current();
        if (!menu) return {};
        return {menu->DicMarks["NoticeNew"]->object().activeSelf(),
                menu->DicMarks["HealthInfoNew"]->object().activeSelf()};
    }
    // A menu row, once the menu has gone and the screen it opens is on top.
    template <class Script>
    Script* MenuRow(const char* a_szRow, const char* a_szScreen) {
        PopupMenu* menu = PopupMenu::current();
        if (!menu || !menu->Buttons[a_szRow]) {
            ADD_FAILURE() << "no menu row " << a_szRow;
            return nullptr;
        }
        // The menu slides in: the row is tapped where it comes to rest.
        engine::Object& row = menu->Buttons[a_szRow]->object();
        engine::Vec2 last = world.ui().ScreenCentreOf(row);
        EXPECT_TRUE(world.StepUntil([&] {
            const engine::Vec2 now = world.ui().ScreenCentreOf(row);
            const bool still = now.x == last.x && now.y == last.y;
            last = now;
            return still;
        }));
        EXPECT_TRUE(world.ui().Tap(menu->Buttons[a_szRow]->object()));
        if (!world.StepUntil([&] { return Top() == a_szScreen && !PopupMenu::current(); })) {
            ADD_FAILURE() << a_szRow << " left " << Top() << " " << world.TopPopup();
            return nullptr;
        }
        return nav().GetTopView()->object().GetComponent<Script>();
    }
    void CloseMenu() {
        world.BackKey();
        ASSERT_TRUE(world.StepUntil([] { return !PopupMenu::current(); }));
    }
    test::ScopedEnv m_env;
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

    // The launch named notice 3 and article 40 as the newest, so the menu shows both badges.
    AppData::current().appValue.SetChild("LATEST_NOTICE_ITEM",
                                         R"({"ID":"3","DATE":")" + DateAgo(1) + R"("})");
    AppData::current().appValue.SetChild("LATEST_HEALTHINFO_ITEM",
                                         R"([{"ID":"40","DATE":")" + DateAgo(1) + R"("}])");

    ASSERT_EQ(Top(), "ViewMain");
    const MenuBadges before = OpenMenu();
    EXPECT_TRUE(before.notice);
    EXPECT_TRUE(before.article);
    ViewNotice* notices = MenuRow<ViewNotice>("BtnMenu02", "ViewNotice");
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

    // Showing the notices marked the last row, notice 3, as read: only the articles' badge is left.
    const MenuBadges between = OpenMenu();
    EXPECT_FALSE(between.notice);
    EXPECT_TRUE(between.article);
    ViewHealthInfo* articles = MenuRow<ViewHealthInfo>("BtnMenu13", "ViewHealthInfo");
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

    const MenuBadges after = OpenMenu();
    EXPECT_FALSE(after.notice);
    EXPECT_FALSE(after.article);
    CloseMenu();
}

// The main screen's line under a recent reading opens the reminders with sound, where a pending fever
// re-check can be deleted.
TEST_F(SupportScreensRoadTest, TheMainScreensReadingLineOpensTheRemindersWithSound) {
    ASSERT_TRUE(world.SeedChild({{"_id", "5"}, {"name", "Ari"}, {"birthday", "2024-03-01 00:00:00"}}));
    ASSERT_TRUE(world.SeedRecord(
        {{"_id", "-1"}, {"baby_id", "5"}, {"type", "1"}, {"data_1", "38.5"}, {"data_2", "C"}},
        std::chrono::minutes(30)));
    ASSERT_TRUE(SeedReminder("71", 0, "Check the fever again", 60));
    ASSERT_TRUE(SeedReminder("72", 1, "Vaccination tomorrow", 60));
    ViewMain* main = ViewMain::current();
    ASSERT_NE(main, nullptr);
    AppData::current().DataCache.SetSelBabyID(5);
    main->UpdateView();
    ASSERT_TRUE(world.StepUntil([&] { return main->existRecentReport(); }));
    nav().PopPopupAll(true);
    world.StepFrames(3);

    ASSERT_TRUE(world.ui().Tap(main->Buttons["BtnMeasureHistory"]->object()));
    ASSERT_TRUE(world.StepUntil([&] { return Top() == "ViewNotice"; }));
    ViewNotice* notices = nav().GetTopView()->object().GetComponent<ViewNotice>();
    ASSERT_NE(notices, nullptr);
    EXPECT_EQ(notices->m_nTabIndex, 1);
    ASSERT_TRUE(world.StepUntil([&] { return !Rows(notices->m_scrollRect.Get()).empty(); }));
    ASSERT_TRUE(Settle(notices->m_scrollRect.Get()));
    EXPECT_EQ(RowTexts(notices->m_scrollRect.Get(), "TextMessage"),
              (std::vector<std::string>{"Check the fever again"}));
    EXPECT_EQ(Count(Events(), "A_TemperatureAlarm"), 1u);

    Tap(Rows(notices->m_scrollRect.Get())[0]->object());
    ASSERT_TRUE(world.StepUntil([&] { return world.TopPopup() == "PopupAlert"; }));
    PopupAlert* alert = nav().GetCurPopup()->object().GetComponent<PopupAlert>();
    ASSERT_TRUE(alert && alert->Buttons["BtnOK"]);
    ASSERT_TRUE(world.ui().Tap(alert->Buttons["BtnOK"]->object()));
    ASSERT_TRUE(world.StepUntil([&] { return Rows(notices->m_scrollRect.Get()).empty(); }));
    std::vector<std::string> cancels;
    for (const auto& call : world.side().calls())
        if (call.func == "CancelAlarm") cancels.push_back(call.arg.value_or(""));
    EXPECT_EQ(cancels, std::vector<std::string>{R"({"alarm_id":"71"})"});
    BackKey();
    EXPECT_EQ(Top(), "ViewMain") << "popup: " << world.TopPopup();
}

}  // namespace
