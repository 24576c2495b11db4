#pragma once

#include "framework/ui/screens/ScreenScript.h"

namespace vesko {

class AppData;

// A clinic's information popup, reached only by a link ("popup:PopupHospitalInfo"); its template decides
// what it shows. "BtnOK" and the back key close it, and then the callback "cb" (a Func) of its bag runs,
// once the popup has left the popup stack.
class PopupHospitalInfo : public PublishedScript<PopupHospitalInfo, ScreenScript<HPopup>> {
public:
    PopupHospitalInfo() = default;
    PopupHospitalInfo(const PopupHospitalInfo& a_other) : PublishedScript(a_other) {}

    void OnInit() override;
    bool OnBtnEscape() override;

    void InitView() {}
    void UpdateView() {}
    void OnBtnOK();

private:
    AppData* m_appData = nullptr;
    bool m_bClosed = false;
};

}  // namespace vesko
