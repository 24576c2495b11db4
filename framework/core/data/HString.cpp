/*
 * Converts numbers and date-times to and from text independently of the locale, and cuts out the
 * text between simple tags. The number and date readers must consume their whole input; anything
 * left over makes it unreadable, which is answered with a default, none or the minimum date-time.
 * TryParseDouble takes its text untrimmed, so the readers built on it trim first. The tag
 * functions search for literal text and share one helper that finds the next element.
 */
#include "framework/core/data/HString.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/engine/Log.h"

namespace vesko {

namespace {

// The white space that number and date readers skip around their text.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Answers a view into the caller's text, not a copy, so it must not outlive that text. Text of
// nothing but white space becomes an empty view.
std::string_view Trim(std::string_view a_str) {
    while (!a_str.empty() && IsSpace(a_str.front())) a_str.remove_prefix(1);
    while (!a_str.empty() && IsSpace(a_str.back())) a_str.remove_suffix(1);
    return a_str;
}

// Folds ASCII letters alone; other bytes, such as those of UTF-8 characters, must match exactly.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// The precision counts significant digits, and trailing zeros are dropped. Large or tiny
// magnitudes switch to an exponent, so 1e20 is written "1E+20". NaN and infinities are handled
// first because to_chars spells them differently.
std::string GeneralNumber(double a_dValue, int a_nPrecision) {
    if (std::isnan(a_dValue)) return "NaN";
    if (std::isinf(a_dValue)) return a_dValue > 0 ? "Infinity" : "-Infinity";
    // Ample for the precisions used here: with 15 digits, the sign, point, leading zeros and
    // exponent still stay well below 48 characters.
    char buf[48];
    const auto res = std::to_chars(buf, buf + sizeof buf, a_dValue, std::chars_format::general, a_nPrecision);
    for (char* p = buf; p != res.ptr; ++p) {
        if (*p == 'e') *p = 'E';
    }
    return std::string(buf, res.ptr);
}

// Reads 1 to a_nMax digits at a_nPos; -1 when there is none.
int ReadDigits(std::string_view a_str, size_t& a_nPos, int a_nMax) {
    // The position moves past the digits taken. Digits beyond the maximum are left for the caller,
    // whose next check then refuses them: a five-digit year fails where the separator is expected.
    int value = 0, count = 0;
    while (a_nPos < a_str.size() && count < a_nMax && IsDigit(a_str[a_nPos])) {
        value = value * 10 + (a_str[a_nPos] - '0');
        ++a_nPos;
        ++count;
    }
    return count == 0 ? -1 : value;
}

}  // namespace

// Positions are byte offsets. Searching "a=b" for "=" gives 1, or 2 when the position after the
// keyword is asked for. That second form can equal the text's length, which as a new start
// position answers -1 and so ends a repeated search.
int HString::Find(std::string_view a_strString, std::string_view a_strKeyword, int a_nStartPos,
                  bool a_bIndicateKeywordNextPos) {
    if (a_strString.empty() || a_strKeyword.empty() || a_nStartPos < 0 ||
        static_cast<size_t>(a_nStartPos) >= a_strString.size()) {
        return -1;
    }
    const size_t pos = a_strString.find(a_strKeyword, static_cast<size_t>(a_nStartPos));
    if (pos == std::string_view::npos) return -1;
    return static_cast<int>(a_bIndicateKeywordNextPos ? pos + a_strKeyword.size() : pos);
}

std::string HString::ToItoa(int a_nValue) { return std::to_string(a_nValue); }

// Seven digits hide the noise of widening to double: 0.1f becomes about 0.1000000015 and is still
// written "0.1". Some floats need nine digits to be read back exactly.
std::string HString::ToFtoa(float a_fValue) { return GeneralNumber(static_cast<double>(a_fValue), 7); }

// Fifteen digits round away binary noise, so 0.1 + 0.2 is written "0.3"; not every double survives
// the round trip exactly.
std::string HString::ToDtoa(double a_dValue) { return GeneralNumber(a_dValue, 15); }

// Accepts an optional sign and digits between white space. "12.0", "1,000" and a lone sign all
// give the default.
int HString::ToAtoi(std::string_view a_strString, int a_nDefault) {
    std::string_view s = Trim(a_strString);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) return a_nDefault;
    std::int64_t value = 0;
    for (char c : s) {
        if (!IsDigit(c)) return a_nDefault;
        value = value * 10 + (c - '0');
        // Checking after each digit keeps the 64-bit value from overflowing on long input. One
        // more than the int maximum is let through, since 2147483648 with a minus sign is the
        // smallest int; the range check below refuses it when positive.
        if (value > static_cast<std::int64_t>(std::numeric_limits<int>::max()) + 1) return a_nDefault;
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min()) return a_nDefault;
    return static_cast<int>(value);
}

