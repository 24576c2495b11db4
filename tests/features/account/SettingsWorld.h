#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "app/core/controller/AppManager.h"
#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "app/core/settings/DataManager.h"
#include "app/device/push/FirebaseManager.h"
#include "framework/core/text/Language.h"
#include "framework/ui/lists/HScrollItem.h"
#include "framework/ui/lists/HScrollRect.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/pickers/PopupPicker.h"
#include "framework/ui/popups/PopupAlert.h"
#include "framework/ui/screens/HPopup.h"
#include "framework/ui/widgets/HDicMark.h"
#include "framework/ui/widgets/ToggleButton.h"
#include "platform/engine/Object.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/Text.h"
#include "platform/phone/native/AndroidSide.h"
#include "platform/phone/push/PushService.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/app/AppWorld.h"

namespace vesko::test {

// The phone edition signed in on its main screen as member (or server guest) "mira", the device in a region
// ("us" or "kr", English either way), against the loopback server that keeps her account. The settings
// screens are pushed by name on top; taps go to the buttons' click events.
class SettingsWorld {
public:
    static constexpr int kUserNo = 12;
    static constexpr const char* kPassword = "pw 1";
    static constexpr const char* kCredential = "tok-mira";

    struct Options {
        std::string region = "us";
        bool guest = false;
    };
    static AppServer::LoginUser Mira(bool a_bGuest = false) {
        AppServer::LoginUser user{
            .userNo = kUserNo, .id = "mira", .password = kPassword, .credential = kCredential, .record = {}};
        // No marketing consent: the alarm settings start with it off.
        if (a_bGuest)
            user.record = {{"user_type", "1"}, {"agree_ad_yn", "N"}};
        else
            user.record = {{"user_type", "0"}, {"email", "mira@example.com"}, {"agree_ad_yn", "N"}};
        return user;
    }

    SettingsWorld() : SettingsWorld(Options{}) {}
    explicit SettingsWorld(Options a_options) {
        m_env.Set("LC_ALL", a_options.region == "kr" ? "en_KR.UTF-8" : "en_US.UTF-8");
        DataManager::SetInt("SKIP_INTRO", 1);
        world.SeedLogin(Mira(a_options.guest), a_options.guest ? 1 : 0);
        EXPECT_TRUE(world.Start());
        EXPECT_TRUE(world.StepUntil([&] {
            AppData& model = AppData::current();
            return model.user.UserNo == kUserNo && model.dbFever && model.dbFever->IsInit() &&
                   world.TopView() == "ViewMain" && AppWorld::MainScreenSettled();
        }));
        // The start's own topic refresh has run, so that a test counting topic calls sees only its own.
        EXPECT_TRUE(world.StepUntil([] {
            FirebaseManager* push = FirebaseManager::current();
            return push && push->Topics.has_value() && !push->m_bTopicUpdating;
        }));
        world.StepFrames(20);
        nav().PopPopupAll(true);
        world.StepFrames(2);
    }
    ~SettingsWorld() { AppManager::OFFLINE_MODE = false; }

    Navigation& nav() { return *Navigation::current(); }

    // A fresh screen of that script, pushed by name, once its first frame has run; popups closed first.
    template <class Script>
    Script* Open(const char* a_szName) {
        nav().PopPopupAll(true);
        world.StepFrames(1);
        if (!nav().PushView(a_szName)) {
            ADD_FAILURE() << "no " << a_szName;
            return nullptr;
        }
        EXPECT_TRUE(world.StepUntil([&] { return Script::current() && world.TopView() == a_szName; }))
            << a_szName;
        world.StepFrames(3);
        return Script::current();
    }

