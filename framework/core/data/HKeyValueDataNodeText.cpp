/*
 * Connects a node's subtree with its text forms: JSON passes through JsonValue and
 * KeyValueJsonWriter, XML through KeyValueXmlReader. Reading JSON builds a detached node first and
 * merges it into a tree afterwards, so text that cannot be parsed leaves the existing tree as it
 * was.
 */
#include <pugixml.hpp>

#include "framework/core/data/HKeyValueDataNode.h"
#include "framework/core/data/JsonValue.h"
#include "framework/core/data/KeyValueJsonWriter.h"
#include "framework/core/data/KeyValueXmlReader.h"
#include "platform/engine/Log.h"

namespace vesko {

std::string HKeyValueDataNode::ToJsonString() { return KeyValueJsonWriter::Write(*this); }

JsonValue HKeyValueDataNode::ToJsonNode() { return JsonValue::FromNode(*this, true); }

void HKeyValueDataNode::SetJsonNode(const JsonValue& a_node) { a_node.MergeInto(*this, false); }

HKeyValueDataNode::Ptr HKeyValueDataNode::CreateFromJsonString(std::string_view a_strJsonString) {
    std::string error;
    const auto value = JsonValue::Parse(a_strJsonString, &error);
    if (!value) {
        engine::Log::Error("HKeyValueDataNode.CreateFromJsonString: JSON reader error: " + error);
        return nullptr;
    }
    Ptr node = Create();
    node->SetJsonNode(*value);
    return node;
}

HKeyValueDataNode::Ptr HKeyValueDataNode::FromJsonString(std::string_view a_strJsonString) {
    Ptr node = CreateFromJsonString(a_strJsonString);
    if (!node) return nullptr;
    // The parent merges the new node into the child that holds this key, so the returned node
    // stays separate from that child. With no living parent the node is just handed back.
    if (Ptr parent = Parent()) parent->SetChild(m_strKey, node);
    return node;
}

HKeyValueDataNode::Ptr HKeyValueDataNode::AllocClone() {
    Ptr clone = CreateFromJsonString(ToJsonString());
    // An empty node stands in when the written text cannot be read back, so callers need no null
    // check.
    return clone ? clone : Create();
}

bool HKeyValueDataNode::SetXmlNode(const pugi::xml_node& a_node) {
    std::string error;
    if (!KeyValueXmlReader::ReadNode(*this, a_node, error)) {
        engine::Log::Error("HKeyValueDataNode.SetXmlNode: " + error);
        return false;
    }
    return true;
}

}  // namespace vesko
