#pragma once

#include <string>

#include "features/account/AccountScreen.h"
#include "platform/engine/FrameTask.h"

namespace vesko {

// The guest sign-up: after the terms, a server guest (the server's generated ID and password token), or
// offline the local guest that only this phone knows ("NON_REGISTED_GUEST", with a new empty diary). Either
// way the sign-in is stored and the login screen's "cbGoToMain" signs in. Bag: "cbGoToMain".
class ViewSignUpGuest : public PublishedScript<ViewSignUpGuest, AccountScreen> {
public:
    ViewSignUpGuest() = default;
    ViewSignUpGuest(const ViewSignUpGuest& a_other) : PublishedScript(a_other) {}

    void OnInit() override;
    void OnBtnAgree();

    // "Text/" + language + "_clause_" + n: one text for both locales.
    static std::string TermName(int a_nTerm);
    static void OnReply(const std::string& a_strReply, const HParams& a_params);

private:
    engine::FrameTask SignUpTask();

    bool m_bInit = false;
};

}  // namespace vesko