// Checks the syntax by hand while copying it into a buffer, then lets from_chars compute the
// value. Surrounding white space makes the text unreadable here.
std::optional<double> HString::TryParseDouble(std::string_view a_strString, bool a_bAllowGroupSeparators) {
    std::string_view s = a_strString;
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    // The sign is already removed, so "-Infinity" and "+infinity" match too, while the short form
    // "inf" does not.
    if (EqualsNoCase(s, "infinity")) {
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    }
    if (EqualsNoCase(s, "nan")) return std::numeric_limits<double>::quiet_NaN();

    // Copy into a plain form that from_chars reads: no sign, no group separators.
    char stackBuf[64];
    std::string heapBuf;
    char* out = stackBuf;
    // Each character written comes from one character read, plus a possible minus sign, so this
    // size cannot be overrun. Longer text moves to the heap.
    if (s.size() + 2 > sizeof stackBuf) {
        heapBuf.resize(s.size() + 2);
        out = heapBuf.data();
    }
    char* const begin = out;
    if (negative) *out++ = '-';
    size_t i = 0;
    int digits = 0;
    // Separators are skipped after the first digit without checking group sizes: "1,234.5" becomes
    // "1234.5", and "1,2" reads as 12. A comma after the decimal point ends the scan and fails the
    // full-length check.
    while (i < s.size() && (IsDigit(s[i]) || (a_bAllowGroupSeparators && s[i] == ',' && digits > 0))) {
        if (s[i] != ',') {
            *out++ = s[i];
            ++digits;
        }
        ++i;
    }
    if (i < s.size() && s[i] == '.') {
        *out++ = s[i++];
        while (i < s.size() && IsDigit(s[i])) {
            *out++ = s[i++];
            ++digits;
        }
    }
    // The count spans both sides of the point, so ".5" and "5." are numbers but "." is not.
    if (digits == 0) return std::nullopt;
    bool negativeExponent = false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        *out++ = s[i++];
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
            negativeExponent = s[i] == '-';
            *out++ = s[i++];
        }
        int expDigits = 0;
        while (i < s.size() && IsDigit(s[i])) {
            *out++ = s[i++];
            ++expDigits;
        }
        if (expDigits == 0) return std::nullopt;
    }
    if (i != s.size()) return std::nullopt;
    double value = 0;
    const auto res = std::from_chars(begin, out, value, std::chars_format::general);
    if (res.ptr != out) return std::nullopt;
    // from_chars reports both directions with the same code and leaves the value unset, so the
    // sign of the exponent decides: "1e-400" gives 0, "1e400" none.
    if (res.ec == std::errc::result_out_of_range) {
        // Too small a magnitude reads as zero; too large a one is unreadable.
        if (!negativeExponent) return std::nullopt;
        return negative ? -0.0 : 0.0;
    }
    if (res.ec != std::errc()) return std::nullopt;
    return value;
}

double HString::ToAtod(std::string_view a_strString, double a_dDefault) {
    return TryParseDouble(Trim(a_strString), true).value_or(a_dDefault);
}

float HString::ToAtof(std::string_view a_strString, float a_fDefault) {
    const auto value = TryParseDouble(Trim(a_strString), true);
    return value ? static_cast<float>(*value) : a_fDefault;
}

// Reads year, month and day, then optionally hours and minutes, seconds, and a fraction. "2024/3/5
// 7:05" is accepted; a date alone means midnight.
std::optional<DateTime> HString::TryParseDateTime(std::string_view a_strString) {
    const std::string_view s = Trim(a_strString);
    size_t pos = 0;
    const size_t yearStart = pos;
    const int year = ReadDigits(s, pos, 4);
    // The count is checked as well as the value, because "24" would otherwise pass as a year.
    if (year < 0 || pos - yearStart != 4 || pos >= s.size()) return std::nullopt;
    const char sep = s[pos];
    if (sep != '-' && sep != '/' && sep != '.') return std::nullopt;
    ++pos;
    const int month = ReadDigits(s, pos, 2);
    // The second separator must repeat the first, so "2024-03/05" is refused.
    if (month < 0 || pos >= s.size() || s[pos] != sep) return std::nullopt;
    ++pos;
    const int day = ReadDigits(s, pos, 2);
    if (day < 0) return std::nullopt;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
    if (pos < s.size()) {
        if (s[pos] == 'T') {
            ++pos;
        } else {
            if (!IsSpace(s[pos])) return std::nullopt;
            while (pos < s.size() && IsSpace(s[pos])) ++pos;
        }
        hour = ReadDigits(s, pos, 2);
        if (hour < 0 || pos >= s.size() || s[pos] != ':') return std::nullopt;
        ++pos;
        minute = ReadDigits(s, pos, 2);
        if (minute < 0) return std::nullopt;
        if (pos < s.size() && s[pos] == ':') {
            ++pos;
            second = ReadDigits(s, pos, 2);
            if (second < 0) return std::nullopt;
            if (pos < s.size() && s[pos] == '.') {
                ++pos;
                int scale = 100, count = 0;
                // The first three digits count 100, 10 and 1; the scale then reaches 0, so up to
                // four more are accepted without effect. ".1234567" gives 123 milliseconds, and an
                // eighth digit is left over and refused below.
                while (pos < s.size() && IsDigit(s[pos]) && count < 7) {
                    millisecond += (s[pos] - '0') * scale;
                    scale /= 10;
                    ++pos;
                    ++count;
                }
                if (count == 0) return std::nullopt;
            }
        }
        // A suffix such as "Z" or a time zone offset makes the text unreadable.
        if (pos != s.size()) return std::nullopt;
    }
    // So far just the digit counts were checked; a month of 13 gets this far and is left to
    // IsValid.
    const DateTime result(year, month, day, hour, minute, second, millisecond);
    if (!result.IsValid()) return std::nullopt;
    return result;
}

