#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "app/core/diary/DiaryRecordContext.h"
#include "app/core/model/AppData.h"
#include "app/core/settings/DataManager.h"
#include "framework/core/text/Config.h"
#include "framework/core/text/Language.h"
#include "framework/core/text/Locale.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"
#include "tests/support/FakeDeviceHooks.h"
#include "tests/support/NetworkWorld.h"

namespace vesko::test {

// The application model on a network world (dispatcher engine with its stored settings, fake application
// hooks, loopback server) with a recording device side; every static of the model, the store, the texts and
// the locale starts anew, and the record context in place before is put back afterwards.
class AppDataFixture : public ::testing::Test {
protected:
    AppDataFixture() : m_previousContext(DiaryRecordContext::Get()) {
        DataManager::ResetForTests();
        Config::Init();
        Language::ResetForTests();
        Locale::ResetForTests();
        AppData::ResetForTests();
        world.fake().ints["LANGUAGE_TYPE"] = 0;
    }
    ~AppDataFixture() override {
        world.engine.DrainWorkers();
        AppData::ResetForTests();
        DiaryRecordContext::Install(m_previousContext);
        Language::ResetForTests();
        Locale::ResetForTests();
        DataManager::ResetForTests();
    }

    // Makes the device report the locale, as the locale component learns it at start.
    void SetLocale(const std::string& a_strLocale) {
        world.fake().locale = a_strLocale;
        engine::Object::Create("Locale")->AddComponent<Locale>();
        world.engine.StepPasses(3);
        ASSERT_EQ(Locale::current(), a_strLocale);
    }
    FakeDeviceHooks& device() { return m_device.fake(); }

    // Runs the awaitable from the main thread and steps frames until it completes.
    bool Await(engine::Task<void> a_task) {
        auto done = std::make_shared<bool>(false);
        engine::Spawn(std::move(a_task), [done] { *done = true; });
        return world.StepUntil([&] { return *done; });
    }
    template <class T>
    T Await(engine::Task<T> a_task) {
        auto outcome = StartTask(std::move(a_task));
        EXPECT_TRUE(world.StepUntilDone(outcome)) << "the awaitable never completed";
        return outcome->value;
    }

    ScopedDeviceHooks m_device;
    NetworkWorld world;

private:
    std::shared_ptr<DiaryRecordContext> m_previousContext;
};

}  // namespace vesko::test
