#pragma once

#include <memory>

#include "platform/engine/Component.h"
#include "platform/engine/Registry.h"
#include "platform/engine/media/AudioClip.h"
#include "platform/engine/media/AudioDevice.h"

namespace vesko::engine {

// Plays one clip at a time on the current audio device. isPlaying turns false by itself once a clip that
// does not loop has ended. Deactivating the object, disabling the source or destroying it stops the sound.
class AudioSource : public Component {
public:
    AudioSource() = default;
    // A copy takes the settings, not the sound that is playing.
    AudioSource(const AudioSource& a_other)
        : Component(a_other),
          m_clip(a_other.m_clip),
          m_bLoop(a_other.m_bLoop),
          m_fVolume(a_other.m_fVolume) {}
    ~AudioSource() override { Stop(); }

    const std::shared_ptr<AudioClip>& clip() const { return m_clip; }
    // Another clip stops the one playing.
    void SetClip(std::shared_ptr<AudioClip> a_clip);
    bool loop() const { return m_bLoop; }
    void SetLoop(bool a_bLoop);
    float volume() const { return m_fVolume; }
    // Clamped to 0..1; NaN is 0.
    void SetVolume(float a_fVolume);

    // From the start of the clip, also when it is playing already. Nothing happens without a clip, and a
    // source that is not active and enabled refuses with a log line.
    void Play();
    void Stop();
    bool isPlaying() const;

    void OnDisable() override { Stop(); }

private:
    std::shared_ptr<AudioClip> m_clip;
    bool m_bLoop = false;
    float m_fVolume = 1.f;
    std::shared_ptr<AudioDevice> m_device;  // the one the current voice plays on
    VoiceId m_nVoice = 0;
};
VESKO_COMPONENT(AudioSource);

}  // namespace vesko::engine
