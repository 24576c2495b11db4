/*
 * Checks that sounds load, play and mix as expected. WAV data comes from fixture files or is built
 * in memory byte by byte, and is then compared with the resulting clip or with the logged error.
 * The source tests set a device through AudioDevice::SetCurrent and step a TestEngine, so the end
 * of a clip falls on a countable frame. The mixer is called directly with small buffers whose
 * values can be worked out by hand. The current device is shared between tests, so one that
 * replaces it must put the default back.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/HeadlessHost.h"
#include "platform/engine/Log.h"
#include "platform/engine/media/AudioClip.h"
#include "platform/engine/media/AudioDevice.h"
#include "platform/engine/media/AudioMixer.h"
#include "platform/engine/media/AudioSource.h"
#include "platform/engine/media/FakeAudioDevice.h"
#include "platform/engine/media/SdlAudioDevice.h"
#include "platform/engine/media/SilentAudioDevice.h"
#include "tests/support/RealTimeDeadline.h"
#include "tests/support/TestEngine.h"

using namespace vesko::engine;
using vesko::test::TestEngine;

namespace {

using Bytes = std::vector<uint8_t>;

std::filesystem::path Fixtures() { return TestEngine::SourceFolder() / "tests/fixtures/media"; }

// WAV numbers are little-endian, so the low byte goes first: 0x1234 is appended as 34 12.
void Put16(Bytes& a_b, uint16_t a_v) { a_b.insert(a_b.end(), {uint8_t(a_v), uint8_t(a_v >> 8)}); }
void Put32(Bytes& a_b, uint32_t a_v) {
    Put16(a_b, uint16_t(a_v));
    Put16(a_b, uint16_t(a_v >> 16));
}

// Builds a RIFF chunk from the first four characters of a_id, a size and the body. Passing
// a_nDeclared writes a false size; 0xffffffff means the real one.
Bytes Chunk(const char* a_id, const Bytes& a_body, uint32_t a_nDeclared = 0xffffffff) {
    Bytes out(a_id, a_id + 4);
    Put32(out, a_nDeclared == 0xffffffff ? uint32_t(a_body.size()) : a_nDeclared);
    out.insert(out.end(), a_body.begin(), a_body.end());
    // Chunks start on even offsets, but the pad byte is not counted: a 3-byte body declares 3 and
    // takes 8 + 3 + 1 = 12 bytes.
    if (a_body.size() % 2) out.push_back(0);
    return out;
}

// With a_align 0 the frame size is derived: stereo 16-bit gives 2 * 16 / 8 = 4 bytes, and at 8000
// Hz 32000 bytes a second. Any other a_align is written as given, even if it contradicts the rest.
Bytes Format(uint16_t a_tag, uint16_t a_channels, uint32_t a_rate, uint16_t a_bits, uint16_t a_align = 0) {
    Bytes f;
    Put16(f, a_tag);
    Put16(f, a_channels);
    Put32(f, a_rate);
    const uint16_t align = a_align ? a_align : uint16_t(a_channels * a_bits / 8);
    Put32(f, a_rate * align);
    Put16(f, align);
    Put16(f, a_bits);
    return f;
}

// The RIFF size covers the WAVE tag and the chunks, not the eight bytes before them.
Bytes Riff(const std::vector<Bytes>& a_chunks) {
    Bytes body = {'W', 'A', 'V', 'E'};
    for (const auto& c : a_chunks) body.insert(body.end(), c.begin(), c.end());
    Bytes out = {'R', 'I', 'F', 'F'};
    Put32(out, uint32_t(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

Bytes Samples16(std::initializer_list<int16_t> a_values) {
    Bytes b;
    for (int16_t v : a_values) Put16(b, uint16_t(v));
    return b;
}

std::shared_ptr<AudioClip> Clip(std::string a_name, int a_nFrames, int a_nFrequency = 8000) {
    return AudioClip::FromSamples(std::move(a_name), std::vector<int16_t>(size_t(a_nFrames), 100), 1,
                                  a_nFrequency);
}

// Puts a device in place for one test and the silent default back afterwards.
struct DeviceScope {
    // Where the scope is declared ahead of the TestEngine, the engine is destroyed first, while
    // this device is still the current one.
    explicit DeviceScope(std::shared_ptr<AudioDevice> a_device) {
        AudioDevice::SetCurrent(std::move(a_device));
    }
    ~DeviceScope() { AudioDevice::SetCurrent(nullptr); }
};

}  // namespace

TEST(AudioClipTest, ReadsForeignWavFiles) {
    auto mono = AudioClip::LoadWavFile(Fixtures() / "Sounds/ramp16.wav");
    ASSERT_TRUE(mono);
    EXPECT_EQ(mono->name(), "ramp16");
    EXPECT_EQ(mono->channels(), 1);
    EXPECT_EQ(mono->frequency(), 8000);
    EXPECT_EQ(mono->samples(), 800);
    EXPECT_DOUBLE_EQ(mono->length(), 0.1);
    // The fixture is a ramp in steps of 37 from the lowest sample: index 1 is -32731 and index 799
    // is 29563 - 32768 = -3205.
    for (int i : {0, 1, 399, 799}) EXPECT_EQ(mono->data()[i], (i * 37) % 65536 - 32768) << i;

    auto stereo = AudioClip::LoadWavFile(Fixtures() / "Sounds/ramp8.wav");
    ASSERT_TRUE(stereo);
    EXPECT_EQ(stereo->channels(), 2);
    EXPECT_EQ(stereo->frequency(), 11025);
    EXPECT_EQ(stereo->samples(), 551);
    // Unsigned 8-bit samples are centred on 128, so v becomes (v - 128) * 256. Channels are
    // interleaved, which puts the left sample of frame 130 at index 260.
    EXPECT_EQ(stereo->data()[0], -32768);         // 8-bit 0
    EXPECT_EQ(stereo->data()[1], 127 * 256);      // 8-bit 255
    EXPECT_EQ(stereo->data()[2 * 130], 2 * 256);  // 8-bit 130
}

TEST(AudioClipTest, WavVariantsThatAreStillPcm) {
    // An odd-sized chunk before the data is padded; the extensible header names PCM in its sub-format.
    Bytes extensible = Format(0xfffe, 1, 8000, 16);
    Put16(extensible, 22);
    Put16(extensible, 16);
    Put32(extensible, 4);
    Put16(extensible, 1);  // sub-format: PCM
    // The fields so far take 16 + 2 + 2 + 4 + 2 = 26 bytes. The rest of the sub-format stays zero,
    // so PCM must be recognised from its first two bytes.
    extensible.resize(40, 0);
    const Bytes info = {'a', 'b', 'c'};
    struct Case {
        const char* name;
        Bytes wav;
        int64_t frames;
    };
    // The frame count follows the bytes present: the chunk declaring 9000 bytes holds 4, two mono
    // frames. Three 16-bit values in stereo are 6 bytes, one frame of 4 and a dropped remainder.
    // Empty data still gives a clip.
    const Case cases[] = {
        {"odd chunk before data",
         Riff({Chunk("fmt ", Format(1, 1, 8000, 16)), Chunk("LIST", info),
               Chunk("data", Samples16({1, 2, 3}))}),
         3},
        {"extensible PCM", Riff({Chunk("fmt ", extensible), Chunk("data", Samples16({5, 6}))}), 2},
        {"data longer than the file",
         Riff({Chunk("fmt ", Format(1, 1, 8000, 16)), Chunk("data", Samples16({7, 8}), 9000)}), 2},
        {"half a frame at the end",
         Riff({Chunk("fmt ", Format(1, 2, 8000, 16)), Chunk("data", Samples16({1, 2, 3}))}), 1},
        {"no samples", Riff({Chunk("fmt ", Format(1, 1, 8000, 8)), Chunk("data", {})}), 0},
    };
    for (const auto& c : cases) {
        LogCapture log;
        auto clip = AudioClip::FromWav(c.wav, "x");
        ASSERT_TRUE(clip) << c.name;
        EXPECT_EQ(clip->samples(), c.frames) << c.name;
        EXPECT_EQ(log.Count(LogLevel::Error), 0) << c.name;
    }
}

TEST(AudioClipTest, BadWavDataIsRefusedWithALogLine) {
    const Bytes data = Chunk("data", Samples16({1, 2}));
    const Bytes good = Riff({Chunk("fmt ", Format(1, 1, 8000, 16)), data});
    struct Case {
        const char* name;
        Bytes wav;
        const char* logged;
    };
    // The cut at 30 bytes leaves 12 of RIFF header, 8 of chunk header and 10 of the 16 format
    // bytes. ADPCM passes its frame size by hand because 1 * 4 / 8 would round down to 0. A file
    // without a format gives the same message as one with data first, since both reach the data
    // before knowing its layout.
    const Case cases[] = {
        {"empty", {}, "not a RIFF/WAVE"},
        {"RIFF only", Bytes{'R', 'I', 'F', 'F'}, "not a RIFF/WAVE"},
        {"not WAVE", Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' '}, "not a RIFF/WAVE"},
        {"cut in the format", Bytes(good.begin(), good.begin() + 30), "cut short"},
        {"float samples", Riff({Chunk("fmt ", Format(3, 1, 8000, 32)), data}), "encoding 3"},
        {"ADPCM", Riff({Chunk("fmt ", Format(2, 1, 8000, 4, 256)), data}), "encoding 2"},
        {"24-bit PCM", Riff({Chunk("fmt ", Format(1, 1, 8000, 24)), data}), "24-bit"},
        {"no channels", Riff({Chunk("fmt ", Format(1, 0, 8000, 16)), data}), "0 channels"},
        {"rate 0", Riff({Chunk("fmt ", Format(1, 1, 0, 16)), data}), "0 Hz"},
        {"frame size wrong", Riff({Chunk("fmt ", Format(1, 2, 8000, 16, 3)), data}), "frame size"},
        {"no data", Riff({Chunk("fmt ", Format(1, 1, 8000, 16))}), "no data"},
        {"data before format", Riff({data, Chunk("fmt ", Format(1, 1, 8000, 16))}), "before its format"},
        {"no format", Riff({data}), "before its format"},
    };
    for (const auto& c : cases) {
        LogCapture log;
        EXPECT_FALSE(AudioClip::FromWav(c.wav, "x")) << c.name;
        EXPECT_EQ(log.Count(LogLevel::Error, c.logged), 1) << c.name;
    }
    LogCapture log;
    EXPECT_FALSE(AudioClip::FromSamples("odd", std::vector<int16_t>(3), 2, 8000));
    EXPECT_FALSE(AudioClip::FromSamples("rate", std::vector<int16_t>(2), 1, 0));
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
}

TEST(AudioClipTest, LoadsPackagedSoundsByResourcePath) {
    EngineOptions options;
    options.clock = std::make_unique<VirtualClock>();
    options.resourcesFolder = Fixtures();
    Engine engine(std::move(options));
    auto clip = AudioClip::Load("Sounds/ramp16");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name(), "ramp16");
    EXPECT_EQ(clip->samples(), 800);

    struct Case {
        const char* path;
        const char* logged;
    };
    // The path with .. leads back to the ramp16 file that loaded above, so its refusal shows that
    // the form of the path counts, not whether the target exists.
    const Case cases[] = {
        {"Sounds/music", "Ogg Vorbis"},
        {"Sounds/missing", "no sound resource"},
        {"", "no sound resource"},
        {"../media/Sounds/ramp16", "no sound resource"},
        {"/etc/hostname", "no sound resource"},
    };
    for (const auto& c : cases) {
        LogCapture log;
        EXPECT_FALSE(AudioClip::Load(c.path)) << c.path;
        EXPECT_EQ(log.Count(LogLevel::Error, c.logged), 1) << c.path;
    }
}

TEST(AudioSourceTest, FakeDeviceEndsClipsAfterItsFrames) {
    auto fake = std::make_shared<FakeAudioDevice>(3);
    DeviceScope scope(fake);
    TestEngine te;
    auto* source = Object::Create("Speaker")->AddComponent<AudioSource>();
    source->SetClip(Clip("click", 80000));  // ten seconds: the fake ignores the length
    source->SetVolume(0.5f);
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    te.StepFrames(2);
    EXPECT_TRUE(source->isPlaying());
    te.StepFrame();
    EXPECT_FALSE(source->isPlaying());
    ASSERT_EQ(fake->played().size(), 1u);
    EXPECT_EQ(fake->played()[0].clip, "click");
    EXPECT_FLOAT_EQ(fake->played()[0].volume, 0.5f);

    // Play again restarts the clip.
    source->Play();
    te.StepFrame();
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(fake->played().size(), 2u);
}

TEST(AudioSourceTest, LoopKeepsPlayingUntilStoppedOrUnlooped) {
    auto fake = std::make_shared<FakeAudioDevice>(3);
    DeviceScope scope(fake);
    TestEngine te;
    auto* source = Object::Create("Speaker")->AddComponent<AudioSource>();
    source->SetClip(Clip("music", 100));
    source->SetLoop(true);
    source->Play();
    // Ten frames are three full passes of three frames and the first frame of a fourth.
    te.StepFrames(10);
    EXPECT_TRUE(source->isPlaying());
    source->SetLoop(false);  // 10 frames in: the pass that began at frame 9 ends at frame 12
    EXPECT_TRUE(source->isPlaying());
    te.StepFrame();
    EXPECT_TRUE(source->isPlaying());
    te.StepFrame();
    EXPECT_FALSE(source->isPlaying());

    source->SetLoop(true);
    source->Play();
    te.StepFrames(5);
    // Read before Stop, so that the check below counts this one call and not earlier stops.
    const int stops = fake->stops();
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(fake->stops(), stops + 1);
    EXPECT_EQ(fake->liveVoices(), 0u);
}

TEST(AudioSourceTest, VolumeIsClampedAndReachesThePlayingVoice) {
    auto fake = std::make_shared<FakeAudioDevice>(100);
    DeviceScope scope(fake);
    TestEngine te;
    auto* source = Object::Create("Speaker")->AddComponent<AudioSource>();
    // Values outside 0..1 go to the nearer end. NaN compares false with everything, so it needs
    // care in a clamp; here it must become 0.
    const std::pair<float, float> table[] = {{0.3f, 0.3f}, {-1.f, 0.f}, {1.f, 1.f},
                                             {2.5f, 1.f},  {NAN, 0.f},  {0.f, 0.f}};
    for (auto [in, out] : table) {
        source->SetVolume(in);
        EXPECT_FLOAT_EQ(source->volume(), out) << in;
    }
    source->SetClip(Clip("a", 10));
    source->SetVolume(0.25f);
    source->Play();
    EXPECT_FLOAT_EQ(fake->played().back().volume, 0.25f);
    source->SetVolume(0.75f);
    EXPECT_EQ(fake->liveVoices(), 1u);
    EXPECT_FLOAT_EQ(fake->played().back().volume, 0.25f);  // the record of the start
    source->SetVolume(5.f);
    te.StepFrame();
    EXPECT_TRUE(source->isPlaying());  // volume changes do not restart or stop
}

TEST(AudioSourceTest, NothingPlaysWithoutAClipOrWhileInactiveAndDeactivationStops) {
    auto fake = std::make_shared<FakeAudioDevice>(100);
    DeviceScope scope(fake);
    TestEngine te;
    Object* speaker = Object::Create("Speaker");
    auto* source = speaker->AddComponent<AudioSource>();
    source->Play();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(fake->played().empty());

    source->SetClip(Clip("a", 10));
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    speaker->SetActive(false);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(fake->liveVoices(), 0u);

    LogCapture log;
    source->Play();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(log.Count(LogLevel::Warning, "not active"), 1);

    speaker->SetActive(true);
    source->Play();
    source->SetClip(Clip("b", 10));  // another clip stops the first
    EXPECT_FALSE(source->isPlaying());
    source->Play();
    EXPECT_EQ(fake->played().back().clip, "b");
    // The step gives the engine a frame to carry out the destruction, after which the device must
    // hold no voice of the lost source.
    Object::Destroy(speaker);
    te.StepFrame();
    EXPECT_EQ(fake->liveVoices(), 0u);
}

TEST(AudioSourceTest, SilentDeviceEndsOnVirtualTime) {
    AudioDevice::SetCurrent(nullptr);
    EXPECT_STREQ(AudioDevice::Current()->name(), "silent");
    struct Case {
        int fps;
        int clipFrames;  // at 8000 Hz
        int framesPlaying;
    };
    // The count is the clip's length over the frame time, rounded up. 801 samples last 0.100125 s;
    // six frames at 60 fps reach 0.1 s, just short of it.
    const Case cases[] = {
        {50, 800, 5},  // 0.1 s at 0.02 s a frame
        {30, 800, 3},  // 0.1 s at a third of 0.1 s
        {60, 801, 7},  // a hair over 0.1 s needs the seventh frame
        {50, 0, 0},    // an empty clip ends at once
    };
    for (const auto& c : cases) {
        TestEngine te(c.fps);
        // A frame passes before Play, so the count runs from the clip's start, not the engine's.
        te.StepFrame();
        auto* source = Object::Create("Speaker")->AddComponent<AudioSource>();
        source->SetClip(Clip("beep", c.clipFrames));
        source->Play();
        int frames = 0;
        // The cap turns a clip that does not end into a wrong count instead of a hang.
        while (source->isPlaying() && frames < 1000) {
            te.StepFrame();
            ++frames;
        }
        EXPECT_EQ(frames, c.framesPlaying) << c.fps << " fps, " << c.clipFrames << " samples";
    }
    TestEngine te(50);
    auto* looping = Object::Create("Music")->AddComponent<AudioSource>();
    looping->SetClip(Clip("music", 800));
    looping->SetLoop(true);
    looping->Play();
    // Two seconds are 20 passes of this 0.1 s clip. Once looping is off, at most one pass is left,
    // so 0.1 s must be enough.
    te.StepSeconds(2);
    EXPECT_TRUE(looping->isPlaying());
    looping->SetLoop(false);
    te.StepSeconds(0.1);
    EXPECT_FALSE(looping->isPlaying());
}

TEST(AudioMixerTest, MixesResamplesLoopsAndClamps) {
    auto clip = AudioClip::FromSamples("ramp", {1000, 2000, 3000, 4000}, 1, 8000);
    auto mix = [](AudioMixer& m, int frames) {
        // Filled with -1, so the zeros expected below show that Mix writes silence itself and does
        // not just leave the buffer alone.
        std::vector<int16_t> out(size_t(frames) * m.channels(), -1);
        m.Mix(out.data(), frames);
        return out;
    };
    {
        AudioMixer m(8000, 1);
        const VoiceId v = m.Add(clip, false, 0.5f);
        EXPECT_TRUE(m.IsPlaying(v));
        // The four clip frames come out at half volume, then silence. The voice ends inside this
        // one call, so it is no longer playing afterwards.
        EXPECT_EQ(mix(m, 6), (std::vector<int16_t>{500, 1000, 1500, 2000, 0, 0}));
        EXPECT_FALSE(m.IsPlaying(v));
    }
    {
        AudioMixer m(8000, 1);
        const VoiceId v = m.Add(clip, true, 1.f);
        EXPECT_EQ(mix(m, 6), (std::vector<int16_t>{1000, 2000, 3000, 4000, 1000, 2000}));
        EXPECT_TRUE(m.IsPlaying(v));
        m.Remove(v);
        EXPECT_FALSE(m.IsPlaying(v));
        EXPECT_EQ(mix(m, 2), (std::vector<int16_t>{0, 0}));
    }
    {
        AudioMixer m(16000, 1);  // twice the clip's rate: linear steps in between
        m.Add(clip, false, 1.f);
        // Each output frame moves half a clip frame: position 0.5 gives (1000 + 2000) / 2 = 1500.
        // Position 3.5 has no next sample, so 4000 is held. Four clip frames fill eight output
        // frames and the last two are silent.
        EXPECT_EQ(mix(m, 10), (std::vector<int16_t>{1000, 1500, 2000, 2500, 3000, 3500, 4000, 4000, 0, 0}));
    }
    {
        AudioMixer m(8000, 2);  // mono spreads to both sides
        m.Add(clip, false, 1.f);
        EXPECT_EQ(mix(m, 2), (std::vector<int16_t>{1000, 1000, 2000, 2000}));
    }
    {
        AudioMixer m(8000, 1);  // stereo folds to mono
        m.Add(AudioClip::FromSamples("lr", {1000, 3000, -500, 500}, 2, 8000), false, 1.f);
        EXPECT_EQ(mix(m, 2), (std::vector<int16_t>{2000, 0}));
    }
    {
        AudioMixer m(8000, 1);  // two loud voices clamp instead of wrapping
        auto loud = AudioClip::FromSamples("loud", {30000, -30000}, 1, 8000);
        m.Add(loud, false, 1.f);
        m.Add(loud, false, 1.f);
        // The sums are 60000 and -60000. Wrapped to 16 bits, the first would come out as -5536.
        EXPECT_EQ(mix(m, 2), (std::vector<int16_t>{32767, -32768}));
    }
}

// Real time: SDL's dummy driver runs its own audio thread, so the end of the clip is waited for.
TEST(SdlAudioDeviceTest, PlaysThroughSdlOrStaysSilentWithoutOutput) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    TestEngine te;
    // SDL chooses its driver from the environment when audio is initialised, so the variable is
    // set before the device is created.
    auto device = std::make_shared<SdlAudioDevice>(8000);
    DeviceScope scope(device);
    auto* source = Object::Create("Speaker")->AddComponent<AudioSource>();
    // Long enough that a busy machine cannot finish it between Play and the first look.
    source->SetClip(Clip("beep", 4000));  // 0.5 s
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    // Puts in the test report which branch below ran, since either one can pass.
    RecordProperty("output_open", device->isOpen() ? "yes" : "no");
    if (device->isOpen()) {
        // With a deadline, a voice that does not end fails the check after the loop instead of
        // hanging the test.
        const auto deadline = std::chrono::steady_clock::now() + vesko::test::kRealTimeDeadline;
        while (source->isPlaying() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } else {
        te.StepSeconds(0.51);  // the stand-in keeps frame time
    }
    EXPECT_FALSE(source->isPlaying());
    source->SetLoop(true);
    // A looping clip has no natural end, so it is Stop that must end the sound here.
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
}
