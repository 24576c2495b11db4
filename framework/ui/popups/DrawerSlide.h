#pragma once

#include "framework/core/dispatch/HRunnable.h"
#include "platform/engine/Ref.h"

namespace vesko {

namespace engine {
class Object;
}
class HAnimation;

// What a drawer popup (a panel that slides in over its own dimmed background, pushed without the shared one)
// does to move: the panel's relative slide on the first curve of the panel's animation, the background's fade
// through the popup's editor-set animation, and the full frame rate held while they run. A value member of
// the popup script; the script keeps the order of its steps and releases the rate when it is destroyed.
class DrawerSlide {
public:
    static constexpr float kDimAlpha = 160.0f / 255.0f;

    // The sliding panel (carrying an HAnimation) and the animation whose target is the background.
    void Bind(engine::Object* a_panel, HAnimation* a_background);

    // The background's graphics at that alpha, keeping their colour, and its target shown or hidden.
    void SetBackground(float a_fAlpha, bool a_bShown);
    // Freezes the panel's layout so that the slide moves it without relayout.
    void FreezePanel();
    // Moves the panel by a_fDeltaX and fades the background from one alpha to the other; a_cbEnd when the
    // panel has arrived. Without a panel animation a_cbEnd runs at once (logged).
    void Slide(float a_fDeltaX, float a_fSeconds, float a_fAlphaFrom, float a_fAlphaTo, float a_fFadeSeconds,
               HRunnable::Func a_cbEnd);

    // Pairs of the navigation's flexible frame rate off and on; a release without a hold does nothing.
    void HoldFullFrameRate();
    void ReleaseFullFrameRate();
    bool holdingFrameRate() const { return m_bHolding; }

private:
    engine::Ref<engine::Object> m_panel;
    engine::Ref<HAnimation> m_background;
    bool m_bHolding = false;
};

}  // namespace vesko
