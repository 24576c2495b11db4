#pragma once

#include <string>
#include <string_view>

namespace vesko {

// Percent-encoding of everything but the unreserved characters (RFC 3986). The stored texts of every
// database are in this form, so the rule is part of the file format.
class UriEscape {
public:
    // Every UTF-8 byte that is not an ASCII letter, digit, "-", ".", "_" or "~" becomes "%" and two
    // upper-case hexadecimal digits.
    static std::string Escape(std::string_view a_strText);
    // Escape, appended to the text (statements are built in one buffer).
    static void AppendEscaped(std::string& a_out, std::string_view a_strText);
    // Decodes every run of "%" escapes that forms valid UTF-8 and leaves anything else as it is ("+" stays
    // "+", a stray or malformed "%" stays, bytes that would not form a whole character stay escaped).
    static std::string Unescape(std::string_view a_strText);
};

}  // namespace vesko
