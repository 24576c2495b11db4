// The account roads a user takes from the login screen of `vesko`, tapped and typed through the engine's
// input against the loopback server that keeps its accounts: a member's sign-up with a look at the terms,
// a server guest who later becomes a member, finding an ID and resetting a password.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>

#include "app/core/model/AppData.h"
#include "app/core/settings/DataManager.h"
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

// Drives one app run for one test. The helpers work on the screens' own buttons and fields,
// stepping frames after each input so that the app can react, and most report failure as false, 0
// or null for the test to assert on.
struct Road {
    Road() = default;
    explicit Road(const std::map<std::string, std::string>& a_appValues) : w("us", true, a_appValues) {}

    AccountWorld w{"us", true};
    // A shorthand bound to a part of w, so w has to stay declared above it: members are
    // initialised in declaration order.
    test::AppWorld& world = w.world;

    // False when the screen has no button of that name or the tap does not hit it. The two frames
    // afterwards let the click take effect before the next step looks at the screen.
    bool Tap(HDicObject& a_screen, const char* a_szButton) {
        engine::Button* button = a_screen.Buttons[a_szButton];
        if (!button) return false;
        const bool hit = world.ui().Tap(button->object());
        world.StepFrames(2);
        return hit;
    }
    // Taps the field and types, as the keyboard does.
    bool TypeInto(HDicObject& a_screen, const char* a_szMark, const std::string& a_strText) {
        // The tap comes first because it gives the field the focus that the typed text goes to.
        // The final comparison is with the whole content, so text that was left over, dropped or
        // altered makes this false.
        HDicMark* mark = a_screen.DicMarks[a_szMark];
        if (!mark || !world.ui().Tap(mark->object())) return false;
        world.StepFrames(1);
        world.ui().Type(a_strText);
        world.StepFrames(1);
        return AccountWorld::FieldText(a_screen, a_szMark) == a_strText;
    }
    bool TapTermOn(HDicObject& a_screen, int a_nTerm) {
        // The term number becomes part of the name: 1 looks up "ToggleButtonTerm01". The tap goes
        // to the object for the off state, so the toggle is expected to be off beforehand, and the
        // result is its state two frames later.
        ToggleButton* toggle = a_screen.ToggleButtons["ToggleButtonTerm0" + std::to_string(a_nTerm)];
        if (!toggle || !world.ui().Tap(*toggle->ObjStatusOff.Get())) return false;
        world.StepFrames(2);
        return toggle->On();
    }
    // The domain button, a tap on the listed domain, Done.
    bool PickDomain(HDicObject& a_screen, size_t a_nIndex) {
        if (!Tap(a_screen, "BtnEmailCompany")) return false;
        PopupPicker* picker = nullptr;
        // The picker and its rows need not be there right after the button's tap, so each poll
        // looks them up afresh. The index counts from 0: for index 1 the wait goes on until the
        // list has at least two rows.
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
        // Choosing a row does not finish the pick; Done does. Waiting until no popup is left keeps
        // the picker from covering the field that is tapped next.
        return world.StepUntil([&] { return world.TopPopup().empty(); });
    }
    // The alert on top that shows this message, once it is there.
    PopupAlert* WaitForAlert(const std::string& a_strMessage) {
        PopupAlert* alert = nullptr;
        // The popup on top can change between frames, so it is fetched anew in each poll and one
        // already destroyed is passed over. A popup without a "Message" parameter counts as having
        // an empty message.
        world.StepUntil([&] {
            HPopup* top = w.nav().GetCurPopup();
            alert = top && !top->IsDestroyed() ? top->object().GetComponent<PopupAlert>() : nullptr;
            return alert && top->Params.GetString("Message").value_or("") == a_strMessage;
        });
        if (alert) world.StepFrames(3);
        return alert;
    }
    // Signs up as a server guest from the login screen; the guest's number once the main screen is there.
    int SignUpAsGuest() {
        // Every failed step gives 0, so a caller that checks for a number above 0 covers the whole
        // way: the button, both terms, the agreement and the arrival on the main screen.
        if (!Tap(*ViewLogin::current(), "BtnGuest")) return 0;
        ViewSignUpGuest* guestScreen = WaitFor<ViewSignUpGuest>("ViewSignUpGuest");
        if (!guestScreen || !TapTermOn(*guestScreen, 1) || !TapTermOn(*guestScreen, 2) ||
            !Tap(*guestScreen, "BtnAgree"))
            return 0;
        if (!world.StepUntil([&] { return world.TopView() == "ViewMain" && ViewMain::current(); })) return 0;
        return AppData::current().user.UserNo;
    }
    // Fills the change-to-member form and sends it.
    void BecomeMember(ViewChangeToRegularMemeber& a_screen) {
        // ASSERT_TRUE needs a function returning void, and a failure leaves only this function.
        // The calling test runs on and has to check for itself that the screen closed.
        ASSERT_TRUE(TypeInto(a_screen, "InputField_ID", "dana2024"));
        ASSERT_TRUE(TypeInto(a_screen, "InputField_Email", "dana"));
        ASSERT_TRUE(PickDomain(a_screen, 1));
        ASSERT_TRUE(TypeInto(a_screen, "InputField_PW", "fever2024"));
        ASSERT_TRUE(TypeInto(a_screen, "InputField_ConfirmPW", "fever2024"));
        ASSERT_TRUE(Tap(a_screen, "BtnAgree"));
    }
    template <class Script>
    Script* WaitFor(const char* a_szName) {
        // The script's instance alone is not enough, since a screen can exist beneath another one;
        // its name must also be on top before input is sent to it. Callers check the result for
        // null.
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

    // Reading the terms must not cost the user the form: after the back key the same screen
    // pointer is used to fill it in, so the sign-up screen has to stay alive under the web view.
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

    ASSERT_TRUE(r.world.StepUntil([&] { return r.world.TopView() == "ViewMain" && ViewMain::current(); }))
        << "signed in with the new account";
    const UserData& user = AppData::current().user;
    EXPECT_EQ(user.UserID, "dana2024");
    EXPECT_EQ(user.Type, 0);
    // The main screen is the whole stack, so neither the login nor the sign-up screen is left
    // underneath to go back to.
    EXPECT_EQ(r.world.Views(), std::vector<std::string>{"ViewMain"});
    const auto logins = r.world.server.Calls("Login_V2");
    ASSERT_FALSE(logins.empty());
    // The last login carries the credential "cred-dana2024" and not the typed password
    // "fever2024".
    EXPECT_EQ(logins.back().Field("pass_encrypted"), "cred-dana2024") << "the stored token";
}

TEST(SignUpRoadTest, AServerGuestStartsOnTheMainScreenAndLaterBecomesAMemberUnderTheSameNumber) {
    Road r;
    const int guestNo = r.SignUpAsGuest();
    EXPECT_GT(guestNo, 0) << "a server guest";
    EXPECT_EQ(AppData::current().user.Type, 1);
    // The main screen's start gets time to raise its popups, which are then all removed so that
    // none lies over the change screen pushed next.
    r.world.StepFrames(20);
    r.w.nav().PopPopupAll(true);
    r.world.StepFrames(2);

    r.w.nav().PushView("ViewChangeToRegularMemeber");
    ViewChangeToRegularMemeber* screen = r.WaitFor<ViewChangeToRegularMemeber>("ViewChangeToRegularMemeber");
    ASSERT_NE(screen, nullptr);
    r.BecomeMember(*screen);
    // The change screen closing by itself is the sign that the change went through; the success
    // alert then stands over the main screen, which is why the top view and the alert are checked
    // separately.
    ASSERT_TRUE(r.world.StepUntil([&] { return !ViewChangeToRegularMemeber::current(); })) << "closed";
    EXPECT_EQ(r.world.TopView(), "ViewMain");
    EXPECT_TRUE(r.w.AlertSays("join_success"));
    // The number is the one given to the guest while the type goes from 1 to 0: the account is
    // converted, not replaced by a new one.
    EXPECT_EQ(AppData::current().user.UserNo, guestNo);
    EXPECT_EQ(AppData::current().user.Type, 0);
    EXPECT_EQ(DataManager::GetDecryptedString("LAST_LOGIN_ID"), "dana2024");
}

// The prompt that asks a guest to become a member comes back until the guest does: the first time the guest
// goes to the change screen and backs out, the prompt asks again; the second time the change goes through,
// and the main screen's start ends without asking once more.
TEST(SignUpRoadTest, TheGuestPromptOfTheStartLeadsToTheChangeScreenAndBecomingAMemberEndsIt) {
    // The value is handed over at construction because it has to be in place before the app starts
    // and decides about the prompt.
    Road r(std::map<std::string, std::string>{{"SHOW_GUEST_POPUP2", "Y"}});
    const int guestNo = r.SignUpAsGuest();
    ASSERT_GT(guestNo, 0);
    const std::string prompt = Language::GetString("guest_popup2_msg");
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        PopupAlert* alert = r.WaitForAlert(prompt);
        ASSERT_NE(alert, nullptr) << "the start's guest prompt";
        ASSERT_NE(alert->Buttons["BtnOK"], nullptr);
        ASSERT_TRUE(r.world.ui().Tap(alert->Buttons["BtnOK"]->object()));
        ViewChangeToRegularMemeber* screen =
            r.WaitFor<ViewChangeToRegularMemeber>("ViewChangeToRegularMemeber");
        ASSERT_NE(screen, nullptr) << "the real change screen";
        // Round 1 leaves by the back button and stays type 1, so the wait at the top of round 2
        // can succeed only if the prompt is shown again.
        if (round == 1) {
            ASSERT_TRUE(r.Tap(*screen, "BtnBack"));
            ASSERT_TRUE(r.world.StepUntil([&] { return !ViewChangeToRegularMemeber::current(); }));
            EXPECT_EQ(AppData::current().user.Type, 1) << "still a guest";
            continue;
        }
        r.BecomeMember(*screen);
        ASSERT_TRUE(r.world.StepUntil([&] { return !ViewChangeToRegularMemeber::current(); })) << "closed";
    }
    EXPECT_EQ(AppData::current().user.UserNo, guestNo);
    EXPECT_EQ(AppData::current().user.Type, 0);
    ASSERT_TRUE(r.w.AlertSays("join_success"));
    // The success alert is answered first, and only then is the main screen's start awaited to its
    // end.
    r.w.AnswerAlert(PopupAlert::ResultCode::OK);
    ASSERT_TRUE(r.world.StepUntil([] { return ViewMain::current() && ViewMain::current()->m_bInitProc; }))
        << "the start went on to its end";
    // Nothing asks again: the next popups, if any, are not the prompt.
    bool askedAgain = false;
    // The wait ends early only if the prompt turns up, so a good run uses the full two seconds.
    // Its own result is not needed, as the flag keeps what was seen.
    r.world.StepUntil(
        [&] {
            HPopup* top = r.w.nav().GetCurPopup();
            askedAgain |= top && top->Params.GetString("Message").value_or("") == prompt;
            return askedAgain;
        },
        std::chrono::seconds(2));
    EXPECT_FALSE(askedAgain);
    // The screen was opened twice but one request was sent, so backing out in round 1 reached the
    // server with nothing.
    EXPECT_EQ(r.world.server.Calls("ChangeToRegularMemeber_V2").size(), 1u);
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
    // The result alert has to go before the screen's back button beneath it can be tapped.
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
    // A successful request leaves the user on the reset screen with the alert, rather than
    // returning to the login screen.
    EXPECT_EQ(r.world.TopView(), "ViewResetPW");
}

}  // namespace
