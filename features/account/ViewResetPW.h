#pragma once

#include <string>

#include "features/account/AccountScreen.h"
#include "features/account/EmailEntry.h"

namespace vesko {

// Asks the server to mail a password reset for an ID and e-mail address pair, under the loading popup.
// Nothing is stored; the screen stays for another try. No bag.
class ViewResetPW : public PublishedScript<ViewResetPW, AccountScreen> {
public:
    ViewResetPW() = default;
    ViewResetPW(const ViewResetPW& a_other) : PublishedScript(a_other) {}

    void OnInit() override;
    void OnBtnOK();
    EmailEntry& email() { return m_email; }

    static void OnReply(const std::string& a_strReply, const std::string& a_strAddress);
    // The success text: every "[email]" of a_strText replaced by the address; a text without one as it is.
    static std::string SentText(std::string a_strText, const std::string& a_strAddress);

private:
    engine::Ref<engine::InputField> m_ifID;
    EmailEntry m_email;
    bool m_bInit = false;
};

}  // namespace vesko
