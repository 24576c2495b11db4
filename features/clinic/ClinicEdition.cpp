/*
 * Answers what the start and login screens ask of their edition by forwarding to the clinic's app
 * manager, server client and model, with fixed answers where the clinic has nothing to do. The
 * screens receive it through ClinicEdition::Get as the plain AccountEdition interface. The object
 * keeps no data of its own, so forwarded answers reflect the managers and the model at the moment
 * of the call.
 */
#include "features/clinic/ClinicEdition.h"

#include "app/clinic/ApiManagerH.h"
#include "app/clinic/AppDataH.h"
#include "app/clinic/AppManagerH.h"
#include "framework/core/data/HKeyValueData.h"

namespace vesko {

namespace {

class Clinic : public AccountEdition {
public:
    bool IsFirstLaunch() const override { return AppManagerH::IsFirstLaunch(); }
    // While there is no app manager the answer is false, so a caller waiting for the launch data
    // goes on waiting.
    bool LaunchDataTaken() const override {
        return AppManagerH::current() && AppManagerH::AppLaunchApiCalled;
    }
    bool ControllerInit() const override { return true; }
    bool AdsReady() const override { return true; }
    bool NeedForceUpdate() const override { return false; }
    void InitAds() const override {}
    void ReportStatistics(const std::string& a_strName, const std::string& a_strCategory,
                          int a_nAmount) const override {
        ApiManagerH::current().ReportStatistics(a_strName, a_strCategory, a_nAmount);
    }
    void TryAutoLogin(StringCallback a_cb) const override {
        ApiManagerH::current().TryAutoLogin(std::move(a_cb));
    }
    void Login(std::string a_strID, std::string a_strPW, bool a_bIsPassEncrypted,
               StringCallback a_cb) const override {
        // A sign-in the user asks for goes out whenever the device reaches a network, whatever a failed call
        // before (the launch, say) did to the offline switch.
        HApiManager::TryOnlineForUser();
        ApiManagerH::current().Login(std::move(a_strID), std::move(a_strPW), a_bIsPassEncrypted,
                                     std::move(a_cb));
    }
    // A clinic's stored sign-in is never used without the server.
    bool TryOfflineLogin() const override { return false; }
    bool SignedIn() const override { return !AppDataH::current().user.UserID.empty(); }
    // A missing key and an empty value both come back as an empty text.
    std::string AppValue(const std::string& a_strKey) const override {
        const HKeyValueDataNode* node = AppDataH::current().appValue.FindChild(a_strKey);
        return node ? node->Value() : std::string();
    }
    void LogLoginEvent() const override {}
    void ReportScreenView(const std::string& a_strName) const override {
        ApiManagerH::current().ReportStatistics(a_strName, "VIEW", 1);
    }
    // Handed out by reference: what a caller writes goes into the model's cache, not into a copy.
    HKeyValueDataNode& CarriedPassword() const override {
        return AppDataH::current().DataCache.Tmp()["pass"];
    }
    double SilentSignInSeconds() const override { return ClinicEdition::kSilentSignInSeconds; }
    // The view names must match the registered components, since screens are opened by name.
    const char* MainView() const override { return "ViewReportH"; }
    const char* LoginView() const override { return "ViewLoginH"; }
};

}  // namespace

const AccountEdition& ClinicEdition::Get() {
    // Built on the first call and kept until the program ends, so screens may hold the reference.
    static const Clinic s_edition;
    return s_edition;
}

}  // namespace vesko
