#pragma once

#include <vector>

#include "framework/core/dispatch/HRunnable.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/templates/ResourceRefs.h"
#include "platform/engine/ui/Sprite.h"

namespace vesko {

namespace engine {
class Image;
class SpriteRenderer;
}  // namespace engine

// A flip-book: plays a list of sprites on the sprite renderer of its own object (else its image) at a fixed
// number of frames per second, forward or backward, once, a number of times or without end, with callbacks
// at the start, at every frame change and at the end. The first update after a play only starts it (the
// target is expected to show the first sprite already); every later update may change at most one frame, so
// a long frame never skips sprites. A disabled component or an inactive object pauses it.
class HFrameAnimation : public engine::Component {
public:
    // The frames, by asset path, loaded through the interface's sprite loader at their first show.
    std::vector<engine::SpriteRef> SpriteImages;
    float FramePerSecond = 1;
    // Passes of the self-start; 0 or less means without end.
    int LoopCount = -1;
    bool AutoStart = false;

    HFrameAnimation() = default;
    HFrameAnimation(const HFrameAnimation& a_other)
        : engine::Component(a_other),
          SpriteImages(a_other.SpriteImages),
          FramePerSecond(a_other.FramePerSecond),
          LoopCount(a_other.LoopCount),
          AutoStart(a_other.AutoStart),
          m_sprites(a_other.m_sprites),
          m_bSpritesGiven(a_other.m_bSpritesGiven) {}

    // The forms with callbacks replace both (none clears them); the others keep those set before.
    void Play(HRunnable::Func a_funcStart, HRunnable::Func a_funcComplete, int a_nLoopCount = 1);
    void Play(int a_nLoopCount = 1);
    void PlayReverse(HRunnable::Func a_funcStart, HRunnable::Func a_funcComplete, int a_nLoopCount = 1);
    void PlayReverse(int a_nLoopCount = 1);
    // The sprite shown stays; no callback.
    void Stop();
    // Replaces the frames; used from the next frame change on.
    void SetSprite(std::vector<engine::SpriteHandle> a_sprite);
    // 0 or less stops the frames from changing.
    void SetFramePerSecond(float a_fFramePerSecond);
    void SetCallbackFrameChanged(HRunnable::FuncT<int> a_cb) { m_cbOnAnimationFrame = std::move(a_cb); }
    void SetCallbackAnimationStart(HRunnable::Func a_cb) { m_cbOnAnimationStart = std::move(a_cb); }
    void SetCallbackAnimationComplete(HRunnable::Func a_cb) { m_cbOnAnimationComplete = std::move(a_cb); }
    int GetFrameIndex() const { return m_nCurFrameIndex; }
    // Shows that sprite of the list on the targets found, without the backward mapping; an index outside the
    // list is refused.
    void SetFrameIndex(int a_nFrameIndex);

    bool IsAnimating() const { return m_bAnimating; }
    float FramePeriod() const { return m_fFramePeriod; }
    int CompletedLoops() const { return nCurrentLoopCount; }

    void Awake() override;
    void Update() override;

private:
    void Begin(int a_nLoopCount, bool a_bReverse);
    void FindTarget();
    const std::vector<engine::SpriteHandle>& Sprites();
    void Show(const engine::SpriteHandle& a_sprite);

    bool m_bAnimating = false;
    engine::Ref<engine::SpriteRenderer> m_sprRenderer;
    engine::Ref<engine::Image> m_imgTarget;
    HRunnable::Func m_cbOnAnimationStart;
    HRunnable::Func m_cbOnAnimationComplete;
    HRunnable::FuncT<int> m_cbOnAnimationFrame;
    int m_nLoopCount = 1;
    float m_fFramePerSecond = 1;
    float m_fFramePeriod = 1;
    int nCurrentLoopCount = 0;
    bool m_bFirstFrame = false;
    bool m_bPlayReverse = false;
    int m_nCurFrameIndex = 0;
    float m_fAnimationDeltaTime = 0;
    std::vector<engine::SpriteHandle> m_sprites;
    // The frames came from SetSprite rather than from SpriteImages.
    bool m_bSpritesGiven = false;
    bool m_bSpritesLoaded = false;
};

}  // namespace vesko
