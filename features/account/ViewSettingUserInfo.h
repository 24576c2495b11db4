#pragma once

#include <string>
#include <utility>

#include "features/account/AccountScreen.h"
#include "features/account/EmailEntry.h"

namespace vesko {

// The signed-in member's ID and e-mail address, and the changes of the address or the password on the
// server, both under the current password (a guest sees "Guest" and the way to become a member instead).
// Mode 0 shows, 1 changes the address, 2 the password; a change
// leaves the stored sign-in as it was (a new address lives in memory until the next sign-in). No bag.
class ViewSettingUserInfo : public PublishedScript<ViewSettingUserInfo, AccountScreen> {
public:
    enum Mode { kView = 0, kEmail = 1, kPassword = 2 };

    ViewSettingUserInfo() = default;
    ViewSettingUserInfo(const ViewSettingUserInfo& a_other) : PublishedScript(a_other) {}

    void OnInit() override;
    void SetMode(int a_nMode);
    int mode() const { return m_nMode; }
    EmailEntry& email() { return m_email; }

    void OnBtnModifyEmail() { SetMode(kEmail); }
    void OnBtnModifyPW() { SetMode(kPassword); }
    void OnBtnModifyCancel() { SetMode(kView); }
    void OnBtnModifyConfirm();
    // A guest's way to keep the diary under an account of its own.
    void OnBtnChangeToMember();

    // The address split at its first "@"; without one the whole text and an empty domain.
    static std::pair<std::string, std::string> SplitAddress(const std::string& a_strAddress);

    // Handled when the screen has gone meanwhile too: the server has changed the account then.
    static void OnChangePWReply(const std::string& a_strReply, engine::Ref<ViewSettingUserInfo> a_screen);
    static void OnChangeEmailReply(const std::string& a_strReply, const std::string& a_strAddress,
                                   engine::Ref<ViewSettingUserInfo> a_screen);

private:
    void ShowMark(const char* a_szMark, bool a_bShow);
    void ShowButton(const char* a_szButton, bool a_bShow);
    std::string FieldText(const engine::Ref<engine::InputField>& a_field) const;

    engine::Ref<engine::InputField> m_ifID;
    engine::Ref<engine::InputField> m_ifPW;
    engine::Ref<engine::InputField> m_ifNewPW;
    engine::Ref<engine::InputField> m_ifNewPWCon;
    EmailEntry m_email;
    int m_nMode = kView;
    bool m_bInit = false;
};

}  // namespace vesko
