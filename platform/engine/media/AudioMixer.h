#pragma once

#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/engine/media/AudioDevice.h"

namespace vesko::engine {

// Sums the playing voices into signed 16-bit interleaved output, resampling each clip to the output rate
// (linear) and mapping its channels (mono is spread, extra channels are averaged into mono). The main
// thread adds and removes voices; the audio thread calls Mix. One mutex guards both.
class AudioMixer {
public:
    AudioMixer(int a_nFrequency, int a_nChannels);

    int frequency() const { return m_nFrequency; }
    int channels() const { return m_nChannels; }

    VoiceId Add(std::shared_ptr<const AudioClip> a_clip, bool a_bLoop, float a_fVolume);
    void Remove(VoiceId a_nVoice);
    bool IsPlaying(VoiceId a_nVoice) const;
    void SetVolume(VoiceId a_nVoice, float a_fVolume);
    void SetLoop(VoiceId a_nVoice, bool a_bLoop);

    void Mix(int16_t* a_pOut, int a_nFrames);

private:
    struct Voice {
        std::shared_ptr<const AudioClip> clip;
        double position = 0;  // in frames of the clip
        double step = 1;      // clip frames per output frame
        float volume = 1;
        bool loop = false;
        bool done = false;
    };
    float Sample(const Voice& a_v, int a_nChannel) const;

    const int m_nFrequency;
    const int m_nChannels;
    mutable std::mutex m_mutex;
    std::unordered_map<VoiceId, Voice> m_voices;
    VoiceId m_nNext = 1;
    std::unique_ptr<int32_t[]> m_sums;
    int m_nSumFrames = 0;
};

}  // namespace vesko::engine
