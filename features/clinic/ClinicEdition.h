#pragma once

#include "features/account/AccountEdition.h"

namespace vesko {

// The clinic edition of the start and login screens: the clinic controller, server client and model. It has
// no forced update, no advertisements, no analytics event and no offline sign-in; a clinic signs in to the
// report viewer. Its client calls nobody back when a sign-in request returns nothing, so the screens stop
// waiting after kSilentSignInSeconds.
class ClinicEdition {
public:
    static constexpr double kSilentSignInSeconds = 12.0;

    static const AccountEdition& Get();
};

}  // namespace vesko
