/*
 * Fills a tree from JSON, XML or a packaged resource, and rebuilds a tree under new keys. The Set
 * methods work on the tree already held, while the From functions start with an empty one and pass
 * the text to the matching Set method. They drop its answer, so a caller who must tell bad text
 * from empty text has to call the Set method directly.
 */
#include "framework/core/data/HKeyValueData.h"

#include "framework/core/data/JsonValue.h"
#include "framework/core/data/KeyValueXmlReader.h"
#include "framework/core/text/PackagedText.h"
#include "platform/engine/Log.h"

namespace vesko {

namespace {

// Whether nothing is left once every "null" has been taken out of the text.
bool OnlyNulls(std::string_view a_strText) {
    // The text is compared in slices of four, so "nullnull" passes, "nullx" fails on its second
    // slice, and an empty text passes without entering the loop.
    for (size_t i = 0; i < a_strText.size(); i += 4) {
        if (a_strText.substr(i, 4) != "null") return false;
    }
    return true;
}

}  // namespace

HKeyValueData::HKeyValueData() : m_keyValueData(HKeyValueDataNode::Create()) {}

// Replacing a missing root matters because the other methods use the pointer untested.
HKeyValueData::HKeyValueData(NodePtr a_root)
    : m_keyValueData(a_root ? std::move(a_root) : HKeyValueDataNode::Create()) {}

bool HKeyValueData::SetJsonString(std::string_view a_strJsonString) {
    if (OnlyNulls(a_strJsonString)) return true;
    std::string error;
    // Parsing finishes before anything is merged, so a reader error cannot leave half of the text
    // in the tree.
    const auto value = JsonValue::Parse(a_strJsonString, &error);
    if (!value) {
        engine::Log::Error("HKeyValueData.SetJsonString: JSON reader error: " + error);
        return false;
    }
    value->MergeInto(*m_keyValueData, true);
    return true;
}

HKeyValueData HKeyValueData::FromJsonString(std::string_view a_strString) {
    HKeyValueData data;
    data.SetJsonString(a_strString);
    return data;
}

HKeyValueData HKeyValueData::CreateDataWithNewKey(const HKeyValueData& a_data, std::string_view a_strKey) {
    return CreateDataWithNewKey(*a_data.m_keyValueData, a_strKey);
}

HKeyValueData HKeyValueData::CreateDataWithNewKey(HKeyValueDataNode& a_data, std::string_view a_strKey) {
    // The trip through JSON makes separate nodes, so that re-keying the rows leaves the children
    // of a_data alone.
    HKeyValueData copy = FromJsonString(a_data.ToJsonString());
    HKeyValueData result;
    // The copy's list is taken first: attaching a row to the result re-keys it.
    std::vector<NodePtr> rows;
    rows.reserve(copy.m_keyValueData->m_list.size());
    for (const auto& entry : copy.m_keyValueData->m_list) rows.push_back(entry.node);
    for (const NodePtr& row : rows) {
        // The indexer adds the member to a row that lacks it, so such rows all meet under one key.
        // With IDs "7", "9", "7" the result has two children, the third row merged into the first.
        const std::string key = (*row)[a_strKey].Value();
        result.SetChild(key, row);
    }
    return result;
}

bool HKeyValueData::SetXmlString(std::string_view a_strXmlString) {
    std::string error;
    if (!KeyValueXmlReader::ReadString(*m_keyValueData, a_strXmlString, error)) {
        engine::Log::Error("HKeyValueData.SetXmlString: XML reader error: " + error);
        return false;
    }
    return true;
}

HKeyValueData HKeyValueData::FromXmlString(std::string_view a_strString) {
    HKeyValueData data;
    data.SetXmlString(a_strString);
    return data;
}

std::optional<HKeyValueData> HKeyValueData::LoadJsonStringFromResource(std::string_view a_strPath) {
    const std::optional<std::string> text = PackagedText::Load(a_strPath);
    if (!text) return std::nullopt;
    return FromJsonString(*text);
}

}  // namespace vesko
