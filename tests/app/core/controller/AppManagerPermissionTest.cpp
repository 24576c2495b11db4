// The controller's permission check over the phone's permissions stand-in, and the first run's request
// after the permission popup.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/core/controller/AppManager.h"
#include "app/core/settings/DataManager.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/UIToast.h"
#include "framework/ui/popups/PopupPermission.h"
#include "platform/engine/ui/Text.h"
#include "platform/phone/permissions/Permissions.h"
#include "tests/app/core/controller/AppManagerFixture.h"
#include "tests/support/StartTask.h"

using namespace vesko;
using vesko::phone::Permissions;
using vesko::test::StartTask;
using Launch = vesko::test::AppServer::Launch;

namespace {

constexpr const char* kCamera = "android.permission.CAMERA";
constexpr const char* kStorage = "android.permission.READ_EXTERNAL_STORAGE";

class AppManagerPermissionTest : public vesko::test::AppManagerFixture {
protected:
    AppManagerPermissionTest() {
        DataManager::SetBool("PERMISSION_POPUP", true);  // no popup of its own in the way
        server.ScriptLaunch(Launch::Normal);
        StartController();
        world.engine.StepPasses(3);
    }
    // Gives an empty text when there is no toast or the toast has no text object, so "no toast"
    // and "a toast without words" count as the same.
    static std::string ToastText() {
        UIToast* toast = UIToast::current();
        engine::Text* text = toast ? toast->TextMessage.Get() : nullptr;
        return text ? text->text() : "";
    }
};

TEST_F(AppManagerPermissionTest, TheCheckAsksForWhatIsMissingAndAnswersWhetherAllAreGranted) {
    // One call of CheckPermission. The two lists of missing permissions differ in the dialog's
    // answer: refused ones stay missing, the others are granted once asked. Permissions in neither
    // list are granted from the start and must not turn up in requests.
    struct Row {
        const char* what;
        std::vector<std::string> permissions;
        std::vector<std::string> refused;     // not granted, and the dialog refuses
        std::vector<std::string> notGranted;  // not granted, and the dialog grants
        bool showPopup;
        int focusDelayFrames;
        // True when the whole list is granted after the dialogs. An empty list answers false,
        // although nothing in it is missing.
        bool answer;
        std::vector<std::string> requests;
        bool toast;
    };
    const Row rows[] = {
        {"all granted", {kStorage, kCamera}, {}, {}, true, 1, true, {}, false},
        {"granted in the dialog", {kStorage, kCamera}, {}, {kCamera}, true, 1, true, {kCamera}, false},
        {"one refused, with the toast",
         {kStorage, kCamera},
         {kStorage},
         {},
         true,
         1,
         false,
         {kStorage},
         true},
        {"one refused, without the toast",
         {kStorage, kCamera},
         {kStorage},
         {},
         false,
         1,
         false,
         {kStorage},
         false},
        {"a dialog that holds the focus long", {kCamera}, {}, {kCamera}, false, 40, true, {kCamera}, false},
        {"an empty list", {}, {}, {}, true, 1, false, {}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        permissions().Reset();
        UIToast::ClearToast();
        // A cleared toast object can still be current and hold the last row's words, which
        // ToastText would read as a new toast. Hence the text is blanked as well.
        if (UIToast* toast = UIToast::current(); toast && toast->TextMessage) toast->TextMessage->SetText("");
        for (const std::string& p : row.refused) permissions().Refuse(p);
        for (const std::string& p : row.notGranted) permissions().SetGranted(p, false);
        permissions().SetFocusDelayFrames(row.focusDelayFrames);
        // The check waits across frames for the dialog and the focus, so it is started as a task
        // and stepped to its end rather than called for a result.
        auto answer = StartTask(app->CheckPermission(row.permissions, row.showPopup));
        ASSERT_TRUE(world.StepUntilDone(answer));
        EXPECT_EQ(answer->value, row.answer);
        EXPECT_EQ(permissions().Requests(), row.requests);
        EXPECT_FALSE(app->IsCheckingPermission());
        // Gives a toast a few frames to appear, so that the rows expecting none are not passed
        // simply by looking too early.
        world.engine.StepPasses(3);
        EXPECT_EQ(ToastText(), row.toast ? Language::GetString("PERMISSION_POPUP_ALERT") : "");
    }
}

TEST_F(AppManagerPermissionTest, TheCheckWaitsForTheFocusBeforeItLooksAgain) {
    permissions().SetGranted(kCamera, false);
    // The dialog holds the focus for 200 frames, and 0.15 virtual seconds are over before that. A
    // check that looked again as soon as the dialog had answered would be done at the first
    // expectation.
    permissions().SetFocusDelayFrames(200);
    auto answer = StartTask(app->CheckPermission({kCamera}, false));
    StepVirtual(0.15);
    EXPECT_FALSE(answer->done) << "the dialog still has the focus";
    ASSERT_TRUE(world.StepUntilDone(answer));
    EXPECT_TRUE(answer->value);
}

TEST_F(AppManagerPermissionTest, ASecondCheckWhileOneRunsAnswersFalseWithoutAsking) {
    permissions().Refuse(kCamera);
    auto first = StartTask(app->CheckPermission({kCamera}, false));
    // Holds before any step is made: the check marks itself as running as soon as it starts, which
    // is what turns the second one away.
    EXPECT_TRUE(app->IsCheckingPermission());
    auto second = StartTask(app->CheckPermission({kStorage}, true));
    // Done without a single step, so the refusal comes before the check waits for anything. False
    // here means "not looked at": the storage permission is in fact granted, as the third check
    // shows.
    EXPECT_TRUE(second->done);
    EXPECT_FALSE(second->value);
    ASSERT_TRUE(world.StepUntilDone(first));
    EXPECT_EQ(permissions().Requests(), std::vector<std::string>{kCamera}) << "the second asked for nothing";
    auto third = StartTask(app->CheckPermission({kStorage}, false));
    ASSERT_TRUE(world.StepUntilDone(third));
    EXPECT_TRUE(third->value) << "a check after the first one runs again";
}

TEST_F(AppManagerPermissionTest, ThePopupsAnswerAsksForTheDefaultListThenTheLocationList) {
    Restart();
    permissions().Reset();
    std::vector<std::string> all = AppManager::AndroidPermissionsDefault;
    all.insert(all.end(), AppManager::AndroidPermissionsLocation.begin(),
               AppManager::AndroidPermissionsLocation.end());
    // Taken away but not refused, so the dialogs grant what they are asked for and both lists run
    // through to the end.
    for (const std::string& p : all) permissions().SetGranted(p, false);
    // Has to be set before the controller starts, as the start decides from it whether the popup
    // is shown.
    DataManager::SetBool("PERMISSION_POPUP", false);
    StartController();
    ASSERT_TRUE(StepUntil([] { return TopPopupName() == "PopupPermission"; }));
    EXPECT_TRUE(permissions().Requests().empty()) << "nothing is asked before the popup is answered";
    // Closing the popup is the answer: it stores the flag, so the popup does not come back, and
    // sets off the requests.
    TopPopup()->GetComponent<PopupPermission>()->OnBtnClose();
    EXPECT_TRUE(DataManager::GetBool("PERMISSION_POPUP", false));
    // Both conditions are needed. Between the two lists no check may be running while requests are
    // still missing, and at the last request the count is full while its check still waits.
    ASSERT_TRUE(StepUntil(
        [&] { return permissions().Requests().size() == all.size() && !app->IsCheckingPermission(); }));
    // Compared as a whole list, so the order counts: the default permissions first, then those for
    // the location, none of them twice.
    EXPECT_EQ(permissions().Requests(), all);
    for (const std::string& p : all) EXPECT_TRUE(permissions().IsGranted(p)) << p;
    EXPECT_EQ(ToastText(), "") << "the first run's request shows no toast";
}

}  // namespace
