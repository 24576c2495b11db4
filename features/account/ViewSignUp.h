#pragma once

#include <string>

#include "features/account/AccountScreen.h"
#include "features/account/EmailEntry.h"
#include "platform/engine/FrameTask.h"

namespace vesko {

// The member sign-up: an ID, an e-mail address, a password twice and the terms. The form is checked in a
// fixed order, the first failure named in an alert; a registration stores the new ID and the server's
// password token and hands back to the login screen through "cbGoToMain", which signs in. Bag: "cbGoToMain".
class ViewSignUp : public PublishedScript<ViewSignUp, AccountScreen> {
public:
    ViewSignUp() = default;
    // A copy has set nothing up yet.
    ViewSignUp(const ViewSignUp& a_other) : PublishedScript(a_other) {}

    void OnInit() override;
    void OnBtnAgree();
    EmailEntry& email() { return m_email; }

    // "Text/" + language + "_" + locale + "_clause_" + n.
    static std::string TermName(int a_nTerm);
    static void OnReply(const std::string& a_strReply, const std::string& a_strID, const HParams& a_params);

private:
    engine::FrameTask SignUpTask(std::string a_strID, std::string a_strPW, std::string a_strEmail);

    engine::Ref<engine::InputField> m_ifID;
    engine::Ref<engine::InputField> m_ifPW;
    engine::Ref<engine::InputField> m_ifPWCon;
    EmailEntry m_email;
    bool m_bInit = false;
};

}  // namespace vesko