    // The button's click, then a few frames; false (and a failure) without the button.
    bool Press(HDicObject& a_screen, const char* a_szButton) {
        engine::Button* button = a_screen.Buttons[a_szButton];
        if (!button) {
            ADD_FAILURE() << "no button " << a_szButton;
            return false;
        }
        button->onClick().Invoke();
        world.StepFrames(3);
        return true;
    }
    // The toggle's face tap, as a user flips it.
    bool Flip(HDicObject& a_screen, const char* a_szToggle) {
        ToggleButton* toggle = a_screen.ToggleButtons[a_szToggle];
        if (!toggle) {
            ADD_FAILURE() << "no toggle " << a_szToggle;
            return false;
        }
        if (toggle->On())
            toggle->OnBtnOff();
        else
            toggle->OnBtnOn();
        world.StepFrames(3);
        return true;
    }
    static bool Shown(HDicObject& a_screen, const char* a_szName) {
        if (HDicMark* mark = a_screen.DicMarks[a_szName]) return mark->object().activeInHierarchy();
        if (engine::Button* button = a_screen.Buttons[a_szName]) return button->object().activeInHierarchy();
        ADD_FAILURE() << "no " << a_szName;
        return false;
    }
    static std::string MarkText(HDicObject& a_screen, const char* a_szMark) {
        HDicMark* mark = a_screen.DicMarks[a_szMark];
        engine::Text* text = mark ? mark->text() : nullptr;
        return text ? text->text() : "<no text>";
    }
    static std::string ButtonText(HDicObject& a_screen, const char* a_szButton) {
        engine::Button* button = a_screen.Buttons[a_szButton];
        engine::Text* text = button ? button->object().GetComponentInChildren<engine::Text>(true) : nullptr;
        return text ? text->text() : "<no text>";
    }

    // Until the top popup is an alert; its texts then.
    std::vector<std::string> AlertTexts() {
        world.StepUntil([&] { return world.TopPopup() == "PopupAlert"; });
        world.StepFrames(2);
        std::vector<std::string> texts;
        HPopup* popup = nav().GetCurPopup();
        if (popup && AppWorld::NameOf(popup) == "PopupAlert")
            popup->object().Walk(true, [&](const engine::Object& a_o) {
                if (const auto* text = a_o.GetComponent<engine::Text>(); text && !text->text().empty())
                    texts.push_back(text->text());
                return true;
            });
        return texts;
    }
    bool AlertSays(const char* a_szKey) {
        const std::string wanted = Language::GetString(a_szKey);
        for (const std::string& text : AlertTexts())
            if (!wanted.empty() && text == wanted) return true;
        return false;
    }
    void AnswerAlert(PopupAlert::ResultCode a_code) {
        HPopup* popup = nav().GetCurPopup();
        PopupAlert* alert = popup ? popup->object().GetComponent<PopupAlert>() : nullptr;
        ASSERT_NE(alert, nullptr);
        if (a_code == PopupAlert::ResultCode::OK)
            alert->OnBtnOK();
        else
            alert->OnBtnCancel();
        world.StepFrames(3);
    }

    PopupPicker* Picker() {
        HPopup* top = nav().GetCurPopup();
        return top ? top->object().GetComponent<PopupPicker>() : nullptr;
    }
    // The open picker's row, then Done or Cancel.
    void Pick(size_t a_nIndex, bool a_bDone = true) {
        ASSERT_TRUE(world.StepUntil([&] { return Picker() && Picker()->Scroll; }));
        world.StepFrames(5);
        PopupPicker* picker = Picker();
        ASSERT_LT(a_nIndex, picker->Scroll->ItemList().size());
        picker->Scroll->ItemList()[a_nIndex]
            ->object()
            .FindChild("Button")
            ->GetComponent<engine::Button>()
            ->Press();
        world.StepFrames(2);
        picker->Buttons[a_bDone ? "BtnDone" : "BtnCancel"]->Press();
        world.StepUntil([&] { return world.TopPopup().empty(); });
        world.StepFrames(2);
    }

    // The Android side's calls to the function since the given count of calls.
    size_t SideCalls() { return world.side().callCount(); }
    std::vector<phone::AndroidSide::RecordedCall> CallsSince(size_t a_nFrom, std::string_view a_func = {}) {
        std::vector<phone::AndroidSide::RecordedCall> calls;
        phone::AndroidSide& side = world.side();
        const auto& kept = side.calls();
        const size_t first = side.callCount() - kept.size();
        EXPECT_GE(a_nFrom, first) << "the calls since then are no longer all kept";
        for (size_t i = std::max(a_nFrom, first); i < side.callCount(); ++i)
            if (a_func.empty() || kept[i - first].func == a_func) calls.push_back(kept[i - first]);
        return calls;
    }
    // Topic subscriptions and removals since the given count of calls.
    size_t TopicCallsSince(size_t a_nFrom) {
        return CallsSince(a_nFrom, "SubscribeTopic").size() + CallsSince(a_nFrom, "UnsubscribeTopic").size();
    }

    AppWorld world;

private:
    ScopedEnv m_env;
};

}  // namespace vesko::test
