/*
 * Picks a row's text by building a member name from a prefix and the upper-cased language prefix.
 */
#include "features/fever/ReducerProducts.h"

#include <algorithm>
#include <cctype>

#include "framework/core/text/Language.h"

namespace vesko::reducer_products {

std::string LanguageMember(const HKeyValueDataNode& a_row, const std::string& a_strPrefix) {
    std::string language = Language::LANGUAGE_PREFIX();
    std::transform(language.begin(), language.end(), language.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    // Presence decides, not content: an empty text in the user's language is returned as it is,
    // without trying English.
    if (const HKeyValueDataNode* own = a_row.FindChild(a_strPrefix + language)) return own->Value();
    const HKeyValueDataNode* en = a_row.FindChild(a_strPrefix + "EN");
    return en ? en->Value() : "";
}

}  // namespace vesko::reducer_products
