#pragma once

#include <string>

#include "framework/ui/screens/ScreenScript.h"
#include "platform/engine/FrameTask.h"
#include "platform/engine/Ref.h"

namespace vesko {

namespace engine {
class InputField;
}
class AccountEdition;
class ToggleButton;

// The sign-in screen. A regular member's last sign-in is shown again: the ID, and in the password field a
// placeholder that stands for the stored password token as long as the field is left untouched, so the
// token itself is never shown. The sign-up screens come back through "cbGoToMain". A successful sign-in
// replaces every screen with the main screen. The back key is the navigation's (the last screen quits).
// Where the edition's client may never call back, the buttons are held for the edition's wait at most.
class ViewLogin : public PublishedScript<ViewLogin, ScreenScript<HView>> {
public:
    static constexpr const char* kPlaceholder = "KeepPW9#7&";

    ViewLogin() = default;
    // A copy has set nothing up yet.
    ViewLogin(const ViewLogin& a_other) : PublishedScript(a_other) {}

    void OnInit() override;
    bool OnBtnEscape() override { return true; }

    void OnBtnLogin();
    void OnBtnJoin();
    void OnBtnGuest();
    void OnBtnFindID();
    void OnBtnResetPW();
    void OnBtnBack();
    void GoToMainView();
    // The sign-in callback: the main screen for "rc" 1; anything else leaves the screen as it is.
    void OnLoginAnswer(const std::string& a_strReply);
    // What the sign-up screens call once they have stored the new account: the automatic sign-in.
    void CbGoToMain();
    // The placeholder still stands for the stored password.
    bool placeholderUntouched() const { return m_bPlaceholder; }

protected:
    virtual const AccountEdition& Edition() const;

private:
    void Wire(const char* a_szButton, void (ViewLogin::*a_method)());
    void PushSignUp(const char* a_szView);
    static void Alert(const char* a_szKey);
    // Gives the buttons back when the sign-in has not called back after the edition's wait.
    engine::FrameTask UnlockWhenSilent(int a_nSignIn, double a_seconds);

    engine::Ref<engine::InputField> m_ifID;
    engine::Ref<engine::InputField> m_ifPW;
    engine::Ref<ToggleButton> m_tgPW;
    bool m_bPlaceholder = false;
    bool m_bInit = false;
    // The sign-in still waiting for its answer behind locked buttons; 0 for none.
    int m_nPendingSignIn = 0;
    int m_nSignIns = 0;
};

}  // namespace vesko
