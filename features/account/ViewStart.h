#pragma once

#include <string>

#include "framework/ui/screens/ScreenScript.h"

namespace vesko {

// The start screen in its least form: the application's name, once the launch data has been taken a status
// line saying whether the application works online or offline, and the sign-in: the automatic login, then
// "ViewMain" (or, while there is no such screen, the signed-in user on the screen); when nobody can be
// signed in, one button that makes a local guest on this device. The back key leaves it to the navigation
// (the last screen asks to quit).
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
    // The local guest button: a guest of this device from now on, signed in at once.
    void OnBtnGuest();

private:
    void ShowStatus();
    void TryLogin();
    void OnLoginAnswer(const std::string& a_strReply);
    void ShowGuestButton(bool a_bShow);

    bool m_bInit = false;
    bool m_bLoginStarted = false;
    std::string m_strShown;
};

}  // namespace vesko
