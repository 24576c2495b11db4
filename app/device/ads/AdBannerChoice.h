#pragma once

#include <random>

namespace vesko {

// Which banner the main banner area shows on one refresh.
enum class MainBannerKind { House, Service, Outside };

// What the main banner choice depends on: the server's ratios and the state of the screen and the services.
struct AdBannerChoice {
    double autoRatio = 0;     // "USE_AUTO_BANNER_RATIO"
    double defaultRatio = 0;  // "DEFAULT_BANNER_RATIO"
    double admobRatio = 0;    // "ADMOB_BANNER_RATIO"
    double dcampRatio = 0;    // "DCAMP_BANNER_RATIO"
    int houseGroups = 0;      // groups of the rotating banner
    bool noOutside =
        false;  // a popup is open, the device is offline, or the screen excludes the outside banner
    bool popupOpen = false;
    bool outsideSuspended = false;
    bool ignoreService = false;
    bool serviceReady = false;

    // Draws from the generator only where a ratio decides.
    MainBannerKind Choose(std::mt19937& a_random) const;
};

}  // namespace vesko
