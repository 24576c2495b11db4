#pragma once

#include <string>

#include "framework/ui/screens/ScreenScript.h"
#include "platform/engine/FrameTask.h"

namespace vesko {

class AccountEdition;

// The first screen: a splash while the start sequence runs once per start. On the first launch after
// installation the earlier native version's sign-in is carried over; every start is counted and reported;
// then it waits for the launch data, the controller and the advertising manager, stops on an alert that
// cannot be closed when the server demands an update, starts the ads and signs in automatically when the
// stored credentials allow it. It then gives way to the main screen or the login screen. The back key does
// nothing here. The clinic edition's twin is the same code over the other edition, where a sign-in that
// never calls back opens the login screen after the edition's wait.
class ViewStart : public PublishedScript<ViewStart, ScreenScript<HView>> {
public:
    ViewStart() = default;
    // A copy has started nothing yet.
    ViewStart(const ViewStart& a_other) : PublishedScript(a_other) {}

    void OnInit() override;
    bool OnBtnEscape() override { return false; }

    // The sign-in callback: the main screen for "rc" 1, for no answer at all the stored last sign-in when it
    // is usable, else the login screen.
    void OnLoginAnswer(const std::string& a_strReply);
    // Signs in with the stored last sign-in reply; false when there is none with "rc" 1 and a user.
    bool TryOfflineLogin();
    void GoToMainView();
    void GoToLoginView();
    // The unclosable forced-update alert; every answer shows it again, OK first opens the store page.
    static void ModalForceUpdateAlert();
    // Whether the automatic sign-in is attempted with what is stored now.
    static bool ShouldTryAutoLogin(const AccountEdition& a_edition);

protected:
    virtual const AccountEdition& Edition() const;

private:
    engine::FrameTask OnStartSequence();
    engine::FrameTask OnCheckAppInit();
    void CarryOverOldVersion(const std::string& a_strID, const std::string& a_strPW);
    // The text key that tells why the stored settings cannot be opened, when the parent can do something
    // about it (a full disk, a file that cannot be written); nullptr while the store is open.
    static const char* StoreUnavailableText();

    bool m_bStarted = false;
};

}  // namespace vesko
