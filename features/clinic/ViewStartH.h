#pragma once

#include "features/account/ViewStart.h"
#include "features/clinic/ClinicEdition.h"

namespace vesko {

// The clinic start screen: the start screen over the clinic edition. Once the launch data are in, the
// automatic sign-in with the stored login (or a password carried in the cache), then the report viewer on rc
// 1 and the login screen otherwise; a sign-in that has not answered after 12 s also opens the login screen.
// Nothing is ever signed in offline, and there is no update alert. The back key is ignored.
class ViewStartH : public PublishedScript<ViewStartH, ViewStart> {
public:
    static constexpr double kSignInWaitSeconds = ClinicEdition::kSilentSignInSeconds;

    ViewStartH() = default;
    // A copy has started nothing yet.
    ViewStartH(const ViewStartH& a_other) : PublishedScript(a_other) {}

protected:
    const AccountEdition& Edition() const override { return ClinicEdition::Get(); }
};

}  // namespace vesko
