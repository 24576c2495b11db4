#pragma once

#include <type_traits>

#include "framework/ui/HView.h"
#include "framework/ui/Navigation.h"
#include "platform/engine/Object.h"
#include "platform/engine/Ref.h"

// What the screen scripts share with the popup scripts: finding their container, whichever kind its
// ViewComponent names, and making their back-key handler the container's.
namespace vesko::screen_script {

template <class Script>
inline void InstallBackKey(Script& a_script) {
    using Container = std::remove_pointer_t<decltype(a_script.ViewComponent.Get())>;
    if (!a_script.ViewComponent)
        a_script.ViewComponent.Reset(a_script.object().template GetComponent<Container>());
    if (Container* view = a_script.ViewComponent.Get()) {
        engine::Ref<Script> self(&a_script);
        view->OnBtnBackCallback = [self] {
            Script* s = self.Get();
            return s ? s->OnBtnEscape() : true;
        };
    }
}

// Pops the screen from the navigation's current stack and destroys it, or only destroys it when there is no
// navigation; nothing for a screen that is gone or already closing.
inline void CloseView(HView* a_view) {
    if (!a_view || a_view->IsDestroyed()) return;
    if (Navigation* nav = Navigation::current())
        nav->PopView(a_view, true);
    else
        a_view->Destroy();
}

}  // namespace vesko::screen_script
