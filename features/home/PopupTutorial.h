#pragma once

#include <string>

#include "framework/ui/screens/ScreenScript.h"
#include "platform/engine/Ref.h"

namespace vesko {

class AppData;
class HSpriteSelector;
class ToggleButton;

// One page of pictures that explains a screen ("Index" 1 to 5), with a toggle that stops the page from
// showing again: closing with the toggle on stores "TUTORIAL_0" + Index + "_SKIP". The back key closes it the
// same way.
class PopupTutorial : public PublishedScript<PopupTutorial, ScreenScript<HPopup>> {
public:
    PopupTutorial() = default;
    PopupTutorial(const PopupTutorial& a_other) : PublishedScript(a_other) {}

    void Awake() override;
    void OnInit() override;
    // The text key of the line under a page's picture, pages counted from 1.
    static std::string TextKey(int a_nPage);
    void OnBtnClose();
    bool OnBtnEscape() override;

    int pageIndex() const { return m_nPageIndex; }

private:
    AppData* m_appData = nullptr;
    engine::Ref<ToggleButton> m_tgbtnDontShowAgain;
    engine::Ref<HSpriteSelector> m_selTutorial;
    int m_nPageIndex = 0;
};

}  // namespace vesko
