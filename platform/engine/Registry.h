#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>

#include "platform/engine/Component.h"

namespace vesko::engine {

// Component kinds by name, so that templates can name them and clones can copy them.
class ComponentRegistry {
public:
    using Factory = std::function<std::unique_ptr<Component>()>;
    using Cloner = std::function<std::unique_ptr<Component>(const Component&)>;

    static ComponentRegistry& Instance();

    template <class T>
    bool Register(std::string a_name) {
        Factory factory;
        if constexpr (std::is_default_constructible_v<T>) factory = [] { return std::make_unique<T>(); };
        Cloner cloner;
        if constexpr (std::is_copy_constructible_v<T>)
            cloner = [](const Component& c) { return std::make_unique<T>(static_cast<const T&>(c)); };
        return Add(std::move(a_name), std::type_index(typeid(T)), std::move(factory), std::move(cloner));
    }

    std::unique_ptr<Component> Create(std::string_view a_name) const;
    std::unique_ptr<Component> Clone(const Component& a_source) const;
    std::string NameOf(const Component& a_component) const;
    bool IsRegistered(std::string_view a_name) const;

private:
    struct Entry {
        std::string name;
        Factory factory;
        Cloner cloner;
    };
    bool Add(std::string a_name, std::type_index a_type, Factory a_factory, Cloner a_cloner);

    mutable std::mutex m_mutex;
    std::unordered_map<std::string, std::type_index> m_byName;
    std::unordered_map<std::type_index, Entry> m_byType;
};

}  // namespace vesko::engine

// One line after a component class: templates can name it and Instantiate can clone it.
#define VESKO_COMPONENT(T)                                                                     \
    [[maybe_unused]] static const bool vesko_component_registered_##T =                        \
        ::vesko::engine::ComponentRegistry::Instance().Register<T>(#T)
