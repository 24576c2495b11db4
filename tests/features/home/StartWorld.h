#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/core/model/AppData.h"
#include "features/home/ViewMain.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/popups/PopupAlert.h"
#include "framework/ui/screens/HPopup.h"
#include "platform/engine/Object.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/app/AppWorld.h"

namespace vesko::test {

// The phone edition with a stored sign-in ("mira", or the guest "g9" with user type 1) in a locale, started
// up to the main screen. Before the start a test seeds settings, app values and data sets; while it steps,
// every new thing on top (a screen, a popup, an alert with its message) is written down in order.
class StartWorld {
public:
    using Code = PopupAlert::ResultCode;

    struct Setup {
        std::string locale = "ko_KR.UTF-8";
        bool guest = false;
    };

    StartWorld() : StartWorld(Setup{}) {}
    explicit StartWorld(Setup a_setup) {
        env.Set("LC_ALL", a_setup.locale);
        // The marketing consent was given lately, so that its question (Korean locale) stays away.
        AppServer::Row consent = {{"agree_ad_yn", "Y"},
                                  {"agree_ad_date", HString::ToDateTimeToA(HTime::Now())}};
        world.SeedSetting("AD_AGREE_NATIVE_CHECK", 1);
        if (a_setup.guest) {
            consent.emplace("user_type", "1");
            world.SeedLogin(
                {.userNo = 9, .id = "g9", .password = "", .credential = "cred-g", .record = consent}, 1);
        } else {
            world.SeedLogin(
                {.userNo = 12, .id = "mira", .password = "pw", .credential = "tok-mira", .record = consent});
        }
    }

    // Starts and steps until the main screen is there.
    bool Start() {
        if (!world.Start()) return false;
        return StepUntil([] { return ViewMain::current() && ViewMain::current()->isInit(); });
    }
    ViewMain& main() { return *ViewMain::current(); }
    Navigation& nav() { return *Navigation::current(); }

    // What is on top now: "alert:" + message, a popup's name or the top screen's name.
    std::string Top() const {
        Navigation* nav = Navigation::current();
        if (!nav) return "";
        if (HPopup* popup = nav->GetCurPopup(); popup && !popup->IsDestroyed()) {
            if (popup->object().GetComponent<PopupAlert>())
                return "alert:" + popup->Params.GetString("Message").value_or("");
            return AppWorld::NameOf(popup);
        }
        return world.TopView();
    }
    // Writes down a new top screen and a new top popup (an alert by its message).
    void Note() {
        const std::string view = world.TopView();
        if (!view.empty() && view != m_strLastView) seen.push_back(view);
        m_strLastView = view;
        std::string popup;
        Navigation* nav = Navigation::current();
        if (HPopup* top = nav ? nav->GetCurPopup() : nullptr; top && !top->IsDestroyed())
            popup = top->object().GetComponent<PopupAlert>()
                        ? "alert:" + top->Params.GetString("Message").value_or("")
                        : AppWorld::NameOf(top);
        if (!popup.empty() && popup != m_strLastPopup) seen.push_back(popup);
        m_strLastPopup = popup;
    }
    bool StepUntil(const std::function<bool()>& a_condition) {
        return world.StepUntil([&] {
            Note();
            return a_condition();
        });
    }
    // Steps until the alert with this text key's message is on top.
    bool UntilAlert(const char* a_szKey) {
        const std::string want = "alert:" + Language::GetString(a_szKey);
        return StepUntil([&] { return Top() == want; });
    }
    // Answers the alert on top.
    void Answer(Code a_code) {
        HPopup* popup = nav().GetCurPopup();
        ASSERT_NE(popup, nullptr);
        PopupAlert* alert = popup->object().GetComponent<PopupAlert>();
        ASSERT_NE(alert, nullptr) << Top();
        if (a_code == Code::OK)
            alert->OnBtnOK();
        else
            alert->OnBtnCancel();
        StepFrames(2);
    }
    void StepFrames(int a_n) {
        for (int i = 0; i < a_n; ++i) {
            world.StepFrame();
            Note();
        }
    }
    // Steps until the sequence of the main screen has ended.
    bool UntilEnded() {
        return StepUntil([] { return ViewMain::current() && ViewMain::current()->m_bInitProc; });
    }
    // True when the entry was written down, and before the other when both were.
    bool SeenBefore(const std::string& a_strFirst, const std::string& a_strThen) const {
        auto at = [&](const std::string& a_s) { return std::find(seen.begin(), seen.end(), a_s); };
        return at(a_strFirst) != seen.end() && at(a_strThen) != seen.end() && at(a_strFirst) < at(a_strThen);
    }
    bool Seen(const std::string& a_str) const {
        return std::find(seen.begin(), seen.end(), a_str) != seen.end();
    }
    static std::string Alert(const char* a_szKey) { return "alert:" + Language::GetString(a_szKey); }
    std::string SeenText() const {
        std::string out;
        for (const std::string& s : seen) out += "[" + s + "] ";
        return out;
    }

    static AppWorld::Options PromptsUnseen() {
        AppWorld::Options options;
        options.startPromptsSeen = false;
        return options;
    }

    AppWorld world{PromptsUnseen()};
    ScopedEnv env;
    std::vector<std::string> seen;

private:
    std::string m_strLastView;
    std::string m_strLastPopup;
};

}  // namespace vesko::test
