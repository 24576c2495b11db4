#pragma once

#include "framework/ui/screens/ScreenScript.h"
#include "platform/engine/Ref.h"

namespace vesko {

class AppData;

// An information page about fever, opened from the assessment result or by a "popup:" link. "BtnOK" and the
// back key close it.
class PopupFeverInfo : public PublishedScript<PopupFeverInfo, ScreenScript<HPopup>> {
public:
    PopupFeverInfo() = default;
    PopupFeverInfo(const PopupFeverInfo& a_other) : PublishedScript(a_other) {}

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
