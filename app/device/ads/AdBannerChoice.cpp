#include "app/device/ads/AdBannerChoice.h"

namespace vesko {

namespace {

double Draw(std::mt19937& a_random, double a_dMax) {
    return std::uniform_real_distribution<double>(0.0, a_dMax)(a_random);
}

}  // namespace

MainBannerKind AdBannerChoice::Choose(std::mt19937& a_random) const {
    const bool outsideAllowed = !popupOpen && !outsideSuspended;
    if (autoRatio > 0 && !noOutside) {
        // The house groups take their share of the ratio; the service banner has none here.
        const double outsideShare = autoRatio - houseGroups;
        if (outsideShare > 0 && Draw(a_random, autoRatio) < outsideShare && outsideAllowed) {
            return MainBannerKind::Outside;
        }
        return MainBannerKind::House;
    }
    if (noOutside || (admobRatio <= 0 && dcampRatio <= 0)) return MainBannerKind::House;
    const double r = Draw(a_random, defaultRatio + admobRatio + dcampRatio);
    if (r < admobRatio && !ignoreService && serviceReady) return MainBannerKind::Service;
    // A draw in the service's share that it cannot take falls to the outside banner.
    if (r < admobRatio + dcampRatio && outsideAllowed) return MainBannerKind::Outside;
    return MainBannerKind::House;
}

}  // namespace vesko
