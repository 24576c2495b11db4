#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/engine/Url.h"

using vesko::engine::IsWebAddress;
using vesko::engine::Url;

TEST(UrlTest, ParseSplitsTheGenericParts) {
    struct Case {
        std::string text;
        const char* scheme;
        const char* host;
        std::optional<uint16_t> port;
        const char* path;
        const char* query;
        const char* fragment;
    };
    const Case cases[] = {
        {"HTTPS://Files.Example.COM/Files/a.dat?v=1#top", "https", "files.example.com", 443, "/Files/a.dat",
         "v=1", "top"},
        {"http://h.test", "http", "h.test", 80, "", "", ""},
        {"http://h.test:/x", "http", "h.test", 80, "/x", "", ""},
        {"http://h.test:8080/x", "http", "h.test", 8080, "/x", "", ""},
        {"http://user:pw@h.test:81/", "http", "h.test", 81, "/", "", ""},
        {"http://[::1]:9/p", "http", "[::1]", 9, "/p", "", ""},
        {"http://[::1/p", "http", "[::1", std::nullopt, "/p", "", ""},
        {"http://h.test:99999/", "http", "h.test", std::nullopt, "/", "", ""},
        {"http://h.test:8o/", "http", "h.test", std::nullopt, "/", "", ""},
        {"ftp://h.test/f", "ftp", "h.test", std::nullopt, "/f", "", ""},
        {"tel:010-1234", "tel", "", std::nullopt, "010-1234", "", ""},
        {"../a/b.png?x#y", "", "", std::nullopt, "../a/b.png", "x", "y"},
        {"//cdn.test/s.css", "", "cdn.test", std::nullopt, "/s.css", "", ""},
        {"", "", "", std::nullopt, "", "", ""},
    };
    for (const Case& c : cases) {
        const Url url = Url::Parse(c.text);
        EXPECT_EQ(url.Scheme(), c.scheme) << c.text;
        EXPECT_EQ(url.Host(), c.host) << c.text;
        EXPECT_EQ(url.Port(), c.port) << c.text;
        EXPECT_EQ(url.Path(), c.path) << c.text;
        EXPECT_EQ(url.Query(), c.query) << c.text;
        EXPECT_EQ(url.Fragment(), c.fragment) << c.text;
    }
    EXPECT_TRUE(Url::Parse("http://u@h.test/").HasUserInfo());
    EXPECT_FALSE(Url::Parse("http://h.test/a@b").HasUserInfo()) << "an @ in the path is no user part";
}

// The cases where the places that asked before gave different answers: "contains http:// or https:// in any
// letter case" (texture loader, vaccine photos, data sets), the same in lower case only (downloads, and
// https alone for the child's photo upload), a case-insensitive prefix with or without the bare prefix
// (screen links, review photos, hospital photos, pushed links), and the system opener's own parser.
TEST(UrlTest, AWebAddressIsHttpOrHttpsWithAHostFromTheFirstCharacter) {
    const struct {
        const char* text;
        bool web;
    } cases[] = {
        {"http://h/a.png", true},   // the https-only copy said no
        {"HTTPS://h/a.png", true},  // the lower-case copies said no
        {"https://h.test:8443/x", true},
        {"https://u@h.test/x", true},    // a user part is still a web address; callers refuse it
        {"see http://h/a.png", false},   // the "contains" copies said yes
        {"/tmp/http://h/a.png", false},  // a local file; the "contains" copies said yes
        {"http://", false},              // the prefix and "contains" copies said yes
        {"https://", false},
        {"https:///etc/passwd", false},  // all but the opener said yes
        {"http:/h/a.png", false},
        {"http://:80/x", false},          // the opener said yes
        {"http://?q", false},             // the opener said yes
        {"http://h.test:99999/", false},  // every copy said yes
        {"http://h.test:port/", false},
        {" http://h/a.png", false},  // the "contains" copies said yes
        {"file:///etc/passwd", false},
        {"ftp://h/a", false},
        {"javascript:alert('http://h')", false},
        {"/tmp/a.png", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsWebAddress(c.text), c.web) << c.text;
}

TEST(UrlTest, SameOriginComparesSchemeHostAndPort) {
    const struct {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"https://Files.Example.com/x", "https://files.example.com:443/y", true},
        {"http://127.0.0.1:9/a", "http://127.0.0.1:9/b?c", true},
        {"http://127.0.0.1:9/a", "http://127.0.0.1:8080/a", false},
        {"http://h.test/a", "https://h.test/a", false},
        {"http://h.test:443/a", "https://h.test/a", false},
        {"http://h.test/a", "http://h.test.evil/a", false},
        {"ftp://h.test/a", "ftp://h.test/a", false},
        {"", "", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Url::Parse(c.a).SameOrigin(Url::Parse(c.b)), c.same) << c.a << " / " << c.b;
        EXPECT_EQ(Url::Parse(c.b).SameOrigin(Url::Parse(c.a)), c.same) << c.b << " / " << c.a;
    }
}
