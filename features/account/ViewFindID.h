#pragma once

#include <string>

#include "features/account/AccountScreen.h"
#include "features/account/EmailEntry.h"

namespace vesko {

// Asks the server for the member ID registered under an e-mail address and shows it. Nothing is stored;
// the screen stays for another try. No bag.
class ViewFindID : public PublishedScript<ViewFindID, AccountScreen> {
public:
    ViewFindID() = default;
    ViewFindID(const ViewFindID& a_other) : PublishedScript(a_other) {}

    void OnInit() override;
    void OnBtnOK();
    EmailEntry& email() { return m_email; }

    static void OnReply(const std::string& a_strReply);
    // The found text: every "[id]" of a_strText replaced by the ID; a text without one as it is.
    static std::string FoundText(std::string a_strText, const std::string& a_strID);

private:
    EmailEntry m_email;
    bool m_bInit = false;
};

}  // namespace vesko
