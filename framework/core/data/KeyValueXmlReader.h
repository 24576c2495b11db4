#pragma once

#include <string>
#include <string_view>

namespace pugi {
class xml_node;
}

namespace vesko {

class HKeyValueDataNode;

// Reads XML into the tree. Elements become children by local name, a repeated name turns the parent into an
// array of that item name, inner texts become node texts; attributes are ignored; comments, CDATA sections
// and processing instructions leave empty children under their DOM names.
class KeyValueXmlReader {
public:
    // Elements may nest at most this deep: every element keeps its whole inner text, so depth multiplies
    // size.
    static constexpr int kMaxDepth = 256;

    // Replaces the node's content with the XML (wrapped in <root> unless it holds one). False with the reason
    // in a_error when the XML is malformed or too deep; the node is then unchanged.
    static bool ReadString(HKeyValueDataNode& a_root, std::string_view a_strXml, std::string& a_error);
    // Reads one XML node into the node; false (and no change) when it nests too deep.
    static bool ReadNode(HKeyValueDataNode& a_target, const pugi::xml_node& a_node, std::string& a_error);
};

}  // namespace vesko
