#pragma once

#include <unordered_map>

#include "platform/engine/media/AudioDevice.h"

namespace vesko::engine {

// Plays nothing, but keeps time: a clip ends once its length has passed on the engine's frame clock, so a
// headless run sees sounds start and end as a device would play them.
class SilentAudioDevice : public AudioDevice {
public:
    const char* name() const override { return "silent"; }
    VoiceId Play(std::shared_ptr<const AudioClip> a_clip, bool a_bLoop, float a_fVolume) override;
    void Stop(VoiceId a_nVoice) override { m_voices.erase(a_nVoice); }
    bool IsPlaying(VoiceId a_nVoice) const override;
    void SetVolume(VoiceId, float) override {}
    void SetLoop(VoiceId a_nVoice, bool a_bLoop) override;

private:
    struct Voice {
        int64_t startNs;
        int64_t frames;
        int frequency;
        bool loop;
    };
    std::unordered_map<VoiceId, Voice> m_voices;
    VoiceId m_nNext = 1;
};

}  // namespace vesko::engine
