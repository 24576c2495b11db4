#pragma once

#include <cstdint>
#include <memory>

#include "platform/engine/media/AudioDevice.h"
#include "platform/engine/media/AudioMixer.h"
#include "platform/engine/media/SilentAudioDevice.h"

namespace vesko::engine {

// The desktop's sound output through SDL2. The output opens at the first Play, and SDL's audio thread mixes
// the voices. With no audio output to open, the device logs once and keeps time like the silent device, so
// nothing above it changes. Let it go before the host calls SDL_Quit.
class SdlAudioDevice : public AudioDevice {
public:
    explicit SdlAudioDevice(int a_nFrequency = 48000);
    ~SdlAudioDevice() override;
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    const char* name() const override { return "sdl"; }
    VoiceId Play(std::shared_ptr<const AudioClip> a_clip, bool a_bLoop, float a_fVolume) override;
    void Stop(VoiceId a_nVoice) override;
    bool IsPlaying(VoiceId a_nVoice) const override;
    void SetVolume(VoiceId a_nVoice, float a_fVolume) override;
    void SetLoop(VoiceId a_nVoice, bool a_bLoop) override;

    // Whether an output is open (after the first Play); false also when it could not be opened.
    bool isOpen() const { return m_nDevice != 0; }

private:
    enum class State { Closed, Open, Failed };
    void EnsureOpen();
    static void Callback(void* a_pUser, uint8_t* a_pStream, int a_nLength);

    int m_nFrequency;
    State m_state = State::Closed;
    uint32_t m_nDevice = 0;
    std::unique_ptr<AudioMixer> m_mixer;
    SilentAudioDevice m_fallback;
};

}  // namespace vesko::engine
