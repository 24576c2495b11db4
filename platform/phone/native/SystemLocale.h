#pragma once

#include <string>
#include <string_view>

namespace vesko::phone {

// The region of a POSIX locale name in lower case: "ko_KR.UTF-8" gives "kr", "en_US@euro" gives "us"; ""
// when the name has none ("C", "POSIX", "ko").
std::string LocaleRegion(std::string_view a_locale);

// The region of the first of LC_ALL, LC_MESSAGES and LANG that is set and not empty (the order in which
// the system itself looks), "us" when that one has no region or none is set.
std::string HostLocaleRegion();

}  // namespace vesko::phone
