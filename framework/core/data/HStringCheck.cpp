// The form validators, the character filters and the Korean object particle of HString.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/data/HString.h"
#include "framework/core/data/Utf8.h"
#include "platform/engine/Log.h"

namespace vesko {

namespace {

bool IsAsciiDigit(char32_t c) { return c >= '0' && c <= '9'; }
bool IsAsciiLetter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiAlnum(char32_t c) { return IsAsciiDigit(c) || IsAsciiLetter(c); }
// The range holds whole syllables. A single jamo such as "ㄱ" (U+3131) lies outside it, so
// RemoveSpecialChar drops it and GetComleteWordByJongsung adds no particle after it.
bool IsHangulSyllable(char32_t c) { return c >= 0xAC00 && c <= 0xD7A3; }

// The code points of the text; none when it is not valid UTF-8.
std::optional<std::u32string> CodePoints(std::string_view a_str) {
    std::u32string out;
    out.reserve(a_str.size());
    size_t pos = 0;
    while (pos < a_str.size()) {
        // The loop relies on Decode moving pos behind the character it read. One bad sequence
        // discards the whole result, so callers never see part of a text.
        const auto cp = utf8::Decode(a_str, pos);
        if (!cp) return std::nullopt;
        out.push_back(*cp);
    }
    return out;
}

// True when every character of the text is "-", ".", "@" or a word character in the Unicode sense (a letter,
// a decimal digit, a non-spacing mark or connector punctuation). One possessive character class: linear.
bool OnlyAddressCharacters(std::string_view a_str) {
    struct Compiled {
        pcre2_code* code = nullptr;
        Compiled() {
            int error = 0;
            PCRE2_SIZE offset = 0;
            // "\z" matches at the very end alone, whereas "$" would also accept an address
            // followed by a line break.
            static constexpr char kPattern[] = "\\A[-.@\\p{L}\\p{Mn}\\p{Nd}\\p{Pc}]*+\\z";
            // PCRE2_UTF makes the class work on whole characters and makes pcre2_match check the
            // text, reporting invalid UTF-8 as an error.
            code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(kPattern), PCRE2_ZERO_TERMINATED, PCRE2_UTF,
                                 &error, &offset, nullptr);
            if (!code) {
                engine::Log::Exception("HString: the address character class does not compile");
                return;
            }
            // The result can be ignored: without JIT code pcre2_match uses the interpreter.
            pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
        }
        ~Compiled() { pcre2_code_free(code); }
    };
    // Built once, on the first call, with thread-safe initialisation. Matching only reads the
    // pattern but writes the match data, so the pattern is shared and the match data belongs to
    // one call.
    static const Compiled compiled;
    if (!compiled.code) return false;
    const std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> match(
        pcre2_match_data_create_from_pattern(compiled.code, nullptr), &pcre2_match_data_free);
    if (!match) return false;
    const int rc = pcre2_match(compiled.code, reinterpret_cast<PCRE2_SPTR>(a_str.data()), a_str.size(), 0, 0,
                               match.get(), nullptr);
    // "No match" and invalid UTF-8 both come back as negative codes, so both answer false.
    return rc >= 0;
}

// A domain label without its ".": two or more characters, first and last a letter or digit. The characters
// between need no look: the whole address holds only word characters, "-", "." and "@".
bool IsDomainLabel(std::u32string_view a_label) {
    // The size test must come first, because front and back need a non-empty view.
    return a_label.size() >= 2 && IsAsciiAlnum(a_label.front()) && IsAsciiAlnum(a_label.back());
}

}  // namespace

bool HString::IsIDString(std::string_view a_strString, int a_nMinLength, int a_nMaxLength) {
    // Negative bounds have to go before the casts below, where -1 would become a huge size.
    if (a_nMinLength < 0 || a_nMaxLength < a_nMinLength) return false;
    if (a_strString.size() < static_cast<size_t>(a_nMinLength) ||
        a_strString.size() > static_cast<size_t>(a_nMaxLength)) {
        return false;
    }
    for (char c : a_strString)
        if (!IsAsciiAlnum(static_cast<unsigned char>(c))) return false;
    return true;
}

