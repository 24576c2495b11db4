/*
 * Plays clips through SDL2: voices go into a mixer, and SDL's audio thread pulls the mixed samples
 * out through Callback. The first Play moves the state from Closed to Open or Failed, and nothing
 * moves it again, so a voice id stays valid for the side that issued it. With the output open,
 * calls reach the mixer; otherwise Stop, IsPlaying and SetLoop reach the silent fallback.
 */
#include "platform/engine/media/SdlAudioDevice.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <string>

#include "platform/engine/Log.h"

namespace vesko::engine {

SdlAudioDevice::SdlAudioDevice(int a_nFrequency) : m_nFrequency(a_nFrequency) {}

SdlAudioDevice::~SdlAudioDevice() {
    // A failed open has already given back its subsystem reference, so only Open has something to
    // release. Closing happens before the members are destroyed, because Callback uses m_mixer.
    if (m_state != State::Open) return;
    SDL_CloseAudioDevice(m_nDevice);  // waits for a running callback
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioDevice::EnsureOpen() {
    if (m_state != State::Closed) return;
    // With SDL_MAIN_HANDLED the program keeps its own main, so SDL has to be told this before it
    // is initialised.
    SDL_SetMainReady();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warning(std::string("no audio output, sounds stay silent: ") + SDL_GetError());
        m_state = State::Failed;
        return;
    }
    SDL_AudioSpec want{};
    want.freq = m_nFrequency;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &SdlAudioDevice::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // Frequency and channel count may come back changed in have, and the mixer is built from
    // those. The sample format may not change, so Callback can count on 16-bit samples.
    const SDL_AudioDeviceID dev = SDL_OpenAudioDevice(
        nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (dev == 0) {
        Log::Warning(std::string("no audio output, sounds stay silent: ") + SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        m_state = State::Failed;
        return;
    }
    // A new device starts paused: the callback cannot run before the mixer is there.
    m_mixer = std::make_unique<AudioMixer>(have.freq, have.channels);
    m_nDevice = dev;
    m_state = State::Open;
    Log::Info(std::string("audio output: ") + SDL_GetCurrentAudioDriver() + ", " + std::to_string(have.freq) +
              " Hz, " + std::to_string(have.channels) + " channels");
    SDL_PauseAudioDevice(dev, 0);
}

void SdlAudioDevice::Callback(void* a_pUser, uint8_t* a_pStream, int a_nLength) {
    auto* self = static_cast<SdlAudioDevice*>(a_pUser);
    // The length is in bytes: 4096 bytes of stereo are 4096 / (2 * 2) = 1024 frames.
    const int frames = a_nLength / static_cast<int>(sizeof(int16_t) * self->m_mixer->channels());
    self->m_mixer->Mix(reinterpret_cast<int16_t*>(a_pStream), frames);
}

VoiceId SdlAudioDevice::Play(std::shared_ptr<const AudioClip> a_clip, bool a_bLoop, float a_fVolume) {
    EnsureOpen();
    if (m_state == State::Failed) return m_fallback.Play(std::move(a_clip), a_bLoop, a_fVolume);
    return m_mixer->Add(std::move(a_clip), a_bLoop, a_fVolume);
}

void SdlAudioDevice::Stop(VoiceId a_nVoice) {
    if (m_state == State::Open)
        m_mixer->Remove(a_nVoice);
    else
        m_fallback.Stop(a_nVoice);
}

bool SdlAudioDevice::IsPlaying(VoiceId a_nVoice) const {
    return m_state == State::Open ? m_mixer->IsPlaying(a_nVoice) : m_fallback.IsPlaying(a_nVoice);
}

void SdlAudioDevice::SetVolume(VoiceId a_nVoice, float a_fVolume) {
    if (m_state == State::Open) m_mixer->SetVolume(a_nVoice, a_fVolume);
}

void SdlAudioDevice::SetLoop(VoiceId a_nVoice, bool a_bLoop) {
    if (m_state == State::Open)
        m_mixer->SetLoop(a_nVoice, a_bLoop);
    else
        m_fallback.SetLoop(a_nVoice, a_bLoop);
}

}  // namespace vesko::engine
