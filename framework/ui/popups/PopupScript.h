#pragma once

#include "framework/ui/popups/ClosePopup.h"
#include "framework/ui/screens/HPopup.h"
#include "framework/ui/screens/ScreenScript.h"
#include "platform/engine/Object.h"
#include "platform/engine/Ref.h"
#include "platform/engine/ui/Button.h"

// What the popup scripts share: finding their container, taking its bag, wiring their buttons by name and
// answering once.
namespace vesko::popup_script {

// Finds the popup container and makes the script's back-key handler the container's.
using screen_script::InstallBackKey;

template <class Script>
inline void Wire(Script& a_script, const char* a_szButton, void (Script::*a_fn)()) {
    engine::Button* button = a_script.Buttons[a_szButton];
    if (!button) return;
    engine::Ref<Script> self(&a_script);
    button->onClick().AddListener([self, a_fn] {
        if (Script* s = self.Get()) (s->*a_fn)();
    });
}

// Takes the container's bag into the script's Params and the callback stored under "Callback" (of exactly
// the callback's type) into a_cb, unless a_bTaken says that was done; also before the first frame, when an
// answer comes that early. False when it had been done.
template <class Script, class Callback>
inline bool TakeBag(Script& a_script, Callback& a_cb, bool& a_bTaken) {
    if (a_bTaken) return false;
    a_bTaken = true;
    if (HPopup* popup = a_script.ViewComponent.Get()) a_script.Params = popup->Params;
    if (const Callback* cb = a_script.Params.template TryGet<Callback>("Callback")) a_cb = *cb;
    return true;
}

// The script's one answer: a_answer (which calls the callback), then the script's own container closes,
// wherever it stands in the popup stack, so a popup the callback opens stays. Nothing once the script has
// answered or is gone.
template <class Script, class Answer>
inline void AnswerOnce(Script& a_script, bool& a_bAnswered, Answer&& a_answer) {
    if (a_bAnswered || a_script.IsDestroyed()) return;
    a_bAnswered = true;
    // Taken first: the callback may close this popup (and so this script) itself.
    engine::Ref<HPopup> popup = a_script.ViewComponent;
    a_answer();
    ClosePopup(popup.Get());
}

}  // namespace vesko::popup_script
