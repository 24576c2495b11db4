#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pugi {
class xml_node;
}

namespace vesko {

// The XML tables packaged beside the configuration (string tables, arrays, colours): the first top-level
// element whose local name is "resources" holds one element per entry, named by its attribute "name".
class PackagedXmlTable {
public:
    // Answers false when the table already holds the name (the first entry wins).
    using Entry = std::function<bool(const std::string& a_strName, const pugi::xml_node& a_element)>;

    // Reads the text resource "String/" + a_strTable and hands every named element to a_entry; a repeated
    // name is logged as a_szLogName + " : exist key => " + name. A missing resource, malformed XML or a
    // document without "resources" is logged as a_strTable + ".xml file error" and hands nothing. Elements
    // without a name are passed over. With a_bDebug the load is traced.
    static void Load(const std::string& a_strTable, const char* a_szLogName, bool a_bDebug,
                     const Entry& a_entry);

    // The concatenated text of everything inside the node, entities decoded.
    static std::string InnerText(const pugi::xml_node& a_node);

    // The table file of the selected kind; the first for an index out of range, a_strDefault for an empty
    // list.
    static std::string FileFor(const std::vector<std::string>& a_files, int a_nIndex,
                               const char* a_szDefault) {
        if (a_files.empty()) return a_szDefault;
        return a_files[a_nIndex >= 0 && static_cast<size_t>(a_nIndex) < a_files.size() ? a_nIndex : 0];
    }
};

// Entries by name, looked up with a string_view without building a string.
struct TableNameHash {
    using is_transparent = void;
    size_t operator()(std::string_view a_str) const { return std::hash<std::string_view>{}(a_str); }
};
template <class V>
using NamedEntries = std::unordered_map<std::string, V, TableNameHash, std::equal_to<>>;

}  // namespace vesko
