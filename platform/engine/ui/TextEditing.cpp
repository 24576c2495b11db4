/*
 * Applies pressed keys and typed characters to a text and its caret. It edits a UTF-32 copy, so
 * caret and limit count code points rather than bytes, and encodes back only when the text
 * changes. Keys come first, then the typed characters in order.
 */
#include "platform/engine/ui/TextEditing.h"

#include <algorithm>

#include "platform/engine/ui/Input.h"
#include "platform/engine/ui/Utf8.h"

namespace vesko::engine {

int TextEditing::Length(const std::string& a_text) { return static_cast<int>(DecodeUtf8(a_text).size()); }

TextEditing::Result TextEditing::Apply(std::string& a_text, int& a_nCaret, const Input& a_input,
                                       bool a_bLineFeeds, int a_nLimit, const Filter& a_filter) {
    Result result;
    std::u32string text = DecodeUtf8(a_text);
    // The text may have become shorter since the caret was stored.
    int caret = std::clamp(a_nCaret, 0, static_cast<int>(text.size()));
    auto commit = [&] {
        a_text = EncodeUtf8(text);
        result.changed = true;
    };
    if (a_input.GetKeyDown(KeyCode::LeftArrow)) caret = std::max(0, caret - 1);
    if (a_input.GetKeyDown(KeyCode::RightArrow)) caret = std::min(static_cast<int>(text.size()), caret + 1);
    if (a_input.GetKeyDown(KeyCode::Home)) caret = 0;
    if (a_input.GetKeyDown(KeyCode::End)) caret = static_cast<int>(text.size());
    if (a_input.GetKeyDown(KeyCode::Delete) && caret < static_cast<int>(text.size())) {
        text.erase(static_cast<size_t>(caret), 1);
        commit();
    }
    for (char32_t c : a_input.inputString()) {
        if (c == U'\b') {
            if (caret > 0) {
                text.erase(static_cast<size_t>(--caret), 1);
                commit();
            }
            continue;
        }
        if (c == U'\r') c = U'\n';
        // In a single-line field a line feed submits and drops the rest: typing "ab", line feed,
        // "cd" inserts only "ab". A tab is just skipped.
        if ((c == U'\n' || c == U'\t') && !a_bLineFeeds) {
            if (c == U'\n') {
                result.submitted = true;
                break;
            }
            continue;
        }
        if (c < 0x20 && c != U'\n' && c != U'\t') continue;
        if (c == 0x7F) continue;
        // A limit of 0 or less means none. Backspace was handled above, so it still works in a
        // full text.
        if (a_nLimit > 0 && static_cast<int>(text.size()) >= a_nLimit) continue;
        if (a_filter) {
            const std::string before = EncodeUtf8(text);
            // The filter sees earlier insertions, and may replace the character or refuse it with
            // 0.
            c = a_filter(before, caret, c);
            if (c == 0) continue;
        }
        text.insert(text.begin() + caret, c);
        ++caret;
        commit();
    }
    a_nCaret = caret;
    return result;
}

}  // namespace vesko::engine
