#pragma once

#include <string>

namespace vesko {

// A sign-in answer as the start and login screens read it: the content of a "response" element when the
// text is wrapped in one, then JSON. An answer without any "rc" counts as no answer from the server only when
// it is empty or an error text of the client; other text without one (a page of HTML, a cut-off reply) is
// unreadable.
struct LoginReply {
    bool hasRc = false;
    int rc = 0;  // 0 also for an "rc" that is not a number
    bool noAnswer = false;

    static LoginReply Read(const std::string& a_strText);
    // The content of the "response" element when the text is wrapped in one, else the text.
    static std::string Unwrapped(const std::string& a_strText);
};

}  // namespace vesko
