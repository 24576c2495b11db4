/*
 * Splits an address from the outside in: the fragment comes off first, then the scheme, the
 * authority with its host and port, and what remains is path and query. Parsing has no failure
 * result; a part that is missing or malformed leaves its flag false or its port unset. IsWeb and
 * SameOrigin judge those stored parts alone, so whether an address may be used is decided after
 * the split.
 */
#include "platform/engine/Url.h"

#include <algorithm>

namespace vesko::engine {

namespace {

// Works on ASCII letters whatever the locale; other bytes pass unchanged.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Lowered(std::string_view a_text) {
    std::string out(a_text);
    for (char& c : out) c = Lower(c);
    return out;
}

bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::optional<uint16_t> DefaultPort(const std::string& a_strScheme) {
    if (a_strScheme == "http") return 80;
    if (a_strScheme == "https") return 443;
    return std::nullopt;
}

// The written port: digits only, at most 65535. An empty one means the scheme's own.
std::optional<uint16_t> PortNumber(std::string_view a_text, const std::string& a_strScheme) {
    if (a_text.empty()) return DefaultPort(a_strScheme);
    uint32_t value = 0;
    for (const char c : a_text) {
        if (!IsDigit(c)) return std::nullopt;
        value = value * 10 + static_cast<uint32_t>(c - '0');
        // Tested after each digit, so value stays below 655360 and cannot overflow however long
        // the text is. Leading zeros pass: "0080" gives 80.
        if (value > 65535) return std::nullopt;
    }
    return static_cast<uint16_t>(value);
}

}  // namespace

Url Url::Parse(std::string_view a_strText) {
    Url url;
    std::string_view rest = a_strText;
    // A fragment may itself hold '?', '/' or ':', so it must go before those are searched for.
    if (const size_t hash = rest.find('#'); hash != std::string_view::npos) {
        url.m_bHasFragment = true;
        url.m_strFragment = std::string(rest.substr(hash + 1));
        rest = rest.substr(0, hash);
    }
    size_t i = 0;
    while (i < rest.size() && (IsAlpha(rest[i]) || (i > 0 && (IsDigit(rest[i]) || rest[i] == '+' ||
                                                              rest[i] == '-' || rest[i] == '.'))))
        ++i;
    // Without a colon right after the run nothing is consumed: "a/b:c" stays a path. "host:80"
    // reads as scheme "host" and path "80".
    if (i > 0 && i < rest.size() && rest[i] == ':') {
        url.m_strScheme = Lowered(rest.substr(0, i));
        rest.remove_prefix(i + 1);
    }
    if (rest.substr(0, 2) == "//") {
        rest.remove_prefix(2);
        const size_t end = rest.find_first_of("/?");
        url.m_bHasAuthority = true;
        url.m_strAuthority = std::string(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end);

        std::string_view hostPort = url.m_strAuthority;
        // The last '@' counts: "a@b@c" has the host "c".
        if (const size_t at = hostPort.rfind('@'); at != std::string_view::npos) {
            url.m_bHasUserInfo = true;
            hostPort.remove_prefix(at + 1);
        }
        // An IPv6 literal holds colons: its host ends at the bracket. An unclosed one, or anything but
        // ":port" after the host, leaves no port.
        const bool literal = !hostPort.empty() && hostPort.front() == '[';
        const size_t close = hostPort.find(']');
        const bool unclosed = literal && close == std::string_view::npos;
        // For "[::1]:8080" close is 4 and hostEnd 5, which leaves ":8080". Without a colon, find
        // gives npos and min cuts it to the length.
        const size_t hostEnd = unclosed  ? hostPort.size()
                               : literal ? close + 1
                                         : std::min(hostPort.find(':'), hostPort.size());
        url.m_strHost = Lowered(hostPort.substr(0, hostEnd));
        const std::string_view after = hostPort.substr(hostEnd);
        if (!unclosed && after.empty())
            url.m_port = DefaultPort(url.m_strScheme);
        else if (!unclosed && after.front() == ':')
            url.m_port = PortNumber(after.substr(1), url.m_strScheme);
    }
    const size_t q = rest.find('?');
    url.m_strPath = std::string(rest.substr(0, q));
    if (q != std::string_view::npos) {
        url.m_bHasQuery = true;
        url.m_strQuery = std::string(rest.substr(q + 1));
    }
    return url;
}

bool Url::IsWeb() const {
    return (m_strScheme == "http" || m_strScheme == "https") && m_bHasAuthority && !m_strHost.empty() &&
           m_port.has_value();
}

bool Url::SameOrigin(const Url& a_other) const {
    return IsWeb() && a_other.IsWeb() && m_strScheme == a_other.m_strScheme &&
           m_strHost == a_other.m_strHost && m_port == a_other.m_port;
}

bool IsWebAddress(std::string_view a_strText) { return Url::Parse(a_strText).IsWeb(); }

}  // namespace vesko::engine
