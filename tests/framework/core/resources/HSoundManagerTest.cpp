#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/resources/HSoundManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/HeadlessHost.h"
#include "platform/engine/Log.h"
#include "platform/engine/Registry.h"
#include "platform/engine/media/AudioDevice.h"
#include "platform/engine/media/FakeAudioDevice.h"
#include "tests/support/FakeAppHooks.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestEngine.h"

using namespace vesko;
using engine::AudioClip;
using engine::AudioSource;
using engine::FakeAudioDevice;
using engine::Object;
using vesko::test::ScopedAppHooks;
using vesko::test::TempDir;
using vesko::test::TestEngine;

namespace {

constexpr int kClipFrames = 5;  // every clip plays for this many frames on the fake device

std::shared_ptr<AudioClip> Clip(std::string a_name) {
    return AudioClip::FromSamples(std::move(a_name), std::vector<int16_t>(800, 100), 1, 8000);
}

// The application's manager: it makes itself current when it starts.
class AppSoundManager : public HSoundManager {
public:
    // Outcomes of StartAsCurrent, kept outside: a refused manager is gone by the next frame.
    static inline std::vector<bool> starts;
    void Start() override { starts.push_back(StartAsCurrent()); }
};

// A fake device, fake settings, an engine at 50 frames per second (20 ms a frame) and a manager with two
// sources.
struct SoundWorld {
    std::shared_ptr<FakeAudioDevice> device = std::make_shared<FakeAudioDevice>(kClipFrames);
    ScopedAppHooks hooks;
    TestEngine te;
    AudioSource* sources[2] = {};
    HSoundManager* manager = nullptr;
    std::vector<std::string> calls;

    SoundWorld() {
        engine::AudioDevice::SetCurrent(device);
        Object* root = Object::Create("Sound");
        for (int i = 0; i < 2; ++i)
            sources[i] = Object::Create("Source" + std::to_string(i), root)->AddComponent<AudioSource>();
        manager = root->AddComponent<HSoundManager>();
        manager->AudioSources = {sources[0], sources[1]};
        manager->InitSountManager();
    }
    ~SoundWorld() { engine::AudioDevice::SetCurrent(nullptr); }

    HSoundManager::PlayEndCallback Note(std::string a_strWhat) {
        return [this, a_strWhat](std::any a_arg) {
            const int* n = std::any_cast<int>(&a_arg);
            calls.push_back(a_strWhat + "@" + std::to_string(te.engine().frameCount()) +
                            (n ? "#" + std::to_string(*n) : ""));
        };
    }
    size_t played() const { return device->played().size(); }
};

}  // namespace

TEST(HSoundManagerTest, ThePlayingClipIsNotRestartedAndPlaysAgainOnceEnded) {
    SoundWorld w;
    auto click = Clip("click");
    const int64_t start = w.te.engine().frameCount();
    w.manager->PlaySound(click, 0, false, w.Note("end"), 0, std::any(7));
    EXPECT_EQ(w.played(), 1u);
    EXPECT_TRUE(w.sources[0]->isPlaying());
    EXPECT_EQ(w.manager->m_audioClipPlaying[0], click);

    w.te.StepFrames(2);
    w.manager->PlaySound(click, 0, false, w.Note("second"));
    EXPECT_EQ(w.played(), 1u) << "a running clip is not restarted";
    EXPECT_EQ(w.device->stops(), 0);

    w.te.StepFrames(10);
    EXPECT_FALSE(w.sources[0]->isPlaying());
    // The wait sees the end at the frame the clip stops playing; a delay of 0 still waits one frame.
    EXPECT_EQ(w.calls, (std::vector<std::string>{"end@" + std::to_string(start + kClipFrames + 1) + "#7"}));

    w.manager->PlaySound(click, 0);
    EXPECT_EQ(w.played(), 2u) << "an ended clip plays again";
}

