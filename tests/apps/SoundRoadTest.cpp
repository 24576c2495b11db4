// The sound in `vesko`: the start scene's manager is the application's, and a button of the main screen wired
// to the click reaches the audio device; without an audio output the application stays silent and says so
// once.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "app/core/controller/SoundManager.h"
#include "app/core/model/AppData.h"
#include "features/home/ViewMain.h"
#include "framework/ui/navigation/Navigation.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/media/AudioDevice.h"
#include "platform/engine/media/FakeAudioDevice.h"
#include "platform/engine/media/SdlAudioDevice.h"
#include "platform/engine/ui/Button.h"
#include "tests/support/app/AppWorld.h"

using namespace vesko;

namespace {

// The device the application's sources play on while it lives.
struct DeviceScope {
    explicit DeviceScope(std::shared_ptr<engine::AudioDevice> a_device) {
        engine::AudioDevice::SetCurrent(std::move(a_device));
    }
    ~DeviceScope() { engine::AudioDevice::SetCurrent(nullptr); }
};

// An environment variable set while it lives, and put back after.
class EnvScope {
public:
    EnvScope(const char* a_szName, const char* a_szValue) : m_name(a_szName) {
        if (const char* old = std::getenv(a_szName)) m_old = old;
        ::setenv(a_szName, a_szValue, 1);
    }
    ~EnvScope() {
        if (m_old)
            ::setenv(m_name.c_str(), m_old->c_str(), 1);
        else
            ::unsetenv(m_name.c_str());
    }

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

// Signed in, on the main screen with nothing over it.
ViewMain* OpenMain(test::AppWorld& a_world) {
    a_world.SeedLogin({.userNo = 12, .id = "mira", .password = "pw", .credential = "tok-mira", .record = {}});
    a_world.server.UseDiaryState();
    if (!a_world.Start()) return nullptr;
    if (!a_world.StepUntil([&] { return a_world.OnlyView("ViewMain") && ViewMain::current(); }))
        return nullptr;
    a_world.StepFrames(5);
    Navigation::current()->PopPopupAll(true);
    a_world.StepFrames(3);
    return ViewMain::current();
}

}  // namespace

TEST(SoundRoadTest, TheStartScenesManagerIsCurrentAndAMainScreenButtonPlaysTheClick) {
    auto device = std::make_shared<engine::FakeAudioDevice>(5);
    DeviceScope scope(device);
    test::AppWorld world;
    ViewMain* main = OpenMain(world);
    ASSERT_NE(main, nullptr);

    SoundManager* sound = SoundManager::current();
    ASSERT_NE(sound, nullptr) << "the start scene's manager is the application's";
    EXPECT_EQ(HSoundManager::current(), sound);
    EXPECT_EQ(sound->m_appData, &AppData::current());
    EXPECT_EQ(sound->AudioSources.size(), 2u);
    EXPECT_EQ(sound->m_audioClipPlaying.size(), 2u) << "prepared by InitSountManager";
    EXPECT_EQ(sound->object().root()->scene(), &world.engine().persistentScene())
        << "its root is kept across scene loads";

    const size_t before = device->played().size();
    engine::Button* menu = main->Buttons["BtnMenu"];
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(world.ui().Tap(menu->object()));
    world.StepFrames(2);
    ASSERT_EQ(device->played().size(), before + 1) << "one click for one tap";
    EXPECT_EQ(device->played().back().clip, "button");
    EXPECT_FALSE(device->played().back().loop);
}

TEST(SoundRoadTest, WithoutAnAudioOutputTheClicksStaySilentWithOneLogLine) {
    // A driver that does not exist: SDL opens no output, as on a machine without a sound device.
    EnvScope driver("SDL_AUDIODRIVER", "vesko-no-such-driver");
    auto device = std::make_shared<engine::SdlAudioDevice>(8000);
    DeviceScope scope(device);
    engine::LogCapture log;
    test::AppWorld world;
    ViewMain* main = OpenMain(world);
    ASSERT_NE(main, nullptr);
    engine::Button* menu = main->Buttons["BtnMenu"];
    ASSERT_NE(menu, nullptr);
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(world.ui().Tap(menu->object()));
        world.StepFrames(3);
        Navigation::current()->PopPopupAll(true);
        world.StepFrames(3);
    }
    EXPECT_FALSE(device->isOpen());
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "no audio output"), 1) << "said once, then silent";
}
