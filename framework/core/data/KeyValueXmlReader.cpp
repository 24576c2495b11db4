/*
 * Turns XML text into a tree of HKeyValueDataNode, naming children without their namespace prefix.
 * ReadString makes sure there is an outer element, parses, checks the depth and only then clears
 * the target; ReadNode fills the tree. The walks use parent links or an explicit stack instead of
 * recursion, so deep input does not use up the call stack.
 */
#include "framework/core/data/KeyValueXmlReader.h"

#include <charconv>
#include <pugixml.hpp>
#include <vector>

#include "framework/core/data/HKeyValueDataNode.h"

namespace vesko {

namespace {

// Cuts at the first colon: "a:b" gives "b", and a name without a colon comes back whole. pugixml
// has no name for comments and CDATA, so they get their DOM one.
std::string_view LocalName(const pugi::xml_node& a_node) {
    switch (a_node.type()) {
        case pugi::node_comment:
            return "#comment";
        case pugi::node_cdata:
            return "#cdata-section";
        default:
            break;
    }
    const std::string_view name = a_node.name();
    const size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// All text inside the node, descendants included, in document order.
std::string InnerText(const pugi::xml_node& a_node) {
    std::string text;
    pugi::xml_node n = a_node.first_child();
    while (n) {
        if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) text += n.value();
        // Only elements are entered. The climb below stops at a_node, so the walk cannot run on
        // into its siblings.
        if (n.type() == pugi::node_element && n.first_child()) {
            n = n.first_child();
            continue;
        }
        while (n && !n.next_sibling() && n != a_node) n = n.parent();
        if (!n || n == a_node) break;
        n = n.next_sibling();
    }
    return text;
}

// a_node itself is level 1, and text adds no level: an element b with text, inside a, gives 2. The
// walk ends as soon as the limit is passed, so a larger result means "too deep" and not the true
// depth.
int Depth(const pugi::xml_node& a_node, int a_nLimit) {
    int depth = 1, deepest = 1;
    pugi::xml_node n = a_node.first_child();
    if (!n) return 1;
    ++depth;
    while (n) {
        if (n.type() == pugi::node_element && depth > deepest) deepest = depth;
        if (deepest > a_nLimit) return deepest;
        if (n.first_child()) {
            n = n.first_child();
            ++depth;
            continue;
        }
        while (n && !n.next_sibling() && n != a_node) {
            n = n.parent();
            --depth;
        }
        if (!n || n == a_node) break;
        n = n.next_sibling();
    }
    return deepest;
}

}  // namespace

bool KeyValueXmlReader::ReadNode(HKeyValueDataNode& a_target, const pugi::xml_node& a_node,
                                 std::string& a_error) {
    if (!a_node) return true;
    if (Depth(a_node, kMaxDepth) > kMaxDepth) {
        a_error = "elements nest deeper than " + std::to_string(kMaxDepth) + " levels";
        return false;
    }
    struct Frame {
        HKeyValueDataNode* node;
        pugi::xml_node next;
    };
    std::vector<Frame> stack;
    auto read = [&stack](HKeyValueDataNode& a_into, const pugi::xml_node& a_xml, bool a_bArrayItem) {
        const std::string_view name = LocalName(a_xml);
        if (name != "root") {
            if (!a_bArrayItem) a_into.m_strKey = std::string(name);
            a_into.SetValue(InnerText(a_xml));
        }
        stack.push_back(Frame{&a_into, a_xml.first_child()});
    };
    read(a_target, a_node, false);
    char keyBuf[16];
    while (!stack.empty()) {
        Frame& frame = stack.back();
        const pugi::xml_node xml = frame.next;
        if (!xml) {
            stack.pop_back();
            continue;
        }
        // Advance before read() is called: it pushes onto the stack, which may reallocate and
        // leave frame dangling.
        frame.next = xml.next_sibling();
        HKeyValueDataNode& node = *frame.node;
        const pugi::xml_node_type type = xml.type();
        if (type == pugi::node_pcdata || type == pugi::node_doctype) continue;
        const std::string_view name = LocalName(xml);
        // The second "a" under a node turns it into an array: the first moves to key "0" and the
        // new one takes Count(), here 1, as its key. A third finds no child "a" any more, but
        // still matches KeyArray() and becomes "2".
        if (node.FindChild(name)) {
            node.SetType(HKeyValueNodeType::Array);
            node.SetKeyArray(std::string(name));
            // This shared pointer keeps the child alive between RemoveKey and SetChild.
            const HKeyValueDataNode::Ptr moved = node.FindChild(name)->shared_from_this();
            node.RemoveKey(name);
            node.SetChild("0", moved);
        }
        std::string_view key = name;
        bool arrayItem = false;
        if (node.Type() == HKeyValueNodeType::Array && name == node.KeyArray()) {
            const auto res = std::to_chars(keyBuf, keyBuf + sizeof keyBuf, node.Count());
            key = std::string_view(keyBuf, static_cast<size_t>(res.ptr - keyBuf));
            arrayItem = true;
        }
        HKeyValueDataNode& child = node.ChildRef(key);
        if (type == pugi::node_element) read(child, xml, arrayItem);
    }
    return true;
}

bool KeyValueXmlReader::ReadString(HKeyValueDataNode& a_root, std::string_view a_strXml,
                                   std::string& a_error) {
    std::string text;
    const size_t close = a_strXml.find("</root>");
    if (a_strXml.find("<root>") != std::string_view::npos && close != std::string_view::npos && close > 0) {
        text = std::string(a_strXml);
    } else {
        text.reserve(a_strXml.size() + 13);
        text.append("<root>").append(a_strXml).append("</root>");
    }
    pugi::xml_document document;
    // parse_default drops comments and processing instructions, so both are asked for; CDATA is
    // already part of it.
    const pugi::xml_parse_result result = document.load_buffer(
        text.data(), text.size(), pugi::parse_default | pugi::parse_comments | pugi::parse_pi,
        pugi::encoding_utf8);
    if (!result) {
        // The offset counts in the parsed text, so it includes the 6 bytes of the opening tag if
        // that was added above.
        a_error = std::string(result.description()) + " at byte " + std::to_string(result.offset);
        return false;
    }
    // The document element, not a comment or processing instruction that may come before it.
    const pugi::xml_node first = document.document_element();
    // ReadNode makes the same check, but by then Clear has run and a refusal would have lost the
    // old content.
    if (first && Depth(first, kMaxDepth) > kMaxDepth) {
        a_error = "elements nest deeper than " + std::to_string(kMaxDepth) + " levels";
        return false;
    }
    a_root.Clear();
    return ReadNode(a_root, first, a_error);
}

}  // namespace vesko
