/*
 * Resolves a link found in a page against the page's base address, giving an address to fetch, a
 * bare fragment, or a refusal with its reason. The reference is cleaned, its fragment is cut off,
 * and the rest is split into parts that are merged with the base, checked and joined again. Only
 * http and https come through. A separate helper shortens addresses for the log.
 */
#include "platform/engine/ui/web/WebAddress.h"

#include <vector>

#include "platform/engine/Url.h"

namespace vesko::engine {

namespace {

struct Parts {
    std::string scheme;  // lower case, empty when none
    bool hasAuthority = false;
    std::string authority;
    std::string path;
    // Kept apart from the text because an empty query still counts: Join then writes the "?".
    bool hasQuery = false;
    std::string query;
};

// The text without tabs and line breaks, trimmed of spaces and control characters at both ends.
std::string Cleaned(std::string_view a_text) {
    std::string out;
    out.reserve(a_text.size());
    for (char c : a_text)
        if (c != '\t' && c != '\n' && c != '\r') out += c;
    size_t first = 0, last = out.size();
    while (first < last && static_cast<unsigned char>(out[first]) <= 0x20) ++first;
    while (last > first && static_cast<unsigned char>(out[last - 1]) <= 0x20) --last;
    return out.substr(first, last - first);
}

// Parts has no place for a fragment, so callers cut the text at "#" first.
Parts Split(std::string_view a_text) {
    const Url url = Url::Parse(a_text);
    return Parts{url.Scheme(), url.HasAuthority(), url.Authority(), url.Path(), url.HasQuery(), url.Query()};
}

// RFC 3986 5.2.4: "." and ".." segments removed; ".." never climbs above the root.
std::string RemoveDotSegments(const std::string& a_path) {
    std::vector<std::string> out;
    size_t start = a_path.empty() || a_path[0] != '/' ? 0 : 1;
    bool trailing = false;
    // The end itself counts as a start, so a path ending in "/" yields a last empty segment that
    // keeps the slash: "/a/b/../c/" gives "/a/c/".
    while (start <= a_path.size()) {
        const size_t slash = a_path.find('/', start);
        const std::string seg =
            a_path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        trailing = false;
        if (seg == "..") {
            if (!out.empty()) out.pop_back();
            trailing = true;
        } else if (seg == ".") {
            trailing = true;
        } else {
            out.push_back(seg);
        }
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    std::string path = "/";
    for (size_t i = 0; i < out.size(); ++i) {
        if (i) path += '/';
        path += out[i];
    }
    // A path ending in a dot segment names a directory: "/a/b/.." gives "/a/", not "/a".
    if (trailing && path.back() != '/') path += '/';
    return path;
}

// An exact comparison, which relies on the scheme being in lower case already.
bool IsWebScheme(const std::string& a_scheme) { return a_scheme == "http" || a_scheme == "https"; }

// No spaces, control characters or backslashes, which a request line or a host lookup would read otherwise.
bool PlainAuthority(const std::string& a_authority) {
    for (char c : a_authority)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f || c == '\\') return false;
    return true;
}

std::string Join(const Parts& a_p) {
    std::string out = a_p.scheme + "://" + a_p.authority + (a_p.path.empty() ? "/" : a_p.path);
    if (a_p.hasQuery) out += "?" + a_p.query;
    return out;
}

WebTarget Refused(std::string a_reason) {
    WebTarget t;
    t.reason = std::move(a_reason);
    return t;
}

}  // namespace

WebTarget ResolveWebAddress(std::string_view a_strBase, std::string_view a_strRef) {
    std::string ref = Cleaned(a_strRef);
    // Tabs and line breaks are gone by now, so this meets the other control characters inside the
    // text. The cast keeps bytes from 0x80 up from counting as negative.
    for (char c : ref)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return Refused("a control character");
    std::string fragment;
    bool hasFragment = false;
    if (const size_t hash = ref.find('#'); hash != std::string::npos) {
        fragment = ref.substr(hash + 1);
        hasFragment = true;
        ref.resize(hash);
    }
    // Answered before the base is looked at, so "#top" works even without one. An empty reference
    // without "#" goes on and resolves to the base itself.
    if (ref.empty() && hasFragment) {
        WebTarget t;
        t.kind = WebTarget::Kind::Fragment;
        t.fragment = std::move(fragment);
        return t;
    }

    Parts r = Split(ref);
    Parts out;
    if (!r.scheme.empty()) {
        if (!IsWebScheme(r.scheme)) return Refused("the scheme \"" + r.scheme + ":\"");
        // A reference with its own scheme takes nothing from the base.
        out = r;
        out.path = RemoveDotSegments(r.path);
    } else {
        const std::string base = Cleaned(a_strBase);
        Parts b = Split(base.substr(0, base.find('#')));
        if (!IsWebScheme(b.scheme) || !b.hasAuthority)
            return Refused(base.empty() ? "a relative address without a base address"
                                        : "a relative address against a base that is not http or https");
        out.scheme = b.scheme;
        // A reference such as "//host/x" borrows only the scheme.
        if (r.hasAuthority) {
            out.authority = r.authority;
            out.path = RemoveDotSegments(r.path);
            out.hasQuery = r.hasQuery;
            out.query = r.query;
        } else {
            out.authority = b.authority;
            if (r.path.empty()) {
                out.path = b.path.empty() ? "/" : b.path;
                out.hasQuery = r.hasQuery || b.hasQuery;
                out.query = r.hasQuery ? r.query : b.query;
            } else {
                if (r.path[0] == '/') {
                    out.path = RemoveDotSegments(r.path);
                } else {
                    const std::string basePath = b.path.empty() ? "/" : b.path;
                    // The base path is cut after its last slash: "/a/b" with "../d" becomes
                    // "/a/../d", then "/d".
                    out.path = RemoveDotSegments(basePath.substr(0, basePath.rfind('/') + 1) + r.path);
                }
                out.hasQuery = r.hasQuery;
                out.query = r.query;
            }
        }
    }
    // The relative branches leave hasAuthority unset, so this tests only references with a scheme;
    // the next check covers the authority for both.
    if (!out.hasAuthority && !r.scheme.empty()) return Refused("an address without a host");
    if (!PlainAuthority(out.authority) || !Url::Parse(Join(out)).IsWeb())
        return Refused("an address without a usable host");
    // Pages write spaces in file names; the request line cannot carry them.
    for (std::string* part : {&out.path, &out.query})
        for (size_t i = part->find(' '); i != std::string::npos; i = part->find(' ', i + 3))
            part->replace(i, 1, "%20");
    // The fragment travels beside the URL, as written in the reference, and is not part of what is
    // fetched.
    WebTarget t;
    t.kind = WebTarget::Kind::Fetch;
    t.url = Join(out);
    t.fragment = std::move(fragment);
    return t;
}

std::string WebAddressForLog(std::string_view a_strUrl) {
    std::string out(a_strUrl.substr(0, a_strUrl.find_first_of("?#")));
    const size_t scheme = out.find("://");
    const size_t authority = scheme == std::string::npos ? 0 : scheme + 3;
    const size_t pathStart = out.find('/', authority);
    const size_t at = out.rfind('@', pathStart == std::string::npos ? std::string::npos : pathStart);
    if (at != std::string::npos && at >= authority) out.erase(authority, at + 1 - authority);
    return out;
}

}  // namespace vesko::engine
