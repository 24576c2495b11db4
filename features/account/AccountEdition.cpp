/*
 * Answers the start and login screens' questions for the parents' edition by passing them on to
 * the app's controller, server client, ad manager and data model. The edition object holds no
 * state of its own: each answer is read from those shared objects at the moment of the call, so it
 * can change between calls. Online sign-in goes through the server client and ends in a callback,
 * while offline sign-in runs at once on the stored reply and fills the shared user data and the
 * diary database itself.
 */
#include "features/account/AccountEdition.h"

#include "app/core/controller/AppManager.h"
#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "app/core/server/ApiManager.h"
#include "app/core/settings/DataManager.h"
#include "app/device/ads/AdManager.h"
#include "app/device/push/FirebaseManager.h"
#include "framework/core/data/HKeyValueData.h"
#include "framework/core/data/HString.h"
#include "framework/ui/UiHooks.h"
#include "platform/engine/Log.h"

namespace vesko {

namespace {

class ParentsEdition : public AccountEdition {
public:
    bool IsFirstLaunch() const override { return AppManager::IsFirstLaunch(); }
    // The controller is checked first: without one the answer is false, whatever the launch flag
    // says.
    bool LaunchDataTaken() const override { return AppManager::current() && AppManager::AppLaunchApiCalled; }
    // Either flag is enough, so the screens also go on when only the hook reports its controller
    // as initialised.
    bool ControllerInit() const override { return AppManager::Init || UiHooks::Get()->IsAppManagerHInit(); }
    bool AdsReady() const override { return AdManager::current() != nullptr; }
    bool NeedForceUpdate() const override { return AppData::current().appValue.NeedForceUpdate(); }
    void InitAds() const override {
        // Without an ad manager the call does nothing and is not repeated later, so AdsReady()
        // should hold before it.
        if (AdManager* ads = AdManager::current())
            ads->InitAds(AppValue("ADMOB_BANNER_ID"), AppValue("ADMOB_FAD_ID"));
    }
    void ReportStatistics(const std::string& a_strName, const std::string& a_strCategory,
                          int a_nAmount) const override {
        ApiManager::current().ReportStatistics(a_strName, a_strCategory, a_nAmount);
    }
    void TryAutoLogin(StringCallback a_cb) const override {
        ApiManager::current().TryAutoLogin(std::move(a_cb));
    }
    void Login(std::string a_strID, std::string a_strPW, bool a_bIsPassEncrypted,
               StringCallback a_cb) const override {
        // A sign-in the user asks for tries the network whatever a failed call before did to the switch.
        HApiManager::TryOnlineForUser();
        ApiManager::current().Login(std::move(a_strID), std::move(a_strPW), a_bIsPassEncrypted,
                                    std::move(a_cb));
    }
    bool TryOfflineLogin() const override;
    // User number 0 stands for nobody signed in.
    bool SignedIn() const override { return AppData::current().user.UserNo != 0; }
    std::string AppValue(const std::string& a_strKey) const override {
        // A missing key and a key with an empty value both give an empty string; callers cannot
        // tell them apart.
        const HKeyValueDataNode* node = AppData::current().appValue.FindChild(a_strKey);
        return node ? node->Value() : std::string();
    }
    void LogLoginEvent() const override { FirebaseManager::LogEvent("P_LogIn"); }
    // The view stack counts every screen of this edition as it is created.
    void ReportScreenView(const std::string&) const override {}
    // Hands out a reference to the shared cache entry itself, so what a caller writes or clears
    // there is seen by every later reader.
    HKeyValueDataNode& CarriedPassword() const override { return AppData::current().DataCache.Tmp()["pass"]; }
    double SilentSignInSeconds() const override { return 0; }
    const char* MainView() const override { return "ViewMain"; }
    const char* LoginView() const override { return "ViewLogin"; }
};

// All checks come before the first write to the shared data, so a false return leaves the current
// user, diary and device number as they were.
bool ParentsEdition::TryOfflineLogin() const {
    const std::string stored = DataManager::GetDecryptedString("LATEST_RESPONSE_LOGIN");
    if (stored.empty()) return false;
    HKeyValueData reply = HKeyValueData::FromJsonString(stored);
    // The node pointers below point into this tree, so root must stay in scope until the last of
    // them has been used.
    HKeyValueData::NodePtr root = reply.ToKeyValueDataNode();
    HKeyValueDataNode* rc = root->FindChild("rc");
    // Only "rc" 1 counts as a successful sign-in. A missing code is refused, and one that is not a
    // number falls back to 0 and is refused too.
    if (!rc || HString::ToAtoi(rc->Value(), 0) != 1) return false;
    HKeyValueDataNode* data = root->FindChild("data");
    // A reply without "data" leaves user null, so the check below covers both missing levels.
    HKeyValueDataNode* user = data ? data->FindChild("user") : nullptr;
    // A reply without a user would sign in nobody and still open the main screen.
    if (!user || user->Count() == 0) {
        engine::Log::Warning("ViewStart: the stored sign-in carries no user; it is not used");
        return false;
    }
    // The user number names the diary file that would be opened.
    if (!UserData::ServerUserNoOf(user)) {
        engine::Log::Warning(
            "ViewStart: the stored sign-in's user has no positive user number; it is not used");
        return false;
    }
    AppData& appData = AppData::current();
    // The user is filled in first because the diary is opened with the UserNo read here.
    appData.user.FromDataString(user->ToJsonString());
    // An existing diary object is kept and initialised again for this user, so whoever shares the
    // pointer goes on with the same object.
    if (!appData.dbFever) appData.dbFever = std::make_shared<DBFever>();
    appData.dbFever->Init(appData.user.UserNo);
    HKeyValueDataNode* deviceNo = data->FindChild("DeviceNo");
    // A missing, non-numeric, zero or negative device number is passed over and the one already
    // stored stays. It does not make the sign-in fail.
    if (const int no = deviceNo ? HString::ToAtoi(deviceNo->Value(), 0) : 0; no > 0)
        DataManager::SetDeviceNo(no);
    return true;
}

}  // namespace

const AccountEdition& AccountEdition::Parents() {
    // Created at the first call and kept until the process ends, so the returned reference can be
    // held.
    static const ParentsEdition s_edition;
    return s_edition;
}

}  // namespace vesko