// Empty text quietly gives the minimum, while unreadable text, blanks included, is logged with at
// most its first 64 bytes. Use TryParseDateTime where failure must be told apart from a real
// minimum.
DateTime HString::ToAtoDateTime(std::string_view a_strString) {
    if (a_strString.empty()) return DateTime::MinValue();
    if (auto result = TryParseDateTime(a_strString)) return *result;
    engine::Log::Exception("HString.ToAtoDateTime: \"" + std::string(a_strString.substr(0, 64)) +
                           "\" is not a date-time");
    return DateTime::MinValue();
}

// Milliseconds are dropped, so reading the text back gives the whole second.
std::string HString::ToDateTimeToA(const DateTime& a_dateTime) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", a_dateTime.Year(), a_dateTime.Month(),
                  a_dateTime.Day(), a_dateTime.Hour(), a_dateTime.Minute(), a_dateTime.Second());
    return buf;
}

namespace {

// A negative or too large end position means the last byte. The text must not be empty, or the
// subtraction would wrap around; both callers return early in that case.
size_t SearchLimit(std::string_view a_str, int a_nSearchEndPos) {
    return a_nSearchEndPos >= 0 && static_cast<size_t>(a_nSearchEndPos) < a_str.size()
               ? static_cast<size_t>(a_nSearchEndPos)
               : a_str.size() - 1;
}

// Offsets into the searched text: the content runs from inner up to, not including, close, where
// the closing tag begins.
struct Element {
    size_t inner = 0;
    size_t close = 0;
};

// The next element at or after a_nFrom whose closing tag starts within the limit and that is not empty.
std::optional<Element> NextElement(std::string_view a_str, const std::string& a_strOpen,
                                   const std::string& a_strClose, size_t a_nFrom, size_t a_nLimit) {
    // Tags are matched as literal text, so an opening tag with attributes is not found, and the
    // first closing tag ends the element even when the same name is nested.
    const size_t open = a_str.find(a_strOpen, a_nFrom);
    if (open == std::string_view::npos) return std::nullopt;
    const size_t inner = open + a_strOpen.size();
    const size_t close = a_str.find(a_strClose, inner);
    if (close == std::string_view::npos || close > a_nLimit || close <= inner) return std::nullopt;
    return Element{inner, close};
}

}  // namespace

// For "<a>x</a>" and "a" the content starts at 3 and the closing tag at 4, which gives "x". A
// start position beyond the text finds nothing and gives the default.
HString HString::ParsingXml(std::string_view a_strString, std::string_view a_strVariable,
                            int a_nSearchStartPos, int a_nSearchEndPos, std::string_view a_strDefaultVal) {
    if (a_strString.empty() || a_strVariable.empty()) return HString(std::string(a_strDefaultVal));
    const size_t start = a_nSearchStartPos < 0 ? 0 : static_cast<size_t>(a_nSearchStartPos);
    const std::string open = "<" + std::string(a_strVariable) + ">";
    const std::string close = "</" + std::string(a_strVariable) + ">";
    const auto element =
        NextElement(a_strString, open, close, start, SearchLimit(a_strString, a_nSearchEndPos));
    if (!element) return HString(std::string(a_strDefaultVal));
    return HString(std::string(a_strString.substr(element->inner, element->close - element->inner)));
}

std::vector<HString> HString::ParsingXmlAllNodes(std::string_view a_strString, std::string_view a_strVariable,
                                                 int a_nSearchStartPos, int a_nSearchEndPos) {
    std::vector<HString> result;
    const size_t start = a_nSearchStartPos < 0 ? 0 : static_cast<size_t>(a_nSearchStartPos);
    if (a_strString.empty() || a_strVariable.empty() || start >= a_strString.size()) return result;
    const std::string open = "<" + std::string(a_strVariable) + ">";
    const std::string close = "</" + std::string(a_strVariable) + ">";
    const size_t limit = SearchLimit(a_strString, a_nSearchEndPos);
    size_t from = start;
    while (const auto element = NextElement(a_strString, open, close, from, limit)) {
        result.emplace_back(std::string(a_strString.substr(element->inner, element->close - element->inner)));
        // The search resumes behind the closing tag. In "<a>1</a><a>2</a>" the first closing tag
        // is at 4, so the next search starts at 8 and finds "2" at 11.
        from = element->close + close.size();
    }
    return result;
}

}  // namespace vesko
