/*
 * Checks how a reference found on a page is resolved against the address of that page, and how an
 * address is shortened for the log. The result has a kind that tells which of its other fields
 * counts: url for a fetch, fragment for a jump within the page, reason for a refusal.
 */
#include <gtest/gtest.h>

#include "platform/engine/ui/web/WebAddress.h"

using vesko::engine::ResolveWebAddress;
using vesko::engine::WebAddressForLog;
using Kind = vesko::engine::WebTarget::Kind;

TEST(WebAddressTest, OnlyHttpAndHttpsAreFetchedAndRelativeAddressesNeedAWebBase) {
    struct Case {
        const char* base;
        const char* ref;
        Kind kind;
        const char* url;  // Fetch: the address; Fragment: the fragment
    };
    // The rows cover three groups: addresses to fetch, bare fragments, and refusals. Steps upwards
    // stop at the root, so three of them from /dir/ still give /c.png. A leading blank or a line
    // break inside the scheme name does not get a script address through, and a relative reference
    // is refused when its base is empty, a local file or has a bad port.
    const Case cases[] = {
        {"", "https://example.org/a?b=1", Kind::Fetch, "https://example.org/a?b=1"},
        {"", "HTTP://Example.org", Kind::Fetch, "http://Example.org/"},
        {"http://h.test/dir/page.html", "b.html", Kind::Fetch, "http://h.test/dir/b.html"},
        {"http://h.test/dir/page.html", "../up/c.png", Kind::Fetch, "http://h.test/up/c.png"},
        {"http://h.test/dir/page.html", "../../../c.png", Kind::Fetch, "http://h.test/c.png"},
        {"http://h.test/dir/page.html", "/x.png", Kind::Fetch, "http://h.test/x.png"},
        {"https://h.test/dir/page.html", "//cdn.test/s.css", Kind::Fetch, "https://cdn.test/s.css"},
        {"http://h.test/dir/page.html?q=1", "?q=2", Kind::Fetch, "http://h.test/dir/page.html?q=2"},
        {"http://h.test/dir/page.html", "b.html#sec", Kind::Fetch, "http://h.test/dir/b.html"},
        {"http://h.test/dir/", "my file.png", Kind::Fetch, "http://h.test/dir/my%20file.png"},
        {"http://h.test/p", "#sec", Kind::Fragment, "sec"},
        {"", "#sec", Kind::Fragment, "sec"},
        {"", "file:///etc/passwd", Kind::Refused, ""},
        {"http://h.test/p", "file:///etc/passwd", Kind::Refused, ""},
        {"http://h.test/p", "javascript:alert(1)", Kind::Refused, ""},
        {"http://h.test/p", " java\nscript:alert(1)", Kind::Refused, ""},
        {"http://h.test/p", "data:text/html,<p>x</p>", Kind::Refused, ""},
        {"http://h.test/p", "ftp://h.test/f", Kind::Refused, ""},
        {"", "/x.png", Kind::Refused, ""},
        {"", "x.png", Kind::Refused, ""},
        {"file:///data/page.html", "x.png", Kind::Refused, ""},
        {"http://h.test/p", "http:///nohost", Kind::Refused, ""},
        {"http://h.test/p", "http://bad host/", Kind::Refused, ""},
        {"http://h.test/p", "http://h.test:99999/x", Kind::Refused, ""},
        {"http://h.test:port/p", "x.png", Kind::Refused, ""},
        {"http://h.test/p",
         "http://h.test/a\x01"
         "b",
         Kind::Refused, ""},
    };
    for (const Case& c : cases) {
        const auto t = ResolveWebAddress(c.base, c.ref);
        EXPECT_EQ(t.kind, c.kind) << c.base << " + " << c.ref << " (" << t.reason << ")";
        // The url column has two meanings, so it is compared with the field that fits the kind;
        // for a refusal it is unused and only a non-empty reason is required.
        if (c.kind == Kind::Fetch) {
            EXPECT_EQ(t.url, c.url) << c.ref;
        }
        if (c.kind == Kind::Fragment) {
            EXPECT_EQ(t.fragment, c.url) << c.ref;
        }
        if (c.kind == Kind::Refused) {
            EXPECT_FALSE(t.reason.empty()) << c.ref;
        }
    }
    // The table compares only the url of a fetch, which comes without its fragment, so the
    // fragment is checked here.
    EXPECT_EQ(ResolveWebAddress("http://h.test/", "b.html#sec").fragment, "sec")
        << "a fetch keeps its fragment";
}

TEST(WebAddressTest, LogLinesLeaveOutCredentialsAndQueries) {
    // User name, password, query and fragment all go; scheme, host and path stay. An address with
    // none of these parts is logged as it is.
    EXPECT_EQ(WebAddressForLog("https://user:pw@h.test/p?token=1#x"), "https://h.test/p");
    EXPECT_EQ(WebAddressForLog("javascript:alert(1)"), "javascript:alert(1)");
}
