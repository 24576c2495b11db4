#pragma once

#include <cstdint>
#include <memory>

#include "platform/engine/media/AudioClip.h"

namespace vesko::engine {

// A playing clip on a device; 0 is none.
using VoiceId = uint64_t;

// Where audio sources send their sound. Called on the main thread; a device that mixes on another thread
// guards its own state. The current device is process-wide: the silent one unless a host sets another.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;

    virtual const char* name() const = 0;
    // Starts the clip from its beginning; 0 when it cannot.
    virtual VoiceId Play(std::shared_ptr<const AudioClip> a_clip, bool a_bLoop, float a_fVolume) = 0;
    // Ends the voice and forgets it; unknown ids are ignored.
    virtual void Stop(VoiceId a_nVoice) = 0;
    // False once a voice that does not loop has played to its end, and for unknown ids.
    virtual bool IsPlaying(VoiceId a_nVoice) const = 0;
    virtual void SetVolume(VoiceId a_nVoice, float a_fVolume) = 0;
    // Turning looping off lets the voice finish the pass it is in.
    virtual void SetLoop(VoiceId a_nVoice, bool a_bLoop) = 0;

    static std::shared_ptr<AudioDevice> Current();
    // None goes back to the silent device. Voices already started stay on the device that started them.
    static void SetCurrent(std::shared_ptr<AudioDevice> a_device);
};

}  // namespace vesko::engine
