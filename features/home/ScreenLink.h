#pragma once

#include <string>
#include <string_view>

#include "framework/core/data/HParams.h"

namespace vesko {

// Opens what a link from server data points at: "view:" + a screen name (pushed with the caller's bag),
// "popup:" + a popup name (over the dimmed background, with the bag), "webview:" + an address (the in-app web
// view, back navigation inside the page allowed, no ad), anything else an address for the system browser.
// Every occurrence of the prefix is dropped from the name or address. A name must be ASCII letters, digits
// and "_" and is then looked up as the view stack looks up templates; an address must be http or https.
class ScreenLink {
public:
    // False when the link was refused or named nothing that exists.
    static bool Open(const std::string& a_strLink, HParams a_params = HParams());

    static bool IsScreenName(std::string_view a_strName);
    // a_strText without any occurrence of a_strPart.
    static std::string RemoveAll(std::string a_strText, std::string_view a_strPart);
};

}  // namespace vesko
