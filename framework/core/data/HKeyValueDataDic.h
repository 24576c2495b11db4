#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "framework/core/data/HKeyValueData.h"

namespace vesko {

// Named trees; the base of the application's data caches.
class HKeyValueDataDic {
public:
    HKeyValueDataDic() = default;
    virtual ~HKeyValueDataDic() = default;
    HKeyValueDataDic(const HKeyValueDataDic&) = default;
    HKeyValueDataDic& operator=(const HKeyValueDataDic&) = default;

    // The tree stored under the name; a new empty one is stored and returned when there is none.
    HKeyValueData& operator[](std::string_view a_strName);
    // Stores the tree under the name, replacing an earlier one.
    void Set(std::string_view a_strName, HKeyValueData a_data);
    bool ContainsKey(std::string_view a_strName) const { return m_dic.find(a_strName) != m_dic.end(); }
    // Removes every tree.
    void Claer() { m_dic.clear(); }
    int Count() const { return static_cast<int>(m_dic.size()); }

protected:
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view a_str) const { return std::hash<std::string_view>{}(a_str); }
    };
    std::unordered_map<std::string, HKeyValueData, NameHash, std::equal_to<>> m_dic;
};

}  // namespace vesko
