#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/model/AppData.h"
#include "app/core/server/ApiManager.h"
#include "app/core/settings/DataManager.h"
#include "app/device/DeviceHooksImpl.h"
#include "app/device/native/NativeManager.h"
#include "app/device/push/FirebaseManager.h"
#include "framework/core/dispatch/HProcManager.h"
#include "framework/core/text/Config.h"
#include "framework/core/text/Language.h"
#include "platform/engine/Object.h"
#include "platform/engine/Platform.h"
#include "platform/phone/push/PushService.h"
#include "tests/support/AppServer.h"
#include "tests/support/NetworkWorld.h"
#include "tests/support/ScriptedNativeSide.h"

namespace vesko::test {

// The push wrapper on a network world: the recording Android side (locale "kr"), the device layer's own
// hooks, the application's loopback server for the device-info updates, a signed-in member and a fresh
// process's statics. Make() starts a wrapper and steps until its dependency check has succeeded.
class FirebaseFixture : public ::testing::Test {
protected:
    static constexpr int kUserNo = 77;

    FirebaseFixture() : server(world.server) {
        DataManager::ResetForTests();
        Language::ResetForTests();
        AppData::ResetForTests();
        NativeManager::ResetForTests();
        FirebaseManager::ResetForTests();
        world.fake().ints["LANGUAGE_TYPE"] = 0;
        config.emplace(server);
        engine::Platform::SetOperatingSystemOverride("Linux 6.1.0 x86_64");
        DataManager::CheckOS();
        m_previousHooks = DeviceHooks::Install(std::make_shared<DeviceHooksImpl>());
        side = ScriptedNativeSide::Install(world.engine.te().engine());
        side->Answer("GetLocale", "kr");
        NativeManager::Init();
        AppData::current().user.UserNo = kUserNo;
        AppData::current().user.UserID = "mina";
        AppData::current().user.SessionKey = "sess-77";
    }
    ~FirebaseFixture() override {
        world.engine.DrainWorkers();
        if (FirebaseManager* manager = FirebaseManager::current())
            engine::Object::Destroy(&manager->object());
        world.engine.StepFrame();
        FirebaseManager::ResetForTests();
        NativeManager::ResetForTests();
        DeviceHooks::Install(std::move(m_previousHooks));
        engine::Platform::SetOperatingSystemOverride(std::nullopt);
        AppData::ResetForTests();
        Language::ResetForTests();
        DataManager::ResetForTests();
    }

    phone::PushService& service() { return phone::PushService::Of(world.engine.te().engine()); }
    FirebaseManager* Make(bool a_bWaitForInit = true) {
        engine::Object* object = engine::Object::Create("FirebaseManager");
        auto* manager = object->AddComponent<FirebaseManager>();
        if (a_bWaitForInit) {
            EXPECT_TRUE(world.StepUntil([&] { return manager->m_bInit; }));
        }
        return manager;
    }
    // A new process on the same stored settings: the wrapper goes and another one comes.
    FirebaseManager* Restart() {
        engine::Object::Destroy(&FirebaseManager::current()->object());
        world.engine.StepFrame();
        return Make();
    }
    template <class T>
    T Await(engine::Task<T> a_task) {
        return world.engine.Await(std::move(a_task));
    }
    // The texts of the side's calls to the function since the last ClearCalls.
    std::vector<std::string> Args(const std::string& a_func) const {
        std::vector<std::string> texts;
        for (const auto& arg : side->ArgsOf(a_func)) texts.push_back(arg.value_or("<none>"));
        return texts;
    }
    static std::vector<std::string> Keys(const HKeyValueData& a_data) {
        std::vector<std::string> keys;
        for (int i = 0; i < a_data.Count(); ++i)
            keys.push_back(a_data.ToKeyValueDataNode()->operator[](i)->Key());
        return keys;
    }

    NetworkWorld world;
    AppServer server;
    std::optional<ScopedAppServerConfig> config;
    std::shared_ptr<ScriptedNativeSide> side;

private:
    std::shared_ptr<DeviceHooks> m_previousHooks;
};

}  // namespace vesko::test
