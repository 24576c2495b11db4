/*
 * Shows one tutorial page and, on closing, can store that this page is not to come again. OnInit
 * turns the 1-based "Index" into a 0-based page index, which the picture selector uses directly,
 * while the text key and the stored key add the 1 back.
 */
#include "features/home/PopupTutorial.h"

#include <string>

#include "app/core/model/AppData.h"
#include "app/core/settings/DataManager.h"
#include "framework/core/text/Language.h"
#include "framework/ui/popups/ClosePopup.h"
#include "framework/ui/popups/PopupScript.h"
#include "framework/ui/widgets/HDicMark.h"
#include "framework/ui/widgets/HSpriteSelector.h"
#include "framework/ui/widgets/ToggleButton.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/Text.h"

namespace vesko {

void PopupTutorial::Awake() {
    PublishedScript::Awake();
    m_appData = &AppData::current();
}

void PopupTutorial::OnInit() {
    TakeBag();
    InitDicObject();
    InitToggleButtons();
    // Kept for OnBtnClose, which reads the toggle only when the popup closes.
    m_tgbtnDontShowAgain.Reset(ToggleButtons["BtnToggleDontShowAgain"]);
    if (HDicMark* pictures = DicMarks["ImgTutorial"]) m_selTutorial.Reset(pictures->hSpriteSelector());
    popup_script::Wire(*this, "BtnClose", &PopupTutorial::OnBtnClose);
    // "Index" 3 becomes 2 here, selects picture 2 and shows the text "tutorial_text_3".
    m_nPageIndex = Params.GetInt("Index") - 1;
    if (HSpriteSelector* pictures = m_selTutorial.Get()) pictures->Select(m_nPageIndex);
    // One line under the picture says what the page shows.
    if (engine::Text* line = Texts["TextTutorial"])
        line->SetText(Language::GetString(TextKey(m_nPageIndex + 1)));
}

std::string PopupTutorial::TextKey(int a_nPage) { return "tutorial_text_" + std::to_string(a_nPage); }

void PopupTutorial::OnBtnClose() {
    // The key is built from the 1-based number again: page index 2 stores "TUTORIAL_03_SKIP". The
    // zero is fixed text, which suits the single-digit pages.
    if (ToggleButton* toggle = m_tgbtnDontShowAgain.Get(); toggle && toggle->On())
        DataManager::SetBool("TUTORIAL_0" + std::to_string(m_nPageIndex + 1) + "_SKIP", true);
    ClosePopup(ViewComponent.Get());
}

bool PopupTutorial::OnBtnEscape() {
    OnBtnClose();
    return false;
}

VESKO_COMPONENT(PopupTutorial, .Base<HDicObject>()
                                   .Field("ViewComponent", &PopupTutorial::ViewComponent)
                                   .Method("OnInit", &PopupTutorial::OnInit)
                                   .Method("OnBtnClose", &PopupTutorial::OnBtnClose));

}  // namespace vesko
