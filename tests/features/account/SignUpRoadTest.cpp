// The account roads a user takes from the login screen of `vesko`, tapped and typed through the engine's
// input against the loopback server that keeps its accounts: a member's sign-up with a look at the terms,
// a server guest who later becomes a member, finding an ID and resetting a password.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "app/core/AppData.h"
#include "app/core/DataManager.h"
#include "features/account/ViewChangeToRegularMemeber.h"
#include "features/account/ViewFindID.h"
#include "features/account/ViewResetPW.h"
#include "features/account/ViewSignUp.h"
#include "features/account/ViewSignUpGuest.h"
#include "features/home/ViewMain.h"
#include "framework/ui/lists/HScrollItem.h"
#include "framework/ui/lists/HScrollRect.h"
#include "framework/ui/pickers/PopupPicker.h"
#include "framework/ui/widgets/ToggleButton.h"
#include "tests/features/account/AccountWorld.h"

using namespace vesko;
using test::AccountWorld;

namespace {

struct Road {
    AccountWorld w{"us", true};
    test::AppWorld& world = w.world;

    bool Tap(HDicObject& a_screen, const char* a_szButton) {
        engine::Button* button = a_screen.Buttons[a_szButton];
        if (!button) return false;
        const bool hit = world.ui().Tap(button->object());
        world.StepFrames(2);
        return hit;
    }
    // Taps the field and types, as the keyboard does.
    bool TypeInto(HDicObject& a_screen, const char* a_szMark, const std::string& a_strText) {
        HDicMark* mark = a_screen.DicMarks[a_szMark];
        if (!mark || !world.ui().Tap(mark->object())) return false;
        world.StepFrames(1);
        world.ui().Type(a_strText);
        world.StepFrames(1);
        return AccountWorld::FieldText(a_screen, a_szMark) == a_strText;
    }
    bool TapTermOn(HDicObject& a_screen, int a_nTerm) {
        ToggleButton* toggle = a_screen.ToggleButtons["ToggleButtonTerm0" + std::to_string(a_nTerm)];
        if (!toggle || !world.ui().Tap(*toggle->ObjStatusOff.Get())) return false;
        world.StepFrames(2);
        return toggle->On();
    }
    // The domain button, a tap on the listed domain, Done.
    bool PickDomain(HDicObject& a_screen, size_t a_nIndex) {
        if (!Tap(a_screen, "BtnEmailCompany")) return false;
        PopupPicker* picker = nullptr;
        world.StepUntil([&] {
            HPopup* top = w.nav().GetCurPopup();
            picker = top ? top->object().GetComponent<PopupPicker>() : nullptr;
            return picker && picker->Scroll && picker->Scroll->ItemList().size() > a_nIndex;
        });
        if (!picker) return false;
        world.StepFrames(5);
        if (!world.ui().Tap(*picker->Scroll->ItemList()[a_nIndex]->object().FindChild("Button")))
            return false;
        world.StepFrames(2);
        if (!world.ui().Tap(picker->Buttons["BtnDone"]->object())) return false;
        return world.StepUntil([&] { return world.TopPopup().empty(); });
    }
    template <class Script>
    Script* WaitFor(const char* a_szName) {
        world.StepUntil([&] { return Script::current() && world.TopView() == a_szName; });
        world.StepFrames(3);
        return Script::current();
    }
};

TEST(SignUpRoadTest, ANewMemberLooksAtTheTermsSignsUpAndArrivesSignedInOnTheMainScreen) {
    Road r;
    ASSERT_TRUE(r.Tap(*ViewLogin::current(), "BtnJoin"));
    ViewSignUp* screen = r.WaitFor<ViewSignUp>("ViewSignUp");
    ASSERT_NE(screen, nullptr);

    ASSERT_TRUE(r.Tap(*screen, "BtnViewTerms01"));
    ASSERT_TRUE(r.world.StepUntil([&] { return r.world.TopView() == "ViewWeb"; })) << "the terms";
    r.world.StepFrames(5);
    r.world.BackKey();
    ASSERT_TRUE(r.world.StepUntil([&] { return r.world.TopView() == "ViewSignUp"; }));
    r.world.StepFrames(3);

    ASSERT_TRUE(r.TypeInto(*screen, "InputField_ID", "dana2024"));
    ASSERT_TRUE(r.TypeInto(*screen, "InputField_Email", "dana"));
    ASSERT_TRUE(r.PickDomain(*screen, 0));
    EXPECT_EQ(AccountWorld::Domain(*screen), "gmail.com");
    ASSERT_TRUE(r.TypeInto(*screen, "InputField_PW", "fever2024"));
    ASSERT_TRUE(r.TypeInto(*screen, "InputField_ConfirmPW", "fever2024"));
    ASSERT_TRUE(r.TapTermOn(*screen, 1));
    ASSERT_TRUE(r.TapTermOn(*screen, 2));
    ASSERT_TRUE(r.Tap(*screen, "BtnAgree"));

    ASSERT_TRUE(r.world.StepUntil([&] { return r.world.TopView() == "ViewMain" && ViewMain::current(); },
                                  std::chrono::seconds(20)))
        << "signed in with the new account";
    const UserData& user = AppData::current().user;
    EXPECT_EQ(user.UserID, "dana2024");
    EXPECT_EQ(user.Type, 0);
    EXPECT_EQ(r.world.Views(), std::vector<std::string>{"ViewMain"});
    const auto logins = r.world.server.Calls("Login_V2");
    ASSERT_FALSE(logins.empty());
    EXPECT_EQ(logins.back().Field("pass_encrypted"), "cred-dana2024") << "the stored token";
}

TEST(SignUpRoadTest, AServerGuestStartsOnTheMainScreenAndLaterBecomesAMemberUnderTheSameNumber) {
    Road r;
    ASSERT_TRUE(r.Tap(*ViewLogin::current(), "BtnGuest"));
    ViewSignUpGuest* guestScreen = r.WaitFor<ViewSignUpGuest>("ViewSignUpGuest");
    ASSERT_NE(guestScreen, nullptr);
    ASSERT_TRUE(r.TapTermOn(*guestScreen, 1));
    ASSERT_TRUE(r.TapTermOn(*guestScreen, 2));
    ASSERT_TRUE(r.Tap(*guestScreen, "BtnAgree"));
    ASSERT_TRUE(r.world.StepUntil([&] { return r.world.TopView() == "ViewMain" && ViewMain::current(); },
                                  std::chrono::seconds(20)));
    const int guestNo = AppData::current().user.UserNo;
    EXPECT_GT(guestNo, 0) << "a server guest";
    EXPECT_EQ(AppData::current().user.Type, 1);
    r.world.StepFrames(20);
    r.w.nav().PopPopupAll(true);
    r.world.StepFrames(2);

    r.w.nav().PushView("ViewChangeToRegularMemeber");
    ViewChangeToRegularMemeber* screen = r.WaitFor<ViewChangeToRegularMemeber>("ViewChangeToRegularMemeber");
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(r.TypeInto(*screen, "InputField_ID", "dana2024"));
    ASSERT_TRUE(r.TypeInto(*screen, "InputField_Email", "dana"));
    ASSERT_TRUE(r.PickDomain(*screen, 1));
    ASSERT_TRUE(r.TypeInto(*screen, "InputField_PW", "fever2024"));
    ASSERT_TRUE(r.TypeInto(*screen, "InputField_ConfirmPW", "fever2024"));
    ASSERT_TRUE(r.Tap(*screen, "BtnAgree"));
    ASSERT_TRUE(r.world.StepUntil([&] { return !ViewChangeToRegularMemeber::current(); })) << "closed";
    EXPECT_EQ(r.world.TopView(), "ViewMain");
    EXPECT_TRUE(r.w.AlertSays("join_success"));
    EXPECT_EQ(AppData::current().user.UserNo, guestNo);
    EXPECT_EQ(AppData::current().user.Type, 0);
    EXPECT_EQ(DataManager::GetDecryptedString("LAST_LOGIN_ID"), "dana2024");
}

TEST(SignUpRoadTest, AMemberFindsAnIDAndAsksForAPasswordReset) {
    Road r;
    ASSERT_TRUE(r.Tap(*ViewLogin::current(), "BtnFindID"));
    ViewFindID* find = r.WaitFor<ViewFindID>("ViewFindID");
    ASSERT_NE(find, nullptr);
    ASSERT_TRUE(r.TypeInto(*find, "InputField_Email", "mina"));
    ASSERT_TRUE(r.PickDomain(*find, 0));
    ASSERT_TRUE(r.Tap(*find, "BtnOK"));
    EXPECT_TRUE(r.w.AlertShows(ViewFindID::FoundText(Language::GetString("result_find_id_find"), "mina")));
    const auto finds = r.world.server.Calls("FindID_V2");
    ASSERT_EQ(finds.size(), 1u);
    EXPECT_EQ(finds[0].Field("email"), "mina@gmail.com");
    r.w.nav().PopPopupAll(true);
    r.world.StepFrames(2);
    ASSERT_TRUE(r.Tap(*find, "BtnBack"));
    ASSERT_TRUE(r.world.StepUntil([&] { return r.world.TopView() == "ViewLogin"; }));
    r.world.StepFrames(3);

    ASSERT_TRUE(r.Tap(*ViewLogin::current(), "BtnResetPW"));
    ViewResetPW* reset = r.WaitFor<ViewResetPW>("ViewResetPW");
    ASSERT_NE(reset, nullptr);
    ASSERT_TRUE(r.TypeInto(*reset, "InputField_ID", "mina"));
    ASSERT_TRUE(r.TypeInto(*reset, "InputField_Email", "mina"));
    ASSERT_TRUE(r.PickDomain(*reset, 0));
    ASSERT_TRUE(r.Tap(*reset, "BtnOK"));
    EXPECT_TRUE(
        r.w.AlertShows(ViewResetPW::SentText(Language::GetString("success_reset_pass"), "mina@gmail.com")));
    EXPECT_EQ(r.world.server.Calls("ResetPW_V2").size(), 1u);
    EXPECT_EQ(r.world.TopView(), "ViewResetPW");
}

}  // namespace
