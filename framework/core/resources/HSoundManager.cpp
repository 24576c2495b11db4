/*
 * Plays clips on indexed audio sources and reports when they end. StartAsCurrent registers one
 * manager and has InitSountManager size the per-source record; PlaySound then filters each request
 * and hands it to PlayTask, a frame task that starts the source, waits for the sound to end and
 * runs the callback. The record shares its index with AudioSources and must be sized first, or
 * PlaySound cannot recognise a clip that is already running.
 */
#include "framework/core/resources/HSoundManager.h"

#include <filesystem>
#include <string>

#include "framework/core/AppHooks.h"
#include "framework/core/dispatch/CallGuarded.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"

namespace vesko {

using engine::Log;

namespace {

engine::Ref<HSoundManager>& Current() {
    static engine::Ref<HSoundManager> current;
    return current;
}

}  // namespace

HSoundManager* HSoundManager::current() { return Current().Get(); }

bool HSoundManager::StartAsCurrent() {
    HSoundManager* running = current();
    // A repeated call on the current manager passes this test, so it clears the record and
    // requests the start music again.
    if (running && running != this) {
        engine::Object::Destroy(&object());
        return false;
    }
    Current().Reset(this);
    if (engine::Engine::isPlaying()) engine::Object::DontDestroyOnLoad(&object());
    InitSountManager();
    return true;
}

void HSoundManager::OnDestroy() {
    // A duplicate refused by StartAsCurrent is destroyed too; without this test its end would
    // unregister the manager that is still running.
    if (current() == this) Current().Reset();
}

void HSoundManager::InitSountManager() {
    m_audioClipPlaying.assign(AudioSources.size(), nullptr);
    if (AudioSources.empty() || StartBGM.empty()) return;
    PlaySound(engine::AudioClip::Load(StartBGM.path), 0, false);
}

engine::AudioSource* HSoundManager::SourceAt(int32_t a_nIndex, const char* a_szWhat) const {
    // With two sources set, 0 and 1 pass, while -1 and 2 are logged and give null.
    if (a_nIndex < 0 || static_cast<size_t>(a_nIndex) >= AudioSources.size()) {
        Log::Error(std::string("HSoundManager.") + a_szWhat + ": no audio source " +
                   std::to_string(a_nIndex) + " (" + std::to_string(AudioSources.size()) + " set)");
        return nullptr;
    }
    engine::AudioSource* source = AudioSources[static_cast<size_t>(a_nIndex)].Get();
    if (!source)
        Log::Error(std::string("HSoundManager.") + a_szWhat + ": audio source " + std::to_string(a_nIndex) +
                   " is gone");
    return source;
}

void HSoundManager::PlaySound(std::shared_ptr<engine::AudioClip> a_audioClip, int32_t a_nAudioSourceIndex,
                              bool a_bLoop, PlayEndCallback a_cbPlayEnd, float a_fPlayEndCallbackDelay,
                              std::any a_objPlayEndArg) {
    if (AudioSources.empty() || !a_audioClip) return;
    engine::AudioSource* source = SourceAt(a_nAudioSourceIndex, "PlaySound");
    if (!source) return;
    const size_t index = static_cast<size_t>(a_nAudioSourceIndex);
    // The record keeps a clip after its sound has ended, so isPlaying is what lets a finished clip
    // start again. Returning here also drops the new request's callback and loop flag.
    if (index < m_audioClipPlaying.size() && m_audioClipPlaying[index] == a_audioClip && source->isPlaying())
        return;

    const float stored =
        AppHooks::Get()->GetFloat("VOLUME_SOURCE_" + std::to_string(a_nAudioSourceIndex), -1.f, "");
    // The default of -1 means nothing is stored and leaves the source's own volume alone, whereas
    // a stored 0 is applied and ends the request on the next line, before Stop is reached.
    if (stored >= 0) source->SetVolume(stored);
    if (source->volume() == 0) return;

    if (source->isPlaying()) source->Stop();
    if (DEBUG_MODE)
        Log::Info("HSoundManager.PlaySound => " + a_audioClip->name() + " on " + std::to_string(index));
    StartFrameTask(PlayTask(PlayingSoundItem{std::move(a_audioClip), a_nAudioSourceIndex, source, a_bLoop,
                                             a_fPlayEndCallbackDelay, std::move(a_cbPlayEnd),
                                             std::move(a_objPlayEndArg)}));
}

// The item is taken by value so that the coroutine frame owns the clip, callback and argument
// across the waits. After the first wait only the item is used, none of the manager's fields.
engine::FrameTask HSoundManager::PlayTask(PlayingSoundItem a_item) {
    engine::AudioSource* source = a_item.audioSource.Get();
    if (!source) co_return;
    source->SetClip(a_item.audioClip);
    source->SetLoop(a_item.bLoop);
    const size_t index = static_cast<size_t>(a_item.nAudioSourceIndex);
    // A source added after InitSountManager has no slot here: it still plays, but PlaySound will
    // restart its running clip instead of leaving it.
    if (index < m_audioClipPlaying.size()) m_audioClipPlaying[index] = a_item.audioClip;
    source->Play();

    // Ends with the sound, or when a later request put another clip on the source.
    engine::Until ended{[&a_item] {
        engine::AudioSource* s = a_item.audioSource.Get();
        return !s || !s->isPlaying() || s->clip() != a_item.audioClip;
    }};
    co_await ended;
    // The delay counts from the end of the wait above, so a 3 second clip with a delay of 0.5
    // calls back about 3.5 seconds after Play.
    co_await engine::Seconds{a_item.fEndDelay};
    if (a_item.cbPlayEnd)
        detail::CallGuarded("HSoundManager play-end callback", [&] { a_item.cbPlayEnd(a_item.objArg); });
}

void HSoundManager::StopSound(int32_t a_nAudioSourceIndex) {
    engine::AudioSource* source = SourceAt(a_nAudioSourceIndex, "StopSound");
    // The callback is not cancelled: the waiting PlayTask sees the source stopped and goes on to
    // its delay and callback.
    if (source && source->isPlaying()) source->Stop();
}

namespace {
// Loaded once per engine, a missing clip included, so that a missing file is reported once.
struct ButtonSoundSlot {
    explicit ButtonSoundSlot(engine::Engine&)
        : clip(engine::AudioClip::Load(HSoundManager::DEFAULT_BUTTON_SOUND)) {}
    std::shared_ptr<engine::AudioClip> clip;
};
}  // namespace

std::shared_ptr<engine::AudioClip> HSoundManager::GetDefaultButtonSound() {
    engine::Engine* engine = engine::Engine::current();
    return engine ? engine->Extension<ButtonSoundSlot>().clip : nullptr;
}

void HSoundManager::PlayDefaultButtonSound(std::shared_ptr<engine::AudioClip> a_clip) {
    HSoundManager* manager = current();
    if (!manager) return;
    // With a single source set, index 1 fails in SourceAt and is logged; with no sources, or no
    // clip found, PlaySound returns silently.
    manager->PlaySound(a_clip ? std::move(a_clip) : GetDefaultButtonSound(), BUTTON_SOUND_SOURCE, false);
}

}  // namespace vesko
