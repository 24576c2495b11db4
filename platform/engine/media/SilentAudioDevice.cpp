/*
 * Keeps only a start time and a length for each voice and answers from the engine's clock whether
 * it would still sound; nothing runs in the background, so a voice's end is worked out when it is
 * asked for.
 */
#include "platform/engine/media/SilentAudioDevice.h"

#include <cmath>

#include "platform/engine/Engine.h"

namespace vesko::engine {

namespace {
// Frame time in whole nanoseconds: the clip's end is then found without rounding.
int64_t NowNs() {
    Engine* engine = Engine::current();
    return engine ? std::llround(engine->time() * 1e9) : 0;
}

// Nanoseconds of a whole number of clip frames, rounded up.
int64_t FramesToNs(int64_t a_nFrames, int a_nFrequency) {
    // The product needs 128 bits for very long clips. One frame at 48000 Hz gives 20834 ns, not
    // 20833, so a clip never ends early.
    const __int128 ns = static_cast<__int128>(a_nFrames) * 1'000'000'000;
    return static_cast<int64_t>((ns + a_nFrequency - 1) / a_nFrequency);
}
}  // namespace

VoiceId SilentAudioDevice::Play(std::shared_ptr<const AudioClip> a_clip, bool a_bLoop, float) {
    if (!a_clip) return 0;
    const VoiceId id = m_nNext++;
    m_voices[id] = Voice{NowNs(), a_clip->samples(), a_clip->frequency(), a_bLoop};
    return id;
}

bool SilentAudioDevice::IsPlaying(VoiceId a_nVoice) const {
    auto it = m_voices.find(a_nVoice);
    if (it == m_voices.end()) return false;
    const Voice& v = it->second;
    return v.loop || NowNs() - v.startNs < FramesToNs(v.frames, v.frequency);
}

void SilentAudioDevice::SetLoop(VoiceId a_nVoice, bool a_bLoop) {
    auto it = m_voices.find(a_nVoice);
    if (it == m_voices.end()) return;
    Voice& v = it->second;
    const int64_t lengthNs = FramesToNs(v.frames, v.frequency);
    // Moves the start to that of the current pass, so the voice plays this pass out: a 2 s clip
    // begun at 0 and unlooped at 5 s restarts its count at 4 s and ends at 6 s. An empty clip
    // would divide by zero.
    if (v.loop && !a_bLoop && lengthNs > 0) v.startNs += (NowNs() - v.startNs) / lengthNs * lengthNs;
    v.loop = a_bLoop;
}

}  // namespace vesko::engine
