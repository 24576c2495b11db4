#pragma once

namespace vesko {

// A component whose texts follow the language setting. The view stack's UpdateLanguage calls it on every
// open popup and screen, inactive ones included, after the user changes the language.
class LanguageUpdatable {
public:
    virtual ~LanguageUpdatable() = default;
    virtual void UpdateLanguage() = 0;
};

}  // namespace vesko
