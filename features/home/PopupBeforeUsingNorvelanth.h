#pragma once

#include "framework/ui/screens/ScreenScript.h"
#include "platform/engine/Ref.h"

namespace vesko {

class AppData;
class ToggleButton;

// The first-use notice that the main screen's start sequence shows to regular members outside Korea, with a
// toggle that stops it from showing again ("SKIP_BEFORE_USING_NORVELANTH", written on close with the toggle
// on). The back key closes it the same way.
class PopupBeforeUsingNorvelanth : public PublishedScript<PopupBeforeUsingNorvelanth, ScreenScript<HPopup>> {
public:
    PopupBeforeUsingNorvelanth() = default;
    PopupBeforeUsingNorvelanth(const PopupBeforeUsingNorvelanth& a_other) : PublishedScript(a_other) {}

    void Awake() override;
    void OnInit() override;
    void InitView() {}
    void UpdateView() {}
    void OnBtnClose();
    bool OnBtnEscape() override;

private:
    AppData* m_appData = nullptr;
};

}  // namespace vesko
