#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/core/controller/AppManager.h"
#include "features/account/ViewLogin.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/popups/PopupAlert.h"
#include "framework/ui/screens/HPopup.h"
#include "framework/ui/widgets/HDicMark.h"
#include "platform/engine/Object.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/Text.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/app/AppWorld.h"

namespace vesko::test {

// The phone edition on its login screen (nothing stored, the guest entry shown when allowed), the device in
// a region ("us" or "kr", English either way), against the loopback server that knows one member, so that it
// keeps its accounts: sign-ups and guests are added to its users and can sign in. The account screens are
// pushed by name on top.
class AccountWorld {
public:
    static AppServer::LoginUser Mira() {
        return {.userNo = 12,
                .id = "mira",
                .password = "pw 1",
                .credential = "tok-mira",
                .record = {{"email", "mira@example.com"}}};
    }

    // a_appValues: more app values of the launch reply, which is asked for once at the start.
    explicit AccountWorld(const std::string& a_strRegion = "us", bool a_bAllowGuests = false,
                          const std::map<std::string, std::string>& a_appValues = {}) {
        m_env.Set("LC_ALL", a_strRegion == "kr" ? "en_KR.UTF-8" : "en_US.UTF-8");
        world.server.AddLoginUser(Mira());
        if (a_bAllowGuests) world.SeedAppValue("ALLOW_SIGNUP_GUEST", "Y");
        for (const auto& [key, value] : a_appValues) world.SeedAppValue(key, value);
        EXPECT_TRUE(world.Start());
        EXPECT_TRUE(world.StepUntil([&] { return world.TopView() == "ViewLogin" && ViewLogin::current(); }));
        world.StepFrames(3);
        nav().PopPopupAll(true);
        world.StepFrames(2);
    }
    ~AccountWorld() { AppManager::OFFLINE_MODE = false; }

    Navigation& nav() { return *Navigation::current(); }

    // A fresh screen of that script, pushed by name, once its first frame has run; popups closed first.
    template <class Script>
    Script* Open(const char* a_szName, HParams a_params = {}) {
        nav().PopPopupAll(true);
        world.StepFrames(1);
        HView* view = nav().PushView(a_szName, std::move(a_params));
        if (!view) {
            ADD_FAILURE() << "no " << a_szName;
            return nullptr;
        }
        const bool open = world.StepUntil([&] { return Script::current() && world.TopView() == a_szName; });
        EXPECT_TRUE(open) << a_szName;
        world.StepFrames(2);
        return Script::current();
    }

    static bool Type(HDicObject& a_screen, const char* a_szMark, const std::string& a_strText) {
        HDicMark* mark = a_screen.DicMarks[a_szMark];
        engine::InputField* field = mark ? mark->inputField() : nullptr;
        if (!field) {
            ADD_FAILURE() << "no field " << a_szMark;
            return false;
        }
        field->SetText(a_strText);
        return true;
    }
    static std::string FieldText(HDicObject& a_screen, const char* a_szMark) {
        HDicMark* mark = a_screen.DicMarks[a_szMark];
        engine::InputField* field = mark ? mark->inputField() : nullptr;
        return field ? field->text() : "<no field>";
    }
    // What a pick in the domain picker leaves.
    static void SetDomain(HDicObject& a_screen, const std::string& a_strDomain) {
        engine::Text* text = a_screen.Texts["TextEmailCompany"];
        ASSERT_NE(text, nullptr);
        text->SetText(a_strDomain);
    }
    static std::string Domain(HDicObject& a_screen) {
        engine::Text* text = a_screen.Texts["TextEmailCompany"];
        return text ? text->text() : "<no domain>";
    }
    // Presses the button and steps until a popup shows or the loopback server got a call more, then a few
    // frames more.
    bool Press(HDicObject& a_screen, const char* a_szButton) {
        engine::Button* button = a_screen.Buttons[a_szButton];
        if (!button) {
            ADD_FAILURE() << "no button " << a_szButton;
            return false;
        }
        const size_t before = world.server.Calls().size();
        button->onClick().Invoke();
        world.StepUntil(
            [&] { return world.TopPopup() == "PopupAlert" || world.server.Calls().size() > before; });
        world.StepFrames(3);
        return true;
    }
    // Until the top popup is an alert; its texts then.
    std::vector<std::string> AlertTexts() {
        world.StepUntil([&] { return world.TopPopup() == "PopupAlert"; });
        world.StepFrames(2);  // its texts are set on its first frame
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
    // The top alert shows this text (and the text is not empty).
    bool AlertShows(const std::string& a_strText) {
        if (a_strText.empty()) return false;
        for (const std::string& text : AlertTexts())
            if (text == a_strText) return true;
        return false;
    }
    bool AlertSays(const char* a_szKey) { return AlertShows(Language::GetString(a_szKey)); }
    // The top alert's answer, as its buttons give it.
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

    AppWorld world;

private:
    ScopedEnv m_env;
};

}  // namespace vesko::test
