#pragma once

#include <string>

#include "framework/core/data/HParams.h"
#include "framework/ui/screens/HView.h"
#include "framework/ui/screens/ScreenScript.h"
#include "framework/ui/widgets/HDicObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Task.h"

namespace vesko {

class AppData;

// Script bases for screens of the older account protocol, in which a call sends only the function name and
// one JSON text ("f" and "data"). Each operation checks its arguments, shows its alerts only when asked,
// covers the screen with the loading popup while the request runs and answers a result code: negative
// for a refused argument (-1000 offline), -99 when the screen has gone before the reply, else the reply's
// "rc" (0 for an answer that cannot be used). No screen of the application derives from them.
class ViewSigninBase : public HDicObject {
public:
    ViewSigninBase() = default;
    ViewSigninBase(const ViewSigninBase& a_other) : HDicObject(a_other) {}
    // Stores the sign-in of a success: "AUTO_LOGIN" from the toggle of the marker "BtnAutoLogin",
    // "LAST_LOGIN_TYPE", and the given ID and password encrypted.
    engine::Task<int> Login(std::string a_strID, std::string a_strPW, bool a_bShowAlert);
};

class ViewSignupBase : public HDicObject {
public:
    ViewSignupBase() = default;
    ViewSignupBase(const ViewSignupBase& a_other) : HDicObject(a_other) {}
    engine::Task<int> SignUp(std::string a_strEmail, std::string a_strID, std::string a_strPW,
                             std::string a_strPWCon, int a_nUserType, bool a_bShowAlert);
};

class PopupResetPWBase : public HDicObject {
public:
    PopupResetPWBase() = default;
    PopupResetPWBase(const PopupResetPWBase& a_other) : HDicObject(a_other) {}
    engine::Task<int> ResetPW(std::string a_strID, std::string a_strEmail, bool a_bShowAlert);
};

class PopupChangePWBase : public HDicObject {
public:
    PopupChangePWBase() = default;
    PopupChangePWBase(const PopupChangePWBase& a_other) : HDicObject(a_other) {}
    // The answer is applied (the user reloaded, the new password stored) only with alerts asked for.
    engine::Task<int> ChangePW(std::string a_strUserID, std::string a_strPW, std::string a_strNewPW,
                               std::string a_strNewPWCon, bool a_bShowAlert);
};

// A screen without content of its own: it indexes its widgets and the back key closes it.
class ViewSpecialManage : public PublishedScript<ViewSpecialManage, ScreenScript<HView>> {
public:
    ViewSpecialManage() = default;
    ViewSpecialManage(const ViewSpecialManage& a_other) : PublishedScript(a_other) {}

    AppData* m_appData = nullptr;

    void OnInit() override;
    bool OnBtnEscape() override;
    // The top bar's back button: the same as the back key.
    void OnBtnBack() { OnBtnEscape(); }
};

}  // namespace vesko
