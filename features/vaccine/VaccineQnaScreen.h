#pragma once

#include "framework/ui/screens/ScreenScript.h"

namespace vesko {

// What the two follow-up question pages share: static questions and answers with two toggles whose states
// are kept under the page's own keys, the back key, and the button to the post-vaccination medicine entry.
class VaccineQnaScreen : public ScreenScript<HView> {
public:
    bool OnBtnEscape() override {
        OnBtnBack();
        return false;
    }
    void OnBtnBack();
    virtual void OnBtnInputMedicine() = 0;

protected:
    VaccineQnaScreen() = default;
    VaccineQnaScreen(const VaccineQnaScreen& a_other) : ScreenScript(a_other) {}

    // Takes the bag, wires the buttons and shows the two toggles as last stored under the keys.
    void OpenQna(const char* a_szQ1Key, const char* a_szQ2Key);
    void OpenMedicine();

private:
    void BindToggle(const char* a_szToggle, const char* a_szKey);
};

}  // namespace vesko
