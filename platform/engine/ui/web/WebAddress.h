#pragma once

#include <string>
#include <string_view>

namespace vesko::engine {

// Where an address found in a page (or handed to the web view) leads. Pages come from servers we do not
// control, so only http and https are ever fetched or followed; anything else is refused before it reaches a
// loader, because the texture loader would read a local path straight from disk.
struct WebTarget {
    enum class Kind { Fetch, Fragment, Refused };
    Kind kind = Kind::Refused;
    std::string url;       // Fetch: the absolute address without its fragment
    std::string fragment;  // Fetch and Fragment: the part after "#", as written
    std::string reason;    // Refused: why, for the log line
};

// Resolves a_strRef against a_strBase (an http or https address, or empty) by the usual reference rules:
// "#name" stays in the page, an absolute http(s) address or a relative one against an http(s) base is
// fetched, everything else ("file:", "javascript:", "data:", a relative address without a usable base) is
// refused. Tabs and line breaks inside the text are dropped and surrounding spaces trimmed, as browsers do,
// so "java\nscript:" is still the refused scheme.
WebTarget ResolveWebAddress(std::string_view a_strBase, std::string_view a_strRef);

// The address as it may appear in a log line: no user name, password, query or fragment.
std::string WebAddressForLog(std::string_view a_strUrl);

}  // namespace vesko::engine
