/*
 * Drives one voice on an audio device from the source's clip, loop and volume settings. Play keeps
 * the device beside the voice id, so later calls reach that device even after another became
 * current. While the id is 0 there is no voice, and the setters only store their value for the
 * next Play.
 */
#include "platform/engine/media/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Log.h"
#include "platform/engine/Object.h"

namespace vesko::engine {

void AudioSource::SetClip(std::shared_ptr<AudioClip> a_clip) {
    if (a_clip != m_clip) Stop();
    m_clip = std::move(a_clip);
}

void AudioSource::SetLoop(bool a_bLoop) {
    m_bLoop = a_bLoop;
    if (m_nVoice) m_device->SetLoop(m_nVoice, a_bLoop);
}

void AudioSource::SetVolume(float a_fVolume) {
    // NaN is tested first because clamp would let it through.
    m_fVolume = std::isnan(a_fVolume) ? 0.f : std::clamp(a_fVolume, 0.f, 1.f);
    if (m_nVoice) m_device->SetVolume(m_nVoice, m_fVolume);
}

void AudioSource::Play() {
    Stop();
    if (!m_clip) return;
    if (!isActiveAndEnabled()) {
        Log::Warning("cannot play " + m_clip->name() + " on " + object().name() +
                     ": the audio source is not active");
        return;
    }
    m_device = AudioDevice::Current();
    m_nVoice = m_device->Play(m_clip, m_bLoop, m_fVolume);
}

void AudioSource::Stop() {
    if (!m_nVoice) return;
    m_device->Stop(m_nVoice);
    m_nVoice = 0;
    m_device.reset();
}

bool AudioSource::isPlaying() const { return m_nVoice && m_device->IsPlaying(m_nVoice); }

}  // namespace vesko::engine
