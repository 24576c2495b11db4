#pragma once

#include <string>

#include "app/core/model/AppData.h"
#include "framework/core/data/HKeyValueDataNode.h"
#include "framework/core/data/HString.h"

namespace vesko::ad_fields {

// What the advertising component reads of the app values and of one ad of the list.

inline std::string AppValueText(const char* a_szKey) {
    const HKeyValueDataNode* node = AppData::current().appValue.FindChild(a_szKey);
    return node ? node->Value() : std::string();
}

inline double AppValueDouble(const char* a_szKey) {
    return HString::TryParseDouble(AppValueText(a_szKey), false).value_or(0.0);
}

inline int AdIdOf(HKeyValueDataNode& a_ad) {
    const HKeyValueDataNode* id = a_ad.FindChild("_id");
    return id ? HString::ToAtoi(id->Value()) : 0;
}

inline std::string TextOf(HKeyValueDataNode& a_ad, const char* a_szKey) {
    const HKeyValueDataNode* node = a_ad.FindChild(a_szKey);
    return node ? node->Value() : std::string();
}

}  // namespace vesko::ad_fields
