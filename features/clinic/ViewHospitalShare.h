#pragma once

#include "framework/ui/screens/ScreenScript.h"

namespace vesko {

class AppData;

// A clinic screen held in place for what is to come, reached only by a link ("view:ViewHospitalShare"); its
// template decides what it shows. It indexes its widgets and closes on the back key and OnBtnBack.
class ViewHospitalShare : public PublishedScript<ViewHospitalShare, ScreenScript<HView>> {
public:
    ViewHospitalShare() = default;
    ViewHospitalShare(const ViewHospitalShare& a_other) : PublishedScript(a_other) {}

    void OnInit() override;
    bool OnBtnEscape() override;
    void OnBtnBack();

private:
    AppData* m_appData = nullptr;
};

}  // namespace vesko
