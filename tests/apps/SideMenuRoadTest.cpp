// The side menu and the child drawer in `vesko`: a parent edits the selected child from the menu, picks the
// other child in the drawer and sees it on the main screen, signs out and in again; a clinic link opens its
// placeholder. Then the program captures the menu and the drawer over a seeded folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "app/core/server/ApiManager.h"
#include "app/core/settings/DataManager.h"
#include "apps/phone/PhoneStart.h"
#include "features/account/PopupChild.h"
#include "features/account/ViewLogin.h"
#include "features/home/PopupMenu.h"
#include "features/home/ScreenLink.h"
#include "features/home/ViewMain.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/ui/lists/HScrollItem.h"
#include "framework/ui/lists/HScrollRect.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/popups/PopupAlert.h"
#include "framework/ui/popups/PopupPermission.h"
#include "framework/ui/widgets/HDicMark.h"
#include "platform/engine/Object.h"
#include "platform/engine/media/ImageCodec.h"
#include "platform/engine/media/Texture2D.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/Text.h"
#include "tests/apps/PhoneProgram.h"
#include "tests/support/PhoneProcess.h"
#include "tests/support/TempDir.h"
#include "tests/support/app/AppWorld.h"

extern char** environ;

using namespace vesko;
namespace fs = std::filesystem;

