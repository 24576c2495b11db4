#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/core/controller/AppManager.h"
#include "app/core/model/AppData.h"
#include "app/core/settings/DataManager.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/screens/HPopup.h"
#include "framework/ui/screens/TemplateInstance.h"
#include "platform/engine/Object.h"
#include "platform/phone/permissions/Permissions.h"
#include "tests/app/core/model/AppDataFixture.h"
#include "tests/support/AppServer.h"

namespace vesko::test {

// The controller on the application's loopback server: the model and stored settings of AppDataFixture, the
// packaged view stack, English texts and a desktop's permissions. Frames last 1 ms of virtual time while
// replies travel (so virtual time never runs ahead of real time); StepVirtual moves virtual time on quickly
// while nothing real is awaited (a held reply).
class AppManagerFixture : public AppDataFixture {
protected:
    // A launch reply stored by an earlier run, with values of its own.
    static constexpr const char* kCachedReply =
        R"(<response>{"rc":"1","AppValues":"<AppValues><APP_LATEST_VER>0.0.9</APP_LATEST_VER>)"
        R"(<MASK_MAP_DISTANCE>1000</MASK_MAP_DISTANCE></AppValues>"}</response>)";
    static constexpr const char* kCachedDistance = "1000";
    static constexpr const char* kLiveDistance = "5000";  // the server's normal reply
    static constexpr const char* kLatestKey = "LATEST_RESPONSE_APPLAUNCH";

    AppManagerFixture() : server(world.server) {
        AppManager::ResetForTests();
        permissions().Reset();
        config.emplace(server);
        DataManager::SetInt("LANGUAGE_TYPE", 1);
    }
    ~AppManagerFixture() override {
        StopController();
        AppManager::ResetForTests();
    }

    engine::Engine& engine() { return world.engine.te().engine(); }
    phone::Permissions& permissions() { return phone::Permissions::Of(engine()); }

    // The controller as the start scene makes it, beside the packaged view stack.
    AppManager* StartController() {
        if (!Navigation::current()) InstantiateTemplate<Navigation>({"Navigation"}, nullptr);
        m_startNs = world.engine.te().clock().MonotonicNs();
        engine::Object* object = engine::Object::Create("AppManager");
        app = object->AddComponent<AppManager>();
        return app;
    }
    void StopController() {
        if (AppManager* running = AppManager::current()) {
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
        AppManager::ResetForTests();
        AppData::ResetForTests();
    }

    // Virtual seconds since the controller was made.
    double Elapsed() {
        return static_cast<double>(world.engine.te().clock().MonotonicNs() - m_startNs) / 1e9;
    }
    // Moves virtual time on in 20 ms frames, with nothing real awaited meanwhile.
    void StepVirtual(double a_seconds) {
        world.engine.te().SetFps(50);
        world.engine.te().StepSeconds(a_seconds);
        world.engine.te().SetFps(1000);
    }
    // Steps until virtual time since the start has reached the moment.
    void StepVirtualTo(double a_seconds) {
        if (Elapsed() < a_seconds) StepVirtual(a_seconds - Elapsed());
    }
    bool StepUntil(const std::function<bool()>& a_condition) { return world.StepUntil(a_condition); }

    static std::string Stored(const char* a_szKey) { return DataManager::GetString(a_szKey, ""); }
    static std::string AppValueOf(const char* a_szKey) {
        const HKeyValueDataNode* node = AppData::current().appValue.FindChild(a_szKey);
        return node ? node->Value() : "";
    }
    static HPopup* TopPopup() {
        Navigation* nav = Navigation::current();
        return nav ? nav->GetCurPopup() : nullptr;
    }
    static std::string TopPopupName() {
        HPopup* popup = TopPopup();
        return popup ? popup->object().name() : "";
    }
    static std::string TopPopupMessage() {
        HPopup* popup = TopPopup();
        return popup ? popup->Params.GetString("Message").value_or("") : "";
    }

    AppServer server;
    std::optional<ScopedAppServerConfig> config;
    AppManager* app = nullptr;

private:
    int64_t m_startNs = 0;
};

}  // namespace vesko::test
