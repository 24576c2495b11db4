/*
 * Turns a link into a screen, a popup, an in-app web page or a browser call, chosen by its prefix.
 * Whatever follows the prefix is checked before it is used, and a link that fails goes through
 * Refuse, which logs it and returns false.
 */
#include "features/home/ScreenLink.h"

#include <algorithm>

#include "framework/ui/navigation/Navigation.h"
#include "platform/engine/Log.h"
#include "platform/engine/SystemOpener.h"
#include "platform/engine/Url.h"

namespace vesko {

namespace {

// substr stops at the end of the text, so a text shorter than the prefix simply compares unequal.
bool StartsWith(std::string_view a_strText, std::string_view a_strPrefix) {
    return a_strText.substr(0, a_strPrefix.size()) == a_strPrefix;
}

bool Refuse(std::string_view a_strLink) {
    engine::Log::Warning("A screen link that names nothing it may open is refused: " +
                         std::string(a_strLink));
    return false;
}

}  // namespace

bool ScreenLink::IsScreenName(std::string_view a_strName) {
    // The empty test is needed because all_of is true for an empty range; a bare "view:" would
    // otherwise pass as a name.
    return !a_strName.empty() && std::all_of(a_strName.begin(), a_strName.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
}

std::string ScreenLink::RemoveAll(std::string a_strText, std::string_view a_strPart) {
    // An empty part is found at every position and erases nothing, so the loop would not end.
    if (a_strPart.empty()) return a_strText;
    for (size_t at = a_strText.find(a_strPart); at != std::string::npos; at = a_strText.find(a_strPart, at))
        a_strText.erase(at, a_strPart.size());
    return a_strText;
}

bool ScreenLink::Open(const std::string& a_strLink, HParams a_params) {
    Navigation* nav = Navigation::current();
    if (StartsWith(a_strLink, "view:")) {
        const std::string name = RemoveAll(a_strLink, "view:");
        if (!IsScreenName(name) || !nav) return Refuse(a_strLink);
        return nav->PushView(name, std::move(a_params)) != nullptr;
    }
    if (StartsWith(a_strLink, "popup:")) {
        const std::string name = RemoveAll(a_strLink, "popup:");
        if (!IsScreenName(name) || !nav) return Refuse(a_strLink);
        return nav->PushPopup(name, std::move(a_params), true) != nullptr;
    }
    if (StartsWith(a_strLink, "webview:")) {
        const std::string address = RemoveAll(a_strLink, "webview:");
        if (!engine::IsWebAddress(address) || !nav) return Refuse(a_strLink);
        return nav->PushWebView(address, "", "", true, false) != nullptr;
    }
    // A link with an unknown prefix ends up here too, and is refused unless it is a web address.
    // This path needs no navigation.
    if (!engine::IsWebAddress(a_strLink)) return Refuse(a_strLink);
    return engine::OpenURL(a_strLink);
}

}  // namespace vesko
