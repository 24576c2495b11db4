#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/media/AudioDevice.h"

namespace vesko::engine {

// For tests: every clip, whatever its length, plays for a fixed number of engine frames (counted from the
// frame it started in), and every call is recorded.
class FakeAudioDevice : public AudioDevice {
public:
    explicit FakeAudioDevice(int a_nFramesPerClip) : m_nFramesPerClip(a_nFramesPerClip) {}

    const char* name() const override { return "fake"; }
    VoiceId Play(std::shared_ptr<const AudioClip> a_clip, bool a_bLoop, float a_fVolume) override;
    void Stop(VoiceId a_nVoice) override;
    bool IsPlaying(VoiceId a_nVoice) const override;
    void SetVolume(VoiceId a_nVoice, float a_fVolume) override;
    void SetLoop(VoiceId a_nVoice, bool a_bLoop) override;

    struct Played {
        std::string clip;
        bool loop;
        float volume;
    };
    const std::vector<Played>& played() const { return m_played; }
    int stops() const { return m_nStops; }
    // The volume a live voice was last given; -1 for an unknown one.
    float volumeOf(VoiceId a_nVoice) const;
    size_t liveVoices() const { return m_voices.size(); }

private:
    struct Voice {
        int64_t startFrame;
        bool loop;
        float volume;
    };
    int m_nFramesPerClip;
    std::unordered_map<VoiceId, Voice> m_voices;
    std::vector<Played> m_played;
    int m_nStops = 0;
    VoiceId m_nNext = 1;
};

}  // namespace vesko::engine
