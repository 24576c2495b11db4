#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/clinic/ApiManagerH.h"
#include "app/clinic/AppDataH.h"
#include "app/clinic/AppManagerH.h"
#include "app/clinic/DataSyncManagerH.h"
#include "app/core/controller/AppManager.h"
#include "app/core/settings/DataManager.h"
#include "framework/core/AppHooks.h"
#include "framework/core/data/HTime.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/screens/HPopup.h"
#include "framework/ui/screens/TemplateInstance.h"
#include "platform/engine/Object.h"
#include "tests/app/core/model/AppDataFixture.h"
#include "tests/support/AppServer.h"

namespace vesko::test {

// The clinic edition on the application's loopback server: the clinic model, server client and controller
// start anew for each test, one clinic ("H1100001", signing in as "clinic1" / "pw-typed") is known to the
// server, and the local time is fixed.
class ClinicFixture : public AppDataFixture {
protected:
    static constexpr const char* kHpid = "H1100001";
    static constexpr const char* kClinicID = "clinic1";
    static constexpr const char* kClinicPW = "pw-typed";
    static constexpr const char* kCredential = "cred-h";
    static constexpr const char* kLatestKey = "LATEST_RESPONSE_APPLAUNCH";

    ClinicFixture() : server(world.server) {
        ResetClinic();
        config.emplace(server);
        DataManager::SetInt("LANGUAGE_TYPE", 1);
        HTime::SetNow([] { return DateTime(2026, 12, 18, 9, 30, 0); });
        server.AddClinic({kHpid, kClinicID, kClinicPW, kCredential});
    }
    ~ClinicFixture() override {
        StopController();
        world.engine.DrainWorkers();
        // The statistics queue stays until the next test: reports still waiting for a clinic database are
        // tasks of this engine, which outlives this body.
        ResetClinic(false);
        HTime::ResetNow();
    }
    // The server call base counts empty replies into the application's offline switch.
    static void ResetOfflineSwitch() {
        AppManager::OFFLINE_MODE = false;
        AppManager::OFFLINE_MODE_FAIL_COUNT_CUR = 0;
        OfflineFlags& installed = AppHooks::Get()->Offline();
        installed.OFFLINE_MODE = false;
        installed.OFFLINE_MODE_FAIL_COUNT_CUR = 0;
    }
    static void ResetClinic(bool a_bStatistics = true) {
        ResetOfflineSwitch();
        AppManagerH::ResetForTests();
        DataSyncManagerH::ResetForTests();
        if (a_bStatistics) ApiManagerH::current().ResetForTests();
        AppDataH::ResetForTests();
    }

    static AppDataH& clinic() { return AppDataH::current(); }

    // The controller as the clinic start scene makes it, beside the packaged view stack.
    AppManagerH* StartController() {
        if (!Navigation::current()) InstantiateTemplate<Navigation>({"Navigation"}, nullptr);
        engine::Object* object = engine::Object::Create("AppManagerH");
        app = object->AddComponent<AppManagerH>();
        return app;
    }
    void StopController() {
        if (AppManagerH* running = AppManagerH::current()) {
            engine::Object::Destroy(&running->object());
            world.engine.StepFrame();
        }
        app = nullptr;
    }
    // The next process on the same stored settings: no controller, no model, no process-wide flags.
    void Restart() {
        StopController();
        if (Navigation* nav = Navigation::current()) engine::Object::Destroy(&nav->object());
        world.engine.StepFrame();
        world.engine.DrainWorkers();
        ResetClinic();
    }

    // Signs the clinic in through the client and waits for its answer.
    std::string SignIn(const std::string& a_strID = kClinicID, const std::string& a_strPW = kClinicPW) {
        auto answer = std::make_shared<std::optional<std::string>>();
        ApiManagerH::current().Login(a_strID, a_strPW, false,
                                     [answer](std::string a_strReply) { *answer = std::move(a_strReply); });
        EXPECT_TRUE(world.StepUntil([&] { return answer->has_value(); })) << "the sign-in never answered";
        return answer->value_or("");
    }

    bool StepUntil(const std::function<bool()>& a_condition) { return world.StepUntil(a_condition); }

    static std::string TopPopupName() {
        Navigation* nav = Navigation::current();
        HPopup* popup = nav ? nav->GetCurPopup() : nullptr;
        return popup ? popup->object().name() : "";
    }

    AppServer server;
    std::optional<ScopedAppServerConfig> config;
    AppManagerH* app = nullptr;
};

}  // namespace vesko::test
