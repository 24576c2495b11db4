#pragma once

#include <functional>
#include <string>

namespace vesko::engine {

class Input;

// The typing shared by the text fields: this frame's typed characters and editing keys applied to a text at a
// caret (a character index). Each added character passes the filter first, which answers the character to
// insert or the null character to refuse it.
struct TextEditing {
    using Filter = std::function<char32_t(const std::string& a_text, int a_nCharIndex, char32_t a_c)>;

    struct Result {
        bool changed = false;
        bool submitted = false;  // enter in a field that does not take line feeds
    };

    // With a_bLineFeeds, enter and tab reach the filter as characters; otherwise enter submits (the rest of
    // the frame's typing is dropped) and tab is ignored. Beyond a_nLimit characters (0: none) nothing is
    // added.
    static Result Apply(std::string& a_text, int& a_nCaret, const Input& a_input, bool a_bLineFeeds,
                        int a_nLimit, const Filter& a_filter);
    static int Length(const std::string& a_text);
};

}  // namespace vesko::engine
