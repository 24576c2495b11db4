/*
 * Pairs a list of condition numbers with a list of actions by index and runs the action of each
 * condition that holds. Awake stores the platform flags and then calls OnCheck, which puts each
 * number to Holds; the order matters because Holds reads those flags. OnCheck can also be called
 * later, and it then runs the matching actions again.
 */
#include "framework/ui/widgets/ModeSelector.h"

#include <string>

#include "framework/core/text/Config.h"
#include "framework/core/text/Language.h"
#include "framework/ui/UiHooks.h"
#include "framework/ui/widgets/HAction.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"

namespace vesko {

void ModeSelector::Awake() {
    // The platform as the settings store tells it; a desktop build counts as Android there.
    const PlatformFlags platform = UiHooks::Get()->Platform();
    _bPlatform[kPlatformAndroid] = platform.bIsAndroid;
    _bPlatform[kPlatformIOS] = platform.bIsIOS;
    OnCheck();
}

bool ModeSelector::Holds(int a_nCondition) const {
    // The mode is a compile-time constant, so the mode conditions have one fixed answer per build.
    constexpr Config::AppMode mode = Config::BUILD_MODE;
    switch (static_cast<IF>(a_nCondition)) {
        case IF::IF_PLATFORM_ANDROID:
            return _bPlatform[kPlatformAndroid];
        case IF::IF_PLATFORM_IOS:
            return _bPlatform[kPlatformIOS];
        case IF::IF_PLATFORM_EDITOR:
            return _bPlatform[kPlatformEditor];
        case IF::IF_MODE_NORMAL:
            return mode == Config::AppMode::MODE_NORMAL;
        case IF::IF_MODE_SP_IND:
            return mode == Config::AppMode::MODE_SP_IND;
        case IF::IF_MODE_NOT_NORMAL:
            return mode != Config::AppMode::MODE_NORMAL;
        case IF::IF_MODE_NOT_SP_IND:
            return mode != Config::AppMode::MODE_SP_IND;
        case IF::IF_LANGUAGE_KO:
        case IF::IF_LANGUAGE_EN:
        case IF::IF_LANGUAGE_IND:
        case IF::IF_LANGUAGE_VIET:
        case IF::IF_LANGUAGE_JP:
            // The language values of IF must run in the same order as the language types: for
            // English, 8 - 7 = 1.
            return Language::LANGUAGE_TYPE() == a_nCondition - static_cast<int>(IF::IF_LANGUAGE_KO);
    }
    // Numbers outside IF, which a template can hold, end here and count as not holding.
    return false;
}

void ModeSelector::OnCheck() {
    for (size_t i = 0; i < _IF.size(); ++i) {
        if (!Holds(_IF[i])) continue;
        HAction* action = i < _Action.size() ? _Action[i].Get() : nullptr;
        if (!action) {
            // One flag serves the whole component, so only the first gap found is logged.
            if (!m_bMissingLogged)
                engine::Log::Warning("ModeSelector \"" + object().Path() + "\": no action for condition " +
                                     std::to_string(i) + "; skipped");
            m_bMissingLogged = true;
            continue;
        }
        action->DoAction();
    }
}

VESKO_COMPONENT(ModeSelector, .Field("_IF", &ModeSelector::_IF)
                                  .Field("_Action", &ModeSelector::_Action)
                                  .Method("OnCheck", &ModeSelector::OnCheck));

}  // namespace vesko
