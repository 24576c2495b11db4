#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vesko::engine {

// An address split once by the generic syntax (RFC 3986, appendix B), so that every caller asking "may we
// fetch or open this" gets the same answer. Every text splits, a relative reference too; the parts keep the
// text as written except the scheme and host, which compare without letter case.
class Url {
public:
    static Url Parse(std::string_view a_strText);

    const std::string& Scheme() const { return m_strScheme; }  // lower case; "" when none
    bool HasAuthority() const { return m_bHasAuthority; }
    const std::string& Authority() const { return m_strAuthority; }
    bool HasUserInfo() const { return m_bHasUserInfo; }
    const std::string& Host() const { return m_strHost; }  // lower case; an IPv6 literal keeps its brackets
    // The written port, else the scheme's own (80 for http, 443 for https); none when neither or when the
    // written one is no port number.
    std::optional<uint16_t> Port() const { return m_port; }
    const std::string& Path() const { return m_strPath; }
    bool HasQuery() const { return m_bHasQuery; }
    const std::string& Query() const { return m_strQuery; }
    bool HasFragment() const { return m_bHasFragment; }
    const std::string& Fragment() const { return m_strFragment; }

    // http or https, a host and a port: an address a request can go to.
    bool IsWeb() const;
    // Both web addresses on the same scheme, host and port.
    bool SameOrigin(const Url& a_other) const;

private:
    std::string m_strScheme;
    bool m_bHasAuthority = false;
    std::string m_strAuthority;
    bool m_bHasUserInfo = false;
    std::string m_strHost;
    std::optional<uint16_t> m_port;
    std::string m_strPath;
    bool m_bHasQuery = false;
    std::string m_strQuery;
    bool m_bHasFragment = false;
    std::string m_strFragment;
};

// Url::Parse(a_strText).IsWeb(): the text as it stands, from its first character, is an http or https
// address.
bool IsWebAddress(std::string_view a_strText);

}  // namespace vesko::engine
