#pragma once

#include "framework/ui/screens/ScreenScript.h"

namespace vesko {

class AppData;

// A clinic screen held in place for what is to come, reached only by a link ("view:ViewHospitalAdd"); its
// template decides what it shows. It indexes its widgets and closes on the back key and OnBtnBack.
class ViewHospitalAdd : public PublishedScript<ViewHospitalAdd, ScreenScript<HView>> {
public:
    ViewHospitalAdd() = default;
    ViewHospitalAdd(const ViewHospitalAdd& a_other) : PublishedScript(a_other) {}

    void OnInit() override;
    bool OnBtnEscape() override;
    void OnBtnBack();

private:
    AppData* m_appData = nullptr;
};

}  // namespace vesko
