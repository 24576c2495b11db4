#pragma once

#include <functional>
#include <string>

namespace vesko {

class HKeyValueDataNode;

// What the start and login screens do differently in the two editions: whose controller, server client and
// data model they use and which screens they open. The screens' logic is written once against this; each
// edition's screen kind answers its own edition. Main thread only.
class AccountEdition {
public:
    using StringCallback = std::function<void(std::string)>;

    virtual ~AccountEdition() = default;

    // The first launch after installation (the answer stays the same for the whole process).
    virtual bool IsFirstLaunch() const = 0;
    // The controller exists and has applied the launch data (or its fallback).
    virtual bool LaunchDataTaken() const = 0;
    // The controller's start-up flag (either edition's).
    virtual bool ControllerInit() const = 0;
    // The advertising manager exists; an edition without ads answers true.
    virtual bool AdsReady() const = 0;
    // The server demands a newer version than this one.
    virtual bool NeedForceUpdate() const = 0;
    // Starts the ads with the launch data's ad-unit ids.
    virtual void InitAds() const = 0;
    virtual void ReportStatistics(const std::string& a_strName, const std::string& a_strCategory,
                                  int a_nAmount) const = 0;
    virtual void TryAutoLogin(StringCallback a_cb) const = 0;
    virtual void Login(std::string a_strID, std::string a_strPW, bool a_bIsPassEncrypted,
                       StringCallback a_cb) const = 0;
    // Signs in with the stored last sign-in reply: its user and diary; false when none is usable.
    virtual bool TryOfflineLogin() const = 0;
    // Somebody is signed in now.
    virtual bool SignedIn() const = 0;
    virtual std::string AppValue(const std::string& a_strKey) const = 0;
    // The sign-in screen's analytics event.
    virtual void LogLoginEvent() const = 0;
    // Counts one view of the screen in the usage statistics, where the view stack does not already.
    virtual void ReportScreenView(const std::string& a_strName) const = 0;
    // The cache entry in which a password carried over from the earlier version waits for the automatic
    // sign-in.
    virtual HKeyValueDataNode& CarriedPassword() const = 0;
    // How long the screens wait for a sign-in that calls nobody back (the client stays silent when its
    // request returns nothing); 0 when the client always calls back.
    virtual double SilentSignInSeconds() const = 0;
    virtual const char* MainView() const = 0;
    virtual const char* LoginView() const = 0;

    // The parents' edition.
    static const AccountEdition& Parents();
};

}  // namespace vesko
