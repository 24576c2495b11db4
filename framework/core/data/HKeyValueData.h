#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "framework/core/data/HKeyValueDataNode.h"
#include "platform/engine/Task.h"

namespace vesko {

// The application's universal data tree: a handle on a root node. Copies share the root, as every holder of
// a tree in the application refers to the same data; AllocClone makes a real copy.
class HKeyValueData {
public:
    using HKeyValueDataNode = vesko::HKeyValueDataNode;
    using NodeType = HKeyValueNodeType;
    using NodePtr = HKeyValueDataNode::Ptr;

    // An empty Object root with key "", text "" and item name "ArrItem".
    HKeyValueData();
    // A tree around an existing node, shared (none gives an empty root).
    explicit HKeyValueData(NodePtr a_root);
    virtual ~HKeyValueData() = default;
    HKeyValueData(const HKeyValueData&) = default;
    HKeyValueData& operator=(const HKeyValueData&) = default;
    HKeyValueData(HKeyValueData&&) = default;
    HKeyValueData& operator=(HKeyValueData&&) = default;

    HKeyValueDataNode& operator[](std::string_view a_strKey) { return (*m_keyValueData)[a_strKey]; }
    NodePtr operator[](int a_nIndex) { return (*m_keyValueData)[a_nIndex]; }

    void SetType(NodeType a_type) { m_keyValueData->SetType(a_type); }
    int Count() const { return m_keyValueData->Count(); }
    void Clear() { m_keyValueData->Clear(); }
    void RemoveAt(int a_nIndex) { m_keyValueData->RemoveAt(a_nIndex); }
    void RemoveKey(std::string_view a_strKey) { m_keyValueData->RemoveKey(a_strKey); }
    bool ContainsKey(std::string_view a_strKey) const { return m_keyValueData->ContainsKey(a_strKey); }
    NodePtr GetChild(std::string_view a_strKey) { return m_keyValueData->GetChild(a_strKey); }
    HKeyValueDataNode* FindChild(std::string_view a_strKey) const {
        return m_keyValueData->FindChild(a_strKey);
    }
    void AddChild(const NodePtr& a_node) { m_keyValueData->AddChild(a_node); }
    NodePtr SetChild(std::string_view a_strKey, std::string a_strValue) {
        return m_keyValueData->SetChild(a_strKey, std::move(a_strValue));
    }
    // The indexer's write form: attaches the node, or merges it into the child that holds the key.
    void SetChild(std::string_view a_strKey, const NodePtr& a_node) {
        m_keyValueData->SetChild(a_strKey, a_node);
    }
    void ShuffleChilds() { m_keyValueData->ShuffleChilds(); }
    bool SortAsString(std::string_view a_sortKey, bool a_bDesc = false) {
        return m_keyValueData->SortAsString(a_sortKey, a_bDesc);
    }
    bool SortAsDecimal(std::string_view a_sortKey, bool a_bDesc = false) {
        return m_keyValueData->SortAsDecimal(a_sortKey, a_bDesc);
    }

    // For each pair in order, this[key] takes the text.
    template <class Pairs>
    void SetDictionary(const Pairs& a_dictionary) {
        for (const auto& [key, value] : a_dictionary) (*this)[key].SetValue(std::string(value));
    }
    template <class Pairs>
    static HKeyValueData FromDictionary(const Pairs& a_dictionary) {
        HKeyValueData data;
        data.SetDictionary(a_dictionary);
        return data;
    }

    // The root itself.
    NodePtr ToKeyValueDataNode() const { return m_keyValueData; }

    // Merges the JSON text into the tree. Nothing changes for an empty text, for "null" (however often) and
    // for a scalar. A reader error is logged and answers false; the tree is then unchanged.
    bool SetJsonString(std::string_view a_strJsonString);
    // A new tree filled by SetJsonString; empty on a reader error. Never fails.
    static HKeyValueData FromJsonString(std::string_view a_strString);
    // The same on a dispatcher worker; always completes, with an empty tree when the text does not parse.
    static engine::Task<HKeyValueData> FromJsonStringAsync(std::string a_strString);
    // The JSON document at an address through the disk cache: the cache file of the address (version 0) when
    // it exists, else a download into it. None when the document cannot be had or is empty; an empty tree
    // when it does not parse. A cached file that cannot be read, is empty or does not parse is deleted, so
    // that the next call downloads it again. Reading and downloading run on workers; the tree is built on the
    // main thread, where the awaitable completes.
    static engine::Task<std::optional<HKeyValueData>> LoadJsonStringFromUrlAsync(std::string a_strUrl);
    // The text behind it: the cache file's path and its text, none when it cannot be had or is empty (a
    // cached copy that cannot be read or is empty is then deleted). What reads the text drops a copy it
    // cannot use with DropCachedFile.
    struct CachedText {
        std::string path;
        std::string text;
    };
    static engine::Task<std::optional<CachedText>> LoadCachedTextFromUrlAsync(std::string a_strUrl);
    static void DropCachedFile(const std::string& a_strPath, const char* a_szWhy);
    std::string ToJsonString() { return m_keyValueData->ToJsonString(); }
    // A copy of the children re-keyed by the text of their member a_strKey; rows meeting an earlier key are
    // merged into it.
    static HKeyValueData CreateDataWithNewKey(const HKeyValueData& a_data, std::string_view a_strKey = "ID");
    static HKeyValueData CreateDataWithNewKey(HKeyValueDataNode& a_data, std::string_view a_strKey = "ID");
    // Replaces the tree's content with the XML. Malformed XML is logged and answers false; the tree is then
    // unchanged.
    bool SetXmlString(std::string_view a_strXmlString);
    // A new tree filled by SetXmlString; empty when the XML is malformed.
    static HKeyValueData FromXmlString(std::string_view a_strString);
    // FromJsonString of the packaged text resource at the path; none when there is no such resource.
    static std::optional<HKeyValueData> LoadJsonStringFromResource(std::string_view a_strPath);

protected:
    NodePtr m_keyValueData;
};

}  // namespace vesko
