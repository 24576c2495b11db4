/*
 * A notice popup whose OK button and back key share one closing path, which first stores the
 * choice not to show it again. OnInit must fill the toggle list before that path reads it.
 */
#include "features/home/PopupBeforeUsingNorvelanth.h"

#include "app/core/model/AppData.h"
#include "app/core/settings/DataManager.h"
#include "framework/ui/popups/ClosePopup.h"
#include "framework/ui/popups/PopupScript.h"
#include "framework/ui/widgets/ToggleButton.h"
#include "platform/engine/Registry.h"

namespace vesko {

void PopupBeforeUsingNorvelanth::Awake() {
    PublishedScript::Awake();
    m_appData = &AppData::current();
}

void PopupBeforeUsingNorvelanth::OnInit() {
    TakeBag();
    InitDicObject();
    InitToggleButtons();
    popup_script::Wire(*this, "BtnOK", &PopupBeforeUsingNorvelanth::OnBtnClose);
}

void PopupBeforeUsingNorvelanth::OnBtnClose() {
    // A template without this toggle yields null, and the popup then closes without storing
    // anything. With the toggle off nothing is written either, so an earlier stored value stays as
    // it was.
    if (ToggleButton* toggle = ToggleButtons["BtnToggleDontShowAgain"]; toggle && toggle->On())
        DataManager::SetBool("SKIP_BEFORE_USING_NORVELANTH", true);
    ClosePopup(ViewComponent.Get());
}

bool PopupBeforeUsingNorvelanth::OnBtnEscape() {
    OnBtnClose();
    return false;
}

VESKO_COMPONENT(PopupBeforeUsingNorvelanth,
                .Base<HDicObject>()
                    .Field("ViewComponent", &PopupBeforeUsingNorvelanth::ViewComponent)
                    .Method("OnInit", &PopupBeforeUsingNorvelanth::OnInit)
                    .Method("OnBtnClose", &PopupBeforeUsingNorvelanth::OnBtnClose));

}  // namespace vesko
