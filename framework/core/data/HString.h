#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/data/DateTime.h"

namespace vesko {

// Text helpers: conversions that answer a default instead of failing, keyword search and the extraction of
// tagged elements from server replies. An instance wraps one text so that an extracted element can be
// converted on the spot (HString::ParsingXml(reply, "count").ToAtoi()). Positions are byte offsets into UTF-8
// text.
class HString {
public:
    HString() = default;
    HString(std::string a_strString) : m_string(std::move(a_strString)) {}
    // A null pointer wraps "".
    HString(const char* a_szString) : m_string(a_szString ? a_szString : "") {}
    virtual ~HString() = default;
    HString(const HString&) = default;
    HString& operator=(const HString&) = default;
    HString(HString&&) = default;
    HString& operator=(HString&&) = default;

    virtual std::string ToString() const { return m_string; }
    const std::string& Str() const { return m_string; }

    int Find(std::string_view a_strKeyword, int a_nStartPos = 0,
             bool a_bIndicateKeywordNextPos = false) const {
        return Find(m_string, a_strKeyword, a_nStartPos, a_bIndicateKeywordNextPos);
    }
    int ToAtoi(int a_nDefault = 0) const { return ToAtoi(m_string, a_nDefault); }

    // Position of the first occurrence at or after the start (or just behind it); -1 when the text or keyword
    // is empty, the start lies outside the text, or the keyword does not occur.
    static int Find(std::string_view a_strString, std::string_view a_strKeyword, int a_nStartPos = 0,
                    bool a_bIndicateKeywordNextPos = false);

    static std::string ToItoa(int a_nValue);
    // General number text, at most 7 significant digits, "." as decimal point, exponent form "1.5E-07".
    static std::string ToFtoa(float a_fValue);
    // General number text, at most 15 significant digits.
    static std::string ToDtoa(double a_dValue);

    // A 32-bit integer with white space around it and a leading sign; the default for anything else.
    static int ToAtoi(std::string_view a_strString, int a_nDefault = 0);
    // A decimal number with white space, sign, "," group separators, "." decimal point and exponent.
    static double ToAtod(std::string_view a_strString, double a_dDefault = 0.0);
    static float ToAtof(std::string_view a_strString, float a_fDefault = 0.0f);
    // Reads "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd", "yyyy-MM-dd HH:mm", a "T" between date and time, fractions
    // of seconds and "/" or "." between the date's fields. Empty text is the minimum date-time; unreadable
    // text is logged and answers the minimum date-time.
    static DateTime ToAtoDateTime(std::string_view a_strString);
    // The same reader without the log line; none for unreadable or empty text.
    static std::optional<DateTime> TryParseDateTime(std::string_view a_strString);
    // "yyyy-MM-dd HH:mm:ss".
    static std::string ToDateTimeToA(const DateTime& a_dateTime);

    // The number reader behind ToAtod; group separators only when allowed. None for unreadable text.
    static std::optional<double> TryParseDouble(std::string_view a_strString, bool a_bAllowGroupSeparators);

    // The inner text of the first <tag>...</tag> at or after the start whose closing tag starts at or before
    // the end (-1: the end of the text); the default when there is none or it is empty. Tags match literally.
    static HString ParsingXml(std::string_view a_strString, std::string_view a_strVariable,
                              int a_nSearchStartPos = 0, int a_nSearchEndPos = -1,
                              std::string_view a_strDefaultVal = "");
    // The inner texts of successive elements with that tag, up to the first missing or empty one.
    static std::vector<HString> ParsingXmlAllNodes(std::string_view a_strString,
                                                   std::string_view a_strVariable, int a_nSearchStartPos = 0,
                                                   int a_nSearchEndPos = -1);

    // Validators of the sign-up, login and profile forms. "Letter" and "digit" mean ASCII ones unless said
    // otherwise; text that is not valid UTF-8 never validates, and a trailing line break is not ignored.

    // a_nMinLength to a_nMaxLength ASCII letters and digits; false when the bounds are negative or crossed.
    static bool IsIDString(std::string_view a_strString, int a_nMinLength = 4, int a_nMaxLength = 20);
    // A local part that starts and ends with a letter or digit and holds word characters (of any script),
    // "-" and "." between; "@"; labels of two or more characters that start and end with a letter or digit
    // and hold word characters and "-" between, each followed by "."; a top-level domain of 2 to 9 letters.
    // Runs in time linear in the text.
    static bool IsEmailString(std::string_view a_strString);
    // No character other than 0 to 9 (so the empty text is true).
    static bool IsNumberString(std::string_view a_strString);
    // The text without every character that is not an ASCII letter or digit.
    static std::string ReplaceToIDString(std::string_view a_strString);
    // Every occurrence of a_strFrom (not empty) replaced, left to right; replaced text is not searched again.
    static void ReplaceAll(std::string& a_strText, std::string_view a_strFrom, std::string_view a_strTo);
    static bool ISContainNumberChar(std::string_view a_string);
    static bool ISContainAlphabetChar(std::string_view a_string);
    // One of the 23 characters " ~ ! @ # $ % ^ & * ( ) = + | \ / : ; ? < > '.
    static bool IsContainSpecialChar(std::string_view a_string);
    // Keeps ASCII letters, digits and Hangul syllables (U+AC00 to U+D7A3); drops everything else, bytes that
    // are not valid UTF-8 included.
    static std::string RemoveSpecialChar(std::string_view a_string);

    // The field cipher of request form values and encrypted settings, the servers' wire format: AES-256-CBC
    // under the SHA-256 digest of the key text, 16 zero bytes as initialisation vector, PKCS#7 padding,
    // standard Base64 with "=" padding and no line breaks. Equal texts under one key give equal results.
    static std::string EncryptAES256(std::string_view a_strString, std::string_view a_strKey);
    // The inverse; "" (and a log line that names neither the key nor the text) for text that is no Base64, a
    // wrong key, bad padding or a result that is not UTF-8.
    static std::string DecryptAES256(std::string_view a_strString, std::string_view a_strKey);

    // The word with the Korean object particle: + "을" after a Hangul syllable with a final consonant, + "를"
    // after one without; any other word comes back unchanged.
    static std::string GetComleteWordByJongsung(std::string_view name);

private:
    std::string m_string;
};

}  // namespace vesko
