/*
 * Checks the device layer from the hooks down to what the user sees. With the Android side
 * scripted, calls through the installed hooks and UiHooksImpl must reach that side as named bridge
 * functions, and its JSON answers must come back as typed callbacks. Off Android the same pickers
 * go to the framework's own popup and leave the bridge alone. The presenter is also driven
 * directly, without navigation and in a world that has it. Answers arrive over later engine
 * passes, so the tests step the engine between a call and its check.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/controller/UiHooksImpl.h"
#include "app/core/settings/DataManager.h"
#include "app/device/DeviceHooksImpl.h"
#include "app/device/DeviceServices.h"
#include "app/device/native/DeviceDialogPresenter.h"
#include "app/device/native/NativeManager.h"
#include "framework/ui/navigation/UIToast.h"
#include "framework/ui/pickers/PopupDatePicker.h"
#include "platform/engine/Log.h"
#include "platform/engine/ui/Text.h"
#include "tests/app/device/native/BridgeFixture.h"
#include "tests/framework/ui/pickers/DatePickerWorld.h"

using namespace vesko;
using vesko::test::BridgeFixture;

namespace {

// The presenter's answers take their fields from dateDefault: a date answer carries 2024, 1 and 5,
// a time answer 8 and 30.
constexpr const char* REQUEST = R"({"class":"NativeManager","cbid":"4","dateDefault":"2024-01-05 08:30:10"})";

class DeviceHooksImplTest : public BridgeFixture {
protected:
    // Install returns the hooks it replaces. They are kept here and put back by the destructor, so
    // the global hooks do not leak into the next test.
    DeviceHooksImplTest() : m_previous(DeviceHooks::Install(std::make_shared<DeviceHooksImpl>())) {}
    ~DeviceHooksImplTest() override { DeviceHooks::Install(m_previous); }
    std::shared_ptr<DeviceHooks> m_previous;
};

TEST_F(DeviceHooksImplTest, InstallingTheServicesSetsThePresenterAndTheHooks) {
    // Clears the hooks the fixture has just installed. Otherwise the last check would pass even if
    // InstallDeviceServices set none.
    DeviceHooks::Install(nullptr);
    InstallDeviceServices(de.te().engine());
    EXPECT_NE(dynamic_cast<DeviceDialogPresenter*>(
                  phone::NativeSideSlot::Of(de.te().engine()).dialogPresenter().get()),
              nullptr);
    EXPECT_NE(dynamic_cast<DeviceHooksImpl*>(DeviceHooks::Get().get()), nullptr);
}

TEST_F(DeviceHooksImplTest, TheLocaleAndTheAppDataGoThroughTheBridge) {
    side->Answer("GetLocale", "kr");
    EXPECT_EQ(Await(DeviceHooks::Get()->GetLocaleAsync()), "kr");
    DeviceHooks::Get()->SetNativeAppData("is_alram_on", "1");
    EXPECT_EQ(Texts("SetNativeAppData"), std::vector<std::string>{R"({"key":"is_alram_on","value":"1"})"});
}

TEST_F(DeviceHooksImplTest, FinishingAsksTheSideAndWithoutOneQuitsTheEngine) {
    UiHooksImpl ui;
    ui.FinishApp();
    EXPECT_EQ(side->Functions(), std::vector<std::string>{"FinishApp"});
    EXPECT_FALSE(de.te().engine().quitRequested()) << "the side quits";

    // With this flag off the second FinishApp does not reach the side, so the call count stays at
    // 1 and the engine itself is asked to quit.
    NativeManager::CallExternFunc = false;
    ui.FinishApp();
    EXPECT_EQ(side->calls().size(), 1u);
    EXPECT_TRUE(de.te().engine().quitRequested());
}

TEST_F(DeviceHooksImplTest, ThePickersOfTheViewStackTakeTheNativeRoadOnAndroid) {
    // The date answer has no time in it, so the time of the default is kept: 2024-02-29 joins
    // 08:30:10. The refused time picker reports false and hands the default back unchanged.
    side->Answer("OpenDatePicker", R"({"rc":"1","year":"2024","month":"2","day":"29"})");
    side->Answer("OpenTimePicker", R"({"rc":"0"})");
    UiHooksImpl ui;
    std::vector<std::pair<bool, DateTime>> got;
    ui.OpenDatePicker(DateTime(2024, 1, 5, 8, 30, 10),
                      [&](bool a_ok, DateTime a_d) { got.emplace_back(a_ok, a_d); });
    ui.OpenTimePicker(DateTime(2024, 1, 5, 8, 30, 10),
                      [&](bool a_ok, DateTime a_d) { got.emplace_back(a_ok, a_d); });
    StepPasses(2);
    EXPECT_EQ(side->Functions(), (std::vector<std::string>{"OpenDatePicker", "OpenTimePicker"}));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], std::make_pair(true, DateTime(2024, 2, 29, 8, 30, 10)));
    EXPECT_EQ(got[1], std::make_pair(false, DateTime(2024, 1, 5, 8, 30, 10)));
}

TEST_F(DeviceHooksImplTest, OffAndroidThePickersAreTheFrameworksOwn) {
    OffAndroid();
    UiHooksImpl ui;
    // An optional tells a callback that reported false from one that did not run, which would
    // leave it empty and fail the comparison.
    std::optional<bool> ok;
    ui.OpenDatePicker(DateTime(2024, 1, 5), [&](bool a_ok, DateTime) { ok = a_ok; });
    StepPasses(3);
    EXPECT_TRUE(side->calls().empty());
    EXPECT_EQ(ok, false) << "no navigation here: the wheel popup counts as cancelled";
    EXPECT_EQ(NativeManager::lastCallbackID(), 0) << "the bridge was not asked";
}

// The presenter with no navigation, or a request it cannot read.
TEST_F(DeviceHooksImplTest, ThePresenterCancelsWhatItCannotShow) {
    DeviceDialogPresenter presenter;
    // The first request is readable and is cancelled only because there is no navigation. The
    // others have no date, a date that does not parse, and no JSON at all.
    const char* requests[] = {REQUEST, "{}", R"({"dateDefault":"yesterday"})", "not json"};
    for (const char* request : requests) {
        // The callbacks hold this list by reference, so the passes that deliver the answers must
        // run before the loop body ends.
        std::vector<std::string> answers;
        presenter.OpenDatePicker(request, [&](std::string a_answer) { answers.push_back(a_answer); });
        presenter.OpenTimePicker(request, [&](std::string a_answer) { answers.push_back(a_answer); });
        StepPasses(2);
        EXPECT_EQ(answers, (std::vector<std::string>{R"({"rc":"0"})", R"({"rc":"0"})"})) << request;
    }
    // With no navigation to show a toast on, the message goes to the log instead. The capture has
    // to exist before the call to see it.
    engine::LogCapture log;
    presenter.ShowToast("Saved", 3500);
    EXPECT_TRUE(log.Contains("Saved"));
}

using vesko::test::ui::DateWorld;
using Code = PopupDatePicker::ResultCode;

TEST(DeviceDialogPresenterTest, TheWheelPopupAnswersOnceWithThePickedFields) {
    struct Row {
        bool time;
        const char* button;
        const char* answer;
    };
    // Numbers are answered without leading zeros, so 08:30:10 gives hour "8" and minute "30", and
    // the seconds are dropped. A cancelled picker answers with rc alone.
    const Row rows[] = {
        {false, "Buttons/BtnOK", R"({"rc":"1","year":"2024","month":"1","day":"5"})"},
        {true, "Buttons/BtnOK", R"({"rc":"1","hour":"8","minute":"30"})"},
        {false, "Buttons/BtnCancel", R"({"rc":"0"})"},
        {true, "Buttons/BtnCancel", R"({"rc":"0"})"},
    };
    for (const Row& row : rows) {
        DateWorld w;
        DeviceDialogPresenter presenter;
        std::vector<std::string> answers;
        auto answer = [&](std::string a_answer) { answers.push_back(a_answer); };
        if (row.time) {
            presenter.OpenTimePicker(REQUEST, answer);
        } else {
            presenter.OpenDatePicker(REQUEST, answer);
        }
        w.Open();
        ASSERT_NE(w.TopScript<PopupDatePicker>(), nullptr) << "the wheel popup, not the native dialog";
        EXPECT_TRUE(w.fake().pickers.empty());
        w.Press(row.button);
        w.StepPasses(3);
        // Comparing the whole list also catches a second answer, which could otherwise arrive
        // during the passes after the button press.
        EXPECT_EQ(answers, std::vector<std::string>{row.answer}) << row.button;
    }
}

TEST(DeviceDialogPresenterTest, AToastShowsTheMessage) {
    DateWorld w;
    DeviceDialogPresenter presenter;
    presenter.ShowToast("Saved", 3500);
    w.StepPasses(2);
    // Must be fatal, because the next line reads through this pointer.
    ASSERT_NE(UIToast::current(), nullptr);
    EXPECT_EQ(UIToast::current()->TextMessage->text(), "Saved");
}

}  // namespace
