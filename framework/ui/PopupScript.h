#pragma once

#include "framework/ui/HPopup.h"
#include "framework/ui/ScreenScript.h"
#include "platform/engine/Object.h"
#include "platform/engine/Ref.h"
#include "platform/engine/ui/Button.h"

// What the popup scripts share: finding their container and wiring their buttons.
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

}  // namespace vesko::popup_script
