// A parent sends a bug report from the side menu of `vesko`: the category from its list, a title and the
// text typed, a photo from the gallery; the databases are sent along when asked. The file server keeps the
// photo and both databases, the developers' board gets the report and the form closes on "sent". With
// VESKO_BUG_REPORT_CAPTURE set, the filled form is captured there as a PNG.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "features/home/PopupMenu.h"
#include "features/home/ViewMain.h"
#include "framework/core/text/Locale.h"
#include "platform/engine/render/ReadPixels.h"
#include "platform/engine/render/RenderSystem.h"
#include "tests/features/account/BugReportWorld.h"

using namespace vesko;

namespace {

// The OK button of the alert on top, once the alert has laid itself out.
engine::Object* AlertOK(test::BugReportWorld& a_w) {
    engine::Object* ok = nullptr;
    a_w.world.StepUntil([&] {
        HPopup* popup = a_w.nav().GetCurPopup();
        PopupAlert* alert = popup ? popup->object().GetComponent<PopupAlert>() : nullptr;
        engine::Button* button = alert ? alert->Buttons["BtnOK"] : nullptr;
        ok = button && button->object().activeInHierarchy() ? &button->object() : nullptr;
        return ok != nullptr;
    });
    a_w.world.StepFrames(3);
    return ok;
}

TEST(BugReportRoadTest, AParentSendsAReportWithAPhotoAndTheDatabasesFromTheMenu) {
    test::BugReportWorld w;
    test::AppWorld& world = w.world;
    ViewMain* main = ViewMain::current();
    ASSERT_NE(main, nullptr);

    ASSERT_TRUE(world.ui().Tap(main->Buttons["BtnMenu"]->object()));
    ASSERT_TRUE(world.StepUntil([] { return PopupMenu::current() && PopupMenu::current()->isOpen(); }));
    // The menu slides in: its row is tapped where it comes to rest.
    engine::Object& row = PopupMenu::current()->Buttons["BtnMenu16"]->object();
    engine::Vec2 last = world.ui().ScreenCentreOf(row);
    ASSERT_TRUE(world.StepUntil([&] {
        const engine::Vec2 now = world.ui().ScreenCentreOf(row);
        const bool still = now.x == last.x && now.y == last.y;
        last = now;
        return still;
    }));
    ASSERT_TRUE(world.ui().Tap(row));
    ASSERT_TRUE(
        world.StepUntil([&] { return world.TopView() == "ViewInputBugReport" && !PopupMenu::current(); }));
    ViewInputBugReport* form = ViewInputBugReport::current();
    ASSERT_NE(form, nullptr);
    world.StepFrames(3);

    // The category from its list.
    ASSERT_TRUE(world.ui().Tap(form->Buttons["BtnSelectCategory"]->object()));
    ASSERT_TRUE(world.StepUntil([&] { return w.Picker() && !w.Picker()->Scroll->IsListUpdating(); }));
    world.StepFrames(5);
    PopupPicker* picker = w.Picker();
    ASSERT_EQ(picker->Scroll->ItemList().size(), 3u);
    ASSERT_TRUE(world.ui().Tap(picker->Scroll->ItemList()[2]->object()));
    world.StepFrames(2);
    ASSERT_TRUE(world.ui().Tap(picker->Buttons["BtnDone"]->object()));
    ASSERT_TRUE(world.StepUntil([&] { return !w.Picker(); }));
    EXPECT_EQ(test::BugReportWorld::CategoryText(*form), Language::GetString("BUG_REPORT_CAT_03"));

    // The title and the text typed into their fields.
    ASSERT_TRUE(world.ui().Tap(test::BugReportWorld::Field(*form, "InputFieldTitle")->object()));
    world.ui().Type("Chart is empty");
    ASSERT_TRUE(world.ui().Tap(test::BugReportWorld::Field(*form, "InputFieldContents")->object()));
    world.ui().Type("The chart shows no line after the update.");
    world.StepFrames(3);
    EXPECT_EQ(test::BugReportWorld::FieldText(*form, "InputFieldTitle"), "Chart is empty");

    // A photo from the gallery stand-in.
    phone::MediaPicker::Of(world.engine()).ScriptGalleryAnswer(w.Picture("chart.jpg", 0.8f));
    ASSERT_TRUE(world.ui().Tap(form->Buttons["BtnAddFile"]->object()));
    ASSERT_TRUE(world.StepUntil([&] { return test::BugReportWorld::PhotoRows(*form).size() == 1; }));
    world.StepFrames(10);
    if (const char* capture = std::getenv("VESKO_BUG_REPORT_CAPTURE"); capture && *capture) {
        world.engine().Extension<engine::RenderSystem>();
        world.StepFrames(3);
        EXPECT_TRUE(engine::SaveScreenPng(capture));
    }

    ASSERT_TRUE(form->Buttons["BtnDone"]);
    ASSERT_TRUE(world.ui().Tap(form->Buttons["BtnDone"]->object()));
    ASSERT_TRUE(w.UntilAlert("BUG_REPORT_ATTACH_DB"));
    engine::Object* yes = AlertOK(w);
    ASSERT_NE(yes, nullptr);
    ASSERT_TRUE(world.ui().Tap(*yes));
    ASSERT_TRUE(w.UntilAlert("REG_SUCCESS")) << w.AlertMessage();

    // The file server keeps the photo and both databases; the report lists their addresses.
    const std::vector<std::string> stored = w.StoredLogFiles();
    ASSERT_EQ(stored.size(), 3u);
    std::string photo;
    for (const std::string& name : stored)
        if (name != "Log.db" && name != "Main.db") photo = name;
    std::vector<std::string> expected{"Log.db", "Main.db", photo};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(stored, expected) << "both databases and one photo";
    const std::vector<test::BugReportWorld::Post> posts = w.Posts();
    ASSERT_EQ(posts.size(), 1u);
    const std::string photoUrl = world.server.FileUrl("LOG/" + photo);
    const std::string developer =
        "[사용자 정보]\nUserNo : 31\nUserID : mira\nEmail : mira@example.org\n\n\n[문의 내용]\n"
        "The chart shows no line after the update.\n\n\n\n[디바이스 정보]\n" +
        w.DeviceLines() + "\n\n[첨부파일]\n" + photoUrl + "\n\n\n[로그 및 DB파일]\n" +
        world.server.FileUrl("LOG/Log.db") + "\n" + world.server.FileUrl("LOG/Main.db") + "\n";
    EXPECT_EQ(posts[0].board, "dev_report");
    EXPECT_EQ(posts[0].Doc("wr_content"), developer);
    EXPECT_EQ(posts[0].Doc("wr_subject"), "Chart is empty");
    EXPECT_EQ(posts[0].Doc("ca_name"), "버그신고");
    EXPECT_EQ(posts[0].Doc("wr_email"), "mira@example.org");

    engine::Object* ok = AlertOK(w);
    ASSERT_NE(ok, nullptr);
    ASSERT_TRUE(world.ui().Tap(*ok));
    ASSERT_TRUE(world.StepUntil([&] { return world.OnlyView("ViewMain"); })) << world.TopView();
}

}  // namespace
