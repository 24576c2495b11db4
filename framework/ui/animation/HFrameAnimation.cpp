/*
 * Steps through a sprite list from the frame update. Play and PlayReverse only arm the state
 * through Begin; Update then gathers frame time until a period has passed and shows the next
 * sprite. The frame index counts upward in both directions and is mirrored only when a sprite is
 * picked. Callbacks run after the state of their step has been written.
 */
#include "framework/ui/animation/HFrameAnimation.h"

#include <limits>
#include <string>
#include <utility>

#include "framework/core/dispatch/CallGuarded.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/render/SpriteRenderer.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/UiSystem.h"

namespace vesko {

void HFrameAnimation::Awake() {
    // Update reads only the copies made by the setter, so a later write to the public
    // FramePerSecond field changes nothing.
    SetFramePerSecond(FramePerSecond);
    if (AutoStart) Play(nullptr, nullptr, LoopCount);
}

void HFrameAnimation::SetFramePerSecond(float a_fFramePerSecond) {
    m_fFramePerSecond = a_fFramePerSecond;
    // A rate of 4 gives a period of 0.25 s; zero or less gives infinity instead of a division by
    // zero.
    m_fFramePeriod = a_fFramePerSecond > 0 ? 1.f / a_fFramePerSecond : std::numeric_limits<float>::infinity();
}

// The image is looked up only when there is no sprite renderer. Begin calls this each time, so a
// target added later is picked up by the next play.
void HFrameAnimation::FindTarget() {
    if (m_sprRenderer) return;
    m_sprRenderer.Reset(object().GetComponent<engine::SpriteRenderer>());
    if (!m_sprRenderer) m_imgTarget.Reset(object().GetComponent<engine::Image>());
}

// Shows no sprite and leaves the gathered time alone; the first Update clears that.
void HFrameAnimation::Begin(int a_nLoopCount, bool a_bReverse) {
    FindTarget();
    m_nLoopCount = a_nLoopCount;
    nCurrentLoopCount = 0;
    m_nCurFrameIndex = 0;
    m_bAnimating = true;
    m_bFirstFrame = true;
    m_bPlayReverse = a_bReverse;
}

// Nothing is called here: the start callback waits for the first Update that has a target and a
// non-empty list.
void HFrameAnimation::Play(HRunnable::Func a_funcStart, HRunnable::Func a_funcComplete, int a_nLoopCount) {
    Begin(a_nLoopCount, false);
    m_fAnimationDeltaTime = 0;
    m_cbOnAnimationStart = std::move(a_funcStart);
    m_cbOnAnimationComplete = std::move(a_funcComplete);
}

void HFrameAnimation::Play(int a_nLoopCount) { Begin(a_nLoopCount, false); }

void HFrameAnimation::PlayReverse(HRunnable::Func a_funcStart, HRunnable::Func a_funcComplete,
                                  int a_nLoopCount) {
    Begin(a_nLoopCount, true);
    m_fAnimationDeltaTime = 0;
    m_cbOnAnimationStart = std::move(a_funcStart);
    m_cbOnAnimationComplete = std::move(a_funcComplete);
}

void HFrameAnimation::PlayReverse(int a_nLoopCount) { Begin(a_nLoopCount, true); }

// Index, loop count and callbacks stay, but there is no resume: the next play begins at index 0.
void HFrameAnimation::Stop() {
    m_bAnimating = false;
    m_fAnimationDeltaTime = 0;
}

void HFrameAnimation::SetSprite(std::vector<engine::SpriteHandle> a_sprite) {
    m_sprites = std::move(a_sprite);
    m_bSpritesGiven = true;
    // Marks the list as loaded, so that Sprites() does not replace it with the contents of
    // SpriteImages.
    m_bSpritesLoaded = true;
}

const std::vector<engine::SpriteHandle>& HFrameAnimation::Sprites() {
    if (!m_bSpritesLoaded) {
        m_bSpritesLoaded = true;
        m_sprites.clear();
        const engine::UiSystem* ui = engine::UiSystem::Current();
        // An empty reference still adds a null handle, which keeps the indices equal to those of
        // SpriteImages.
        for (const engine::SpriteRef& ref : SpriteImages)
            m_sprites.push_back(ui && !ref.empty() ? ui->LoadSprite(ref.path) : nullptr);
    }
    return m_sprites;
}

void HFrameAnimation::Show(const engine::SpriteHandle& a_sprite) {
    if (engine::Image* image = m_imgTarget.Get()) image->SetSprite(a_sprite);
    if (engine::SpriteRenderer* renderer = m_sprRenderer.Get()) renderer->SetSprite(a_sprite);
}

void HFrameAnimation::SetFrameIndex(int a_nFrameIndex) {
    const auto& sprites = Sprites();
    if (a_nFrameIndex < 0 || static_cast<size_t>(a_nFrameIndex) >= sprites.size()) {
        engine::Log::Warning("HFrameAnimation.SetFrameIndex: " + std::to_string(a_nFrameIndex) +
                             " is outside the sprite list of " + object().name());
        return;
    }
    m_nCurFrameIndex = a_nFrameIndex;
    // The chosen sprite gets a full period before the next change.
    m_fAnimationDeltaTime = 0;
    Show(sprites[static_cast<size_t>(a_nFrameIndex)]);
}

void HFrameAnimation::Update() {
    if (!m_bAnimating || (!m_sprRenderer && !m_imgTarget)) return;
    const auto& sprites = Sprites();
    if (sprites.empty()) return;
    // Returning after the start callback lets a Stop or a new play made inside it take effect
    // before any frame changes.
    if (m_bFirstFrame) {
        m_bFirstFrame = false;
        m_nCurFrameIndex = 0;
        m_fAnimationDeltaTime = 0;
        if (m_cbOnAnimationStart) detail::CallGuarded("HFrameAnimation start callback", m_cbOnAnimationStart);
        return;
    }
    // No rate, no frame change: the period is endless.
    if (m_fFramePerSecond <= 0) return;
    const engine::Engine* e = engine::Engine::current();
    m_fAnimationDeltaTime += e ? static_cast<float>(e->deltaTime()) : 0.f;
    if (m_fAnimationDeltaTime < m_fFramePeriod) return;
    // The excess is dropped, not carried over: at 10 frames per second and updates of 0.06 s, a
    // sprite changes every 0.12 s.
    m_fAnimationDeltaTime = 0;
    const int count = static_cast<int>(sprites.size());
    // The list may have shrunk since the last change; an index at or past its end completes the pass.
    ++m_nCurFrameIndex;
    // With 3 sprites and 2 loops the index runs 1, 2, 0, 1, 2 and the next change completes, so
    // the last sprite also stays for a full period.
    if (m_nCurFrameIndex >= count) {
        ++nCurrentLoopCount;
        if (m_nLoopCount > 0 && nCurrentLoopCount >= m_nLoopCount) {
            // Names the list position of the sprite still shown, which going backward is 0.
            m_nCurFrameIndex = m_bPlayReverse ? 0 : count - 1;
            m_bAnimating = false;
            if (m_cbOnAnimationComplete)
                detail::CallGuarded("HFrameAnimation complete callback", m_cbOnAnimationComplete);
            return;
        }
        m_nCurFrameIndex = 0;
    }
    // Backward with 4 sprites, index 1 shows sprite 4 - 1 - 1 = 2.
    Show(sprites[static_cast<size_t>(m_bPlayReverse ? count - 1 - m_nCurFrameIndex : m_nCurFrameIndex)]);
    if (m_cbOnAnimationFrame) {
        // Going backward, the callback receives the unmirrored play position, not the list
        // position.
        const int index = m_nCurFrameIndex;
        detail::CallGuarded("HFrameAnimation frame callback", [&] { m_cbOnAnimationFrame(index); });
    }
}

VESKO_COMPONENT(HFrameAnimation,
                .Field("SpriteImages", &HFrameAnimation::SpriteImages)
                    .Field("FramePerSecond", &HFrameAnimation::FramePerSecond)
                    .Field("LoopCount", &HFrameAnimation::LoopCount)
                    .Field("AutoStart", &HFrameAnimation::AutoStart)
                    .Method("Play", static_cast<void (HFrameAnimation::*)(int)>(&HFrameAnimation::Play))
                    .Method("PlayReverse",
                            static_cast<void (HFrameAnimation::*)(int)>(&HFrameAnimation::PlayReverse))
                    .Method("Stop", &HFrameAnimation::Stop)
                    .Method("SetFramePerSecond", &HFrameAnimation::SetFramePerSecond)
                    .Method("SetFrameIndex", &HFrameAnimation::SetFrameIndex));

}  // namespace vesko
