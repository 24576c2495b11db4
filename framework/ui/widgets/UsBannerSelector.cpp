/*
 * Both hooks go through SelectByLanguage, which compares the current language with "ko" afresh
 * each time and stores nothing; while SprSel resolves to null the call does nothing.
 */
#include "framework/ui/widgets/UsBannerSelector.h"

#include "framework/core/text/Language.h"
#include "framework/ui/widgets/HSpriteSelector.h"
#include "platform/engine/Registry.h"

namespace vesko {

void UsBannerSelector::Start() { SelectByLanguage(); }

void UsBannerSelector::OnApplicationPause(bool a_bPaused) {
    if (!a_bPaused) SelectByLanguage();
}

void UsBannerSelector::SelectByLanguage() {
    if (HSpriteSelector* selector = SprSel.Get()) selector->Select(Language::current() == "ko" ? 1 : 0);
}

VESKO_COMPONENT(UsBannerSelector, .Field("SprSel", &UsBannerSelector::SprSel));

}  // namespace vesko
