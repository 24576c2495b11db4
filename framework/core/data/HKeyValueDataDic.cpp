/*
 * Keeps data trees by name, creating an entry when the indexer is asked for a name it does not
 * hold.
 */
#include "framework/core/data/HKeyValueDataDic.h"

namespace vesko {

HKeyValueData& HKeyValueDataDic::operator[](std::string_view a_strName) {
    if (auto it = m_dic.find(a_strName); it != m_dic.end()) return it->second;
    // The returned reference survives later insertions, as an unordered_map does not move its
    // elements when it grows.
    return m_dic.emplace(std::string(a_strName), HKeyValueData()).first->second;
}

void HKeyValueDataDic::Set(std::string_view a_strName, HKeyValueData a_data) {
    if (auto it = m_dic.find(a_strName); it != m_dic.end()) {
        it->second = std::move(a_data);
    } else {
        m_dic.emplace(std::string(a_strName), std::move(a_data));
    }
}

}  // namespace vesko
