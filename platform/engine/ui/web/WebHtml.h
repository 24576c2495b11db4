#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace litehtml {
class context;
}

namespace vesko::engine {

// Page text made safe for the layout engine, whose parse, style and layout passes recurse once per level
// of nesting and expect valid UTF-8.
struct PreparedHtml {
    std::string html;
    // What was changed, one line per cause, for the log.
    std::vector<std::string> notes;
};

inline constexpr size_t kMaxWebPageBytes = size_t{2} << 20;
inline constexpr size_t kMaxWebStyleSheetBytes = size_t{256} << 10;
inline constexpr int kMaxWebNestingDepth = 256;

// Cuts the text at kMaxWebPageBytes (at a character boundary), replaces bytes that are not UTF-8 with
// U+FFFD and, when elements nest deeper than kMaxWebNestingDepth, writes the parsed tree out again with the
// deeper elements' tags dropped and their text kept. A page within the bounds comes back unchanged.
PreparedHtml PrepareHtml(std::string_view a_html);

// The text as valid UTF-8: every byte that starts no valid sequence becomes U+FFFD.
std::string ValidUtf8(std::string_view a_text, bool* a_bReplaced = nullptr);

// The context with our default style sheet (the look of unstyled HTML), made on first use. Main thread.
litehtml::context& WebMasterContext();

}  // namespace vesko::engine
