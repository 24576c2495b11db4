#pragma once

#include <string_view>

namespace vesko {

// Whether a call's reply text is no answer from the server: empty, or the call's own error text (no
// connection, a time-out, an HTTP error status).
inline bool IsNoAnswer(std::string_view a_strReply) {
    return a_strReply.empty() || a_strReply.substr(0, 7) == "Error :";
}

}  // namespace vesko
