// The clinic placeholders as the phone reaches them: through a screen link of server data.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "features/clinic/PopupHospitalInfo.h"
#include "features/clinic/ViewHospitalAdd.h"
#include "features/clinic/ViewHospitalShare.h"
#include "features/home/ScreenLink.h"
#include "features/home/ViewMain.h"
#include "framework/ui/navigation/Navigation.h"
#include "platform/engine/ui/Button.h"
#include "tests/support/app/AppWorld.h"

using namespace vesko;

namespace {

// Starts the app with a stored login and brings it to a bare main screen. The checks here are
// EXPECT because the ASSERT macros return from the function, which a constructor does not allow.
struct LinkWorld {
    LinkWorld() {
        world.SeedLogin(
            {.userNo = 12, .id = "mira", .password = "pw", .credential = "tok-mira", .record = {}});
        EXPECT_TRUE(world.Start());
        EXPECT_TRUE(world.StepUntil([&] { return world.OnlyView("ViewMain") && ViewMain::current(); }));
        world.StepFrames(5);
        // Popups that came up during the start are removed, since the tests wait for a popup count
        // of 0 and compare the count inside the callback.
        Navigation::current()->PopPopupAll(true);
        world.StepFrames(2);
    }
    test::AppWorld world;
};

TEST(ClinicPlaceholderLinksTest, TheInformationPopupAnswersItsCallbackOnlyOnceItHasLeft) {
    struct Case {
        const char* name;
        bool withBag;
        bool withCb;
        bool backKey;
    };
    const Case cases[] = {
        {"no params, OK", false, false, false},
        {"params without cb, back key", true, false, true},
        {"cb, OK", true, true, false},
        {"cb, back key", true, true, true},
    };
    LinkWorld w;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Shared counters, copied into the callback, stay valid however long the popup keeps it.
        // The -1 marks a callback that has not run, which a plain 0 would hide, as 0 is the
        // expected popup count.
        auto calls = std::make_shared<int>(0);
        auto popupsAtCall = std::make_shared<int>(-1);
        HParams bag;
        if (c.withBag) bag.SetString("Title", "Clinic");
        if (c.withCb)
            bag.Set("cb", HRunnable::Func([calls, popupsAtCall] {
                        ++*calls;
                        *popupsAtCall = Navigation::current()->GetPopupCount();
                    }));
        ASSERT_TRUE(ScreenLink::Open("popup:PopupHospitalInfo", bag));
        // Opening a link is only accepted at first; the popup is on top some frames later, so the
        // test waits for its name before it takes the current instance.
        ASSERT_TRUE(w.world.StepUntil([&] { return w.world.TopPopup() == "PopupHospitalInfo"; }));
        w.world.StepFrames(3);
        PopupHospitalInfo* popup = PopupHospitalInfo::current();
        ASSERT_NE(popup, nullptr);
        if (c.backKey)
            w.world.BackKey();
        else
            ASSERT_TRUE(w.world.ui().Tap(popup->Buttons["BtnOK"]->object()));
        ASSERT_TRUE(w.world.StepUntil([&] { return Navigation::current()->GetPopupCount() == 0; }));
        // The extra frames give a late or repeated callback time to show before the calls are
        // counted.
        w.world.StepFrames(5);
        EXPECT_EQ(*calls, c.withCb ? 1 : 0);
        if (c.withCb) {
            EXPECT_EQ(*popupsAtCall, 0) << "called after the popup left the stack";
        }
        EXPECT_TRUE(w.world.OnlyView("ViewMain"));
    }
}

TEST(ClinicPlaceholderLinksTest, TheTwoScreensCloseOnTheBackKeyAndOnBtnBack) {
    LinkWorld w;
    for (const char* name : {"ViewHospitalAdd", "ViewHospitalShare"})
        for (const bool backKey : {true, false}) {
            SCOPED_TRACE(std::string(name) + (backKey ? ", back key" : ", OnBtnBack"));
            ASSERT_TRUE(ScreenLink::Open(std::string("view:") + name));
            ASSERT_TRUE(w.world.StepUntil([&] { return w.world.TopView() == name; }));
            w.world.StepFrames(3);
            if (backKey) {
                w.world.BackKey();
            } else if (std::string(name) == "ViewHospitalAdd") {
                ASSERT_NE(ViewHospitalAdd::current(), nullptr);
                EXPECT_GT(ViewHospitalAdd::current()->Buttons.Count(), 0u) << "its widgets are indexed";
                ViewHospitalAdd::current()->OnBtnBack();
            } else {
                ASSERT_NE(ViewHospitalShare::current(), nullptr);
                ViewHospitalShare::current()->OnBtnBack();
            }
            ASSERT_TRUE(w.world.StepUntil([&] { return w.world.OnlyView("ViewMain"); }));
            // Stepping on after the screen has gone would let a second pop reach the main screen,
            // and the check below would then fail.
            w.world.StepFrames(5);
            EXPECT_TRUE(w.world.OnlyView("ViewMain")) << "closed once, the main screen stays";
        }
}

}  // namespace
