/*
 * Stores named values in the order they were added, with m_dic mapping each key to its position in
 * m_list. Both containers must change together: appending records the new position, and removing
 * shifts the positions behind the gap.
 */
#include "framework/core/data/HParams.h"

#include "platform/engine/Log.h"

namespace vesko {

HParams::Param& HParams::Entry(std::string_view a_strKey) {
    if (auto it = m_dic.find(a_strKey); it != m_dic.end()) return m_list[it->second];
    // The size before the append is the position the new entry is about to take.
    m_dic.emplace(std::string(a_strKey), m_list.size());
    // The reference lives in a vector, so a later append or removal can invalidate it; use it at
    // once.
    return m_list.emplace_back(std::string(a_strKey));
}

const HParams::Param* HParams::Find(std::string_view a_strKey) const {
    auto it = m_dic.find(a_strKey);
    return it == m_dic.end() ? nullptr : &m_list[it->second];
}

const HParams::Param* HParams::At(int a_nIndex) const {
    if (a_nIndex < 0 || a_nIndex >= Count()) return nullptr;
    return &m_list[static_cast<size_t>(a_nIndex)];
}

void HParams::RemoveAt(int a_nIndex) {
    if (a_nIndex < 0 || a_nIndex >= Count()) return;
    const size_t index = static_cast<size_t>(a_nIndex);
    // The key is read from the entry itself, so the index has to be cleaned before the entry is
    // erased.
    m_dic.erase(m_list[index].Key());
    m_list.erase(m_list.begin() + a_nIndex);
    for (auto& [key, position] : m_dic) {
        // Removing position 1 of three entries moves the last from 2 to 1; without this its key
        // would point past the end.
        if (position > index) --position;
    }
}

std::optional<std::string> HParams::GetString(std::string_view a_strKey) const {
    const Param* param = Find(a_strKey);
    if (!param) return std::string();
    // Stored null is told apart from a missing key, which gave "" above.
    if (param->IsNull()) return std::nullopt;
    if (const std::string* text = param->ObjectAs<std::string>()) return *text;
    LogInvalidType(a_strKey, "GetString", *param, typeid(std::string));
    return std::string();
}

std::any HParams::GetObject(std::string_view a_strKey) const {
    const Param* param = Find(a_strKey);
    return param ? param->ValueObj() : std::any();
}

void HParams::LogInvalidType(std::string_view a_strKey, const char* a_szGetter, const Param& a_param,
                             const std::type_info& a_wanted) const {
    engine::Log::Error("HParams." + std::string(a_szGetter) + "(\"" + std::string(a_strKey) +
                       "\"): invalid type, the entry holds " + a_param.TypeName() + ", not " +
                       (a_wanted == typeid(std::string) ? std::string("text") : DemangledTypeName(a_wanted)));
}

}  // namespace vesko
