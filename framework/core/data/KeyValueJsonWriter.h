#pragma once

#include <string>
#include <string_view>

namespace vesko {

class HKeyValueDataNode;

// Writes a node as compact JSON: the node as a container of its type, children through the positional
// indexer (expired ones are cleared first), every leaf as a string.
class KeyValueJsonWriter {
public:
    static std::string Write(HKeyValueDataNode& a_node);
    // Appends the text as a JSON string: \" \\ \n \r \t \b \f, other control characters as \u00XX, everything
    // else (non-ASCII and "/" included) as it is.
    static void AppendString(std::string& a_out, std::string_view a_text);
};

}  // namespace vesko
