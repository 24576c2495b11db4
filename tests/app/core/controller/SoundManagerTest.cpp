/*
 * Checks that the first sound manager registers itself while it is being created, and that a later
 * one leaves it in place and is destroyed within the next frames.
 */
#include <gtest/gtest.h>

#include "app/core/controller/SoundManager.h"
#include "app/core/model/AppData.h"
#include "platform/engine/Object.h"
#include "platform/engine/Ref.h"
#include "tests/support/FakeAppHooks.h"
#include "tests/support/TestEngine.h"

using namespace vesko;
using engine::Object;

namespace {

TEST(SoundManagerTest, TheFirstManagerIsCurrentFromItsCreationAndALaterOneIsDestroyed) {
    test::ScopedAppHooks hooks;
    test::TestEngine te;
    auto* manager = Object::Create("SoundManager")->AddComponent<SoundManager>();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(SoundManager::current(), manager) << "current as it is created";
    EXPECT_EQ(HSoundManager::current(), manager);
    EXPECT_EQ(manager->m_appData, &AppData::current());

    // A reloaded start scene brings a second one.
    engine::Ref<SoundManager> late(Object::Create("SoundManager")->AddComponent<SoundManager>());
    // The late component still exists right after AddComponent, so its empty m_appData can be read
    // before the frames below remove it.
    ASSERT_TRUE(late.Get());
    EXPECT_EQ(late->m_appData, nullptr) << "it takes nothing";
    te.StepFrames(2);
    EXPECT_EQ(late.Get(), nullptr) << "destroyed";
    EXPECT_EQ(SoundManager::current(), manager) << "the running manager stays";
}

}  // namespace