TEST(HSoundManagerTest, AReplacedClipCallsBackAfterItsDelayAndTheNewOneAfterItsEnd) {
    SoundWorld w;
    w.manager->PlaySound(Clip("music"), 0, true, w.Note("music"), 0.25f);
    w.te.StepFrames(3);
    EXPECT_TRUE(w.sources[0]->isPlaying()) << "a looping clip keeps playing";
    EXPECT_TRUE(w.calls.empty());

    const int64_t replaced = w.te.engine().frameCount();
    w.manager->PlaySound(Clip("jingle"), 0, false, w.Note("jingle"), 0);
    EXPECT_EQ(w.device->stops(), 1) << "the first clip stops";
    EXPECT_EQ(w.sources[0]->clip()->name(), "jingle");
    EXPECT_FALSE(w.sources[0]->loop());

    w.te.StepFrames(20);
    // The jingle ends five frames after it started and calls back one frame later; the music's task notices
    // the change in the next frame, then waits 0.25 s (13 frames of 20 ms).
    EXPECT_EQ(w.calls, (std::vector<std::string>{"jingle@" + std::to_string(replaced + kClipFrames + 1),
                                                 "music@" + std::to_string(replaced + 1 + 13)}));
}

TEST(HSoundManagerTest, SourcesAreApart) {
    SoundWorld w;
    auto click = Clip("click");
    w.manager->PlaySound(click, 1);
    w.manager->PlaySound(Clip("other"), 0);
    EXPECT_EQ(w.played(), 2u) << "a clip on source 1 does not keep source 0 busy";
    EXPECT_TRUE(w.sources[0]->isPlaying() && w.sources[1]->isPlaying());
    w.manager->PlaySound(w.manager->m_audioClipPlaying[0], 0);
    EXPECT_EQ(w.played(), 2u) << "the clip playing on source 0 is still not restarted";
    w.manager->PlaySound(click, 0);
    EXPECT_EQ(w.played(), 3u) << "source 0 takes the clip that plays on source 1";

    w.manager->StopSound(1);
    EXPECT_FALSE(w.sources[1]->isPlaying());
    EXPECT_TRUE(w.sources[0]->isPlaying());
}

TEST(HSoundManagerTest, StoredVolumesOverrideTheSourcesAndZeroSilences) {
    struct Case {
        const char* name;
        bool stored;
        float value;
        bool plays;
        float volume;
    };
    const Case cases[] = {
        {"nothing stored: the editor's volume", false, 0, true, 0.8f},
        {"half", true, 0.5f, true, 0.5f},
        {"zero", true, 0, false, 0},
        {"a negative value is no setting", true, -0.5f, true, 0.8f},
    };
    for (const auto& c : cases) {
        SoundWorld w;
        w.sources[1]->SetVolume(0.8f);
        if (c.stored) w.hooks.fake().floats["VOLUME_SOURCE_1"] = c.value;
        w.manager->PlaySound(Clip("button"), 1, false, w.Note("end"));
        w.te.StepFrames(kClipFrames + 3);
        ASSERT_EQ(w.played(), c.plays ? 1u : 0u) << c.name;
        if (c.plays) {
            EXPECT_FLOAT_EQ(w.device->played()[0].volume, c.volume) << c.name;
        }
        EXPECT_EQ(w.calls.size(), c.plays ? 1u : 0u) << c.name << ": a silenced source never calls back";
    }
}

TEST(HSoundManagerTest, BadRequestsAreIgnored) {
    SoundWorld w;
    engine::LogCapture log;
    w.manager->PlaySound(nullptr, 0);
    w.manager->PlaySound(Clip("x"), 2);
    w.manager->PlaySound(Clip("x"), -1);
    w.manager->StopSound(5);
    EXPECT_EQ(w.played(), 0u);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "no audio source"), 3);

    HSoundManager* bare = Object::Create("Bare")->AddComponent<HSoundManager>();
    bare->InitSountManager();
    bare->PlaySound(Clip("x"), 0);
    EXPECT_EQ(w.played(), 0u) << "a manager without sources plays nothing";
}

