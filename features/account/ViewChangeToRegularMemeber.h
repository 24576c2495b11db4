#pragma once

#include <string>

#include "features/account/AccountScreen.h"
#include "features/account/EmailEntry.h"

namespace vesko {

// Turns the signed-in guest into a regular member under the same user number, so the diary stays: an ID,
// an e-mail address and a password twice. On success the new credentials are stored for the next automatic
// sign-in, the signed-in user becomes a member in memory (ID, e-mail, type 0) and the screen closes; callers
// read the user's type when it closes. No bag.
class ViewChangeToRegularMemeber : public PublishedScript<ViewChangeToRegularMemeber, AccountScreen> {
public:
    ViewChangeToRegularMemeber() = default;
    ViewChangeToRegularMemeber(const ViewChangeToRegularMemeber& a_other) : PublishedScript(a_other) {}

    void OnInit() override;
    void OnBtnAgree();
    EmailEntry& email() { return m_email; }

    // Handled when the screen has gone meanwhile too: the server has changed the account then.
    static void OnReply(const std::string& a_strReply, const std::string& a_strID,
                        const std::string& a_strAddress, engine::Ref<ViewChangeToRegularMemeber> a_screen);

private:
    engine::Ref<engine::InputField> m_ifID;
    engine::Ref<engine::InputField> m_ifPW;
    engine::Ref<engine::InputField> m_ifPWCon;
    EmailEntry m_email;
    bool m_bInit = false;
};

}  // namespace vesko
