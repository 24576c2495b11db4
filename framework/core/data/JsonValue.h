#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vesko {

class HKeyValueDataNode;

// A parsed JSON value in a compact form (one item list and one text buffer), read by the tree's lenient
// reader or taken from a node. It is read completely before a tree is touched, so a reader error never leaves
// a tree half-filled, and merging it into a tree needs no recursion.
//
// Reader leniency: unquoted tokens (true, false and null in any letter case, else a number when they read as
// one, else a string of their characters); quoted tokens are always strings; unquoted member names; "//"
// comments outside strings; a byte-order mark; carriage returns and line feeds dropped everywhere, spaces and
// tabs outside strings; a repeated member name keeps its last value (at the first one's position). The reader
// fails on unbalanced quotation marks, on a closing bracket that closes nothing, on an unclosed bracket and
// on nesting deeper than kMaxDepth.
class JsonValue {
public:
    enum class Kind : std::uint8_t { Object, Array, String, True, False, Null };
    static constexpr int kMaxDepth = 1000;
    // Larger texts are refused (offsets are 32-bit; numbers may grow when written out).
    static constexpr size_t kMaxTextSize = size_t{1} << 28;

    // None: no value (a text without any token).
    JsonValue() = default;

    // The value, or none with the reason in a_pError.
    static std::optional<JsonValue> Parse(std::string_view a_strText, std::string* a_pError = nullptr);
    // The value that the node writes as JSON (expired children are cleared first when asked).
    static JsonValue FromNode(HKeyValueDataNode& a_node, bool a_bClearExpired);

    bool IsNone() const { return m_items.empty(); }
    Kind RootKind() const { return m_items.empty() ? Kind::Null : m_items[0].kind; }
    bool IsContainer() const { return !m_items.empty() && m_items[0].kind <= Kind::Array; }

    // Merges the value into the node: containers set the node's type and fill children by name or position;
    // nothing is removed. Scalars and none change nothing. Array element texts lose one pair of enclosing
    // quotation marks, except directly under the node when a_bKeepTopLevelQuotes is set.
    void MergeInto(HKeyValueDataNode& a_node, bool a_bKeepTopLevelQuotes) const;

private:
    friend class JsonReader;
    friend class JsonSnapshot;
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

    struct Item {
        std::uint32_t nameOffset = 0;
        std::uint32_t nameLength = 0;
        std::uint32_t textOffset = 0;
        std::uint32_t textLength = 0;
        std::uint32_t next = kNone;     // next sibling
        std::uint32_t first = kNone;    // first child of a container
        std::uint32_t valueOf = kNone;  // the later member whose value this one takes; kNone for itself
        std::uint32_t count = 0;        // members or elements of a container
        Kind kind = Kind::Null;
        bool superseded = false;  // a repeated name whose value went to the first member of that name
    };

    std::string_view Name(const Item& a_item) const {
        return {m_text.data() + a_item.nameOffset, a_item.nameLength};
    }
    std::string_view Text(const Item& a_item) const {
        return {m_text.data() + a_item.textOffset, a_item.textLength};
    }

    std::vector<Item> m_items;
    std::string m_text;
};

}  // namespace vesko