TEST(HSoundManagerTest, TheAppManagerIsSingleAndPlaysTheStartMusicAndTheButtonSound) {
    TempDir resources;
    const std::string wav =
        TempDir::Read(TestEngine::SourceFolder() / "tests/fixtures/media/Sounds/ramp16.wav");
    resources.Write("Sounds/button.wav", wav);
    resources.Write("Sounds/title.wav", wav);
    TempDir data;

    auto device = std::make_shared<FakeAudioDevice>(kClipFrames);
    engine::AudioDevice::SetCurrent(device);
    ScopedAppHooks hooks;
    {
        auto clock = std::make_unique<engine::VirtualClock>();
        engine::VirtualClock* clockPtr = clock.get();
        engine::EngineOptions options;
        options.clock = std::move(clock);
        options.dataFolder = data.Path();
        options.resourcesFolder = resources.Path();
        engine::Engine engine(std::move(options));
        engine::HeadlessHost host(engine, clockPtr);
        ASSERT_TRUE(engine::ComponentRegistry::Instance().IsRegistered("HSoundManager"));

        HSoundManager::PlayDefaultButtonSound();
        EXPECT_TRUE(device->played().empty()) << "no manager runs yet";

        Object* root = Object::Create("SoundManager");
        root->SetActive(false);
        AudioSource* s0 = Object::Create("Bgm", root)->AddComponent<AudioSource>();
        AudioSource* s1 = Object::Create("Click", root)->AddComponent<AudioSource>();
        auto* app = root->AddComponent<AppSoundManager>();
        app->AudioSources = {s0, s1};
        app->StartBGM.path = "Sounds/title";
        AppSoundManager::starts.clear();
        root->SetActive(true);
        host.StepFrame();
        EXPECT_EQ(AppSoundManager::starts, std::vector<bool>{true});
        EXPECT_EQ(HSoundManager::current(), app);
        ASSERT_EQ(device->played().size(), 1u) << "the start music";
        EXPECT_EQ(device->played()[0].clip, "title");
        EXPECT_FALSE(device->played()[0].loop);
        EXPECT_TRUE(s0->isPlaying());

        Object* second = Object::Create("SoundManager2");
        second->AddComponent<AppSoundManager>();
        host.StepFrame();
        EXPECT_EQ(AppSoundManager::starts, (std::vector<bool>{true, false}));
        host.StepFrame();
        EXPECT_EQ(engine.Find("SoundManager2"), nullptr) << "a second manager destroys itself";
        EXPECT_EQ(HSoundManager::current(), app);

        HSoundManager::PlayDefaultButtonSound();
        ASSERT_EQ(device->played().size(), 2u);
        EXPECT_EQ(device->played()[1].clip, "button");
        EXPECT_FALSE(device->played()[1].loop);
        EXPECT_TRUE(s1->isPlaying()) << "the button sound plays on source 1";
        EXPECT_EQ(HSoundManager::GetDefaultButtonSound(), HSoundManager::GetDefaultButtonSound())
            << "loaded once and kept";

        Object::Destroy(root);
        host.StepFrame();
        EXPECT_EQ(HSoundManager::current(), nullptr);
    }
    engine::AudioDevice::SetCurrent(nullptr);
}

TEST(HSoundManagerTest, TheButtonSoundIsPackagedAndAMissingOneIsReportedOnce) {
    {
        TestEngine te;
        EXPECT_TRUE(HSoundManager::GetDefaultButtonSound());
    }
    vesko::test::TempDir empty;
    engine::EngineOptions options;
    options.clock = std::make_unique<engine::VirtualClock>();
    options.resourcesFolder = empty.Path();
    engine::Engine bare(std::move(options));
    engine::LogCapture log;
    EXPECT_FALSE(HSoundManager::GetDefaultButtonSound());
    EXPECT_FALSE(HSoundManager::GetDefaultButtonSound());
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "Sounds/button"), 1);
}
