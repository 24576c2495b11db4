#pragma once

#include <any>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/core/dispatch/HRunnable.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Registry.h"
#include "platform/engine/media/AudioClip.h"
#include "platform/engine/media/AudioSource.h"
#include "platform/engine/templates/ResourceRefs.h"

namespace vesko {

// Plays sound clips on a fixed set of audio sources chosen in the editor, one clip per source at a time,
// with an optional callback some time after a clip ends. A stored setting "VOLUME_SOURCE_" + index (0 to 1)
// overrides a source's volume. The application's manager (the start scene's) makes itself current with
// StartAsCurrent; source 0 plays the start music, source 1 the button click. Main thread only.
class HSoundManager : public engine::Component {
public:
    static inline std::atomic<bool> DEBUG_MODE{false};
    // The packaged click that buttons wired to it play, and the source it plays on.
    static constexpr const char* DEFAULT_BUTTON_SOUND = "Sounds/button";
    static constexpr int32_t BUTTON_SOUND_SOURCE = 1;

    using PlayEndCallback = HRunnable::FuncT<std::any>;

    // One play request.
    struct PlayingSoundItem {
        std::shared_ptr<engine::AudioClip> audioClip;
        int32_t nAudioSourceIndex = 0;
        engine::Ref<engine::AudioSource> audioSource;
        bool bLoop = false;
        float fEndDelay = 0;  // seconds between the end of the sound and the callback
        PlayEndCallback cbPlayEnd;
        std::any objArg;
    };

    HSoundManager() = default;
    // A copy takes the editor settings, not what plays.
    HSoundManager(const HSoundManager& a_other)
        : Component(a_other), AudioSources(a_other.AudioSources), StartBGM(a_other.StartBGM) {}

    // Editor settings: the channels, addressed by index from 0, and the packaged sound played once on
    // source 0 when the manager starts (a path such as "Sounds/title"; none when empty).
    std::vector<engine::Ref<engine::AudioSource>> AudioSources;
    engine::AudioClipRef StartBGM;
    // The clip last started on each source.
    std::vector<std::shared_ptr<engine::AudioClip>> m_audioClipPlaying;

    // Prepares the per-source record and plays the start music on source 0.
    void InitSountManager();
    // Plays the clip on the source, unless it is the clip that source is playing now (a running clip is not
    // restarted). A source silenced by its stored volume plays nothing and never calls back. The callback
    // runs the delay after the sound ends, is stopped or is replaced by another clip.
    void PlaySound(std::shared_ptr<engine::AudioClip> a_audioClip, int32_t a_nAudioSourceIndex = 0,
                   bool a_bLoop = false, PlayEndCallback a_cbPlayEnd = {}, float a_fPlayEndCallbackDelay = 0,
                   std::any a_objPlayEndArg = {});
    // Stops the source when it plays.
    void StopSound(int32_t a_nAudioSourceIndex = 0);

    // The running application manager, or none.
    static HSoundManager* current();
    // The packaged button click, loaded on first use and kept (per engine); none when it is missing.
    static std::shared_ptr<engine::AudioClip> GetDefaultButtonSound();
    // What a button wired to the default sound plays: the click (or the given clip) on source 1 without
    // loop and callback, when a manager runs. The user interface's button-sound hook calls it.
    static void PlayDefaultButtonSound(std::shared_ptr<engine::AudioClip> a_clip = nullptr);

    void OnDestroy() override;

protected:
    // The start of the application's single manager, for its Start (its sources play and its frame tasks
    // run from then on): when another manager is current this object is destroyed and the answer is false;
    // otherwise this one becomes current, its root is kept across scene loads, and InitSountManager runs.
    bool StartAsCurrent();

private:
    engine::FrameTask PlayTask(PlayingSoundItem a_item);
    engine::AudioSource* SourceAt(int32_t a_nIndex, const char* a_szWhat) const;
};
VESKO_COMPONENT(HSoundManager, .Field("AudioSources", &HSoundManager::AudioSources)
                                   .Field("StartBGM", &HSoundManager::StartBGM));

}  // namespace vesko
