/*
 * Turns the playing voices into one block of 16-bit output. Add stores a clip with its step and
 * volume; Mix then walks the unfinished voices, has Sample interpolate at each fractional position
 * and collects the results in 32-bit sums. The setters and Mix take the same mutex, so a change
 * lands between blocks, never inside one. A voice that ends is only marked done and keeps its clip
 * until Remove.
 */
#include "platform/engine/media/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vesko::engine {

// Both are forced into range because Add divides by the frequency and Mix uses the channel count
// as its stride.
AudioMixer::AudioMixer(int a_nFrequency, int a_nChannels)
    : m_nFrequency(std::max(1, a_nFrequency)), m_nChannels(std::clamp(a_nChannels, 1, 8)) {}

VoiceId AudioMixer::Add(std::shared_ptr<const AudioClip> a_clip, bool a_bLoop, float a_fVolume) {
    if (!a_clip) return 0;
    Voice v;
    // A 22050 Hz clip on a 44100 Hz output advances 0.5 clip frames per output frame.
    v.step = static_cast<double>(a_clip->frequency()) / m_nFrequency;
    v.loop = a_bLoop;
    v.volume = a_fVolume;
    // Mix skips clips without frames and so would never mark this voice done.
    v.done = a_clip->samples() == 0 && !a_bLoop;
    v.clip = std::move(a_clip);
    std::lock_guard lock(m_mutex);
    const VoiceId id = m_nNext++;
    m_voices.emplace(id, std::move(v));
    return id;
}

void AudioMixer::Remove(VoiceId a_nVoice) {
    std::shared_ptr<const AudioClip> last;  // released outside the lock
    std::lock_guard lock(m_mutex);
    auto it = m_voices.find(a_nVoice);
    if (it == m_voices.end()) return;
    last = std::move(it->second.clip);
    m_voices.erase(it);
}

bool AudioMixer::IsPlaying(VoiceId a_nVoice) const {
    std::lock_guard lock(m_mutex);
    auto it = m_voices.find(a_nVoice);
    return it != m_voices.end() && !it->second.done;
}

void AudioMixer::SetVolume(VoiceId a_nVoice, float a_fVolume) {
    std::lock_guard lock(m_mutex);
    if (auto it = m_voices.find(a_nVoice); it != m_voices.end()) it->second.volume = a_fVolume;
}

void AudioMixer::SetLoop(VoiceId a_nVoice, bool a_bLoop) {
    std::lock_guard lock(m_mutex);
    if (auto it = m_voices.find(a_nVoice); it != m_voices.end()) it->second.loop = a_bLoop;
}

// Linear interpolation at the voice's position; the frame after the last is the first again for a loop.
float AudioMixer::Sample(const Voice& a_v, int a_nChannel) const {
    const auto data = a_v.clip->data();
    const int clipChannels = a_v.clip->channels();
    const int64_t frames = a_v.clip->samples();
    const int64_t i0 = static_cast<int64_t>(a_v.position);
    // Without a loop the last frame blends with itself, so nothing past the end is read.
    const int64_t i1 = i0 + 1 < frames ? i0 + 1 : (a_v.loop ? 0 : i0);
    const float t = static_cast<float>(a_v.position - static_cast<double>(i0));
    auto at = [&](int64_t frame) {
        const int16_t* s = data.data() + frame * clipChannels;
        if (m_nChannels == 1 && clipChannels > 1) {
            int32_t sum = 0;
            for (int c = 0; c < clipChannels; ++c) sum += s[c];
            return static_cast<float>(sum) / clipChannels;
        }
        // A clip with fewer channels repeats its last one: stereo on four outputs plays channels
        // 0, 1, 1, 1.
        return static_cast<float>(s[std::min(a_nChannel, clipChannels - 1)]);
    };
    // Position 10.25 gives three quarters of frame 10 and one quarter of frame 11.
    return at(i0) * (1 - t) + at(i1) * t;
}

void AudioMixer::Mix(int16_t* a_pOut, int a_nFrames) {
    std::lock_guard lock(m_mutex);
    const size_t count = static_cast<size_t>(a_nFrames) * m_nChannels;
    // The buffer only grows, so a steady block size allocates once.
    if (a_nFrames > m_nSumFrames) {
        m_sums = std::make_unique<int32_t[]>(count);
        m_nSumFrames = a_nFrames;
    }
    std::fill(m_sums.get(), m_sums.get() + count, 0);
    for (auto& [id, v] : m_voices) {
        const int64_t frames = v.clip->samples();
        if (v.done || frames == 0) continue;
        for (int f = 0; f < a_nFrames && !v.done; ++f) {
            for (int c = 0; c < m_nChannels; ++c)
                m_sums[static_cast<size_t>(f) * m_nChannels + c] +=
                    static_cast<int32_t>(std::lround(Sample(v, c) * v.volume));
            v.position += v.step;
            if (v.position >= static_cast<double>(frames)) {
                if (v.loop)
                    v.position = std::fmod(v.position, static_cast<double>(frames));
                else
                    v.done = true;
            }
        }
    }
    // Clamped after the last voice is added, so loud voices saturate instead of wrapping: 30000 +
    // 10000 gives 32767.
    for (size_t i = 0; i < count; ++i) a_pOut[i] = static_cast<int16_t>(std::clamp(m_sums[i], -32768, 32767));
}

}  // namespace vesko::engine
