#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vesko {

// The string tables: every text the user sees, by key, from the packaged XML table of the current language
// (0 Korean "ko", 1 English "en") and locale ("kr" or "us"): "String/" + code + "_" + locale + "_strings".
// The language is the stored setting "LANGUAGE_TYPE", chosen from the device language on the first run. A few
// keys take a suffix by the selected child's age (the configuration's "REPLACE_LANGUAGE_STRINGS"). Main
// thread only.
class Language {
public:
    static inline bool DEBUG_MODE = false;
    static constexpr std::array<const char*, 2> LANGUAGE_PREFIXS = {"ko", "en"};

    // The type set in this process, else the stored one (0 when none). A type outside 0..1 reads as 1.
    static int32_t LANGUAGE_TYPE();
    // Stores the type and reloads at the next lookup, unless it is the type last set in this process.
    static void SetLANGUAGE_TYPE(int32_t a_nValue);
    static std::string current() { return LANGUAGE_PREFIX(); }
    static std::string LANGUAGE_PREFIX();
    static std::string LANGUAGE_NAME();
    // Built at the first read, in the language of that moment, and kept.
    static const std::array<std::string, 2>& LANGUAGE_NAMES();

    static void Init(bool a_bReload = false);
    // The text of the key after the age rule; "" for an empty or missing key.
    static std::string GetString(std::string_view a_strName);
    // The text of the first key, else of the second, else "".
    static std::string GetString(std::string_view a_strName01, std::string_view a_strName02);
    // The key after the age rule: the section's footer appended when the section lists the key.
    static std::string CheckReplaceStrings(std::string_view a_strName);
    // "kr" selects the Korean locale's tables, anything else the "us" ones; the table reloads at once.
    static void SetLocale(std::string_view a_strLocale);
    static const std::string& SelLocale();

    // Forgets everything this process set or loaded.
    static void ResetForTests();
};

}  // namespace vesko
