#pragma once

#include "features/account/ViewLogin.h"
#include "features/clinic/ClinicEdition.h"

namespace vesko {

// The clinic sign-in: the login screen over the clinic edition, with the hospital ID, the password and the
// sign-in button only. After an earlier sign-in the ID is filled in and the password field holds a
// placeholder that stands for the stored credential while it is untouched; a typed password is sent exactly
// as typed. rc 1 opens the report viewer; otherwise the screen stays (the client shows the refusal). A
// sign-in that has not called back after 12 s gives the button back.
class ViewLoginH : public PublishedScript<ViewLoginH, ViewLogin> {
public:
    static constexpr double kSignInWaitSeconds = ClinicEdition::kSilentSignInSeconds;

    ViewLoginH() = default;
    // A copy has set nothing up yet.
    ViewLoginH(const ViewLoginH& a_other) : PublishedScript(a_other) {}

protected:
    const AccountEdition& Edition() const override { return ClinicEdition::Get(); }
};

}  // namespace vesko
