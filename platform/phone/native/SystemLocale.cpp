/*
 * Finds a region code in a locale name and picks the host's region from the environment.
 */
#include "platform/phone/native/SystemLocale.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace vesko::phone {

std::string LocaleRegion(std::string_view a_locale) {
    const size_t underscore = a_locale.find('_');
    if (underscore == std::string_view::npos) return {};
    std::string_view region = a_locale.substr(underscore + 1);
    // Without a "." or "@" the search gives npos and the whole rest is kept.
    region = region.substr(0, region.find_first_of(".@"));
    if (region.empty() ||
        !std::all_of(region.begin(), region.end(), [](unsigned char c) { return std::isalnum(c) != 0; }))
        return {};
    std::string out(region);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

std::string HostLocaleRegion() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value) continue;
        // The first variable that is set decides, even without a region: LC_ALL=C gives "us"
        // although LANG may be "ko_KR".
        std::string region = LocaleRegion(value);
        return region.empty() ? "us" : region;
    }
    return "us";
}

}  // namespace vesko::phone