namespace {

bool Tap(test::AppWorld& a_world, HDicObject& a_screen, const char* a_szButton) {
    engine::Button* button = a_screen.Buttons[a_szButton];
    return button && a_world.ui().Tap(button->object());
}

std::string TextOf(HDicObject& a_screen, const char* a_szName) {
    engine::Text* text = a_screen.Texts[a_szName];
    return text ? text->text() : "none";
}

void AnswerYes(test::AppWorld& a_world) {
    HPopup* popup = Navigation::current()->GetCurPopup();
    PopupAlert* alert = popup ? popup->object().GetComponent<PopupAlert>() : nullptr;
    ASSERT_NE(alert, nullptr);
    ASSERT_TRUE(
        a_world.ui().Tap(alert->Buttons["BtnOK"] ? alert->Buttons["BtnOK"]->object() : alert->object()));
}

TEST(SideMenuRoadTest, AParentUsesTheMenuAndTheDrawerAndSignsOutAndInAgain) {
    test::AppWorld world;
    world.SeedLogin({.userNo = 12, .id = "mira", .password = "pw", .credential = "tok-mira", .record = {}});
    ASSERT_TRUE(world.Start());
    ASSERT_TRUE(world.StepUntil([&] { return world.OnlyView("ViewMain") && ViewMain::current(); }));
    ASSERT_TRUE(world.SeedChild({{"_id", "5"}, {"name", "Ari"}, {"birthday", "2024-03-01 00:00:00"}}));
    ASSERT_TRUE(world.SeedChild({{"_id", "6"}, {"name", "Bo"}, {"birthday", "2023-03-01 00:00:00"}}));
    AppData::current().DataCache.SetSelBabyID(5);
    ViewMain& main = *ViewMain::current();
    main.UpdateView();
    world.StepFrames(5);
    Navigation::current()->PopPopupAll(true);
    ASSERT_TRUE(world.StepUntil([&] { return TextOf(main, "TextBabyName") == "Ari"; }));

    // The menu slides in; the profile row edits the selected child.
    ASSERT_TRUE(Tap(world, main, "BtnMenu"));
    ASSERT_TRUE(world.StepUntil([] { return PopupMenu::current() && PopupMenu::current()->isOpen(); }));
    ASSERT_TRUE(Tap(world, *PopupMenu::current(), "BtnMenu01"));
    ASSERT_TRUE(world.StepUntil([&] { return world.TopView() == "ViewAddBaby" && !PopupMenu::current(); }));
    const HParams& profile = Navigation::current()->GetCurView()->Params;
    EXPECT_EQ(profile.GetString("Mode").value_or(""), "Modify");
    EXPECT_EQ(profile.GetInt("BabyID"), 5);
    Navigation::current()->PopView("ViewAddBaby");
    ASSERT_TRUE(world.StepUntil([&] { return world.OnlyView("ViewMain"); }));

    // The drawer: the second child is picked, the drawer closed, the main screen shows that child.
    ASSERT_TRUE(Tap(world, main, "BtnChild"));
    ASSERT_TRUE(world.StepUntil([] {
        PopupChild* p = PopupChild::current();
        return p && p->isOpen() && p->boundRows() == 2;
    }));
    PopupChild& drawer = *PopupChild::current();
    HScrollRect* list = drawer.DicMarks["ScrollRect"]->object().GetComponent<HScrollRect>();
    ASSERT_EQ(list->ItemList().size(), 2u);
    ASSERT_TRUE(world.ui().Tap(list->ItemList()[1].Get()->object()));
    ASSERT_TRUE(world.StepUntil([] { return AppData::current().DataCache.SelBabyID() == 6; }));
    const auto& screen = world.engine().screen();
    world.ui().TapAt({screen.width / 12.0f, screen.height / 2.0f});
    ASSERT_TRUE(world.StepUntil([&] {
        return !PopupChild::current() && TextOf(main, "TextBabyName") == "Bo";
    })) << TextOf(main, "TextBabyName");

    // Sign-out from the menu.
    ASSERT_TRUE(Tap(world, main, "BtnMenu"));
    ASSERT_TRUE(world.StepUntil([] { return PopupMenu::current() && PopupMenu::current()->isOpen(); }));
    ASSERT_TRUE(Tap(world, *PopupMenu::current(), "BtnLogout"));
    ASSERT_TRUE(world.StepUntil([&] { return world.TopPopup() == "PopupAlert"; }));
    AnswerYes(world);
    ASSERT_TRUE(world.StepUntil([&] { return world.OnlyView("ViewLogin") && ViewLogin::current(); }))
        << world.TopView() << " " << world.TopPopup();

    // Signing in again shows the main screen.
    ViewLogin& login = *ViewLogin::current();
    world.StepFrames(3);
    Navigation::current()->PopPopupAll(true);
    login.DicMarks["InputFieldID"]->inputField()->SetText("mira");
    login.DicMarks["InputFieldPW"]->inputField()->SetText("pw");
    world.StepFrames(2);
    ASSERT_TRUE(Tap(world, login, "BtnLogin"));
    ASSERT_TRUE(world.StepUntil([&] { return world.OnlyView("ViewMain") && ViewMain::current(); }))
        << world.TopView() << " " << world.TopPopup();

    // A server link names the clinic placeholder.
    world.StepFrames(5);
    Navigation::current()->PopPopupAll(true);
    ASSERT_TRUE(ScreenLink::Open("popup:PopupHospitalInfo"));
    ASSERT_TRUE(world.StepUntil([&] { return world.TopPopup() == "PopupHospitalInfo"; }));
}

// --- The program's captures -----------------------------------------------------------------------------

// A local guest with children "Ari" and "Bo".
void Seed(const fs::path& a_folder) {
    test::PhoneProcess run(a_folder);
    EXPECT_TRUE(test::StartLocalGuest(run));
    test::StoreAndSelectPersonOne(
        {R"({"_id":"1","name":"Ari","birthday":"2024-01-01 00:00:00","weight":"12","is_delete":"0",)"
         R"("last_update_de":"2026-01-01 00:00:00"})",
         R"({"_id":"2","name":"Bo","birthday":"2026-11-20 00:00:00","weight":"4","is_delete":"0",)"
         R"("last_update_de":"2026-01-01 00:00:00"})"});
    run.StepFrames(5);
}

float Brightness(const engine::Texture2D& a_frame, double a_x, double a_y) {
    const engine::Color c =
        a_frame.GetPixel(static_cast<int>(a_x * a_frame.width()), static_cast<int>(a_y * a_frame.height()));
    return (c.r + c.g + c.b) / 3;
}

TEST(SideMenuRoadTest, TheProgramCapturesTheMenuAndTheDrawerOverTheMainScreen) {
    test::TempDir dir;
    const fs::path data = dir.Path() / "data";
    fs::create_directories(data);
    Seed(data);
    struct Case {
        const char* popup;
        double panelX;   // a point of the white panel, as a fraction of the width
        double dimmedX;  // a point of the dimmed main screen
        const char* keep;
    };
    const Case cases[] = {
        {"PopupMenu", 0.3, 0.85, "VESKO_MENU_CAPTURE"},
        {"PopupChild", 0.7, 0.15, "VESKO_DRAWER_CAPTURE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.popup);
        const fs::path png = dir.Path() / (std::string(c.popup) + ".png");
        const auto frame =
            test::CaptureProgram(
                {.data = data, .open = c.popup, .png = png, .err = dir.Path() / "err.txt", .frames = 600})
                .frame;
        ASSERT_TRUE(frame);
        // The panel has slid in (white at mid height) and the rest of the screen is dimmed.
        EXPECT_GT(Brightness(*frame, c.panelX, 0.15), 0.9f);
        EXPECT_LT(Brightness(*frame, c.dimmedX, 0.15), 0.5f);
        if (const char* keep = std::getenv(c.keep); keep && *keep)
            fs::copy_file(png, keep, fs::copy_options::overwrite_existing);
    }
}

}  // namespace
