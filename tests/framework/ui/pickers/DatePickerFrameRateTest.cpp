/*
 * Checks that the navigation's UseFlexibleFrameRate flag is off while a date picker is open and on
 * again once it has gone, for both the wheel popup and the text popup. Push goes through the
 * public calls, while PushSceneOwned builds the popup from its template so that a scene load can
 * destroy it. The tests share one order: push, Open() to let the picker run its first frames,
 * close or answer, then Settle() so that delayed destruction has happened before the flag is read.
 * The flag belongs to the navigation, so pickers that overlap in time share it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "framework/ui/pickers/PopupDatePicker.h"
#include "framework/ui/pickers/PopupDatePickerRetStr.h"
#include "platform/engine/templates/Templates.h"
#include "tests/framework/ui/pickers/DatePickerWorld.h"

using namespace vesko::test::ui;
using vesko::DateTime;
using vesko::HPopup;
using vesko::PopupDatePicker;
using vesko::PopupDatePickerRetStr;

namespace {

enum class Kind { Wheels, Text };

const char* NameOf(Kind a_kind) { return a_kind == Kind::Wheels ? "wheel picker" : "text picker"; }

bool Push(DateWorld& a_w, Kind a_kind, std::function<void()> a_onAnswer = {}) {
    // DATE_TIME keeps this on the wheel popup; a date or a time alone would open the phone's
    // dialog by default and leave no popup to close.
    if (a_kind == Kind::Wheels)
        return a_w.nav->PushPopupDatePicker(
            DateTime(2020, 1, 31),
            [a_onAnswer](PopupDatePicker::ResultCode, DateTime) {
                if (a_onAnswer) a_onAnswer();
            },
            PopupDatePicker::PickerType::DATE_TIME);
    return a_w.nav->PushPopupDatePickerRetStr("2019-00-00",
                                              [a_onAnswer](PopupDatePickerRetStr::ResultCode, std::string) {
                                                  if (a_onAnswer) a_onAnswer();
                                              });
}

// A picker built into the active scene, as a screen's own popup would be, so that a scene load takes it.
HPopup* PushSceneOwned(DateWorld& a_w, Kind a_kind) {
    std::vector<std::string> errors;
    auto tmpl = Templates::Get(
        vesko::test::TestEngine::SourceFolder() / "resources" / "templates",
        a_kind == Kind::Wheels ? "Popup/PopupDatePicker" : "Popup/PopupDatePickerRetStr", &errors);
    EXPECT_TRUE(tmpl) << (errors.empty() ? "" : errors.front());
    // EXPECT_TRUE records the failure but does not leave the function, so the null template has to
    // be stopped here before it is dereferenced.
    if (!tmpl) return nullptr;
    Object* root = Templates::Build(*tmpl, nullptr);
    HPopup* popup = root ? root->GetComponent<HPopup>() : nullptr;
    vesko::HParams bag;
    // This route bypasses PushPopupDatePicker, which would otherwise fill in these keys, so the
    // type and the start value are put in the bag by hand.
    bag.SetInt("PickerType", 2).SetString("SelDateTime", "2020-01-31 00:00:00");
    return popup ? a_w.nav->PushPopup(popup, std::move(bag), true) : nullptr;
}

}  // namespace

TEST(DatePickerFrameRateTest, APickerClosedWithoutAnAnswerSwitchesTheFlexibleRateBackOn) {
    struct Closing {
        const char* what;
        std::function<void(DateWorld&)> close;
    };
    const Closing closings[] = {
        {"every popup popped", [](DateWorld& w) { w.nav->PopPopupAll(); }},
        {"everything popped", [](DateWorld& w) { w.nav->PopAll(); }},
        {"the scene loaded anew",
         [](DateWorld& w) {
             // The new scene builds nothing of its own, so whatever changes afterwards comes from
             // the old scene going away.
             w.engine().RegisterScene("Next", [](Engine&) {});
             ASSERT_TRUE(w.engine().LoadSceneNow("Next"));
         }},
    };
    for (Kind kind : {Kind::Wheels, Kind::Text}) {
        for (const Closing& c : closings) {
            DateWorld w;
            ASSERT_TRUE(PushSceneOwned(w, kind));
            w.Open();
            // The flag has to be seen off first, otherwise the check after closing would pass for
            // a picker that never touched it.
            ASSERT_FALSE(w.nav->UseFlexibleFrameRate) << NameOf(kind);
            c.close(w);
            w.Settle();
            EXPECT_TRUE(w.nav->UseFlexibleFrameRate) << NameOf(kind) << ", " << c.what;
            EXPECT_EQ(w.nav->GetPopupCount(), 0) << NameOf(kind) << ", " << c.what;
        }
    }
}

TEST(DatePickerFrameRateTest, APickerSwitchesTheRateBackOnOnlyOncePerSwitchingOff) {
    for (Kind kind : {Kind::Wheels, Kind::Text}) {
        // The answer opens a second picker; the first one's destruction, three passes later, must not switch
        // the rate on under the second.
        DateWorld w;
        // The inner Push passes no callback, so the chain ends with the second picker.
        ASSERT_TRUE(Push(w, kind, [&w, kind] { Push(w, kind); }));
        w.Open();
        w.Press("Buttons/BtnOK");
        w.Open();
        ASSERT_EQ(w.nav->GetPopupCount(), 1) << NameOf(kind);
        EXPECT_FALSE(w.nav->UseFlexibleFrameRate) << NameOf(kind) << ": the second picker holds it";
        w.Press("Buttons/BtnOK");
        w.Settle();
        EXPECT_TRUE(w.nav->UseFlexibleFrameRate) << NameOf(kind);
    }
    for (Kind kind : {Kind::Wheels, Kind::Text}) {
        // Closed before its first frame it never switched the rate off, so it leaves someone else's off.
        DateWorld w;
        // Stands for another holder that switched the rate off before the picker came.
        w.nav->DisableFlexibleFrameRate();
        ASSERT_TRUE(Push(w, kind));
        // There is no Open() before this, so the picker is popped without having had a frame.
        w.nav->PopPopupAll();
        w.Settle();
        EXPECT_FALSE(w.nav->UseFlexibleFrameRate) << NameOf(kind);
    }
}
