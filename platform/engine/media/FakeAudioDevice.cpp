/*
 * Simulates playback by counting engine frames instead of producing sound. Play stamps a voice
 * with the current frame and IsPlaying measures from that stamp, so time passes only as the
 * engine's count moves. Ended voices stay in the map until Stop erases them.
 */
#include "platform/engine/media/FakeAudioDevice.h"

#include "platform/engine/Engine.h"

namespace vesko::engine {

namespace {
int64_t Frame() {
    Engine* engine = Engine::current();
    return engine ? engine->frameCount() : 0;
}
}  // namespace

VoiceId FakeAudioDevice::Play(std::shared_ptr<const AudioClip> a_clip, bool a_bLoop, float a_fVolume) {
    if (!a_clip) return 0;
    const VoiceId id = m_nNext++;
    m_voices[id] = Voice{Frame(), a_bLoop, a_fVolume};
    m_played.push_back({a_clip->name(), a_bLoop, a_fVolume});
    return id;
}

void FakeAudioDevice::Stop(VoiceId a_nVoice) {
    // An unknown or already stopped id does not count as a stop.
    if (m_voices.erase(a_nVoice)) ++m_nStops;
}

bool FakeAudioDevice::IsPlaying(VoiceId a_nVoice) const {
    auto it = m_voices.find(a_nVoice);
    if (it == m_voices.end()) return false;
    return it->second.loop || Frame() - it->second.startFrame < m_nFramesPerClip;
}

void FakeAudioDevice::SetVolume(VoiceId a_nVoice, float a_fVolume) {
    auto it = m_voices.find(a_nVoice);
    if (it != m_voices.end()) it->second.volume = a_fVolume;
}

void FakeAudioDevice::SetLoop(VoiceId a_nVoice, bool a_bLoop) {
    auto it = m_voices.find(a_nVoice);
    if (it == m_voices.end()) return;
    Voice& v = it->second;
    // Moves the start to the current pass, so that the voice ends with it: at 3 frames per clip,
    // started at 10 and changed at 18, the start becomes 16 and the voice ends at 19. The test for
    // a positive length also prevents a division by zero.
    if (v.loop && !a_bLoop && m_nFramesPerClip > 0)
        v.startFrame += (Frame() - v.startFrame) / m_nFramesPerClip * m_nFramesPerClip;
    v.loop = a_bLoop;
}

float FakeAudioDevice::volumeOf(VoiceId a_nVoice) const {
    auto it = m_voices.find(a_nVoice);
    return it == m_voices.end() ? -1.f : it->second.volume;
}

}  // namespace vesko::engine
