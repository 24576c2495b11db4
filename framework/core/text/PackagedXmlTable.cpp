/*
 * Reads a packaged XML text and feeds its named elements, in document order, to a callback that
 * owns the storage. The table is parsed into a local document, so the nodes given to the callback
 * are valid only during the call, and a callback must copy what it keeps, for instance through
 * InnerText.
 */
#include "framework/core/text/PackagedXmlTable.h"

#include <pugixml.hpp>

#include "framework/core/text/PackagedText.h"
#include "platform/engine/Log.h"

namespace vesko {

namespace {

// Drops a namespace prefix, so "x:resources" matches "resources" just as the plain name does.
std::string_view LocalName(std::string_view a_name) {
    const size_t colon = a_name.find(':');
    return colon == std::string_view::npos ? a_name : a_name.substr(colon + 1);
}

}  // namespace

std::string PackagedXmlTable::InnerText(const pugi::xml_node& a_node) {
    if (a_node.type() == pugi::node_pcdata || a_node.type() == pugi::node_cdata) return a_node.value();
    std::string text;
    // Document order without recursion: texts may sit at any depth.
    pugi::xml_node node = a_node.first_child();
    // Goes down to the first child, else on to the next sibling, else up until a parent has one.
    // An element holding "x", a child with "y" and then "z" gives "xyz".
    while (node) {
        if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) text += node.value();
        if (node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node && node != a_node && !node.next_sibling()) node = node.parent();
        // Back at the starting node the walk ends; going on would collect the text of its
        // siblings.
        if (!node || node == a_node) break;
        node = node.next_sibling();
    }
    return text;
}

void PackagedXmlTable::Load(const std::string& a_strTable, const char* a_szLogName, bool a_bDebug,
                            const Entry& a_entry) {
    const std::optional<std::string> text = PackagedText::Load("String/" + a_strTable);
    if (a_bDebug) {
        engine::Log::Info("Init Xml");
        engine::Log::Info(a_strTable + ".xml file size = " + std::to_string(text ? text->size() : 0));
    }
    pugi::xml_document document;
    pugi::xml_node resources;
    if (text && document.load_buffer(text->data(), text->size())) {
        for (pugi::xml_node top = document.first_child(); top; top = top.next_sibling()) {
            if (top.type() == pugi::node_element && LocalName(top.name()) == "resources") {
                resources = top;
                break;
            }
        }
    }
    // One check covers a missing text, a failed parse and a document without the element, since
    // each leaves this handle empty.
    if (!resources) {
        engine::Log::Error(a_strTable + ".xml file error");
        return;
    }
    if (a_bDebug) {
        const auto children = resources.children();
        engine::Log::Info("node count = " + std::to_string(std::distance(children.begin(), children.end())));
    }
    int loaded = 0;
    for (pugi::xml_node element = resources.first_child(); element; element = element.next_sibling()) {
        if (element.type() != pugi::node_element) continue;
        const pugi::xml_attribute name = element.attribute("name");
        if (!name || !*name.value()) continue;
        const std::string key = name.value();
        // The callback's false only causes the warning; the loop goes on, and the count below
        // includes repeated names.
        if (!a_entry(key, element)) engine::Log::Warning(std::string(a_szLogName) + " : exist key => " + key);
        ++loaded;
    }
    if (a_bDebug) engine::Log::Info("node loaded = " + std::to_string(loaded));
}

}  // namespace vesko
