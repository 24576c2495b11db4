#pragma once

#include <string>

#include "framework/ui/screens/ScreenScript.h"

namespace vesko {

// The start screen in its least form: the application's name and, once the launch data has been taken, a
// status line saying whether the application works online or offline. The back key leaves it to the
// navigation (the last screen asks to quit).
class ViewStart : public PublishedScript<ViewStart, ScreenScript<HView>> {
public:
    ViewStart() = default;
    // A copy has shown nothing yet.
    ViewStart(const ViewStart& a_other) : PublishedScript(a_other) {}

    void OnInit() override;
    bool OnBtnEscape() override { return true; }
    void Update() override;

    // What the status line says now: "" until the launch data has been taken.
    static std::string StatusText();

private:
    void ShowStatus();

    bool m_bInit = false;
    std::string m_strShown;
};

}  // namespace vesko
