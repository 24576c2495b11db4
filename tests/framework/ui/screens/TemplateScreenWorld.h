#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "framework/core/text/Config.h"
#include "framework/core/text/PackagedText.h"
#include "framework/ui/navigation/PopupLoading.h"
#include "platform/engine/Resources.h"
#include "platform/engine/ui/Button.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/NetworkWorld.h"
#include "tests/support/framework/NavigationFixture.h"
#include "tests/support/framework/WidgetScene.h"

namespace vesko::test::ui {

// The packaged resources, with a configuration whose server address and field key are the test's, while it
// lives; the packaged configuration is read again afterwards.
class ScopedServerConfig {
public:
    ScopedServerConfig(const std::string& a_strApiUrl, const std::string& a_strKey) {
        const std::string config = "{\"COMMON\": {\"API_URL\": \"" + a_strApiUrl +
                                   "\", \"ENCRYPT_SECRET_KEY\": \"" + a_strKey + "\"}}";
        PackagedText::SetLoader(
            [packaged = Packaged(), config](std::string_view a_strPath) -> std::optional<std::string> {
                if (a_strPath == "String/config") return config;
                return packaged.LoadText(a_strPath);
            });
        Config::Init();
    }
    ~ScopedServerConfig() {
        PackagedText::SetLoader(
            [packaged = Packaged()](std::string_view a_strPath) { return packaged.LoadText(a_strPath); });
        Config::Init();
        PackagedText::SetLoader({});
    }
    ScopedServerConfig(const ScopedServerConfig&) = delete;
    ScopedServerConfig& operator=(const ScopedServerConfig&) = delete;

private:
    static engine::Resources Packaged() {
        return engine::Resources(TestEngine::SourceFolder() / "resources");
    }
};

// A navigation over a main screen at 1000 frames per second (so that a reply time-out cannot fire merely
// because the machine is slow), the packaged loading popup and alert, the packaged screen and popup
// templates by name, English texts, a reachable network and a loopback server at the configured address.
struct TemplateScreenWorld : NavWorld {
    static constexpr const char* kKey = "template-screens-key";

    LanguageScope language{1};
    ScopedReachability reachability;
    LoopbackServer server;
    ScopedServerConfig config{server.Url("/api"), kKey};

    TemplateScreenWorld() : NavWorld(1000) {
        server.SetFieldKey(kKey);
        nav->_PopupAlert.path = "Popup/PopupAlert";
        for (const char* path : {"View/ViewDefault", "View/ViewDefaultTopbar", "View/_ViewDefault",
                                 "View/ViewDefaultWithScrollList", "View/ViewDefaultWithScrollListTopbar"})
            nav->ChildViews.push_back({{path}});
        for (const char* path : {"Popup/PopupDefault", "Popup/PopupDefaultWithScrollList"})
            nav->ChildPopups.push_back({{path}});
        nav->PushView(View("Main"));
        Settle();
    }

    // Opens the template by name as a screen or a popup and runs its first frame.
    HView* Open(const std::string& a_strName, bool a_bPopup, HParams a_bag = {}) {
        HView* view = a_bPopup ? static_cast<HView*>(nav->PushPopup(a_strName, std::move(a_bag)))
                               : nav->PushView(a_strName, std::move(a_bag));
        StepFrame();
        return view;
    }
    std::string TopViewName() {
        HView* v = nav->GetCurView();
        return v ? v->object().name() : "none";
    }
    // The message of the alert on top, or "" without one.
    std::string AlertMessage() {
        HPopup* top = nav->GetCurPopup();
        if (!top || !top->GetComponent<PopupAlert>()) return "";
        return top->Params.GetString("Message").value_or("");
    }
    void Press(HView* a_view, const std::string& a_strPath) {
        engine::Object* o = a_view->object().Find(a_strPath);
        Button* b = o ? o->GetComponent<Button>() : nullptr;
        if (!b) return ADD_FAILURE() << "no button " << a_strPath;
        b->Press();
    }
    bool LoadingShown() const { return nav->IsShowPopupLoading(); }
};

}  // namespace vesko::test::ui
