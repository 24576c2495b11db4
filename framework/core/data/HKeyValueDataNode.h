#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "framework/core/data/DateTime.h"
#include "framework/core/data/HParams.h"
#include "framework/core/data/HValue.h"

namespace pugi {
class xml_node;
}

namespace vesko {

class HKeyValueData;
class JsonValue;

enum class HKeyValueNodeType { Object = 0, Array = 1 };

// A node of the key/value tree: a text value (inherited from HValue) and an ordered list of children
// addressed by key; arrays are nodes whose children are keyed "0", "1" and up. Nodes live in shared_ptrs: a
// child may sit under two parents; the parent link never owns.
class HKeyValueDataNode : public HValue, public std::enable_shared_from_this<HKeyValueDataNode> {
    struct Token {
        explicit Token() = default;
    };

public:
    using NodeType = HKeyValueNodeType;
    using Ptr = std::shared_ptr<HKeyValueDataNode>;

    static Ptr Create(std::string a_strKey = "", std::string a_strValue = "",
                      NodeType a_type = NodeType::Object, std::string a_strArrayItemName = "ArrItem");
    HKeyValueDataNode(Token, std::string a_strKey, std::string a_strValue, NodeType a_type,
                      std::string a_strArrayItemName);
    // Tears the subtree down without recursing, so that a deep tree cannot exhaust the stack.
    ~HKeyValueDataNode() override;
    HKeyValueDataNode(const HKeyValueDataNode&) = delete;
    HKeyValueDataNode& operator=(const HKeyValueDataNode&) = delete;

    // The child with that key, created empty when missing; an expired child is cleared first. Never fails.
    // The reference stays valid while the child is held (by this node or by a Ptr).
    HKeyValueDataNode& operator[](std::string_view a_strKey);
    // The child at the position (cleared first when expired); none outside [0, Count).
    Ptr operator[](int a_nIndex);

    // The child with that key; created (an empty Object) and appended when missing. Ignores expiry.
    Ptr GetChild(std::string_view a_strKey);
    // The child with that key or none; never creates and ignores expiry.
    HKeyValueDataNode* FindChild(std::string_view a_strKey) const;
    // Sets the text of the child with that key (its children stay), or appends a new child with that text.
    Ptr SetChild(std::string_view a_strKey, std::string a_strValue);
    // Attaches the node under the key; when the key exists the node is merged into that child instead.
    void SetChild(std::string_view a_strKey, const Ptr& a_node);
    // SetChild under the first free position key, counting up from the child count.
    void AddChild(const Ptr& a_node);
    void RemoveAt(int a_nIndex);
    void RemoveKey(std::string_view a_strKey);
    bool ContainsKey(std::string_view a_strKey) const { return FindChild(a_strKey) != nullptr; }
    int Count() const { return static_cast<int>(m_list.size()); }
    // Text "" and no children; type, item name, Params and expiry stay.
    void Clear();

    const std::string& Key() const { return m_strKey; }
    NodeType Type() const { return m_type; }
    void SetType(NodeType a_type) { m_type = a_type; }
    const std::string& KeyArray() const { return m_strKeyArray; }
    void SetKeyArray(std::string a_strKeyArray) { m_strKeyArray = std::move(a_strKeyArray); }
    // Flags and references that are not data; never written to text forms, never copied.
    HParams& Params();
    // The node it was last attached under, if that one still exists.
    Ptr Parent() const { return m_parent.lock(); }

    void SetExpireTime(const DateTime& a_dtExpireTime);
    bool IsExpired() const;
    bool HasExpireTime() const { return m_bExpireTimeExist; }
    const DateTime& ExpireTime() const { return m_dtExpireTime; }

    void ShuffleChilds();
    // Stable selection sorts by a member's text (culture-aware order) or by its ValueDouble; false (and no
    // change) with fewer than two children or when the first child lacks the member.
    bool SortAsString(std::string_view a_sortKey, bool a_bDesc = false);
    bool SortAsDecimal(std::string_view a_sortKey, bool a_bDesc = false);

    // A tree around this node (shared, not copied).
    HKeyValueData ToKeyValueData();

    // The node written as compact JSON; every leaf a string.
    std::string ToJsonString();
    // The value that ToJsonString writes.
    JsonValue ToJsonNode();
    // Merges a JSON value into the node; nothing is removed.
    void SetJsonNode(const JsonValue& a_node);
    // A new detached node filled from the text; none on a reader error (logged).
    static Ptr CreateFromJsonString(std::string_view a_strJsonString);
    // Reads the text into a new node and merges that into this node through its parent; answers the new node.
    // Without a parent nothing changes. None on a reader error (logged; nothing changes).
    Ptr FromJsonString(std::string_view a_strJsonString);
    // Deep copy through JSON: detached, key "", text "", leaves as text, arrays renumbered.
    Ptr AllocClone();
    // Reads one XML node into this node; false (logged) when the element nests too deep, and nothing changes.
    bool SetXmlNode(const pugi::xml_node& a_node);

    // The text written for a leaf: "" for null, objects that are not text logged as "".
    const std::string& LeafText() const { return Value(); }

private:
    friend class HKeyValueData;
    friend class JsonValue;
    friend class JsonSnapshot;
    friend class KeyValueJsonWriter;
    friend class KeyValueXmlReader;

    struct ChildEntry {
        std::string key;
        Ptr node;
    };
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view a_str) const { return std::hash<std::string_view>{}(a_str); }
    };
    using Index = std::unordered_map<std::string, HKeyValueDataNode*, KeyHash, std::equal_to<>>;
    // Small nodes are searched in order; the index is built once the children outnumber this.
    static constexpr size_t kIndexThreshold = 16;

    // The child with that key, created when missing, without expiry check or shared_ptr copy.
    HKeyValueDataNode& ChildRef(std::string_view a_strKey);
    HKeyValueDataNode& AppendChild(std::string_view a_strKey, Ptr a_node);
    void Attach(std::string_view a_strKey, Ptr a_node);
    void ClearIfExpired();
    void RemoveEntry(size_t a_nPosition);

    NodeType m_type;
    std::string m_strKey;
    std::string m_strKeyArray;
    std::unique_ptr<HParams> m_params;
    std::weak_ptr<HKeyValueDataNode> m_parent;
    DateTime m_dtExpireTime = DateTime::MaxValue();
    bool m_bExpireTimeExist = false;
    std::vector<ChildEntry> m_list;
    std::unique_ptr<Index> m_dic;
};

}  // namespace vesko