bool HString::IsEmailString(std::string_view a_strString) {
    if (a_strString.empty() || !OnlyAddressCharacters(a_strString)) return false;
    // Works on code points so that front, back and size refer to whole characters. The views below
    // point into this string, so it must outlive them.
    const auto text = CodePoints(a_strString);
    if (!text) return false;
    const std::u32string_view s(*text);

    const size_t at = s.find(U'@');
    if (at == std::u32string_view::npos || s.find(U'@', at + 1) != std::u32string_view::npos) return false;

    const std::u32string_view local = s.substr(0, at);
    // A local part of one character passes: it is front and back at once.
    if (local.empty() || !IsAsciiAlnum(local.front()) || !IsAsciiAlnum(local.back())) return false;

    const std::u32string_view domain = s.substr(at + 1);
    const size_t lastDot = domain.rfind(U'.');
    if (lastDot == std::u32string_view::npos) return false;
    const std::u32string_view top = domain.substr(lastDot + 1);
    if (top.size() < 2 || top.size() > 9) return false;
    for (char32_t c : top)
        if (!IsAsciiLetter(c)) return false;

    size_t from = 0;
    // Each pass checks one label and steps over its dot. For "mail.example.com" lastDot is 12:
    // "mail" moves from to 5, "example" moves it to 13, and the loop ends.
    while (from < lastDot) {
        const size_t dot = domain.find(U'.', from);
        if (!IsDomainLabel(domain.substr(from, dot - from))) return false;
        from = dot + 1;
    }
    // Catches an empty last label, which the loop doesn't visit. "ab..com" has lastDot 3 and
    // leaves from at 3 instead of 4; ".com" leaves it at 0 instead of 1.
    return from == lastDot + 1;
}

bool HString::IsNumberString(std::string_view a_strString) {
    // A sign or a decimal point counts as a non-digit, so "-5" and "1.5" are false.
    for (char c : a_strString)
        if (!IsAsciiDigit(static_cast<unsigned char>(c))) return false;
    return true;
}

std::string HString::ReplaceToIDString(std::string_view a_strString) {
    // Bytes of multi-byte UTF-8 sequences are all 0x80 or above, so dropping by byte drops whole characters.
    std::string out;
    out.reserve(a_strString.size());
    for (char c : a_strString)
        if (IsAsciiAlnum(static_cast<unsigned char>(c))) out.push_back(c);
    return out;
}

void HString::ReplaceAll(std::string& a_strText, std::string_view a_strFrom, std::string_view a_strTo) {
    // An empty search text is found at every position, so the loop below would never end.
    if (a_strFrom.empty()) return;
    // The search resumes behind the inserted text. Replacing "a" by "aa" in "aba" gives "aaba",
    // goes on at 2 and ends with "aabaa"; resuming at the match itself would find the new "a"
    // again and again.
    for (size_t at = a_strText.find(a_strFrom); at != std::string::npos;
         at = a_strText.find(a_strFrom, at + a_strTo.size()))
        a_strText.replace(at, a_strFrom.size(), a_strTo);
}

bool HString::ISContainNumberChar(std::string_view a_string) {
    for (char c : a_string)
        if (IsAsciiDigit(static_cast<unsigned char>(c))) return true;
    return false;
}

bool HString::ISContainAlphabetChar(std::string_view a_string) {
    for (char c : a_string)
        if (IsAsciiLetter(static_cast<unsigned char>(c))) return true;
    return false;
}

bool HString::IsContainSpecialChar(std::string_view a_string) {
    static constexpr std::string_view kSpecial = "\"~!@#$%^&*()=+|\\/:;?<>'";
    // A byte search is enough: the set is ASCII, and no byte of a multi-byte UTF-8 character is
    // below 0x80.
    return a_string.find_first_of(kSpecial) != std::string_view::npos;
}

std::string HString::RemoveSpecialChar(std::string_view a_string) {
    std::string out;
    out.reserve(a_string.size());
    size_t pos = 0;
    while (pos < a_string.size()) {
        const size_t start = pos;
        const auto cp = utf8::Decode(a_string, pos);
        if (!cp) {
            // Steps over one byte, as a sequence that cannot be decoded could otherwise hold the
            // loop in place.
            ++pos;
            continue;
        }
        // Copies the original bytes from start to pos, so a kept character needs no encoding back
        // to UTF-8.
        if (IsAsciiAlnum(*cp) || IsHangulSyllable(*cp)) out.append(a_string.substr(start, pos - start));
    }
    return out;
}

std::string HString::GetComleteWordByJongsung(std::string_view name) {
    if (name.empty()) return std::string(name);
    // The last character starts at the last byte that is not a continuation byte.
    size_t start = name.size() - 1;
    while (start > 0 && (static_cast<unsigned char>(name[start]) & 0xC0) == 0x80) --start;
    size_t pos = start;
    const auto last = utf8::Decode(name, pos);
    // The pos test rejects a name with stray continuation bytes behind its last complete
    // character.
    if (!last || pos != name.size() || !IsHangulSyllable(*last)) return std::string(name);
    // Syllables are ordered in runs of 28 that share initial and vowel, the first of each run
    // having no final consonant. "책" (U+CC45) is at offset 8261, remainder 1, so it takes "을"; "과"
    // (U+ACFC) is at 252, remainder 0, so it takes "를".
    return std::string(name) + ((*last - 0xAC00) % 28 > 0 ? "을" : "를");
}

}  // namespace vesko
