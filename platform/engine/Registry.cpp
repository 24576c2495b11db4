#include "platform/engine/Registry.h"

#include "platform/engine/Log.h"

namespace vesko::engine {

ComponentRegistry& ComponentRegistry::Instance() {
    static ComponentRegistry registry;
    return registry;
}

bool ComponentRegistry::Add(std::string a_name, std::type_index a_type, Factory a_factory, Cloner a_cloner) {
    std::lock_guard lock(m_mutex);
    m_byName.insert_or_assign(a_name, a_type);
    m_byType.insert_or_assign(a_type, Entry{std::move(a_name), std::move(a_factory), std::move(a_cloner)});
    return true;
}

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view a_name) const {
    std::lock_guard lock(m_mutex);
    auto it = m_byName.find(std::string(a_name));
    if (it == m_byName.end()) return nullptr;
    const auto& entry = m_byType.at(it->second);
    return entry.factory ? entry.factory() : nullptr;
}

std::unique_ptr<Component> ComponentRegistry::Clone(const Component& a_source) const {
    std::lock_guard lock(m_mutex);
    auto it = m_byType.find(std::type_index(typeid(a_source)));
    if (it == m_byType.end() || !it->second.cloner) return nullptr;
    return it->second.cloner(a_source);
}

std::string ComponentRegistry::NameOf(const Component& a_component) const {
    std::lock_guard lock(m_mutex);
    auto it = m_byType.find(std::type_index(typeid(a_component)));
    return it == m_byType.end() ? std::string(typeid(a_component).name()) : it->second.name;
}

bool ComponentRegistry::IsRegistered(std::string_view a_name) const {
    std::lock_guard lock(m_mutex);
    return m_byName.count(std::string(a_name)) > 0;
}

}  // namespace vesko::engine
