/*
 * Carries values between node trees and JsonValue's flat item list, in both directions. Take walks
 * a node tree depth first, appends an item for each child and chains it to its siblings; MergeInto
 * follows such chains and writes the values into child nodes. Both use an explicit stack instead
 * of recursion, so deep data cannot exhaust the call stack. In both, pushing a frame may move the
 * stack, so it comes last in a round.
 */
#include <charconv>
#include <unordered_set>

#include "framework/core/data/HKeyValueDataNode.h"
#include "framework/core/data/JsonValue.h"
#include "platform/engine/Log.h"

namespace vesko {

// JsonValue names this class as a friend, which lets Take fill the item list and text buffer
// directly.
class JsonSnapshot {
public:
    static JsonValue Take(HKeyValueDataNode& a_root, bool a_bClearExpired);
};

// The root becomes a container even when its list is empty. a_bClearExpired affects the nodes
// below it, not the root itself.
JsonValue JsonSnapshot::Take(HKeyValueDataNode& a_root, bool a_bClearExpired) {
    using Item = JsonValue::Item;
    using Kind = JsonValue::Kind;
    JsonValue value;
    auto& items = value.m_items;
    auto store = [&value](std::string_view a_text, std::uint32_t& a_offset, std::uint32_t& a_length) {
        a_offset = static_cast<std::uint32_t>(value.m_text.size());
        a_length = static_cast<std::uint32_t>(a_text.size());
        value.m_text.append(a_text);
    };
    // next is a position in the node's list, while item and last are indexes into the value's
    // items.
    struct Frame {
        HKeyValueDataNode* node;
        size_t next;
        std::uint32_t item;
        std::uint32_t last;
    };
    // Types other than Array are taken as Object.
    auto container = [](const HKeyValueDataNode& a_node) {
        return a_node.Type() == HKeyValueNodeType::Array ? Kind::Array : Kind::Object;
    };
    std::vector<Frame> stack;
    // A node reached again below itself would repeat forever; it is written as an empty text instead.
    std::unordered_set<const HKeyValueDataNode*> onPath;
    items.push_back(Item{});
    items[0].kind = container(a_root);
    stack.push_back(Frame{&a_root, 0, 0, JsonValue::kNone});
    onPath.insert(&a_root);
    bool cycleLogged = false;
    while (!stack.empty()) {
        Frame& frame = stack.back();
        HKeyValueDataNode& node = *frame.node;
        if (frame.next >= node.m_list.size()) {
            // Only nodes on the current path count as a cycle; a node shared by two branches is
            // written out in both.
            onPath.erase(frame.node);
            stack.pop_back();
            continue;
        }
        const auto& entry = node.m_list[frame.next++];
        HKeyValueDataNode& child = *entry.node;
        // Done before the child's list and text are read, so the snapshot shows the state after
        // clearing.
        if (a_bClearExpired) child.ClearIfExpired();
        Item item;
        const bool isObject = items[frame.item].kind == Kind::Object;
        if (isObject) store(entry.key, item.nameOffset, item.nameLength);
        const bool cycle = !child.m_list.empty() && onPath.count(&child) > 0;
        if (cycle && !cycleLogged) {
            engine::Log::Error("HKeyValueDataNode: the node \"" + entry.key +
                               "\" contains itself; written as \"\"");
            cycleLogged = true;
        }
        if (child.m_list.empty() || cycle) {
            item.kind = Kind::String;
            // In a cycle the text length stays 0, which makes the item an empty string.
            if (!cycle) store(child.LeafText(), item.textOffset, item.textLength);
        } else {
            item.kind = container(child);
        }
        // Parents precede their children: an object with a member a holding the array [x] gives
        // item 0 for the root, 1 for a and 2 for x.
        items.push_back(item);
        const auto index = static_cast<std::uint32_t>(items.size() - 1);
        if (frame.last == JsonValue::kNone) {
            items[frame.item].first = index;
        } else {
            items[frame.last].next = index;
        }
        frame.last = index;
        ++items[frame.item].count;
        // Relies on Object and Array being the first two kinds.
        if (item.kind <= Kind::Array) {
            onPath.insert(&child);
            stack.push_back(Frame{&child, 0, index, JsonValue::kNone});
        }
    }
    return value;
}

JsonValue JsonValue::FromNode(HKeyValueDataNode& a_node, bool a_bClearExpired) {
    return JsonSnapshot::Take(a_node, a_bClearExpired);
}

void JsonValue::MergeInto(HKeyValueDataNode& a_node, bool a_bKeepTopLevelQuotes) const {
    if (!IsContainer()) return;
    // next is an item index, or kNone at the end of the chain; position numbers the array
    // elements.
    struct Frame {
        HKeyValueDataNode* node;
        std::uint32_t next;
        std::uint32_t position;
        bool isArray;
        bool stripQuotes;
    };
    std::vector<Frame> stack;
    auto begin = [&stack](HKeyValueDataNode& a_target, const Item& a_container, bool a_bStrip) {
        const bool isArray = a_container.kind == Kind::Array;
        a_target.SetType(isArray ? HKeyValueNodeType::Array : HKeyValueNodeType::Object);
        if (isArray) a_target.SetKeyArray("ArrItem");
        // Only a fresh node: growing an existing list by its exact need on every merge would be quadratic.
        if (a_target.m_list.empty()) a_target.m_list.reserve(a_container.count);
        stack.push_back(Frame{&a_target, a_container.first, 0, isArray, a_bStrip});
    };
    begin(a_node, m_items[0], !a_bKeepTopLevelQuotes);
    // An unsigned 32-bit number has at most ten digits, so to_chars always fits.
    char keyBuf[16];
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next == kNone) {
            stack.pop_back();
            continue;
        }
        const Item& member = m_items[frame.next];
        // Moved on before the child is handled, because begin may push a frame and invalidate this
        // reference.
        frame.next = member.next;
        if (member.superseded) continue;
        // A repeated name keeps its first place with its last value: a:1, b:2, a:3 writes a with
        // 3, then b with 2.
        const Item& value = member.valueOf == kNone ? member : m_items[member.valueOf];
        std::string_view key;
        if (frame.isArray) {
            const auto res = std::to_chars(keyBuf, keyBuf + sizeof keyBuf, frame.position++);
            key = std::string_view(keyBuf, static_cast<size_t>(res.ptr - keyBuf));
        } else {
            key = Name(member);
        }
        std::string_view text;
        switch (value.kind) {
            case Kind::String:
                text = Text(value);
                // At least three characters are required, so a text of just two quotation marks is
                // kept. "x" with its quotation marks becomes x.
                if (frame.isArray && frame.stripQuotes && text.size() >= 3 && text.front() == '"' &&
                    text.back() == '"') {
                    text = text.substr(1, text.size() - 2);
                }
                break;
            case Kind::True:
                text = "True";
                break;
            case Kind::False:
                text = "False";
                break;
            case Kind::Null:
                text = "null";
                break;
            case Kind::Object:
            case Kind::Array:
                break;
        }
        HKeyValueDataNode& child = frame.node->ChildRef(key);
        // For a container the text is empty here; its children follow through begin.
        child.SetValue(std::string(text));
        // An empty container doesn't reach begin, so its type is not set on the child.
        if (value.kind <= Kind::Array && value.first != kNone) begin(child, value, true);
    }
}

}  // namespace vesko
