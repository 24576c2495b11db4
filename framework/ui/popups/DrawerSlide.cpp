/*
 * Slides a drawer's panel while its background fades, and holds the full frame rate on request.
 * Bind comes first, since the other steps work on the two references it sets and skip whatever is
 * null. Slide does not touch the frame rate, so the owner puts the hold and the release around it.
 */
#include "framework/ui/popups/DrawerSlide.h"

#include "framework/ui/animation/HAnimation.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/widgets/HDicObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/RectTransform.h"

namespace vesko {

void DrawerSlide::Bind(engine::Object* a_panel, HAnimation* a_background) {
    m_panel.Reset(a_panel);
    m_background.Reset(a_background);
}

// Every graphic under the target gets the same alpha, inactive ones included, so differences in
// alpha between them are lost.
void DrawerSlide::SetBackground(float a_fAlpha, bool a_bShown) {
    HAnimation* fade = m_background.Get();
    engine::RectTransform* target = fade ? fade->Target.Get() : nullptr;
    if (!target) return;
    target->object().SetActive(a_bShown);
    for (engine::Graphic* g : target->object().GetComponentsInChildren<engine::Graphic>(true)) {
        engine::Color c = g->color();
        c.a = a_fAlpha;
        g->SetColor(c);
    }
}

void DrawerSlide::FreezePanel() {
    if (engine::Object* panel = m_panel.Get()) HDicObject::OptimizeLayout(panel, false);
}

void DrawerSlide::Slide(float a_fDeltaX, float a_fSeconds, float a_fAlphaFrom, float a_fAlphaTo,
                        float a_fFadeSeconds, HRunnable::Func a_cbEnd) {
    if (HAnimation* fade = m_background.Get()) {
        // Puts the background at the starting alpha before the animation's first step, and
        // activates it in case it was hidden.
        SetBackground(a_fAlphaFrom, true);
        // The colour of the background itself, only its alpha moving, so that both fades end where asked.
        engine::Color from{0, 0, 0, a_fAlphaFrom};
        // The first graphic found supplies the colour for the fade; without one it stays black.
        if (engine::RectTransform* target = fade->Target.Get())
            if (const auto* g = target->object().GetComponentInChildren<engine::Graphic>(true))
                from = engine::Color{g->color().r, g->color().g, g->color().b, a_fAlphaFrom};
        engine::Color to = from;
        to.a = a_fAlphaTo;
        // Drops the previous fade, so that a closing fade, say from kDimAlpha (about 0.63) to 0,
        // does not run together with the opening one.
        fade->StopColorAnimation();
        fade->ClearColorAnimation();
        fade->AddColorAnimation(from, to, a_fFadeSeconds, -1, false);
        fade->PlayColorAnimation();
    }
    engine::Object* panel = m_panel.Get();
    HAnimation* slide = panel ? panel->GetComponent<HAnimation>() : nullptr;
    // The end callback runs even when nothing can move, because the caller's next step may wait
    // for it.
    if (!slide) {
        engine::Log::Error("DrawerSlide: the panel has no animation; it stays where it stands");
        if (a_cbEnd) a_cbEnd();
        return;
    }
    slide->AddTranslateAnimation(engine::Vec3{a_fDeltaX, 0, 0}, a_fSeconds, true, -1, slide->CurveItem(0),
                                 std::move(a_cbEnd));
    slide->PlayTranslateAnimation();
}

void DrawerSlide::HoldFullFrameRate() {
    // The flag makes repeated holds count as one, so a single release is enough.
    if (m_bHolding) return;
    m_bHolding = true;
    if (Navigation* nav = Navigation::current()) nav->DisableFlexibleFrameRate();
}

void DrawerSlide::ReleaseFullFrameRate() {
    if (!m_bHolding) return;
    m_bHolding = false;
    if (Navigation* nav = Navigation::current()) nav->EnableFlexibleFrameRate();
}

}  // namespace vesko
