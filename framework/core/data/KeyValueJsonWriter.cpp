/*
 * Turns a node tree into compact JSON text, depth first and with an explicit stack instead of
 * recursion. Write produces the brackets, commas and colons and passes keys and leaf texts to
 * AppendString for quoting. A set of the nodes on the current path stops a node that contains
 * itself from being followed forever.
 */
#include "framework/core/data/KeyValueJsonWriter.h"

#include <array>
#include <unordered_set>
#include <vector>

#include "framework/core/data/HKeyValueDataNode.h"
#include "platform/engine/Log.h"

namespace vesko {

namespace {

// Marks the bytes that can't stand as they are in a JSON string. Bytes from 0x80 up stay unmarked,
// so UTF-8 text passes through whole.
constexpr std::array<bool, 256> MakeEscaped() {
    std::array<bool, 256> t{};
    for (int c = 0; c < 0x20; ++c) t[static_cast<size_t>(c)] = true;
    t['"'] = t['\\'] = true;
    return t;
}
constexpr std::array<bool, 256> kEscaped = MakeEscaped();

}  // namespace

void KeyValueJsonWriter::AppendString(std::string& a_out, std::string_view a_text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    a_out += '"';
    const char* p = a_text.data();
    const char* const end = p + a_text.size();
    // Copies unescaped stretches in one append and stops only at marked bytes.
    while (p < end) {
        const char* run = p;
        while (p < end && !kEscaped[static_cast<unsigned char>(*p)]) ++p;
        a_out.append(run, static_cast<size_t>(p - run));
        if (p >= end) break;
        const unsigned char c = static_cast<unsigned char>(*p++);
        switch (c) {
            case '"':
                a_out += "\\\"";
                break;
            case '\\':
                a_out += "\\\\";
                break;
            case '\n':
                a_out += "\\n";
                break;
            case '\r':
                a_out += "\\r";
                break;
            case '\t':
                a_out += "\\t";
                break;
            case '\b':
                a_out += "\\b";
                break;
            case '\f':
                a_out += "\\f";
                break;
            default: {
                const char u[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
                a_out.append(u, sizeof u);
            }
        }
    }
    a_out += '"';
}

// The root is written with brackets even when empty, as {} or [].
std::string KeyValueJsonWriter::Write(HKeyValueDataNode& a_node) {
    struct Frame {
        HKeyValueDataNode* node;
        size_t next;
        bool isArray;
    };
    std::string out;
    std::vector<Frame> stack;
    // A node reached again below itself would repeat forever; it is written as an empty text instead.
    std::unordered_set<const HKeyValueDataNode*> onPath;
    bool cycleLogged = false;
    // Pushes a frame, so references into the stack must not be used after calling it.
    auto open = [&](HKeyValueDataNode& a_container) {
        const bool isArray = a_container.Type() == HKeyValueNodeType::Array;
        out += isArray ? '[' : '{';
        stack.push_back(Frame{&a_container, 0, isArray});
        onPath.insert(&a_container);
    };
    open(a_node);
    while (!stack.empty()) {
        Frame& frame = stack.back();
        HKeyValueDataNode& node = *frame.node;
        if (frame.next >= node.m_list.size()) {
            out += frame.isArray ? ']' : '}';
            onPath.erase(frame.node);
            stack.pop_back();
            continue;
        }
        // next counts the children already written, so the comma precedes each one but the first.
        if (frame.next > 0) out += ',';
        const auto& entry = node.m_list[frame.next++];
        HKeyValueDataNode& child = *entry.node;
        // Must come before the list is tested, since that test chooses between leaf and container.
        child.ClearIfExpired();
        if (!frame.isArray) {
            AppendString(out, entry.key);
            out += ':';
        }
        // A child without children is written as a string whatever its type.
        if (child.m_list.empty()) {
            AppendString(out, child.LeafText());
        } else if (onPath.count(&child) > 0) {
            // One log entry per call is enough, however often the cycle is met.
            if (!cycleLogged) {
                engine::Log::Error("HKeyValueDataNode: the node \"" + entry.key +
                                   "\" contains itself; written as \"\"");
                cycleLogged = true;
            }
            out += "\"\"";
        } else {
            open(child);
        }
    }
    return out;
}

}  // namespace vesko
