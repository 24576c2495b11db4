#pragma once

#include <string_view>

#include "framework/core/data/HKeyValueDataDic.h"

namespace vesko {

// Server lists by name (AppData::ServerCache), kept for the whole process by the default list screens.
class ServerCache {
public:
    // The list stored under the name; an empty one is stored and answered on the first access.
    HKeyValueData& Item(std::string_view a_strKey) { return m_dic[a_strKey]; }
    HKeyValueData& operator[](std::string_view a_strKey) { return Item(a_strKey); }
    int Count() const { return m_dic.Count(); }

private:
    HKeyValueDataDic m_dic;
};

}  // namespace vesko
